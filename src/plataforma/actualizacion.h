// What the program updater asks of the operating system: the running program's own file and
// arguments, a new file written beside the installed program (the staged copy that later replaces
// it), and replacing this process with the new program. Linux side: linux/actualizacion.cpp.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"

namespace vantel::plataforma {

// The running program's file (Linux: /proc/self/exe); nullopt when it cannot be told. Ask before
// replacing it: afterwards the system names the old, removed file.
std::optional<std::filesystem::path> archivo_del_programa();

// The arguments this process was started with, the program name first.
std::vector<std::string> argumentos_del_proceso();

// Replaces this process with `programa` started with `argumentos` (the first is the name it is
// told); standard streams and environment are kept, other descriptors are closed. Returns only
// when that failed, with the system's text.
Hecho reemplazar_proceso(const std::filesystem::path& programa, const std::vector<std::string>& argumentos);

// A file being written: created new (never an existing one) in `carpeta` under a random name that
// starts with `prefijo`, readable and writable by its owner only. Removed when destroyed unless
// `conservar()` was called; so any failure leaves no partial file behind.
class ArchivoEnCurso {
 public:
  static Resultado<ArchivoEnCurso> crear(const std::filesystem::path& carpeta, std::string_view prefijo);
  ~ArchivoEnCurso();
  ArchivoEnCurso(ArchivoEnCurso&& otro) noexcept;
  ArchivoEnCurso& operator=(ArchivoEnCurso&& otro) noexcept;
  ArchivoEnCurso(const ArchivoEnCurso&) = delete;
  ArchivoEnCurso& operator=(const ArchivoEnCurso&) = delete;

  const std::filesystem::path& ruta() const { return ruta_; }
  Hecho escribir(const char* datos, std::size_t largo);
  // Flushes to disk and closes; nothing more may be written.
  Hecho terminar();
  // Gives the file these permission bits (e.g. those of the file it will replace).
  Hecho permisos(std::filesystem::perms p);
  // The file is no longer removed when this object goes (it was moved into place).
  void conservar() { conservar_ = true; }

 private:
  ArchivoEnCurso(std::filesystem::path ruta, int descriptor) : ruta_(std::move(ruta)), descriptor_(descriptor) {}
  std::filesystem::path ruta_;
  int descriptor_ = -1;
  bool conservar_ = false;
};

// A folder being filled: created new in `carpeta` under a random name that starts with `prefijo`,
// open to its owner only, and removed with all it holds when destroyed. While this object lives
// the folder is held for this process (the hold goes when the process ends or replaces itself),
// so a second process never takes a folder another one is still filling.
class CarpetaEnCurso {
 public:
  static Resultado<CarpetaEnCurso> crear(const std::filesystem::path& carpeta, std::string_view prefijo);
  // Takes a folder some process left behind, when no other process holds it; nullopt when one
  // does.
  static Resultado<std::optional<CarpetaEnCurso>> tomar(const std::filesystem::path& ruta);
  ~CarpetaEnCurso();
  CarpetaEnCurso(CarpetaEnCurso&& otra) noexcept
      : ruta_(std::move(otra.ruta_)), descriptor_(otra.descriptor_), conservar_(otra.conservar_) {
    otra.ruta_.clear();
    otra.descriptor_ = -1;
  }
  CarpetaEnCurso(const CarpetaEnCurso&) = delete;
  CarpetaEnCurso& operator=(const CarpetaEnCurso&) = delete;
  CarpetaEnCurso& operator=(CarpetaEnCurso&&) = delete;

  const std::filesystem::path& ruta() const { return ruta_; }
  // The folder is no longer removed when this object goes (what it holds is still needed); the
  // hold still goes.
  void conservar() { conservar_ = true; }

 private:
  // `descriptor`: the hold, where the system keeps one on an open folder (-1: none).
  explicit CarpetaEnCurso(std::filesystem::path ruta, int descriptor = -1)
      : ruta_(std::move(ruta)), descriptor_(descriptor) {}
  std::filesystem::path ruta_;
  int descriptor_ = -1;
  bool conservar_ = false;
};

}  // namespace vantel::plataforma
