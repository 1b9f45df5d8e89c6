#include "adb/dispositivos_lectura.h"

#include <algorithm>

#include "base/texto.h"

namespace vantel::adb {

namespace {

bool todo_digitos(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<std::string> LineaDeDispositivo::propiedad(std::string_view clave) const {
  for (const auto& [k, v] : propiedades)
    if (k == clave) return v;
  return std::nullopt;
}

std::optional<LineaDeDispositivo> leer_linea_de_dispositivos(std::string_view linea) {
  std::string_view l = texto::recortar(linea);
  if (l.starts_with("List of devices") || l.starts_with("*")) return std::nullopt;
  // adb separates its columns with runs of white space. A phone that reports no serial is
  // listed as "(no serial number)": one serial, blanks and all, which no serial check accepts.
  constexpr std::string_view sin_serial = "(no serial number)";
  std::vector<std::string_view> t;
  if (l.starts_with(sin_serial)) {
    t = texto::palabras(l.substr(sin_serial.size()));
    t.insert(t.begin(), sin_serial);
  } else {
    t = texto::palabras(l);
  }
  if (t.size() < 2) return std::nullopt;
  LineaDeDispositivo d;
  d.serial = std::string(t[0]);
  if (t[1] == "no" && t.size() > 2 && t[2].starts_with("permissions")) {
    d.estado = "no permissions";
  } else {
    std::string_view e = t[1];
    while (e.ends_with(';')) e.remove_suffix(1);
    if (e.empty()) return std::nullopt;  // only separators: no state
    d.estado = std::string(e);
  }
  for (std::size_t i = 1; i < t.size(); ++i) {
    auto dos_puntos = t[i].find(':');
    if (dos_puntos == std::string_view::npos) continue;
    d.propiedades.emplace_back(std::string(t[i].substr(0, dos_puntos)), std::string(t[i].substr(dos_puntos + 1)));
  }
  return d;
}

std::vector<LineaDeDispositivo> leer_dispositivos(std::string_view salida) {
  std::vector<LineaDeDispositivo> r;
  std::size_t pos = 0;
  while (pos <= salida.size()) {
    std::size_t fin = salida.find('\n', pos);
    if (fin == std::string_view::npos) fin = salida.size();
    if (auto d = leer_linea_de_dispositivos(salida.substr(pos, fin - pos))) r.push_back(std::move(*d));
    pos = fin + 1;
  }
  return r;
}

std::string modelo_listado(const LineaDeDispositivo& linea) {
  std::string m = linea.propiedad("model").value_or(std::string());
  std::replace(m.begin(), m.end(), '_', ' ');
  return m;
}

std::optional<LineaDeDispositivo> buscar_dispositivo(std::string_view salida, std::string_view serial) {
  for (auto& l : leer_dispositivos(salida))
    if (l.serial == serial) return std::move(l);
  return std::nullopt;
}

bool es_telefono_usb(std::string_view serial) {
  if (serial.starts_with("emulator-") && serial.size() > 8) return false;
  auto dos_puntos = serial.rfind(':');
  if (dos_puntos != std::string_view::npos && todo_digitos(serial.substr(dos_puntos + 1))) return false;
  return true;
}

bool serial_valido(std::string_view serial) {
  if (serial.empty() || serial.size() > 64 || serial.front() == '-') return false;
  return std::all_of(serial.begin(), serial.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b >= 33 && b <= 126 && c != '?';
  });
}

}  // namespace vantel::adb
