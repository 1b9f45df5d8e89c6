// External links: the page never opens an address itself. `abrir_enlace` opens a short list of
// link kinds (phone call, e-mail, pages of a few allowed hosts) and `abrir_en_navegador` a map
// search for a position, both in the user's own programs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/comandos.h"
#include "base/resultado.h"

namespace vantel {

namespace textos_enlaces {
inline constexpr std::string_view enlace_rechazado = "Ese enlace no se puede abrir desde Vantel.";
inline constexpr std::string_view posicion_invalida = "La posición no es válida";
inline constexpr std::string_view caracteres_invalidos = "La dirección tiene caracteres que no se pueden abrir";
inline constexpr std::string_view sin_navegador = "No se pudo abrir el navegador: ";  // + the system's text
}  // namespace textos_enlaces

// The hosts whose https pages may be opened (the build setting, split at ';').
std::vector<std::string> hosts_de_enlaces();

// The address `abrir_enlace` would open for `url`, or the refusal text.
Resultado<std::string> enlace_a_abrir(std::string_view url, const std::vector<std::string>& hosts_permitidos);

// The map search address for a position on the map site `base` (scheme and host), or the text
// for a position out of range.
Resultado<std::string> direccion_de_mapa(double lat, double lon, std::string_view base);

// Hands `direccion` to the user's default program for it, as one argument and never through a
// shell, without waiting for that program. Failure: one operator text.
Hecho abrir_url(std::string_view direccion);

// `abrir_enlace` and `abrir_en_navegador`.
void registrar_comandos_enlaces(Despachador& despachador);

}  // namespace vantel
