#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "plataforma/linux/hijo_limpio.h"
#include "plataforma/plataforma.h"

extern char** environ;

namespace vantel::plataforma {

namespace {

Resultado<pid_t> lanzar(const fs::path& programa, const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  std::string nombre = programa.string();
  argv.push_back(nombre.data());
  std::vector<std::string> copia = argumentos;
  for (auto& a : copia) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  // The opened program may live long (a browser): it keeps none of our sockets and pipes. It
  // gets its own session, so closing our terminal does not take it along.
  preparar_hijo_limpio(acciones, atributos, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int r = posix_spawn(&pid, nombre.c_str(), &acciones, &atributos, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  posix_spawnattr_destroy(&atributos);
  if (r != 0) return unexpected(texto_de_error(r));
  return pid;
}

}  // namespace

std::string texto_de_error(int numero) {
  char buffer[256];
  // GNU strerror_r returns the text, which may not be in the buffer.
  const char* t = strerror_r(numero, buffer, sizeof buffer);
  return t ? std::string(t) : std::string("error ") + std::to_string(numero);
}

Hecho lanzar_sin_esperar(const fs::path& programa, const std::vector<std::string>& argumentos) {
  auto pid = lanzar(programa, argumentos);
  if (!pid) return unexpected(pid.error());
  // Not waited for by the caller; a detached reaper keeps it from lingering as a zombie.
  try {
    std::thread([p = *pid] {
      int estado;
      while (::waitpid(p, &estado, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Started all the same; without a reaper it stays a zombie until the program ends.
  }
  return {};
}

Hecho abrir_con_programa_predeterminado(std::string_view direccion) {
  auto opener = buscar_en_path("xdg-open");
  if (!opener) return unexpected(texto_de_error(ENOENT) + " (xdg-open)");
  return lanzar_sin_esperar(*opener, {std::string(direccion)});
}

// dbus-send also splits array values at commas, so none may stay bare.
std::string direccion_de_archivo(const fs::path& ruta) {
  static constexpr char cifras[] = "0123456789ABCDEF";
  std::string r = "file://";
  for (unsigned char c : ruta.string()) {
    bool libre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~' || c == '/';
    if (libre) {
      r.push_back(static_cast<char>(c));
    } else {
      r.push_back('%');
      r.push_back(cifras[c >> 4]);
      r.push_back(cifras[c & 15]);
    }
  }
  return r;
}

Hecho mostrar_en_carpeta(const fs::path& archivo) {
  // The file manager's D-Bus interface selects the file; where no file manager answers on the
  // session bus, the folder is opened instead.
  if (auto dbus = buscar_en_path("dbus-send"); dbus && variable_de_entorno("DBUS_SESSION_BUS_ADDRESS")) {
    std::string uri = direccion_de_archivo(fs::absolute(archivo));
    auto pid = lanzar(*dbus, {"--session", "--print-reply", "--reply-timeout=2000",
                              "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                              "org.freedesktop.FileManager1.ShowItems", "array:string:" + uri, "string:"});
    if (pid) {
      auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      int estado = 0;
      pid_t r = 0;
      while ((r = ::waitpid(*pid, &estado, WNOHANG)) == 0 && std::chrono::steady_clock::now() < fin) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (r == *pid && WIFEXITED(estado) && WEXITSTATUS(estado) == 0) return {};
      if (r == 0) {
        ::kill(*pid, SIGKILL);
        ::waitpid(*pid, &estado, 0);
      }
    }
  }
  return abrir_con_programa_predeterminado(archivo.parent_path().string());
}

Resultado<std::vector<unsigned char>> bytes_aleatorios(std::size_t cuantos) {
  std::vector<unsigned char> b(cuantos);
  std::size_t hechos = 0;
  while (hechos < cuantos) {
    ssize_t n = ::getrandom(b.data() + hechos, cuantos - hechos, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return unexpected(texto_de_error(errno));
    }
    hechos += static_cast<std::size_t>(n);
  }
  return b;
}

bool ejecutar_con_pila(std::size_t bytes, const std::function<void()>& trabajo) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t hilo;
  auto* copia = new std::function<void()>(trabajo);
  int r = pthread_create(
      &hilo, &attr,
      [](void* p) -> void* {
        auto* f = static_cast<std::function<void()>*>(p);
        (*f)();
        delete f;
        return nullptr;
      },
      copia);
  pthread_attr_destroy(&attr);
  if (r != 0) {
    delete copia;
    return false;
  }
  pthread_join(hilo, nullptr);
  return true;
}

}  // namespace vantel::plataforma
