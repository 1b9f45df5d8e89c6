// The program updater: asks the backend's manifest whether a newer version exists, downloads the
// package it names for this platform, checks the package's signature against the build's public
// key and puts it in place of the installed program in one step, then restarts into it.
//
// The manifest (JSON, answered with 200; 204 or a version not newer than the running one means no
// update):
//   {"version": "1.2.0",                       required, semantic version ("v" prefix allowed)
//    "obligatoria": true, "novedades": [...],   the program's own fields, read by the commands
//    "plataformas": {"linux-x86_64": {"url": "https://…/vantel",    the package
//                                     "firma": "<Base64 of its signature file>"}}}
// The package for Linux is a tar archive of the program's files (see paquete.h). It is downloaded
// into a hidden folder beside the installed program, its signature checked, unpacked there and
// then each file renamed over its installed one; a failure at any step leaves the installed
// program as it was and removes the folder, and an update cut short by a kill is completed or
// undone by the next start (see paquete.h).
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actualizacion/firma.h"
#include "base/json.h"
#include "base/resultado.h"
#include "plataforma/actualizacion.h"

namespace vantel::actualizacion {

// Placeholders the manifest address may carry, plain or percent-encoded; filled in at check time.
inline constexpr std::string_view marcador_version = "{{current_version}}";
inline constexpr std::string_view marcador_sistema = "{{target}}";
inline constexpr std::string_view marcador_arquitectura = "{{arch}}";

// The status text of a download answered outside 200-299 ("{}" = the status).
inline constexpr std::string_view texto_descarga_fallida = "Download request failed with status: ";

// Largest manifest and largest package accepted.
inline constexpr std::size_t tope_manifiesto = 1048576;
inline constexpr std::uint64_t tope_paquete = 512ull * 1048576;

struct Ajustes {
  std::string destino;  // the manifest address, with placeholders
  std::vector<std::pair<std::string, std::string>> cabeceras;  // extra request headers
  std::string clave_publica;     // Base64 of the public key file
  std::string version_actual;    // the running version, e.g. "1.0.0"
  std::string sistema;           // "linux"
  std::string arquitectura;      // "x86_64"
  std::filesystem::path instalado;  // the program file a package replaces
  // Trust anchors (a PEM file) instead of the system's; only tests set it.
  std::optional<std::filesystem::path> certificados;
  std::chrono::milliseconds tiempo_busqueda{std::chrono::seconds(30)};
  // How a file is moved over an installed one (the new version's, or a backup put back); null:
  // the system's rename. Only tests set it.
  std::function<Hecho(const std::filesystem::path& desde, const std::filesystem::path& hacia)> reemplazar;
};

// This build's platform key in the manifest: "<sistema>-<arquitectura>".
std::string sistema_actual();        // "linux"
std::string arquitectura_actual();   // "x86_64", "aarch64", ...

// Orders semantic versions ("1.2.3", "1.2.3-beta.1", build metadata ignored). nullopt when
// either is not one.
std::optional<int> comparar_versiones(std::string_view a, std::string_view b);

// Bytes just received and the download's announced size (nullopt when none was announced).
using Progreso = std::function<void(std::size_t trozo, std::optional<std::uint64_t> total)>;

// A version just put in place. Its staging folder, with the files it replaced, stays held while
// this lives: a restart into the new program leaves the folder to that program's start, which
// removes it; otherwise it goes with this object.
class VersionColocada {
 public:
  VersionColocada(plataforma::CarpetaEnCurso carpeta, std::filesystem::path instalado,
                  std::function<Hecho(const std::filesystem::path&, const std::filesystem::path&)> reemplazar)
      : carpeta_(std::move(carpeta)), instalado_(std::move(instalado)), reemplazar_(std::move(reemplazar)) {}

  // Puts the replaced version back whole. When that fails, the folder stays for the next start
  // to finish the job.
  Hecho devolver();

 private:
  plataforma::CarpetaEnCurso carpeta_;
  std::filesystem::path instalado_;
  std::function<Hecho(const std::filesystem::path&, const std::filesystem::path&)> reemplazar_;
};

// An offered update, as the check found it. It carries the settings it was found with, so it
// installs on its own.
struct Actualizacion {
  std::string version;
  std::string direccion;  // the package's address
  std::string firma;      // Base64 of the package's signature file
  Json manifiesto;        // the manifest as received
  std::shared_ptr<const Ajustes> ajustes;
  ClavePublica clave;

  // Downloads the package (progress per received chunk), verifies it and puts it in place of
  // `ajustes->instalado`. On any failure the installed program is as it was. On success, the
  // version put in place, which can still be undone if the new program cannot be started.
  Resultado<VersionColocada> descargar_e_instalar(const Progreso& progreso) const;
};

class Actualizador {
 public:
  // Checks the settings: the public key must read, the address must be https (plain http only to
  // this computer), the running version a semantic version, the installed file named.
  static Resultado<Actualizador> configurar(Ajustes ajustes);

  // The manifest address with the placeholders filled in.
  std::string direccion_de_busqueda() const;

  // One check: nothing, an update, or the reason the check failed.
  Resultado<std::optional<Actualizacion>> buscar() const;

  // What a manifest answered with 200 offers: nothing (not newer), an update, or why it cannot
  // be used.
  Resultado<std::optional<Actualizacion>> leer_manifiesto(std::string_view cuerpo) const;

 private:
  Actualizador(std::shared_ptr<const Ajustes> ajustes, ClavePublica clave)
      : ajustes_(std::move(ajustes)), clave_(clave) {}
  std::shared_ptr<const Ajustes> ajustes_;
  ClavePublica clave_;
};

// Replaces this process with `programa`, started with this process's own arguments. Returns only
// when that failed.
Hecho reiniciar_programa(const std::filesystem::path& programa);

}  // namespace vantel::actualizacion
