// A log file kept open for appending between writes, so a record costs one look at the path and
// one write instead of opening and closing the file each time. Before each write the path is
// checked: when the file there is no longer the one held (renamed away, deleted, replaced) the
// held one is let go and the path is opened afresh. Part of the platform layer; the Linux side is
// linux/agregado.cpp (a Windows side opens with FILE_SHARE_DELETE, so the held file can still be
// moved or deleted by others). Not thread-safe: the owner serialises calls.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace vantel::plataforma {

class ArchivoDeAgregado {
 public:
  explicit ArchivoDeAgregado(std::filesystem::path ruta);
  ~ArchivoDeAgregado();
  ArchivoDeAgregado(const ArchivoDeAgregado&) = delete;
  ArchivoDeAgregado& operator=(const ArchivoDeAgregado&) = delete;

  // The size of the file now at the path (nullopt when there is none), and whether it is still
  // the one held.
  std::optional<std::uintmax_t> revisar();
  // Appends `datos` with one write, opening the path (creating the file, not its folder) unless
  // the last `revisar` found the held file there. False when the file cannot be opened or written.
  bool agregar(std::string_view datos);
  // Lets the held file go (after the owner itself moved or replaced it).
  void soltar();

 private:
  std::filesystem::path ruta_;
  int fd_ = -1;
  std::uint64_t dispositivo_ = 0, nodo_ = 0;
  bool vigente_ = false;
};

}  // namespace vantel::plataforma
