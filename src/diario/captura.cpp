#include "diario/captura.h"

#include <atomic>
#include <exception>

#include "base/panico.h"
#include "base/texto.h"
#include "plataforma/fallas.h"

namespace vantel::diario {

namespace {

// Set once and never freed: fault handlers may run at any moment until the process is gone.
std::atomic<Diario*> diario_de_la_captura{nullptr};
std::terminate_handler terminar_previo = nullptr;
// The first road that records the crash closes the others (std::terminate ends in SIGABRT).
std::atomic<bool> caida_registrada{false};

void en_falla_fatal(const char* nombre) noexcept {
  if (caida_registrada.exchange(true)) return;
  Diario* d = diario_de_la_captura.load();
  if (d == nullptr) return;
  char que[64] = "señal ";
  std::size_t n = sizeof("señal ") - 1;
  for (const char* p = nombre; *p != '\0' && n + 1 < sizeof(que); ++p) que[n++] = *p;
  que[n] = '\0';
  d->registrar_en_falla(que);
}

std::string texto_de_la_excepcion_en_curso() {
  std::exception_ptr e = std::current_exception();
  if (!e) return "";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "excepción desconocida";
  }
}

[[noreturn]] void al_terminar() noexcept {
  if (!caida_registrada.exchange(true)) {
    if (Diario* d = diario_de_la_captura.load()) {
      try {
        d->registrar(Nivel::error, "panico", datos_de_panico("", texto_de_la_excepcion_en_curso()));
      } catch (...) {
      }
      d->intentar_envio();
    }
  }
  if (terminar_previo != nullptr) terminar_previo();
  std::abort();
}

}  // namespace

Json datos_de_panico(const std::string& donde, const std::string& que) {
  Json d = Json::object();
  d["donde"] = texto::recortar(donde).empty() ? std::string("desconocido") : donde;
  d["que"] = texto::recortar(que).empty() ? std::string("sin mensaje") : que;
  return d;
}

void instalar_captura_de_panicos(std::shared_ptr<Diario> diario) {
  Diario* d = diario.get();
  // The journal must outlive every hook: keep one reference for the rest of the process.
  new std::shared_ptr<Diario>(std::move(diario));
  diario_de_la_captura.store(d);

  fijar_registrador_de_panico([d](const std::string& mensaje, const std::string& lugar) {
    // The process goes on, so the `error` record's wake-up ships it; the command's reply is not
    // held back by an upload.
    d->registrar(Nivel::error, "panico", datos_de_panico(lugar, mensaje));
  });
  std::terminate_handler previo = std::set_terminate(al_terminar);
  if (previo != al_terminar) terminar_previo = previo;
  plataforma::capturar_fallas_fatales(en_falla_fatal);
}

}  // namespace vantel::diario
