// The people of a business (the payroll) and their consent history: the tables and the demo
// people. The routes are the people screens' (rutas_personas.cpp).
#include "servidor.h"

namespace simulado {

namespace {

// Creates the employee and consent tables and fills them with demo people. The large business gets
// 250 people spread over its groups, each with four consent records, and the other four get six
// people each with one. The seed reads business, group and membership ids from the Semilla's map,
// so the base seed must have run first, and it adds the employee ids that the rights seed looks
// up.
const char kEsquema[] = R"sql(
CREATE TABLE empleados (
  id TEXT PRIMARY KEY, negocio_id TEXT NOT NULL REFERENCES negocios(id), nombre TEXT NOT NULL,
  documento TEXT, codigo_interno TEXT, correo TEXT, telefono TEXT, grupo_id TEXT REFERENCES grupos(id),
  activo INTEGER NOT NULL DEFAULT 1, baja_at TEXT, baja_motivo TEXT, creado_at TEXT NOT NULL);
CREATE INDEX empleados_negocio ON empleados (negocio_id, nombre);
CREATE TABLE consentimientos (
  id INTEGER PRIMARY KEY, empleado_id TEXT NOT NULL REFERENCES empleados(id), finalidad TEXT NOT NULL,
  otorgado INTEGER NOT NULL, version TEXT NOT NULL, origen TEXT NOT NULL, registrado_at TEXT NOT NULL);
CREATE INDEX consentimientos_empleado ON consentimientos (empleado_id, finalidad, id);
)sql";

const std::vector<std::string> kNombres = {
    "Rosa", "José", "María", "Juan", "Ana", "Luis", "Carmen", "Carlos", "Sandra", "Miguel", "Gloria", "Jorge",
    "Paola", "Óscar", "Daniela", "Fernando", "Karla", "Héctor", "Lourdes", "Ricardo", "Yolanda", "Mario",
    "Fátima", "Wilmer", "Dania", "Edgar", "Iris", "Allan", "Suyapa", "Nelson", "Gabriela", "Josué"};
const std::vector<std::string> kApellidos = {
    "Martínez", "López", "Hernández", "Rodríguez", "García", "Flores", "Mejía", "Reyes", "Cruz", "Aguilar",
    "Ramírez", "Castillo", "Zelaya", "Ordóñez", "Banegas", "Padilla", "Rivera", "Sánchez", "Euceda", "Murillo",
    "Maradiaga", "Gómez", "Turcios", "Bonilla"};

void sembrar_personas(Semilla& s) {
  Bd& bd = s.bd;
  const std::string negocio = s.ids.at("negocio.principal");
  const std::string version = "2026-10-18";
  for (int i = 1; i <= 250; ++i) {
    std::string id = id_fijo("em", i);
    std::string nombre = i == 1 ? "Rosa Martínez"
                                : s.uno_de(kNombres) + " " + s.uno_de(kApellidos) + " " + s.uno_de(kApellidos);
    // Deals people out in turn: 1 goes to grupo.1, 12 to grupo.12 and 13 back to grupo.1. The 12
    // must not exceed the number of seeded groups, or at() throws.
    std::string grupo = s.ids.at("grupo." + std::to_string(1 + (i - 1) % 12));
    // The last ten, 241 to 250, have left, so they get activo 0 together with a leaving date and
    // reason. The others have NULL in both.
    bool baja = i > 240;
    char documento[32], codigo[16];
    // The two-digit part runs from 70 to 99 and the last part grows by 7 per person, so no two
    // documents match. Person 1 gets 0801-1971-10007.
    std::snprintf(documento, sizeof documento, "0801-19%02d-%05d", 70 + i % 30, 10000 + i * 7);
    std::snprintf(codigo, sizeof codigo, "LP-%04d", i);
    std::string correo = minusculas(nombre.substr(0, nombre.find(' '))) + std::to_string(i) + "@lospinos.test";
    std::int64_t alta = ahora_s() - static_cast<std::int64_t>(s.entre(20, 400)) * 86400;
    bd.ejecutar("INSERT INTO empleados (id, negocio_id, nombre, documento, codigo_interno, correo, telefono, grupo_id,"
                " activo, baja_at, baja_motivo, creado_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, negocio, nombre, documento, codigo, correo, "+504 9" + std::to_string(1000000 + i * 137), grupo,
                 !baja, baja ? Valor(iso(ahora_s() - 5 * 86400)) : Valor(), baja ? Valor("Terminó su contrato") : Valor(),
                 iso(alta)});
    s.ids["empleado." + std::to_string(i)] = id;
    // Consents are dated an hour after the person's own start, so the history doesn't begin before
    // the record does.
    auto consentir = [&](const char* finalidad, bool otorgado) {
      bd.ejecutar("INSERT INTO consentimientos (empleado_id, finalidad, otorgado, version, origen, registrado_at)"
                  " VALUES (?, ?, ?, ?, 'CONSTANCIA', ?)",
                  {id, finalidad, otorgado, version, iso(alta + 3600)});
    };
    consentir("ADMINISTRACION", true);
    // Person 1 is the one behind the employee login, so this consent and the location one are
    // granted without a random draw.
    consentir("USO_APPS", i == 1 || s.probabilidad(0.85));
    consentir("UBICACION", i == 1 || s.probabilidad(0.7));
    consentir("ALOJAMIENTO_FUERA", s.probabilidad(0.6));
  }
  // The employee account sees its own record.
  bd.ejecutar("UPDATE membresias SET empleado_id = ? WHERE id = ?", {s.ids.at("empleado.1"), s.ids.at("membresia.empleado")});
  // Copies the group from the employee's own record, so the login's scope is the group that person
  // works in, here grupo.1. The people must be inserted first, or nothing is copied.
  bd.ejecutar("INSERT INTO membresia_grupos (membresia_id, grupo_id) SELECT ?, grupo_id FROM empleados WHERE id = ?",
              {s.ids.at("membresia.empleado"), s.ids.at("empleado.1")});

  // A few people in each of the other businesses.
  int n = 250;
  for (const char* clave : {"negocio.sv", "negocio.gt", "negocio.ni", "negocio.cr"}) {
    const std::string otro = s.ids.at(clave);
    // Takes one group of the business, with no order set, so where there are two either may come
    // back. With none, the people are stored with a NULL group.
    auto grupo = bd.fila("SELECT id FROM grupos WHERE negocio_id = ? LIMIT 1", {otro});
    for (int k = 0; k < 6; ++k) {
      ++n;
      bd.ejecutar("INSERT INTO empleados (id, negocio_id, nombre, documento, grupo_id, creado_at) VALUES (?, ?, ?, ?, ?, ?)",
                  {id_fijo("em", n), otro, s.uno_de(kNombres) + " " + s.uno_de(kApellidos),
                   "DOC-" + std::to_string(n * 31), grupo ? Valor(grupo->texto("id")) : Valor(), iso(ahora_s() - 60 * 86400)});
      // id_fijo is called again with the same n to point at the person just inserted, so n must
      // not change between the two inserts.
      bd.ejecutar("INSERT INTO consentimientos (empleado_id, finalidad, otorgado, version, origen, registrado_at)"
                  " VALUES (?, 'ADMINISTRACION', 1, ?, 'CONSTANCIA', ?)",
                  {id_fijo("em", n), version, iso(ahora_s() - 60 * 86400)});
    }
  }
}

}  // namespace

void tablas_personas(Tablas& t) {
  // The employee table references negocios and grupos, so the base tables have to exist before
  // people are inserted.
  t.migracion(1, kEsquema);
  t.sembrar(sembrar_personas);
}

}  // namespace simulado
