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
  auto pedido = leer_pedido(linea);
  if (!pedido) {
    salida.escribir_linea(respuesta(nullptr, unexpected(std::string("la línea no es un objeto JSON"))));
    return;
  }
  // The reply carries the request's id back, also when the request is refused.
  Json id = nullptr;
  if (auto it = pedido->objeto.find("id"); it != pedido->objeto.end() && (it->is_number() || it->is_string())) id = *it;
  if (!pedido->llamada) {
    salida.escribir_linea(respuesta(id, unexpected(pedido->llamada.error())));
    return;
  }
  despachador.atender(std::move(*pedido->llamada),
                      [&salida, id](Respuesta r) { salida.escribir_linea(respuesta(id, r)); });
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
