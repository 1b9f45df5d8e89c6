// The stand-in's own switches for tests and the demo, under /simulado/ (not part of the page's
// contract; the relay never reaches them): a slow route, the clock, the oldest program version
// still accepted, the route table.
#include "servidor.h"

namespace simulado {

namespace {

// {metodo, ruta, ms}: answers of that route come `ms` late (0 takes it back). `ruta` may be a
// pattern such as /api/devices/:id; metodo "*" is any.
Respuesta demora(Pedido& p) {
  const Json& c = p.cuerpo();
  std::string metodo = texto_requerido(c, "metodo", 10);
  std::string ruta = texto_requerido(c, "ruta", 300);
  auto ms = entero_opcional(c, "ms", 0, 600000).value_or(0);
  p.servidor.fijar_demora(metodo, ruta, static_cast<int>(ms));
  return Respuesta::json(Json{{"metodo", metodo}, {"ruta", ruta}, {"ms", ms}});
}

// {segundos}: moves the stand-in's clock forward (expiry of passes, codes, tickets).
Respuesta reloj(Pedido& p) {
  auto s = entero_opcional(p.cuerpo(), "segundos", 0, 10LL * 365 * 86400).value_or(0);
  adelantar_reloj(s);
  return Respuesta::json(Json{{"ahora", ahora_iso()}});
}

// {version}: programs older than it get 426; "" or null accepts every version.
Respuesta version_minima(Pedido& p) {
  std::string v = recortar(texto_opcional(p.cuerpo(), "version", 40).value_or(""));
  p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("INSERT INTO ajustes (clave, valor) VALUES ('version_minima', ?)"
                " ON CONFLICT(clave) DO UPDATE SET valor = excluded.valor",
                {v});
  });
  return Respuesta::json(Json{{"version", v}});
}

// The route table, so tests can go over every route.
Respuesta rutas(Pedido& p) {
  Json lista = Json::array();
  for (const auto& [metodo, patron] : p.servidor.rutas()) lista.push_back({{"metodo", metodo}, {"ruta", patron}});
  return Respuesta::json(lista);
}

}  // namespace

void area_simulado(Area& a) {
  a.ruta("GET", "/simulado/rutas", rutas);
  a.ruta("POST", "/simulado/demora", demora);
  a.ruta("POST", "/simulado/reloj", reloj);
  a.ruta("POST", "/simulado/version-minima", version_minima);
}

}  // namespace simulado
