/*
 * Turns a request from the page into exactly one path: a refusal, a call on the window, or a
 * command handed to the dispatcher. Origin is checked first, then that the request is an object,
 * then the seal, and only after that is its content acted on. Each outcome becomes a JSON text
 * passed to `contestar`. The envelope functions at the end wrap the same requests and replies with
 * an id for a channel that cannot pair them itself.
 */
#include "ventana/pedidos.h"

#include <random>
#include <vector>

#include "plataforma/plataforma.h"
#include "ventana/pagina.h"

namespace vantel::ventana {

std::string como_resultado(const Json& valor) {
  Json o = Json::object();
  o["resultado"] = valor;
  return escribir_json(o);
}

std::string como_fallo(std::string_view texto) {
  Json o = Json::object();
  o["fallo"] = std::string(texto);
  return escribir_json(o);
}

namespace {

// Each test also asks whether the control is set, so a known action with an empty function ends in
// the same failure as an unknown one. Actions without a value answer a null `resultado`.
std::string llamada_de_ventana(const ControlesDeVentana& c, std::string_view accion) {
  if (accion == "minimizar" && c.minimizar) c.minimizar();
  else if (accion == "maximizar" && c.maximizar) c.maximizar();
  else if (accion == "cerrar" && c.cerrar) c.cerrar();
  else if (accion == "arrastrar" && c.arrastrar) c.arrastrar();
  else if (accion == "imprimir" && c.imprimir) c.imprimir();
  else if (accion == "maximizada" && c.maximizada) return como_resultado(c.maximizada());
  else return como_fallo("la ventana no sabe hacer `" + std::string(accion) + "`");
  return como_resultado(nullptr);
}

}  // namespace

std::string sello_nuevo() {
  static constexpr char cifras[] = "0123456789abcdef";
  std::vector<unsigned char> azar;
  if (auto b = plataforma::bytes_aleatorios(16)) azar = std::move(*b);
  std::random_device otra_fuente;  // only when the system's call failed
  while (azar.size() < 16) azar.push_back(static_cast<unsigned char>(otra_fuente()));
  std::string s;
  for (unsigned char b : azar) {
    // High half first: byte 0xA7 gives "a7", so 16 bytes make 32 digits.
    s.push_back(cifras[b >> 4]);
    s.push_back(cifras[b & 15]);
  }
  return s;
}

void atender_pedido_leido(Despachador& despachador, const ControlesDeVentana& controles, std::string_view origen,
                          std::string_view sello, std::optional<Pedido> pedido,
                          const std::function<void(std::string)>& contestar) {
  // Only the bridge in the page itself may reach the core: navigation away is refused (this is
  // the backstop), and the sender shows the seal only the bridge's script knows.
  if (!es_de_la_pagina(origen)) return contestar(como_fallo(fallo_ajeno));
  if (!pedido) return contestar(como_fallo("el pedido al programa no es un objeto JSON"));
  const Json& objeto = pedido->objeto;
  auto s = objeto.find("sello");
  // An empty `sello` refuses everything; otherwise a request carrying "" would match it. The type
  // test must precede `get_ref`, which throws on a member that is not a string.
  if (sello.empty() || s == objeto.end() || !s->is_string() || s->get_ref<const std::string&>() != sello) {
    return contestar(como_fallo(fallo_ajeno));
  }
  // A string `ventana` wins over any command in the same request; one of another type is ignored.
  if (auto v = objeto.find("ventana"); v != objeto.end() && v->is_string()) {
    return contestar(llamada_de_ventana(controles, v->get<std::string>()));
  }
  if (!pedido->llamada) return contestar(como_fallo(pedido->llamada.error()));
  // The callback holds its own copy of `contestar`, since a task may answer after the caller's
  // reference is gone.
  despachador.atender(std::move(*pedido->llamada), [contestar](Respuesta r) {
    contestar(r ? como_resultado(*r) : como_fallo(r.error()));
  });
}

void atender_pedido(Despachador& despachador, const ControlesDeVentana& controles, std::string_view origen,
                    std::string_view sello, std::string_view texto, const std::function<void(std::string)>& contestar) {
  atender_pedido_leido(despachador, controles, origen, sello, leer_pedido(texto), contestar);
}

std::optional<PedidoConId> leer_pedido_con_id(std::string_view mensaje) {
  auto m = leer_json(mensaje);
  if (!m || !m->is_object()) return std::nullopt;
  auto id = m->find("id");
  auto pedido = m->find("pedido");
  // An id of -1 or 1.5 is rejected here.
  if (id == m->end() || !id->is_number_unsigned() || pedido == m->end()) return std::nullopt;
  return PedidoConId{id->get<std::uint64_t>(), leer_pedido(std::move(*pedido))};
}

std::string con_id(std::uint64_t id, std::string_view respuesta) {
  Json o = Json::object();
  o["id"] = id;
  // With id 7, {"resultado":true} becomes {"id":7,"resultado":true}; a reply that is not an object
  // leaves only the id.
  if (auto r = leer_json(respuesta); r && r->is_object()) {
    for (auto& [clave, valor] : r->items()) o[clave] = valor;
  }
  return escribir_json(o);
}

std::string mensaje_de_evento(std::string_view evento, const Json& datos) {
  Json o = Json::object();
  o["evento"] = std::string(evento);
  o["datos"] = datos;
  return escribir_json(o);
}

}  // namespace vantel::ventana
