// The rights requests people make about their data: the table and the demo employee's answered
// request. Made from my data (rutas_mis_datos.cpp), answered from the settings (rutas_ajustes.cpp).
#include "servidor.h"

namespace simulado {

namespace {

const char kEsquema[] = R"sql(
CREATE TABLE derechos (
  id TEXT PRIMARY KEY, negocio_id TEXT NOT NULL REFERENCES negocios(id),
  empleado_id TEXT NOT NULL REFERENCES empleados(id), tipo TEXT NOT NULL, texto TEXT, origen TEXT NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE', created_at TEXT NOT NULL, vence_at TEXT NOT NULL,
  respuesta TEXT, respondida_at TEXT);
CREATE INDEX derechos_negocio ON derechos (negocio_id, created_at);
CREATE INDEX derechos_empleado ON derechos (empleado_id, created_at);
)sql";

void sembrar_mis_datos(Semilla& s) {
  // The demo employee has asked for a copy once and been answered.
  auto emp = s.ids.find("empleado.1");
  if (emp == s.ids.end()) return;
  const std::string negocio = s.ids.at("negocio.principal");
  s.bd.ejecutar("INSERT INTO derechos (id, negocio_id, empleado_id, tipo, texto, origen, estado, created_at, vence_at, respuesta, respondida_at)"
                " VALUES (?, ?, ?, 'ACCESO', 'Quiero saber qué datos tienen de mí.', 'EMPLEADO', 'RESPONDIDA', ?, ?, ?, ?)",
                {id_fijo("de", 1), negocio, emp->second, iso(ahora_s() - 20 * 86400), iso(ahora_s() - 6 * 86400),
                 "Te mandamos la copia a tu correo de la empresa. Lo demás está en esta pantalla.", iso(ahora_s() - 15 * 86400)});
}

}  // namespace

void tablas_mis_datos(Tablas& t) {
  t.migracion(1, kEsquema);
  t.sembrar(sembrar_mis_datos);
}

}  // namespace simulado
