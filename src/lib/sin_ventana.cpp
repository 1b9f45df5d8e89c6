/*
 * Serves requests read line by line: each is parsed, checked and dispatched, and its reply is
 * written with the request's `id`. Events go out through the same writer, so the stream mixes
 * objects that have `id` with objects that have `evento`.
 */
#include "lib/sin_ventana.h"

#include <string>

namespace vantel {

void SalidaPorLineas::escribir_linea(const Json& objeto) noexcept {
  try {
    // The text is complete before the lock is taken, so only the write and flush are serialised.
    // The catch matters because an exception leaving a `noexcept` function would end the process.
    std::string linea = escribir_json(objeto);
    linea.push_back('\n');
    std::lock_guard cerrojo(mutex_);
    std::fwrite(linea.data(), 1, linea.size(), destino_);
    std::fflush(destino_);
  } catch (...) {
  }
}

void SalidaPorLineas::emitir(std::string_view evento, const Json& datos) noexcept {
  try {
    Json e = Json::object();
    e["evento"] = std::string(evento);
    e["datos"] = datos;
    escribir_linea(e);
  } catch (...) {
  }
}

namespace {

Json respuesta(const Json& id, const Respuesta& r) {
  Json o = Json::object();
  o["id"] = id;
  if (r) {
    o["resultado"] = *r;
  } else {
    o["fallo"] = r.error();
  }
  return o;
}

}  // namespace

void atender_linea(Despachador& despachador, SalidaPorLineas& salida, std::string_view linea) {
  auto pedido = leer_json(linea);
  // Read before the other checks so that later failures can still echo it. An `id` that is neither
  // number nor string is answered as null.
  Json id = nullptr;
  if (pedido && pedido->is_object()) {
    auto it = pedido->find("id");
    if (it != pedido->end() && (it->is_number() || it->is_string())) id = *it;
  }
  if (!pedido || !pedido->is_object()) {
    salida.escribir_linea(respuesta(id, unexpected(std::string("la línea no es un objeto JSON"))));
    return;
  }
  auto comando = pedido->find("comando");
  if (comando == pedido->end() || !comando->is_string()) {
    salida.escribir_linea(respuesta(id, unexpected(std::string("al pedido le falta el texto `comando`"))));
    return;
  }
  std::string nombre = comando->get<std::string>();
  Json argumentos = Json::object();
  if (auto a = pedido->find("argumentos"); a != pedido->end()) argumentos = *a;
  // The callback copies `id` but refers to `salida`, so `salida` must outlive any callback the
  // dispatcher still holds.
  bool atendido = despachador.despachar(nombre, std::move(argumentos), [&salida, id](Respuesta r) {
    salida.escribir_linea(respuesta(id, r));
  });
  if (!atendido) salida.escribir_linea(respuesta(id, unexpected(comando_desconocido(nombre))));
}

void ejecutar_sin_ventana(Despachador& despachador, SalidaPorLineas& salida, std::istream& entrada) {
  std::string linea;
  while (std::getline(entrada, linea)) {
    // Input with CRLF line ends leaves a '\r' that `getline` keeps. Blank lines get no reply.
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    if (linea.find_first_not_of(" \t") == std::string::npos) continue;
    atender_linea(despachador, salida, linea);
  }
}

}  // namespace vantel
