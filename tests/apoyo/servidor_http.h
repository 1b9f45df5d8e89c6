// Loopback servers for the tests of the HTTP client: a plain HTTP server whose routes the test
// writes (cpp-httplib), and a TLS listener that presents a freshly made self-signed certificate.
#pragma once
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vantel::prueba {

class ServidorHttp {
 public:
  // Bound to a free port of 127.0.0.1 at once; add routes with `rutas()`, then `iniciar()`.
  ServidorHttp();
  ~ServidorHttp();
  ServidorHttp(const ServidorHttp&) = delete;
  ServidorHttp& operator=(const ServidorHttp&) = delete;

  httplib::Server& rutas() { return *servidor_; }
  void iniciar();
  int puerto() const { return puerto_; }
  // "http://127.0.0.1:<port>"
  std::string base() const;

  // For handlers that must be slow: waits `d`, cut short when the server stops. False when cut.
  bool demorar(std::chrono::milliseconds d);

 private:
  std::unique_ptr<httplib::Server> servidor_;
  std::thread hilo_;
  int puerto_ = -1;
  std::mutex mutex_;
  std::condition_variable parar_;
  bool parando_ = false;
};

// Accepts TLS connections on 127.0.0.1 with a self-signed certificate made at start; answers a
// request, if a client ever gets that far, with "200 OK" and no body.
class ServidorTlsAutofirmado {
 public:
  ServidorTlsAutofirmado();
  ~ServidorTlsAutofirmado();
  ServidorTlsAutofirmado(const ServidorTlsAutofirmado&) = delete;
  ServidorTlsAutofirmado& operator=(const ServidorTlsAutofirmado&) = delete;

  int puerto() const { return puerto_; }
  // Connections whose handshake started.
  int conexiones() const { return conexiones_.load(); }
  // Requests answered after a complete handshake.
  int respondidas() const { return respondidas_.load(); }

 private:
  void atender();
  struct Estado;
  std::unique_ptr<Estado> estado_;
  int escucha_ = -1;
  int puerto_ = -1;
  std::atomic<bool> parando_{false};
  std::atomic<int> conexiones_{0};
  std::atomic<int> respondidas_{0};
  std::thread hilo_;
};

}  // namespace vantel::prueba
