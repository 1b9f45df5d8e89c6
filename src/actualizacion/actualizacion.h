// The update commands: `buscar_actualizacion` asks the backend's manifest whether a newer version
// exists and keeps the offer in `Pendiente`; `instalar_actualizacion` takes it, downloads and
// installs it with progress events, and restarts into the new version.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/comandos.h"
#include "base/resultado.h"

namespace vantel {

// Operator texts of the update commands.
struct ErrorDeActualizacion {
  std::string_view codigo;
  std::string_view mensaje;
  std::string respuesta() const;
};
inline constexpr ErrorDeActualizacion error_buscar_sin_conexion{"sin-conexion", "No se pudo buscar si hay una versión nueva."};
inline constexpr ErrorDeActualizacion error_alta_en_curso{
    "alta_en_curso", "Hay un teléfono dándose de alta. Cuando termine, actualizá Vantel."};
inline constexpr ErrorDeActualizacion error_sin_actualizacion{
    "sin_actualizacion", "No encontramos la versión nueva. Cerrá Vantel y volvé a abrirlo."};
inline constexpr ErrorDeActualizacion error_instalando{"instalando", "La versión nueva ya se está instalando."};
inline constexpr ErrorDeActualizacion error_actualizacion_fallo{
    "actualizacion_fallo", "No se pudo instalar la versión nueva. Revisá el internet y volvé a intentar."};

// A program installed by the system's package manager sits in folders its user cannot write, and
// its files belong to that manager: the new version comes as a new package, installed over this
// one. The package leaves this file beside the program; an offer then says how it is installed
// (member `comoSeInstala`, this message) and `instalar_actualizacion` refuses with it.
inline constexpr std::string_view archivo_instalado_por_el_sistema = "instalado-por-el-sistema";
inline constexpr ErrorDeActualizacion error_actualiza_el_sistema{
    "actualizacion_del_sistema",
    "Este Vantel se instaló con el instalador de programas de la computadora, así que la versión nueva llega por el "
    "mismo camino: el paquete nuevo se instala encima de este.\n\nDescargalo con «Descargar desde la página» y "
    "abrilo con el instalador de programas, o pedíselo a quien administra esta computadora. Tus datos y tu sesión "
    "quedan como están."};

// The manifest route on the backend.
inline constexpr std::string_view ruta_actualizacion = "/api/escritorio/actualizacion";
// Progress is told at least every this many bytes, and when a known size is reached.
inline constexpr std::uint64_t paso_de_progreso = 262144;

// What the commands take from the build and the system; tests give their own.
struct EntornoDeActualizacion {
  std::string clave_publica;  // Base64 of the public key file
  // The program file an update replaces; nullopt: the running program's file.
  std::optional<std::filesystem::path> instalado;
  // Trust anchors instead of the system's (tests only).
  std::optional<std::filesystem::path> certificados;
  // Starts the installed program in place of this one; null: the real restart.
  std::function<Hecho(const std::filesystem::path& programa)> reiniciar;
  // Moves an unpacked file over its installed one; null: the system's rename (tests only).
  std::function<Hecho(const std::filesystem::path& desde, const std::filesystem::path& hacia)> reemplazar;
};
// The build's key, the running program, the system's trust anchors, the real restart.
EntornoDeActualizacion entorno_del_programa();

// "normal", or "motor" in the engine build variant.
std::string_view variante_del_programa();

// The manifest address for `base` (the backend address): the route, then the query pairs
// version, variante, target and arch, the placeholders percent-encoded.
Resultado<std::string> direccion_del_manifiesto(std::string_view base);

// Counts the bytes of a download and says when to tell the page: whenever at least
// `paso_de_progreso` more than at the previous event have arrived, and when a known total is
// reached. The payload is {bajado, total} (total null when none was announced).
class ContadorDeProgreso {
 public:
  std::optional<Json> recibir(std::size_t trozo, std::optional<std::uint64_t> total);

 private:
  std::uint64_t bajado_ = 0;
  std::uint64_t avisado_ = 0;
};

Respuesta buscar_actualizacion(const ManejadorAplicacion& app, const EntornoDeActualizacion& entorno);
Respuesta instalar_actualizacion(const ManejadorAplicacion& app, const EntornoDeActualizacion& entorno);

// `buscar_actualizacion`, `instalar_actualizacion`.
void registrar_comandos_actualizacion(Despachador& despachador);

}  // namespace vantel
