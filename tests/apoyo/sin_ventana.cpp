/*
 * Runs the program as a child process over three pipes and turns its standard output into JSON
 * messages, one per line. The constructor starts it and keeps the parent's pipe ends; after that,
 * requests go out through enviar_linea and leer cuts lines from resto_, which carries unfinished
 * text from one read to the next. What is read from either stream is also accumulated, so the
 * destructor can hand both whole to the sweep. pid_ stays positive until cerrar collects the exit
 * status, which tells the destructor whether a child is left to kill.
 */
#include "apoyo/sin_ventana.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "apoyo/secretos.h"

extern char** environ;

namespace vantel::prueba {

namespace {
using reloj = std::chrono::steady_clock;
}

// SIGPIPE is ignored for the whole test process, so a write to a child that has gone fails and
// enviar_linea throws, instead of the signal ending the tests.
ProcesoSinVentana::ProcesoSinVentana(std::vector<std::string> argumentos, std::map<std::string, std::string> entorno,
                                     std::string programa) {
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // Close-on-exec leaves the child only the copies dup2 makes on 0, 1 and 2. If it also held
  // in[1], closing entrada_ would never show it end of input.
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, in[0], 0);
  posix_spawn_file_actions_adddup2(&acciones, out[1], 1);
  posix_spawn_file_actions_adddup2(&acciones, err[1], 2);

  std::map<std::string, std::string> todo;
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    auto igual = s.find('=');
    if (igual != std::string::npos) todo[s.substr(0, igual)] = s.substr(igual + 1);
  }
  for (auto& [k, v] : entorno) todo[k] = v;
  std::vector<std::string> pares;
  for (auto& [k, v] : todo) pares.push_back(k + "=" + v);
  std::vector<char*> envp;
  // These pointers refer to strings inside pares, so they are taken once it has stopped growing.
  for (auto& p : pares) envp.push_back(p.data());
  envp.push_back(nullptr);

  argumentos.insert(argumentos.begin(), "--sin-ventana");
  std::vector<char*> argv{programa.data()};
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, programa.c_str(), &acciones, nullptr, argv.data(), envp.data()) != 0)
    throw std::runtime_error("no se pudo lanzar vantel");
  posix_spawn_file_actions_destroy(&acciones);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  entrada_ = in[1];
  salida_ = out[0];
  // Non-blocking lets error_estandar stop when nothing is waiting; leer polls salida_ before
  // reading instead.
  errores_ = err[0];
  ::fcntl(errores_, F_SETFL, O_NONBLOCK);
}

ProcesoSinVentana::~ProcesoSinVentana() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int estado;
    ::waitpid(pid_, &estado, 0);
  }
  if (barrido_activo()) {
    // Both streams whole, what the test read and what it left unread, for the secrets sweep.
    for (int fd : {salida_, errores_}) {
      if (fd < 0) continue;
      ::fcntl(fd, F_SETFL, O_NONBLOCK);
      char buffer[65536];
      ssize_t n;
      std::string& destino = fd == salida_ ? salida_leida_ : errores_leidos_;
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0) destino.append(buffer, static_cast<std::size_t>(n));
    }
    guardar_para_el_barrido("vantel-salida.txt", salida_leida_);
    guardar_para_el_barrido("vantel-errores.txt", errores_leidos_);
  }
  for (int fd : {entrada_, salida_, errores_})
    if (fd >= 0) ::close(fd);
}

void ProcesoSinVentana::enviar_linea(const std::string& linea) {
  std::string l = linea + "\n";
  const char* p = l.data();
  std::size_t resta = l.size();
  while (resta > 0) {
    ssize_t n = ::write(entrada_, p, resta);
    if (n <= 0) throw std::runtime_error("no se pudo escribir a vantel");
    p += n;
    resta -= static_cast<std::size_t>(n);
  }
}

// A complete line already in resto_ is returned without looking at the clock, even with a wait of
// zero. An event is both recorded in eventos_ and returned; nullopt means the time ran out or the
// stream ended.
std::optional<Json> ProcesoSinVentana::leer(std::chrono::milliseconds espera) {
  auto fin = reloj::now() + espera;
  for (;;) {
    auto corte = resto_.find('\n');
    if (corte != std::string::npos) {
      std::string linea = resto_.substr(0, corte);
      resto_.erase(0, corte + 1);
      auto j = leer_json(linea);
      if (!j) throw std::runtime_error("vantel escribió una línea que no es JSON: " + linea);
      if (j->contains("evento")) eventos_.push_back(*j);
      return j;
    }
    auto ahora = reloj::now();
    if (ahora >= fin) return std::nullopt;
    pollfd p{salida_, POLLIN, 0};
    // The cast rounds down, so 0.4 ms left would become 0 and poll would spin; adding one makes it
    // wait 1 ms.
    int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(fin - ahora).count()) + 1;
    if (::poll(&p, 1, ms) <= 0) continue;
    char buffer[65536];
    ssize_t n = ::read(salida_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    resto_.append(buffer, static_cast<std::size_t>(n));
    salida_leida_.append(buffer, static_cast<std::size_t>(n));
  }
}

int ProcesoSinVentana::cerrar(std::chrono::milliseconds espera) {
  if (entrada_ >= 0) {
    ::close(entrada_);
    entrada_ = -1;
  }
  auto fin = reloj::now() + espera;
  int estado = 0;
  while (reloj::now() < fin) {
    pid_t r = ::waitpid(pid_, &estado, WNOHANG);
    if (r == pid_) {
      // A collected pid can be reused by the system, so the destructor must not signal it.
      pid_ = -1;
      // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 128 + 9 = 137.
      return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    }
    ::usleep(5000);
  }
  // Still running: pid_ is kept, so the destructor kills it.
  return -1;
}

// Returns only what arrived since the last call; errores_leidos_ keeps the whole.
std::string ProcesoSinVentana::error_estandar() {
  std::string r;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(errores_, buffer, sizeof buffer)) > 0) r.append(buffer, static_cast<std::size_t>(n));
  errores_leidos_ += r;
  return r;
}

CarpetaTemporal::CarpetaTemporal() {
  std::string plantilla = (std::filesystem::temp_directory_path() / "vantel-prueba-XXXXXX").string();
  if (!::mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp");
  ruta_ = plantilla;
}

CarpetaTemporal::~CarpetaTemporal() {
  if (barrido_activo()) return;  // left for the secrets sweep
  std::error_code ec;
  std::filesystem::remove_all(ruta_, ec);
}

}  // namespace vantel::prueba
