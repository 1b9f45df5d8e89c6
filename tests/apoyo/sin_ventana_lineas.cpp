// The harness's side of the protocol that is the same on every system: requests out, replies
// and events sorted as they come in. Starting the program and reading its pipes are in
// sin_ventana.cpp (Linux) and sin_ventana_windows.cpp.
#include <stdexcept>

#include "apoyo/sin_ventana.h"

namespace vantel::prueba {

namespace {
using reloj = std::chrono::steady_clock;
}

// Ids count up from 1 within each object, which is what lets respuesta tell replies apart.
int ProcesoSinVentana::pedir(const std::string& comando, const Json& argumentos) {
  int id = siguiente_id_++;
  Json pedido = {{"id", id}, {"comando", comando}, {"argumentos", argumentos}};
  enviar_linea(escribir_json(pedido));
  return id;
}

// Messages set aside by respuesta or eventos come first, in arrival order. Events those two read
// are not set aside, so they are found only through eventos.
std::optional<Json> ProcesoSinVentana::siguiente(std::chrono::milliseconds espera) {
  if (!guardadas_.empty()) {
    Json j = guardadas_.front();
    guardadas_.pop_front();
    return j;
  }
  return leer(espera);
}

std::optional<Json> ProcesoSinVentana::respuesta(const Json& id, std::chrono::milliseconds espera) {
  for (auto it = guardadas_.begin(); it != guardadas_.end(); ++it) {
    if (it->contains("id") && (*it)["id"] == id) {
      Json j = *it;
      guardadas_.erase(it);
      return j;
    }
  }
  // One deadline covers all the reads, so unrelated messages do not extend the wait. With a wait
  // of zero only replies already set aside are found.
  auto fin = reloj::now() + espera;
  for (;;) {
    auto ahora = reloj::now();
    if (ahora >= fin) return std::nullopt;
    auto j = leer(std::chrono::duration_cast<std::chrono::milliseconds>(fin - ahora));
    if (!j) return std::nullopt;
    if (j->contains("id") && (*j)["id"] == id) return j;
    if (!j->contains("evento")) guardadas_.push_back(*j);
  }
}

// The reply is returned unexamined, whatever it says; only its absence throws.
Json ProcesoSinVentana::llamar(const std::string& comando, const Json& argumentos, std::chrono::milliseconds espera) {
  int id = pedir(comando, argumentos);
  auto r = respuesta(id, espera);
  if (!r) throw std::runtime_error("vantel no respondió a " + comando);
  return *r;
}

std::vector<Json> ProcesoSinVentana::eventos(const std::string& nombre, std::chrono::milliseconds espera) {
  auto fin = reloj::now() + espera;
  // Reading goes on for the whole wait, even after a match, unless the output ends first. A wait
  // of zero reads nothing.
  while (reloj::now() < fin) {
    auto j = leer(std::chrono::duration_cast<std::chrono::milliseconds>(fin - reloj::now()));
    if (!j) break;
    // leer has already put events in eventos_, so only the other messages need saving here.
    if (!j->contains("evento")) guardadas_.push_back(*j);
  }
  std::vector<Json> r;
  // Matches are copied and stay in eventos_, so a later call returns them again.
  for (auto& e : eventos_)
    if (e["evento"] == nombre) r.push_back(e);
  return r;
}

}  // namespace vantel::prueba
