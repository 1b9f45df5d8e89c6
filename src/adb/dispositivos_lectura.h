// How the listing reads `adb devices` and `adb devices -l`. Pure functions of the output text
// (already decoded as UTF-8), kept apart from the adb runs so every rule can be checked on real
// outputs, and the serial rules every command that names a phone applies.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantel::adb {

struct LineaDeDispositivo {
  std::string serial;
  std::string estado;  // "device", "offline", "unauthorized", "no permissions", ...
  std::vector<std::pair<std::string, std::string>> propiedades;  // model, product, device, transport_id, ...

  std::optional<std::string> propiedad(std::string_view clave) const;
};

// One line; nullopt for adb's own messages, blank lines and lines without a state.
std::optional<LineaDeDispositivo> leer_linea_de_dispositivos(std::string_view linea);
// Every parsed line of an output, in adb's order.
std::vector<LineaDeDispositivo> leer_dispositivos(std::string_view salida);
// The model `adb devices -l` lists, with adb's underscores back to spaces ("Pixel_7_Pro" is
// "Pixel 7 Pro"); empty when the line names none.
std::string modelo_listado(const LineaDeDispositivo& linea);
// The first line of that exact serial; nullopt when the output does not list it.
std::optional<LineaDeDispositivo> buscar_dispositivo(std::string_view salida, std::string_view serial);
// False for emulators ("emulator-…") and network serials (an address with a numeric port).
bool es_telefono_usb(std::string_view serial);
// 1 to 64 bytes, no leading "-", no "?", every byte printable ASCII from "!" to "~".
bool serial_valido(std::string_view serial);

}  // namespace vantel::adb
