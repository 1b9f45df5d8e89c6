// Requests per second of `enviar` against a loopback server, and what it adds to a bare libcurl
// GET on a reused handle (the baseline: same server, same connection reuse, no headers, no
// checks). Prints the ratio and the microseconds added (`comparacion`: medians, run in turn).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "apoyo.h"
#include "backend/cliente.h"

namespace {

// A minimal HTTP/1.1 server on 127.0.0.1: one thread per connection, connections kept alive,
// every request answered with a small JSON body.
class Servidor {
 public:
  Servidor() {
    escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int si = 1;
    ::setsockopt(escucha_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // dir was zeroed, so the port asked for is 0 and the system picks a free one. Listening starts
    // before the accepting thread exists, so an early client waits in the backlog instead of being
    // refused.
    if (::bind(escucha_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || ::listen(escucha_, 128) != 0) std::abort();
    socklen_t largo = sizeof dir;
    ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&dir), &largo);
    puerto_ = ntohs(dir.sin_port);
    aceptador_ = std::thread([this] {
      while (!parar_) {
        pollfd p{escucha_, POLLIN, 0};
        // The 50 ms limit lets the loop look at parar_ again when nobody connects; without it the
        // destructor's join could wait for ever.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) std::thread([this, fd] { atender(fd); }).detach();
      }
    });
  }
  ~Servidor() {
    parar_ = true;
    aceptador_.join();
    ::close(escucha_);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(puerto_); }

 private:
  void atender(int fd) {
    // Content-Length must equal the body: {"ok":true} is 11 bytes. curl_pelado checks for the same
    // 11, so a change here has to be made there too.
    static constexpr char respuesta[] =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"ok\":true}";
    // Holds what has arrived but not been answered: the blank line that closes a header can be
    // split between two reads, and one read can bring several requests.
    std::string pendiente;
    char buf[8192];
    while (!parar_) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      pendiente.append(buf, static_cast<std::size_t>(n));
      std::size_t fin;
      // A request ends at its blank line and gets one reply. A body would be taken for the start
      // of the next request, so this suits only requests without one.
      while ((fin = pendiente.find("\r\n\r\n")) != std::string::npos) {
        pendiente.erase(0, fin + 4);
        if (::write(fd, respuesta, sizeof respuesta - 1) < 0) break;
      }
    }
    ::close(fd);
  }

  int escucha_ = -1;
  int puerto_ = 0;
  std::atomic<bool> parar_{false};
  std::thread aceptador_;
};

Servidor* servidor = nullptr;

// libcurl's write callback: returning a count other than tam * n would make the transfer fail. The
// caller looks only at the length, so spaces take the place of the received bytes.
std::size_t descartar(char*, std::size_t tam, std::size_t n, void* destino) {
  static_cast<std::string*>(destino)->append(tam * n, ' ');
  return tam * n;
}

// The baseline: a bare GET on a handle kept for the thread.
bool curl_pelado(const std::string& direccion) {
  // One handle per thread, since two threads must not use the same one at once; keeping it between
  // calls is what keeps the connection open for reuse.
  thread_local CURL* c = curl_easy_init();
  std::string cuerpo;
  curl_easy_setopt(c, CURLOPT_URL, direccion.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &descartar);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &cuerpo);
  return curl_easy_perform(c) == CURLE_OK && cuerpo.size() == 11;
}

vantel::PeticionBackend peticion() {
  vantel::PeticionBackend p;
  p.direccion = servidor->base() + "/api/eco";
  p.token = "t0ken-de-prueba";
  return p;
}

bool por_enviar(const vantel::PeticionBackend& p) {
  auto r = vantel::enviar(p);
  auto* a = std::get_if<vantel::RespuestaBackend>(&r);
  return a != nullptr && a->estado == 200;
}

void BM_CurlPelado(benchmark::State& state) {
  std::string direccion = servidor->base() + "/api/eco";
  for (auto _ : state) {
    if (!curl_pelado(direccion)) {
      state.SkipWithError("curl");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurlPelado)->Name("base/curl_pelado")->UseRealTime()->MinTime(1.0);

void BM_Enviar(benchmark::State& state) {
  auto p = peticion();
  for (auto _ : state) {
    if (!por_enviar(p)) {
      state.SkipWithError("enviar");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Enviar)->Name("enviar")->UseRealTime()->MinTime(1.0)->Threads(1)->Threads(4);

void BM_Comparacion(benchmark::State& state) {
  std::string direccion = servidor->base() + "/api/eco";
  auto p = peticion();
  vantel::banco::Pares pares;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    bool a = curl_pelado(direccion);
    auto t1 = std::chrono::steady_clock::now();
    bool b = por_enviar(p);
    auto t2 = std::chrono::steady_clock::now();
    if (!a || !b) {
      state.SkipWithError("peticion fallida");
      break;
    }
    pares.anotar(t0, t1, t2);
  }
  vantel::banco::informar_comparacion(state, pares, "enviar", "enviar / curl_pelado", "peticion");
}
// With a fixed count the library calls the function once per repetition. Left to find its own
// count it could call it several times, printing the comparison line each time.
BENCHMARK(BM_Comparacion)->Name("comparacion")->Iterations(3000)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Done while the process still has a single thread, before the server and the benchmarks start
  // theirs.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Never torn down: its connection threads live until the process ends.
  servidor = new Servidor;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::_Exit(0);
}
