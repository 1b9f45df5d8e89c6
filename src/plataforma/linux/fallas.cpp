#include "plataforma/fallas.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace vantel::plataforma {

namespace {

struct Senal {
  int numero;
  const char* nombre;
};
constexpr Senal senales[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"},
};
constexpr int cuantas = sizeof(senales) / sizeof(senales[0]);

std::atomic<AvisoDeFallaFatal> aviso_actual{nullptr};
struct sigaction previas[cuantas];
// Only the first fault speaks; a fault inside the handler or on another thread meanwhile goes
// straight to the previous handler.
std::atomic<bool> ya_avisado{false};

void al_recibir(int numero, siginfo_t* info, void*) {
  int i = 0;
  while (i < cuantas && senales[i].numero != numero) ++i;
  if (i == cuantas) return;
  int error_guardado = errno;
  if (!ya_avisado.exchange(true)) {
    if (AvisoDeFallaFatal aviso = aviso_actual.load()) aviso(senales[i].nombre);
  }
  sigaction(numero, &previas[i], nullptr);
  errno = error_guardado;
  // A fault raised by the hardware happens again when the handler returns, now under the
  // previous handler. One sent by a process (abort, kill, raise) has to be sent again; it stays
  // blocked until this handler returns.
  if (info == nullptr || info->si_code <= 0) raise(numero);
}

void pila_alternativa() {
  // Leaked on purpose: the stack must outlive the thread's last fault.
  constexpr std::size_t tamanio = 64 * 1024;
  void* memoria = std::malloc(tamanio);
  if (memoria == nullptr) return;
  stack_t pila{};
  pila.ss_sp = memoria;
  pila.ss_size = tamanio;
  pila.ss_flags = 0;
  if (sigaltstack(&pila, nullptr) != 0) std::free(memoria);
}

}  // namespace

void capturar_fallas_fatales(AvisoDeFallaFatal aviso) {
  aviso_actual.store(aviso);
  static std::once_flag una_vez;
  std::call_once(una_vez, [] {
    pila_alternativa();
    for (int i = 0; i < cuantas; ++i) {
      struct sigaction accion {};
      accion.sa_sigaction = al_recibir;
      accion.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&accion.sa_mask);
      sigaction(senales[i].numero, &accion, &previas[i]);
    }
  });
}

bool agregar_de_una_vez(const char* ruta, const char* datos, std::size_t n) noexcept {
  int fd = open(ruta, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool bien = true;
  std::size_t hecho = 0;
  while (hecho < n) {
    ssize_t w = write(fd, datos + hecho, n - hecho);
    if (w < 0) {
      if (errno == EINTR) continue;
      bien = false;
      break;
    }
    hecho += static_cast<std::size_t>(w);
  }
  close(fd);
  return bien;
}

std::int64_t milisegundos_unix_en_falla() noexcept {
  timespec ahora{};
  if (clock_gettime(CLOCK_REALTIME, &ahora) != 0 || ahora.tv_sec < 0) return 0;
  return static_cast<std::int64_t>(ahora.tv_sec) * 1000 + ahora.tv_nsec / 1000000;
}

}  // namespace vantel::plataforma
