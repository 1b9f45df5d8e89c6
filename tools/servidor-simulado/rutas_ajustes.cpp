// The business's settings: its identity (name, phone, address, tax id).
#include "servidor.h"

namespace simulado {
namespace {

std::string colapsar_espacios(const std::string& s) {
  std::string r;
  bool espacio = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      espacio = true;
      continue;
    }
    if (espacio && !r.empty()) r += ' ';
    espacio = false;
    r += c;
  }
  return r;
}

Respuesta negocio(Pedido& p) {
  const Sesion& s = p.sesion();
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) { return negocio_json(bd, s.negocioId); }));
}

// A field of the PATCH: absent (nothing), null or empty (cleared) or a text within its limit.
struct Cambio {
  bool presente = false;
  std::optional<std::string> valor;
};

Cambio campo_de_texto(const Json& c, const std::string& campo, std::size_t maximo, const std::string& demasiado) {
  Cambio r;
  if (!c.is_object() || !c.contains(campo)) return r;
  r.presente = true;
  const Json& v = c.at(campo);
  if (v.is_null()) return r;
  if (!v.is_string()) falla_datos(campo, "El dato «" + campo + "» tiene que ser un texto.");
  std::string t = recortar(v.get<std::string>());
  if (largo_utf8(t) > maximo) falla_datos(campo, demasiado);
  if (!t.empty()) r.valor = t;
  return r;
}

Respuesta cambiar_negocio(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  const Json& c = p.cuerpo();
  Cambio nombre = campo_de_texto(c, "nombre", 400, "Hasta 80 letras.");
  if (nombre.presente) {
    std::string n = colapsar_espacios(nombre.valor.value_or(""));
    if (largo_utf8(n) < 2) falla_datos("nombre", "La empresa necesita un nombre.");
    if (largo_utf8(n) > 80) falla_datos("nombre", "Hasta 80 letras.");
    nombre.valor = n;
  }
  Cambio telefono = campo_de_texto(c, "telefono", 30, "Hasta 30 caracteres.");
  Cambio direccion = campo_de_texto(c, "direccion", 200, "Hasta 200 caracteres.");
  Cambio documento = campo_de_texto(c, "documentoFiscal", 40, "Hasta 40 caracteres.");

  return p.servidor.transaccion([&](Bd& bd) {
    std::vector<std::string> cambiados;
    auto poner = [&](const Cambio& cambio, const char* columna, const char* campo) {
      if (!cambio.presente) return;
      bd.ejecutar(std::string("UPDATE negocios SET ") + columna + " = ? WHERE id = ?",
                  {cambio.valor ? Valor(*cambio.valor) : Valor(nullptr), s.negocioId});
      cambiados.push_back(campo);
    };
    poner(nombre, "nombre_comercial", "nombre");
    poner(telefono, "telefono", "telefono");
    poner(direccion, "direccion", "direccion");
    poner(documento, "documento_fiscal", "documentoFiscal");
    if (!cambiados.empty()) {
      Json lista = cambiados;
      bitacora(bd, {.negocioId = s.negocioId, .evento = "NEGOCIO_EDITADO", .texto = "Cambió los datos de la empresa",
                    .actor = s.actor(), .datos = Json{{"campos", lista}}});
    }
    return Respuesta::json(negocio_json(bd, s.negocioId));
  });
}

}  // namespace

void area_ajustes(Area& a) {
  a.ruta("GET", "/api/negocio", negocio);
  a.ruta("PATCH", "/api/negocio", cambiar_negocio);
}

}  // namespace simulado
