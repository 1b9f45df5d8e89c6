// servidor-simulado --datos DIR [--puerto N] [--sembrar demo|vacio] [--pagina DIR]
//                   [--clave-firma PEM] [--paquete-actualizacion ARCHIVO] [--credencial-diario HEX]
//                   [--segundo-factor-opcional]
// Listens on 127.0.0.1; the first line on standard output is {"url":"http://127.0.0.1:PORT"}.
// SIGTERM, SIGINT or the end of standard input stop it cleanly.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iostream>
#include <thread>

#include "servidor.h"

using namespace simulado;

namespace {

// Reads the options, starts the server and keeps it running until something asks it to stop. Bad
// options end in uso, which exits with 2, while a failed start or listen returns 1. Two detached
// threads, one waiting for signals and one draining standard input, share the pointer `activo` and
// call parar through it while main waits in servir. The signal mask has to be set before the
// server is built, and the URL is printed once the port is known.
[[noreturn]] void uso(const std::string& motivo) {
  std::cerr << "servidor-simulado: " << motivo << "\n"
            << "uso: servidor-simulado --datos DIR [--puerto N] [--sembrar demo|vacio] [--pagina DIR]"
               " [--clave-firma PEM] [--paquete-actualizacion ARCHIVO] [--credencial-diario HEX]"
               " [--segundo-factor-opcional]\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  Opciones o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i onto the value it returns, so the loop does not read that value as an option.
    auto valor = [&]() -> std::string {
      if (i + 1 >= argc) uso("falta el valor de " + a);
      return argv[++i];
    };
    if (a == "--datos") o.datos = valor();
    else if (a == "--puerto") {
      std::string v = valor();
      char* fin = nullptr;
      long n = std::strtol(v.c_str(), &fin, 10);
      // *fin catches trailing text: "80a" stops at the a and is refused. Port 0 passes.
      if (!fin || *fin || n < 0 || n > 65535) uso("puerto inválido: " + v);
      o.puerto = static_cast<int>(n);
    } else if (a == "--sembrar") {
      o.sembrar = valor();
      if (o.sembrar != "demo" && o.sembrar != "vacio") uso("--sembrar admite demo o vacio");
    } else if (a == "--pagina") o.pagina = valor();
    else if (a == "--clave-firma") o.claveFirma = valor();
    else if (a == "--paquete-actualizacion") o.paqueteActualizacion = valor();
    else if (a == "--credencial-diario") o.credencialDiario = valor();
    else if (a == "--segundo-factor-opcional") o.segundoFactorOpcional = true;
    else uso("opción desconocida: " + a);
  }
  if (o.datos.empty()) uso("falta --datos DIR");
  if (!o.claveFirma.empty() && access(o.claveFirma.c_str(), R_OK) != 0) uso("no se puede leer la clave " + o.claveFirma);

  // The stop signals are taken by one thread; every other thread has them blocked.
  sigset_t senales;
  sigemptyset(&senales);
  sigaddset(&senales, SIGTERM);
  sigaddset(&senales, SIGINT);
  sigaddset(&senales, SIGHUP);
  // Threads inherit the mask of their creator, so this comes before Servidor and both threads;
  // sigwait also needs its signals blocked.
  pthread_sigmask(SIG_BLOCK, &senales, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Servidor> servidor;
  try {
    servidor = std::make_unique<Servidor>(o);
  } catch (const std::exception& e) {
    std::cerr << "servidor-simulado: no pudo arrancar: " << e.what() << "\n";
    return 1;
  }
  int puerto = servidor->escuchar();
  if (puerto <= 0) {
    std::cerr << "servidor-simulado: no pudo escuchar en 127.0.0.1" << (o.puerto ? ":" + std::to_string(o.puerto) : "") << "\n";
    return 1;
  }
  Json primera{{"url", "http://127.0.0.1:" + std::to_string(puerto)}};
  // endl flushes, so a parent reading through a pipe gets the line at once.
  std::cout << primera.dump() << std::endl;

  // The demo accounts, when the data holds them.
  servidor->transaccion([](Bd& bd) {
    auto f = bd.fila("SELECT valor FROM ajustes WHERE clave = 'cuentas_demo'");
    if (!f) return;
    std::cerr << "servidor-simulado: cuentas de la demo (datos de prueba, no credenciales reales):\n";
    for (const auto& c : f->json_de("valor"))
      std::cerr << "  " << c.value("correo", "") << "  clave: " << c.value("clave", "") << "  — "
                << c.value("descripcion", "") << "\n";
  });

  static std::atomic<Servidor*> activo{servidor.get()};
  std::thread senal([&] {
    int s = 0;
    sigwait(&senales, &s);
    if (Servidor* v = activo.load()) v->parar();
  });
  senal.detach();
  std::thread entrada([] {
    char b[256];
    // The input is discarded; end of input or a read error leaves the loop, so starting with
    // /dev/null as input stops the server straight away.
    while (read(STDIN_FILENO, b, sizeof b) > 0) {
    }
    if (Servidor* v = activo.load()) v->parar();
  });
  entrada.detach();

  servidor->servir();
  // A thread that loads the pointer after this finds null and skips parar.
  activo = nullptr;
  servidor.reset();
  std::cerr << "servidor-simulado: detenido\n";
  // Ends without running static destructors, as the detached threads may still be blocked in
  // sigwait or read.
  std::_Exit(0);
}
