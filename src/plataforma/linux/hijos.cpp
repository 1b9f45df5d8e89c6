// Child processes with captured output, waited for by event (a pidfd) rather than by polling.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "plataforma/linux/hijo_limpio.h"
#include "plataforma/plataforma.h"

extern char** environ;

namespace vantel::plataforma {

void preparar_hijo_limpio(posix_spawn_file_actions_t& acciones, posix_spawnattr_t& atributos, short banderas) {
  posix_spawn_file_actions_addclosefrom_np(&acciones, 3);
  sigset_t vacio, por_defecto;
  sigemptyset(&vacio);
  sigemptyset(&por_defecto);
  sigaddset(&por_defecto, SIGPIPE);
  posix_spawnattr_setsigmask(&atributos, &vacio);
  posix_spawnattr_setsigdefault(&atributos, &por_defecto);
  posix_spawnattr_setflags(&atributos, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | banderas));
}

namespace {

using reloj = std::chrono::steady_clock;

std::atomic<bool> sin_pidfd{false};

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { cerrar(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Descriptor& operator=(Descriptor&& o) noexcept {
    if (this != &o) {
      cerrar();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int fd() const { return fd_; }
  void cerrar() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool tuberia(Descriptor& lectura, Descriptor& escritura) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return false;
  lectura = Descriptor(p[0]);
  escritura = Descriptor(p[1]);
  return true;
}

// The environment of this process with `entorno` laid over it.
std::vector<std::string> entorno_del_hijo(const std::vector<std::pair<std::string, std::string>>& entorno) {
  std::vector<std::string> pares;
  for (char** e = environ; e && *e; ++e) {
    std::string_view par(*e);
    std::string_view nombre = par.substr(0, par.find('='));
    bool reemplazado = false;
    for (const auto& [k, v] : entorno) reemplazado = reemplazado || k == nombre;
    if (!reemplazado) pares.emplace_back(par);
  }
  for (const auto& [k, v] : entorno) pares.push_back(k + "=" + v);
  return pares;
}

// Tells when the child has exited: a pidfd where the kernel has them, else a thread that waits
// without reaping and then writes to a pipe. Either way the child stays unreaped (its pid cannot
// be reused) until `recoger`, so killing it by pid is always safe.
class Espera {
 public:
  explicit Espera(pid_t pid) : pid_(pid) {
    int fd = sin_pidfd ? -1 : static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
      aviso_ = Descriptor(fd);
      return;
    }
    Descriptor escritura;
    if (!tuberia(aviso_, escritura)) return;
    try {
      hilo_ = std::thread([pid, w = std::move(escritura)] {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        char c = 1;
        [[maybe_unused]] auto n = ::write(w.fd(), &c, 1);
      });
    } catch (const std::system_error& e) {
      // No thread to wait with: the run fails (the caller kills and reaps the child).
      aviso_.cerrar();
      errno = e.code().value();
    }
  }
  ~Espera() {
    if (hilo_.joinable()) hilo_.join();
  }
  bool valida() const { return aviso_.fd() >= 0; }
  int fd() const { return aviso_.fd(); }

  // Reaps the child; its exit status or the system's error number.
  Resultado<int, int> recoger() {
    if (hilo_.joinable()) hilo_.join();
    int estado = 0;
    for (;;) {
      pid_t r = ::waitpid(pid_, &estado, 0);
      if (r == pid_) break;
      if (r < 0 && errno == EINTR) continue;
      return unexpected(r < 0 ? errno : ECHILD);
    }
    if (WIFEXITED(estado)) return WEXITSTATUS(estado);
    if (WIFSIGNALED(estado)) return 128 + WTERMSIG(estado);
    return estado;
  }

 private:
  pid_t pid_;
  Descriptor aviso_;
  std::thread hilo_;
};

struct Flujo {
  Descriptor fd;
  std::string bytes;
  bool terminado = false;
};

// Reads what is there without blocking the loop: poll said it is readable.
void leer_lo_que_haya(Flujo& f) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(f.fd.fd(), buffer, sizeof buffer);
    if (n > 0) {
      f.bytes.append(buffer, static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < sizeof buffer) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    f.terminado = true;  // end of stream, or an error that ends it
    f.fd.cerrar();
    return;
  }
}

int milisegundos_hasta(reloj::time_point fin) {
  auto falta = std::chrono::ceil<std::chrono::milliseconds>(fin - reloj::now()).count();
  if (falta <= 0) return 0;
  return falta > 1'000'000 ? 1'000'000 : static_cast<int>(falta);
}

}  // namespace

void esperar_hijos_sin_pidfd(bool si) { sin_pidfd = si; }

Resultado<FinProceso, FalloProceso> ejecutar_proceso(
    const std::string& programa, const std::vector<std::string>& argumentos,
    const std::vector<std::pair<std::string, std::string>>& entorno, std::chrono::milliseconds limite,
    std::chrono::milliseconds gracia) {
  Flujo salida, errores;
  Descriptor escritura_salida, escritura_errores;
  if (!tuberia(salida.fd, escritura_salida) || !tuberia(errores.fd, escritura_errores))
    return unexpected(FalloProceso{true, texto_de_error(errno)});
  // Non-blocking reads, so one read per wake-up can drain a full pipe without ever stalling.
  ::fcntl(salida.fd.fd(), F_SETFL, O_NONBLOCK);
  ::fcntl(errores.fd.fd(), F_SETFL, O_NONBLOCK);

  std::vector<std::string> copia_args = argumentos;
  std::vector<char*> argv;
  std::string nombre = programa;
  argv.push_back(nombre.data());
  for (auto& a : copia_args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> pares = entorno_del_hijo(entorno);
  std::vector<char*> envp;
  for (auto& p : pares) envp.push_back(p.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&acciones, escritura_salida.fd(), 1);
  posix_spawn_file_actions_adddup2(&acciones, escritura_errores.fd(), 2);
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  // Runs start from many threads at once: no other run's pipe may leak into this child.
  preparar_hijo_limpio(acciones, atributos);

  pid_t pid = 0;
  bool buscar = nombre.find('/') == std::string::npos;
  int r = buscar ? ::posix_spawnp(&pid, nombre.c_str(), &acciones, &atributos, argv.data(), envp.data())
                 : ::posix_spawn(&pid, nombre.c_str(), &acciones, &atributos, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acciones);
  posix_spawnattr_destroy(&atributos);
  if (r != 0) return unexpected(FalloProceso{true, texto_de_error(r)});
  auto inicio = reloj::now();
  // Only the child holds the writing ends now; our copies would keep the streams from ending.
  escritura_salida.cerrar();
  escritura_errores.cerrar();

  Espera espera(pid);
  if (!espera.valida()) {
    int e = errno;
    ::kill(pid, SIGKILL);
    (void)espera.recoger();
    return unexpected(FalloProceso{false, texto_de_error(e)});
  }

  // Until the child exits or the limit passes, keep both pipes drained.
  auto fin = inicio + limite;
  bool salio = false;
  for (;;) {
    pollfd p[3] = {{espera.fd(), POLLIN, 0}, {salida.fd.fd(), POLLIN, 0}, {errores.fd.fd(), POLLIN, 0}};
    int n = ::poll(p, 3, milisegundos_hasta(fin));
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::kill(pid, SIGKILL);
      (void)espera.recoger();
      return unexpected(FalloProceso{false, texto_de_error(e)});
    }
    if (p[1].revents) leer_lo_que_haya(salida);
    if (p[2].revents) leer_lo_que_haya(errores);
    if (p[0].revents) {
      salio = true;
      break;
    }
    // Checked on every wake-up: a child that writes without pause must not outlive its limit.
    if (reloj::now() >= fin) break;
  }

  if (!salio) {
    ::kill(pid, SIGKILL);
    auto codigo = espera.recoger();
    if (!codigo) return unexpected(FalloProceso{false, texto_de_error(codigo.error())});
    return FinProceso{ProcesoVencido{}};
  }

  auto codigo = espera.recoger();
  if (!codigo) return unexpected(FalloProceso{false, texto_de_error(codigo.error())});

  // Each stream gets the same grace from the exit; both are read side by side.
  auto corte = reloj::now() + gracia;
  while (!salida.terminado || !errores.terminado) {
    int espera_ms = milisegundos_hasta(corte);
    if (espera_ms == 0) break;
    pollfd p[2] = {{salida.fd.fd(), POLLIN, 0}, {errores.fd.fd(), POLLIN, 0}};
    int n = ::poll(p, 2, espera_ms);
    if (n < 0 && errno != EINTR) break;
    if (n > 0) {
      if (p[0].revents) leer_lo_que_haya(salida);
      if (p[1].revents) leer_lo_que_haya(errores);
    }
  }
  SalidaProceso fin_proceso;
  fin_proceso.codigo = *codigo;
  if (salida.terminado) fin_proceso.salida = std::move(salida.bytes);
  if (errores.terminado) fin_proceso.errores = std::move(errores.bytes);
  return FinProceso{std::move(fin_proceso)};
}

}  // namespace vantel::plataforma
