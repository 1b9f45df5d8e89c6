// Test stand-ins for the adb tool: a folder holding a program named `adb` (a shell script, or a
// link to the simulated adb), put first on PATH for the time of a test.
#pragma once
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "apoyo/sin_ventana.h"

namespace vantel::prueba {

#ifdef _WIN32
inline std::string ruta_adb_simulado() { return std::string(VANTEL_CARPETA_BUILD) + "/tools/adb-simulado/adb-simulado.exe"; }
// Where a folder of programs is put in front of PATH, and the name adb has there.
inline constexpr const char* separador_de_path = ";";
inline constexpr const char* nombre_adb = "adb.exe";
#else
inline std::string ruta_adb_simulado() { return std::string(VANTEL_CARPETA_BUILD) + "/tools/adb-simulado/adb-simulado"; }
inline constexpr const char* separador_de_path = ":";
inline constexpr const char* nombre_adb = "adb";
#endif

// `nombre` in `carpeta` runs the simulated adb: a link to it (Windows: a copy, links there need
// rights a test does not have).
inline void poner_adb_simulado(const std::string& carpeta, const std::string& nombre) {
#ifdef _WIN32
  std::filesystem::copy_file(ruta_adb_simulado(), carpeta + "/" + nombre,
                             std::filesystem::copy_options::overwrite_existing);
#else
  std::filesystem::create_symlink(ruta_adb_simulado(), carpeta + "/" + nombre);
#endif
}

// A temporary folder with an `adb` in it.
class CarpetaConAdb {
 public:
  struct Simulado {};
  // No adb in it.
  CarpetaConAdb() = default;
  // `adb` is a script with this body, run by /bin/sh.
  explicit CarpetaConAdb(const std::string& cuerpo) { escribir_guion("adb", cuerpo); }
  // `adb` is a link to the simulated adb.
  explicit CarpetaConAdb(Simulado) { poner_adb_simulado(ruta(), nombre_adb); }
  CarpetaConAdb(const CarpetaConAdb&) = delete;
  CarpetaConAdb& operator=(const CarpetaConAdb&) = delete;

  const std::string& ruta() const { return carpeta_.ruta(); }
  std::string archivo(const std::string& nombre) const { return ruta() + "/" + nombre; }
  // This folder, then the test's own PATH.
  std::string path() const {
    const char* p = std::getenv("PATH");
    return ruta() + separador_de_path + (p ? p : "/usr/bin:/bin");
  }
  void escribir_guion(const std::string& nombre, const std::string& cuerpo) const {
    std::ofstream(archivo(nombre)) << "#!/bin/sh\n" << cuerpo << "\n";
    ::chmod(archivo(nombre).c_str(), 0755);
  }
  void escribir(const std::string& nombre, const std::string& contenido) const {
    std::ofstream(archivo(nombre)) << contenido;
  }
  std::string leer(const std::string& nombre) const {
    std::ifstream f(archivo(nombre));
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  CarpetaTemporal carpeta_;
};

// Sets an environment variable of this process for the life of the object.
class VariableTemporal {
 public:
  VariableTemporal(const char* nombre, const std::optional<std::string>& valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) antes_ = v;
    if (valor)
      ::setenv(nombre, valor->c_str(), 1);
    else
      ::unsetenv(nombre);
  }
  ~VariableTemporal() {
    if (antes_)
      ::setenv(nombre_, antes_->c_str(), 1);
    else
      ::unsetenv(nombre_);
  }
  VariableTemporal(const VariableTemporal&) = delete;
  VariableTemporal& operator=(const VariableTemporal&) = delete;

 private:
  const char* nombre_;
  std::optional<std::string> antes_;
};

}  // namespace vantel::prueba
