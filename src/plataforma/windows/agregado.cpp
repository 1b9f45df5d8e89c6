// The held log file is opened sharing delete and rename, so the owner (or anyone) may still move
// or delete it while it is held; its identity is the volume and the file index.
#include "plataforma/agregado.h"

#include <fcntl.h>
#include <io.h>

#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

namespace {

constexpr DWORD compartido = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Joins the two 32-bit halves of the index and of the size: a high half of 1 and a low half of 5
// give 4294967301. The size is optional, since the append path needs the identity alone.
bool identidad(HANDLE h, std::uint64_t& volumen, std::uint64_t& indice, std::uintmax_t* tamano) {
  BY_HANDLE_FILE_INFORMATION d{};
  if (!GetFileInformationByHandle(h, &d)) return false;
  volumen = d.dwVolumeSerialNumber;
  indice = (static_cast<std::uint64_t>(d.nFileIndexHigh) << 32) | d.nFileIndexLow;
  if (tamano) *tamano = (static_cast<std::uintmax_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  return true;
}

}  // namespace

ArchivoDeAgregado::ArchivoDeAgregado(std::filesystem::path ruta) : ruta_(std::move(ruta)) {}

ArchivoDeAgregado::~ArchivoDeAgregado() { soltar(); }

// Closing the descriptor also closes the Windows handle under it. Calling this with nothing held
// only clears the state again.
void ArchivoDeAgregado::soltar() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
  vigente_ = false;
}

std::optional<std::uintmax_t> ArchivoDeAgregado::revisar() {
  // The path is opened afresh, for attributes only, to learn which file bears the name now; the
  // held descriptor would still report the old file after a rename.
  Manija h(CreateFileW(ruta_.c_str(), FILE_READ_ATTRIBUTES, compartido, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  std::uint64_t volumen = 0, indice = 0;
  std::uintmax_t tamano = 0;
  if (!h.valida() || !identidad(h.get(), volumen, indice, &tamano)) {
    vigente_ = false;
    return std::nullopt;
  }
  // The size returned is that of the file now at the path, even when it is not the held one; in
  // that case the next agregar reopens by path.
  vigente_ = fd_ >= 0 && volumen == dispositivo_ && indice == nodo_;
  return tamano;
}

bool ArchivoDeAgregado::agregar(std::string_view datos) {
  if (!vigente_) {
    soltar();
    // Append access without general write access makes the system put each write at the current
    // end of the file, even with other writers.
    HANDLE h = CreateFileW(ruta_.c_str(), FILE_APPEND_DATA, compartido, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    if (!identidad(h, dispositivo_, nodo_, nullptr)) dispositivo_ = nodo_ = 0;
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_APPEND | _O_BINARY);
    // The descriptor owns the handle only once it exists, so on failure the handle is closed here.
    if (fd_ < 0) {
      CloseHandle(h);
      return false;
    }
    vigente_ = true;
  }
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  std::size_t hecho = 0;
  while (hecho < datos.size()) {
    DWORD n = 0;
    if (!WriteFile(h, datos.data() + hecho, static_cast<DWORD>(datos.size() - hecho), &n, nullptr)) {
      // Letting go clears vigente_, so the next call starts with a fresh open.
      soltar();
      return false;
    }
    hecho += n;
  }
  return true;
}

}  // namespace vantel::plataforma
