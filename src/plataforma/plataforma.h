// The only place that calls the operating system. Everything above it is portable; the Linux
// side lives in linux/, the Windows side can be written later without touching the rest.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/resultado.h"

namespace vantel::plataforma {

namespace fs = std::filesystem;

// Folder of the running executable (the resource folder); nullopt when it cannot be told.
std::optional<fs::path> carpeta_del_programa();

// The user's folders: configuration (roaming), logs (local) and downloads.
fs::path carpeta_de_configuracion();  // $XDG_CONFIG_HOME/work.dolvar.vantel
fs::path carpeta_de_registros();      // $XDG_DATA_HOME/work.dolvar.vantel/logs
fs::path carpeta_de_descargas();      // the user's Downloads folder

// An environment variable; nullopt when absent or not valid UTF-8.
std::optional<std::string> variable_de_entorno(const char* nombre);

// This computer's name as the system knows it, unprocessed (Windows: COMPUTERNAME, else
// HOSTNAME; Linux: HOSTNAME, else the kernel's host name). nullopt when none can be had.
std::optional<std::string> nombre_del_equipo();

// Finds a program by name on PATH (Windows: also with ".exe" or ".com" when the name has no
// extension).
std::optional<fs::path> buscar_en_path(std::string_view nombre);

// The file name of the program called `nombre` on this system: "adb.exe" on Windows, "adb" here.
inline std::string nombre_de_programa(std::string_view nombre) {
#ifdef _WIN32
  return std::string(nombre) + ".exe";
#else
  return std::string(nombre);
#endif
}

// Starts a program with its arguments (no shell), standard streams on the null device, and does
// not wait for it. The error is the system's text.
Hecho lanzar_sin_esperar(const fs::path& programa, const std::vector<std::string>& argumentos);

// A child process run to its end with both output streams captured.
struct SalidaProceso {
  std::string salida;   // standard output, as written
  std::string errores;  // standard error, as written
  int codigo = 0;       // exit status; 128 + the signal number when a signal ended it
};
// Still running at the limit: it was killed and reaped.
struct ProcesoVencido {};
using FinProceso = std::variant<SalidaProceso, ProcesoVencido>;
struct FalloProceso {
  bool al_lanzar = true;  // the child could not be started (else: waiting for it failed)
  std::string texto;      // the system's text
};

// Runs `programa` (a path, or a bare name searched on PATH) with `argumentos`, the environment
// of this process with `entorno` added (overriding), standard input on the null device. Returns
// as soon as the child exits; past `limite` it is killed. After the exit each output stream is
// read until it ends for at most `gracia` (a process the child left behind may keep it open);
// a stream still open then counts as empty. The child inherits no other descriptor.
Resultado<FinProceso, FalloProceso> ejecutar_proceso(
    const std::string& programa, const std::vector<std::string>& argumentos,
    const std::vector<std::pair<std::string, std::string>>& entorno, std::chrono::milliseconds limite,
    std::chrono::milliseconds gracia);

// Kernels without pidfd (before 5.3) get a helper thread per run that tells when the child has
// exited; `true` takes that way even where pidfd exists (tests run it so).
void esperar_hijos_sin_pidfd(bool si);

// Who listens for TCP connections on `puerto` where a client on this computer connecting to the
// loopback address would reach it (a loopback or wildcard address, IPv4 or IPv6). nullopt: nobody.
// `pid` 0 and `programa` empty when the listener belongs to a process we cannot see.
struct EscuchaTcp {
  int pid = 0;
  std::string programa;  // the process name, e.g. "adb"
};
std::optional<EscuchaTcp> quien_escucha_en(std::uint16_t puerto);

// Creates `ruta` only if no file of that name exists (atomically, even against another process)
// and writes all of `bytes` into it. Returns false, creating nothing, when the name is taken; a
// failure while writing removes the partial file. The error is the system's text.
Resultado<bool> escribir_archivo_nuevo(const fs::path& ruta, std::string_view bytes);

// Opens an address or file with the user's default program for it.
Hecho abrir_con_programa_predeterminado(std::string_view direccion);

// Shows a file selected in the file manager, or its folder when that cannot be done.
Hecho mostrar_en_carpeta(const fs::path& archivo);
// The file:// address of an absolute path, with every byte outside the unreserved set and '/'
// percent-encoded.
std::string direccion_de_archivo(const fs::path& ruta);

// Cryptographically secure random bytes from the system.
Resultado<std::vector<unsigned char>> bytes_aleatorios(std::size_t cuantos);

// The operating system's name and version (e.g. "Debian GNU/Linux 12 (bookworm)"; on Windows
// what `cmd /c ver` prints, empty when it cannot be run).
std::string version_del_sistema();

// Runs `trabajo` on a new thread with a stack of `bytes` and joins it; false when the thread
// could not be created.
bool ejecutar_con_pila(std::size_t bytes, const std::function<void()>& trabajo);

// Takes `carpeta` (made when missing) for this process alone, until it ends: a second process
// asking for the same folder is refused at once. Failure: the folder is held by another process
// (`otro`), or the system's text. Children never inherit the hold.
struct CarpetaOcupada {
  bool otro = false;
  std::string texto;
};
Resultado<void, CarpetaOcupada> tomar_carpeta_para_este_proceso(const fs::path& carpeta);

// A native error box (caption, text, OK button), waited for; also written to standard error.
void mostrar_error(std::string_view titulo, std::string_view texto);

// The system's text for an errno value.
std::string texto_de_error(int numero);

// ---- TCP on the loopback interface ----

// One accepted TCP connection; closed when destroyed.
class ConexionTcp {
 public:
  ConexionTcp() = default;
  explicit ConexionTcp(std::intptr_t descriptor) : descriptor_(descriptor) {}
  ~ConexionTcp();
  ConexionTcp(ConexionTcp&& otra) noexcept;
  ConexionTcp& operator=(ConexionTcp&& otra) noexcept;
  ConexionTcp(const ConexionTcp&) = delete;
  ConexionTcp& operator=(const ConexionTcp&) = delete;

  // Blocking mode, a read that waits longer than `espera` failing.
  Hecho bloqueante(std::chrono::milliseconds espera);
  // Reads until a line feed has arrived, `tope` bytes have been read or the peer has finished
  // sending; returns what was read (the line feed included, and possibly bytes after it).
  Resultado<std::string> leer_linea(std::size_t tope);
  // Sends all of `bytes`.
  Hecho enviar(std::string_view bytes);
  // Ends the sending side, reads and drops what the peer still sends until it closes or `espera`
  // has passed, then closes: the peer then sees the answer and an orderly close, not a reset
  // for the request bytes that were never read.
  void cerrar(std::chrono::milliseconds espera);

 private:
  std::intptr_t descriptor_ = -1;
};

// A TCP listener on 127.0.0.1 at a port the system picks; closed when destroyed.
class EscuchaLoopback {
 public:
  // The error is the system's text.
  static Resultado<EscuchaLoopback> abrir(int cola);
  ~EscuchaLoopback();
  EscuchaLoopback(EscuchaLoopback&& otra) noexcept;
  EscuchaLoopback& operator=(EscuchaLoopback&& otra) noexcept;
  EscuchaLoopback(const EscuchaLoopback&) = delete;
  EscuchaLoopback& operator=(const EscuchaLoopback&) = delete;

  std::uint16_t puerto() const { return puerto_; }
  // Accepting no longer waits for a connection.
  Hecho sin_bloqueo();
  // The next pending connection; nullopt when none is waiting (in non-blocking mode). Errors the
  // system reports for a connection that broke before it was accepted count as none waiting.
  Resultado<std::optional<ConexionTcp>> aceptar();
  void cerrar();

 private:
  EscuchaLoopback(std::intptr_t descriptor, std::uint16_t puerto) : descriptor_(descriptor), puerto_(puerto) {}
  std::intptr_t descriptor_ = -1;
  std::uint16_t puerto_ = 0;
};

}  // namespace vantel::plataforma
