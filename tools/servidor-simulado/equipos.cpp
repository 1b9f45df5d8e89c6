// The devices' tables: the record of each phone, its assignment to a person, the orders sent to
// it and its log; beside them what the fleet keeps of each (the simulated agent's queue,
// positions, location requests, blocked attempts, the apps inventory). The device record as the
// panel reads it, and the demo fleet with a month of its audit log. The routes are the fleet's
// (rutas_flota.cpp).
#include "equipos.h"

namespace simulado {

namespace {

// The devices and what hangs directly from them. An assignment with a null `hasta` is the open
// one, and whoever writes this table must keep at most one open row per device: kConsulta joins on
// that condition, so a second one would list the same phone twice. `datos` holds a JSON object
// whose members are laid over the finished record. In equipo_eventos the integer key follows the
// order of insertion, which is what orders events sharing the same second.
const char kEsquema[] = R"sql(
CREATE TABLE equipos (
  id TEXT PRIMARY KEY, negocio_id TEXT NOT NULL REFERENCES negocios(id), serial TEXT, imei TEXT,
  etiqueta TEXT, manufacturer TEXT, model TEXT, android_version TEXT,
  desired_state TEXT NOT NULL DEFAULT 'ACTIVE', reported_state TEXT NOT NULL DEFAULT 'ACTIVE',
  last_seen_at TEXT, is_device_owner INTEGER NOT NULL DEFAULT 1, released_at TEXT, created_at TEXT NOT NULL,
  grupo_id TEXT REFERENCES grupos(id), battery_pct INTEGER, parche_seguridad TEXT, libre_mb INTEGER,
  total_mb INTEGER, agent_version INTEGER, agent_version_name TEXT, perdido_hasta TEXT,
  contacto_ms INTEGER, contacto_at TEXT, exento_de_ahorro INTEGER, segundo_plano_sano INTEGER,
  acceso_uso INTEGER, uso_hasta TEXT, frp_active INTEGER NOT NULL DEFAULT 0,
  frp_supported INTEGER NOT NULL DEFAULT 1, oem_unlock_allowed INTEGER NOT NULL DEFAULT 0,
  politica_estado TEXT NOT NULL DEFAULT 'sin-politica', politica_huella TEXT,
  politica_no_aplicadas TEXT, intentos_bloqueados_hoy INTEGER NOT NULL DEFAULT 0,
  datos TEXT NOT NULL DEFAULT '{}');
CREATE INDEX equipos_negocio ON equipos (negocio_id);
CREATE INDEX equipos_serial ON equipos (serial);
CREATE TABLE asignaciones (
  id TEXT PRIMARY KEY, equipo_id TEXT NOT NULL REFERENCES equipos(id),
  empleado_id TEXT NOT NULL REFERENCES empleados(id), desde TEXT NOT NULL, hasta TEXT,
  motivo_cierre TEXT, aviso_confirmado_at TEXT);
CREATE INDEX asignaciones_equipo ON asignaciones (equipo_id, hasta);
CREATE INDEX asignaciones_empleado ON asignaciones (empleado_id, hasta);
CREATE TABLE comandos (
  id TEXT PRIMARY KEY, negocio_id TEXT NOT NULL REFERENCES negocios(id),
  equipo_id TEXT NOT NULL REFERENCES equipos(id), type TEXT NOT NULL, reason TEXT, payload TEXT,
  motivo_codigo TEXT, estado TEXT NOT NULL DEFAULT 'PENDIENTE', actor_id TEXT, actor_nombre TEXT,
  created_at TEXT NOT NULL, resuelto_at TEXT);
CREATE INDEX comandos_equipo ON comandos (equipo_id, estado);
CREATE TABLE equipo_eventos (
  id INTEGER PRIMARY KEY, equipo_id TEXT NOT NULL REFERENCES equipos(id), command_id TEXT,
  event TEXT NOT NULL, created_at TEXT NOT NULL, reason TEXT, status_after TEXT, actor TEXT,
  detail TEXT);
CREATE INDEX equipo_eventos_equipo ON equipo_eventos (equipo_id, id);
)sql";

// What the fleet keeps of each device beside its record: the simulated agent's queue and
// settings, positions, location requests, blocked attempts, the apps inventory, and the refusals
// a test asked for.
const char kEsquemaFlota[] = R"sql(
CREATE TABLE agente_ordenes (
  command_id TEXT PRIMARY KEY REFERENCES comandos(id), equipo_id TEXT NOT NULL REFERENCES equipos(id),
  listo_ms INTEGER NOT NULL);
CREATE INDEX agente_ordenes_equipo ON agente_ordenes (equipo_id, listo_ms);
CREATE TABLE agente_ajustes (
  equipo_id TEXT PRIMARY KEY, demora_ms INTEGER NOT NULL, desenlace TEXT NOT NULL, error TEXT,
  contacto_ms INTEGER, con_posicion INTEGER NOT NULL DEFAULT 1);
CREATE TABLE ubicaciones (
  id INTEGER PRIMARY KEY, equipo_id TEXT NOT NULL REFERENCES equipos(id), lat REAL NOT NULL, lon REAL NOT NULL,
  precision_m INTEGER NOT NULL, tomada_en TEXT NOT NULL);
CREATE INDEX ubicaciones_equipo ON ubicaciones (equipo_id, id);
CREATE TABLE pedidos_ubicacion (
  id TEXT PRIMARY KEY, equipo_id TEXT NOT NULL REFERENCES equipos(id), command_id TEXT, cuando TEXT NOT NULL,
  por_quien TEXT, motivo TEXT, motivo_texto TEXT, fuera_de_jornada INTEGER NOT NULL DEFAULT 0,
  resultado TEXT NOT NULL, empleado_id TEXT);
CREATE INDEX pedidos_ubicacion_equipo ON pedidos_ubicacion (equipo_id, cuando);
CREATE TABLE intentos_bloqueados (
  id INTEGER PRIMARY KEY, equipo_id TEXT NOT NULL REFERENCES equipos(id), paquete TEXT, nombre TEXT,
  tipo TEXT NOT NULL, ocurrido_at TEXT NOT NULL);
CREATE INDEX intentos_bloqueados_equipo ON intentos_bloqueados (equipo_id, ocurrido_at);
CREATE TABLE inventarios (equipo_id TEXT PRIMARY KEY REFERENCES equipos(id), datos TEXT NOT NULL);
CREATE TABLE rechazos_simulados (
  equipo_id TEXT NOT NULL, que TEXT NOT NULL, estado INTEGER NOT NULL, error TEXT NOT NULL, mensaje TEXT NOT NULL,
  PRIMARY KEY (equipo_id, que));
)sql";

// The row that registro() reads, with its aliases. The left joins keep devices that have no open
// assignment, person or group. The group is the person's when they have one, otherwise the
// device's own: a phone stored in group A but held by someone of group B shows as B. The text ends
// inside the WHERE, so callers append " AND ..." and must bind the business id first.
const char kConsulta[] =
    "SELECT e.*, a.id AS asig_id, a.desde AS asig_desde, a.aviso_confirmado_at AS asig_aviso,"
    " p.id AS emp_id, p.nombre AS emp_nombre, g.id AS gr_id, g.nombre AS gr_nombre"
    " FROM equipos e"
    " LEFT JOIN asignaciones a ON a.equipo_id = e.id AND a.hasta IS NULL"
    " LEFT JOIN empleados p ON p.id = a.empleado_id"
    " LEFT JOIN grupos g ON g.id = COALESCE(p.grupo_id, e.grupo_id)"
    " WHERE e.negocio_id = ?";

// Keeps three states apart: a null column stays null in the record, so an unreported value is not
// taken for a "no".
Json opcional_bool(const Fila& f, const char* columna) {
  if (f.nulo(columna)) return nullptr;
  return f.booleano(columna);
}

using Consentimientos = std::map<std::string, std::map<std::string, bool>>;

// Consents by person and then by purpose. Rows come in order of id and each overwrites the one
// before, so the last answer wins: a grant in an earlier row followed by a withdrawal in a later
// one leaves false. The join with empleados is what confines the result to the business.
Consentimientos consentimientos_del_negocio(Bd& bd, const std::string& negocioId,
                                            const std::optional<std::string>& empleadoId = std::nullopt) {
  Consentimientos r;
  std::string sql =
      "SELECT c.empleado_id, c.finalidad, c.otorgado FROM consentimientos c JOIN empleados p ON p.id = c.empleado_id"
      " WHERE p.negocio_id = ?";
  std::vector<Valor> v{negocioId};
  // The comma keeps both steps under the same `if`, so the extra placeholder and its bound value
  // are added together or not at all.
  if (empleadoId) sql += " AND p.id = ?", v.emplace_back(*empleadoId);
  for (const auto& f : bd.filas(sql + " ORDER BY c.id", v))
    r[f.texto("empleado_id")][f.texto("finalidad")] = f.booleano("otorgado");
  return r;
}

// Builds the panel's JSON from one kConsulta row. `consentimientos` has to cover the row's person,
// because someone missing from the map reads as having granted nothing.
Json registro(const Fila& f, const Consentimientos& consentimientos) {
  auto visto = leer_iso(f.texto("last_seen_at"));
  // Stale means more than 8 hours (28800 s) without contact, or no readable time of last contact.
  // A phone seen 9 hours ago is stale; one seen exactly 8 hours ago is not yet.
  bool stale = !visto || ahora_s() - *visto > 8 * 3600;
  // These start as null so that the record carries the three keys even for a device without a
  // person or group.
  Json empleado = nullptr, grupo = nullptr, consent = nullptr;
  if (!f.nulo("emp_id")) {
    empleado = {{"id", f.texto("emp_id")}, {"nombre", f.texto("emp_nombre")}};
    auto it = consentimientos.find(f.texto("emp_id"));
    // A person without entries and a purpose never answered both give false: consent has to be
    // recorded as granted to count.
    auto de = [&](const char* finalidad) {
      if (it == consentimientos.end()) return false;
      auto c = it->second.find(finalidad);
      return c != it->second.end() && c->second;
    };
    consent = {{"administracion", de("ADMINISTRACION")}, {"usoApps", de("USO_APPS")},
               {"ubicacion", de("UBICACION")}, {"alojamientoFuera", de("ALOJAMIENTO_FUERA")}};
  }
  if (!f.nulo("gr_id")) grupo = {{"id", f.texto("gr_id")}, {"nombre", f.texto("gr_nombre")}};
  Json almacenamiento = nullptr;
  // Only the total decides whether there is a storage object; without it the member stays null.
  if (!f.nulo("total_mb")) almacenamiento = {{"libreMb", f.entero("libre_mb")}, {"totalMb", f.entero("total_mb")}};
  Json noAplicadas = f.json_de("politica_no_aplicadas");
  Objeto o(64);
  o.con("id", f.texto("id"));
  o.con("serial", f.json("serial"));
  o.con("imei", f.json("imei"));
  o.con("etiqueta", f.json("etiqueta"));
  o.con("manufacturer", f.json("manufacturer"));
  o.con("model", f.json("model"));
  o.con("androidVersion", f.json("android_version"));
  o.con("desiredState", f.texto("desired_state"));
  o.con("reportedState", f.texto("reported_state"));
  o.con("stale", stale);
  o.con("lastSeenAt", f.json("last_seen_at"));
  o.con("isDeviceOwner", f.booleano("is_device_owner"));
  o.con("releasedAt", f.json("released_at"));
  o.con("createdAt", f.texto("created_at"));
  // This flag and the other constants in this list have no column behind them. Another value
  // reaches the record only through `datos`, merged at the end.
  o.con("borradoEnCamino", false);
  o.con("borradoFallo", false);
  o.con("retiroEnCamino", false);
  o.con("retiroFallo", false);
  o.con("borradoNoCumplido", false);
  o.con("frpActive", f.booleano("frp_active"));
  o.con("frpSupported", f.booleano("frp_supported"));
  o.con("oemUnlockAllowed", f.booleano("oem_unlock_allowed"));
  o.con("frpPendiente", false);
  o.con("frpFallo", false);
  o.con("segundoPlanoSano", opcional_bool(f, "segundo_plano_sano"));
  o.con("exentoDeAhorro", opcional_bool(f, "exento_de_ahorro"));
  o.con("contactoMs", f.json("contacto_ms"));
  o.con("contactoAt", f.json("contacto_at"));
  o.con("empleado", empleado);
  o.con("grupo", grupo);
  o.con("batteryPct", f.json("battery_pct"));
  o.con("parcheSeguridad", f.json("parche_seguridad"));
  o.con("almacenamiento", almacenamiento);
  o.con("agentVersion", f.json("agent_version"));
  o.con("agentVersionName", f.json("agent_version_name"));
  o.con("actualizacionFrenada", nullptr);
  o.con("enJornada", nullptr);
  o.con("perdidoHasta", f.json("perdido_hasta"));
  o.con("intentosBloqueadosHoy", f.entero("intentos_bloqueados_hoy"));
  // `noAplicadas` goes out as an array in every case: a null column, or JSON of another kind,
  // becomes an empty one.
  o.con("politica", Objeto(3)
                        .con("huella", f.json("politica_huella"))
                        .con("estado", f.texto("politica_estado"))
                        .con("noAplicadas", noAplicadas.is_array() ? noAplicadas : Json::array())
                        .fin());
  o.con("accesoUso", opcional_bool(f, "acceso_uso"));
  o.con("usoHasta", f.json("uso_hasta"));
  // False both when the open assignment's notice is unconfirmed and when there is no open
  // assignment, since the left join then leaves the column null.
  o.con("avisoConfirmado", !f.nulo("asig_aviso"));
  o.con("consentimientos", consent);
  Json j = o.fin();
  // Members the other areas keep for a device (pending orders, blocked updates...) win.
  Json extra = f.json_de("datos");
  // The merge is by top-level key and replaces the whole value: {"retiroEnCamino": true} changes
  // just that flag, while a `politica` object here would drop the huella, estado and noAplicadas
  // set above. Keys the record lacks are added.
  if (extra.is_object() && !extra.empty())
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return j;
}

}  // namespace

// Narrows kConsulta by scope, then by id, group and person, all joined with AND. A device outside
// the scope is simply absent, so asking for it by id gives an empty array, the same as for an id
// that does not exist.
Json equipos_visibles(Bd& bd, const Sesion& s, const std::optional<std::string>& id, const FiltroDeEquipos& filtro) {
  // The scope applies to the effective group, the person's before the device's. The parentheses
  // keep any OR in the scope's text from loosening the business condition. Nothing is bound for
  // that text, so it must not bring placeholders of its own.
  std::string sql = std::string(kConsulta) + " AND (" + s.alcance_sql("g.id") + ")";
  std::vector<Valor> v{s.negocioId};
  // Each condition binds its value as it is appended, so the order of `v` follows the order of the
  // question marks. Keep both on one line when adding a filter.
  if (id) sql += " AND e.id = ?", v.emplace_back(*id);
  if (!filtro.grupo.empty()) sql += " AND g.id = ?", v.emplace_back(filtro.grupo);
  if (!filtro.empleado.empty()) sql += " AND p.id = ?", v.emplace_back(filtro.empleado);
  // The id settles ties between devices created in the same second, so the order is stable from
  // one read to the next.
  sql += " ORDER BY e.created_at DESC, e.id";
  // Read once for the whole business and shared by all the records, instead of one query per
  // device.
  auto consentimientos = consentimientos_del_negocio(bd, s.negocioId);
  Json lista = Json::array();
  for (const auto& f : bd.filas(sql, v)) lista.push_back(registro(f, consentimientos));
  return lista;
}

// Returns JSON null when the id does not exist or belongs to another business, so callers check
// for an object before reading members. The session's scope plays no part here.
Json equipo_por_id(Bd& bd, const std::string& negocioId, const std::string& id) {
  auto f = bd.fila(std::string(kConsulta) + " AND e.id = ?", {negocioId, id});
  if (!f) return nullptr;
  return registro(*f, consentimientos_del_negocio(bd, negocioId, f->texto_o_nulo("emp_id")));
}

// A position near the business's city.
std::pair<double, double> ciudad_de(Bd& bd, const std::string& negocioId) {
  // A business that is not found is treated as "HN", which falls through to the last return, as
  // does a country outside the prefixes below.
  auto f = bd.fila("SELECT pais FROM negocios WHERE id = ?", {negocioId});
  std::string pais = f ? f->texto("pais") : "HN";
  // rfind with position 0 tests only the start of the text, so a longer value beginning with the
  // country's letters matches too.
  if (pais.rfind("SV", 0) == 0) return {13.6929, -89.2182};
  if (pais.rfind("GT", 0) == 0) return {14.6349, -90.5069};
  if (pais.rfind("NI", 0) == 0) return {12.1364, -86.2514};
  if (pais.rfind("CR", 0) == 0) return {9.9281, -84.0907};
  return {14.0723, -87.1921};
}

namespace {

// ---------------------------------------------------------------- demo data

struct Modelo {
  const char* fabricante;
  const char* modelo;
  const char* android;
};
const std::vector<Modelo> kModelos = {
    {"samsung", "SM-A155M", "14"}, {"samsung", "SM-A055M", "14"}, {"samsung", "SM-A256E", "15"},
    {"motorola", "moto g54 5G", "14"}, {"motorola", "moto e14", "14"}, {"Xiaomi", "Redmi Note 13", "14"},
    {"Xiaomi", "Redmi 13C", "13"}, {"HONOR", "HONOR X6b", "14"}, {"TECNO", "TECNO SPARK 20", "13"},
    {"HUAWEI", "nova Y72", "12"}, {"Infinix", "Infinix HOT 40i", "13"}, {"OPPO", "OPPO A38", "14"}};

// Seeds 300 devices for the main business and four for each of three others. The businesses,
// groups and people must already be in `s.ids`, since their ids are looked up there. Times are set
// relative to the moment of seeding, so they age as the data is kept.
void sembrar_equipos(Semilla& s) {
  Bd& bd = s.bd;
  const std::string negocio = s.ids.at("negocio.principal");
  const auto ahora = ahora_s();
  for (int i = 1; i <= 300; ++i) {
    const Modelo* m = &s.uno_de(kModelos);
    std::string id = id_fijo("eq", i);
    char serial[24], imei[24];
    // The number never wraps, since 300 * 7919 = 2375700 stays under 9000000; it therefore keeps
    // seven digits and differs for each device. Device 1 gets R01X1007919 and device 300 gets
    // R09X3375700.
    std::snprintf(serial, sizeof serial, "R%02dX%07d", i % 97, 1000000 + i * 7919 % 9000000);
    // Device 2 is the phone of the demo's lab (tools/demo/laboratorio.json) that arrives on the
    // cable already enrolled, with an old agent.
    static const Modelo laboratorio{"motorola", "moto g54 5G", "14"};
    bool delLaboratorio = i == 2;
    // The model and serial are replaced after the general ones were made, so device 2 goes through
    // the same draw of a model as the rest.
    if (delLaboratorio) {
      m = &laboratorio;
      std::snprintf(serial, sizeof serial, "ZY22MOTOG");
    }
    // Device 2 and the multiples of 17 up to 289 carry the old agent: 18 of the 300.
    bool agenteViejo = delLaboratorio || i % 17 == 0;
    // "35" and thirteen digits make the fifteen of an IMEI: device 1 gets 351000000104729. The
    // cast matches the argument to %lld.
    std::snprintf(imei, sizeof imei, "35%013lld", static_cast<long long>(1000000000000LL + i * 104729LL));
    std::int64_t alta = ahora - static_cast<std::int64_t>(s.entre(3, 330)) * 86400;
    // Devices 293 to 300 are released. They are past 230, so none of them has an assignment, and
    // sembrar_flota skips them.
    bool liberado = i > 292;
    bool sinSenal = !liberado && s.probabilidad(0.08);
    // Without signal the last contact is 9 hours to 20 days old, just past the 8-hour limit in
    // registro(), so these show as stale from the start. The others were seen 1 to 40 minutes ago
    // and begin fresh.
    std::int64_t visto = sinSenal ? ahora - s.entre(9, 24 * 20) * 3600 : ahora - s.entre(1, 40) * 60;
    bool restringido = !liberado && s.probabilidad(0.1);
    std::string deseado = restringido ? "RESTRICTED" : "ACTIVE";
    // About a fifth of the restricted phones still report ACTIVE, which gives the panel devices
    // whose wanted and reported states differ.
    std::string reportado = restringido && s.probabilidad(0.2) ? "ACTIVE" : deseado;
    // The second draw splits the remaining 15 percent in half: about 85 percent applied, 7.5 on
    // the way and 7.5 failed.
    std::string estadoPolitica = s.probabilidad(0.85) ? "aplicada" : (s.probabilidad(0.5) ? "en-camino" : "fallo");
    // The values follow the column list one by one. Groups go round the twelve: device 12 gets
    // group 12 and device 13 group 1 again. Every fifth device has a label, from "Caja 1" on
    // device 5 to "Caja 60" on device 300. Free storage tops out at 60000 MB, below the smaller
    // total of 65536. Device 7 is the one declared lost, for 90 minutes from seeding. The braces
    // evaluate left to right, so moving a value also moves its random draw.
    bd.ejecutar(
        "INSERT INTO equipos (id, negocio_id, serial, imei, etiqueta, manufacturer, model, android_version,"
        " desired_state, reported_state, last_seen_at, released_at, created_at, grupo_id, battery_pct,"
        " parche_seguridad, libre_mb, total_mb, agent_version, agent_version_name, exento_de_ahorro,"
        " segundo_plano_sano, acceso_uso, uso_hasta, frp_active, politica_estado, politica_huella,"
        " intentos_bloqueados_hoy, perdido_hasta, contacto_ms, contacto_at)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, negocio, serial, imei, i % 5 == 0 ? Valor("Caja " + std::to_string(i / 5)) : Valor(), m->fabricante, m->modelo,
         m->android, deseado, reportado, iso(visto), liberado ? Valor(iso(ahora - 10 * 86400)) : Valor(), iso(alta),
         s.ids.at("grupo." + std::to_string(1 + (i - 1) % 12)), s.entre(5, 100), "2026-0" + std::to_string(s.entre(6, 9)) + "-01",
         s.entre(800, 60000), s.probabilidad(0.5) ? 65536 : 131072, agenteViejo ? 90 : 100, agenteViejo ? "0.9.0" : "1.0.0",
         !(i % 23 == 0), i % 29 == 0 ? Valor(false) : Valor(true), !(i % 31 == 0),
         iso(ahora - 86400).substr(0, 10), s.probabilidad(0.6), estadoPolitica, "p" + std::to_string(1 + i % 4),
         s.probabilidad(0.2) ? s.entre(1, 9) : 0, i == 7 ? Valor(iso(ahora + 90 * 60)) : Valor(),
         s.probabilidad(0.3) ? Valor(s.entre(400, 9000)) : Valor(), iso(ahora - s.entre(1, 72) * 3600)});
    // 230 of them are in someone's hands; people 231 to 240 have none yet, 241 to 250 left.
    if (i <= 230) {
      // Person i holds device i. sembrar_bitacora counts on this pairing when it uses one number
      // for both.
      std::string empleado = s.ids.at("empleado." + std::to_string(i));
      bool aviso = s.probabilidad(0.9);
      // `hasta` is left out, so the assignment is open. It starts ten minutes after the device was
      // added, and a confirmed notice comes 4000 seconds after that same moment.
      bd.ejecutar("INSERT INTO asignaciones (id, equipo_id, empleado_id, desde, aviso_confirmado_at) VALUES (?, ?, ?, ?, ?)",
                  {id_fijo("as", i), id, empleado, iso(alta + 600), aviso ? Valor(iso(alta + 4000)) : Valor()});
    }
  }
  // Devices of the other businesses.
  int n = 300;
  // `n` carries on from 300 so the fixed ids do not collide: 301 to 304 for the first business,
  // 305 to 308 for the second, 309 to 312 for the third. The columns not listed keep the table's
  // defaults or null.
  for (const char* clave : {"negocio.sv", "negocio.gt", "negocio.cr"}) {
    for (int k = 0; k < 4; ++k) {
      ++n;
      const Modelo& m = s.uno_de(kModelos);
      bd.ejecutar("INSERT INTO equipos (id, negocio_id, serial, manufacturer, model, android_version, last_seen_at,"
                  " created_at, battery_pct) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {id_fijo("eq", n), s.ids.at(clave), "S" + std::to_string(700000 + n), m.fabricante, m.modelo, m.android,
                   iso(ahora - 1800), iso(ahora - 40 * 86400), 80});
    }
  }
}

// A month of the audit log of the large business: what its people did with devices and data.
void sembrar_bitacora(Semilla& s) {
  const std::string negocio = s.ids.at("negocio.principal");
  struct Quien {
    const char* correo;
    const char* nombre;
  };
  // Each address is also a key, looked up below as "cuenta." plus the address, so a new entry
  // needs a seeded account with the same one.
  const std::vector<Quien> personal = {{"dueno@vantel-demo.test", "Marta Zelaya"},
                                       {"admin@vantel-demo.test", "Carlos Mejía"},
                                       {"supervisor@vantel-demo.test", "Jorge Paz"},
                                       {"rrhh@vantel-demo.test", "Lucía Banegas"}};
  struct Tipo {
    const char* evento;
    const char* texto;
    const char* motivo;
    double peso;
  };
  // The weights add up to 1 and are the chance of each kind of entry. When adding one, take its
  // share from the others, or the last kinds lose theirs. A null reason leaves the entry without
  // one.
  const std::vector<Tipo> tipos = {
      {"UBICACION_PEDIDA", "Pidió la ubicación de", "Entrega no confirmada", 0.22},
      {"UBICACION_VISTA", "Vio la ubicación de", nullptr, 0.12},
      {"EQUIPO_BLOQUEADO", "Bloqueó el equipo de", nullptr, 0.16},
      {"EQUIPO_DESBLOQUEADO", "Desbloqueó el equipo de", nullptr, 0.14},
      {"USO_DETALLE_VISTO", "Vio el detalle de uso de", "Revisar el uso de la app de pedidos", 0.1},
      {"EMPLEADO_EXPORTADO", "Exportó los datos de", "Pedido de la persona", 0.04},
      {"EXPORTACION_DESCARGADA", "Descargó la exportación de la nómina de", nullptr, 0.04},
      {"EQUIPO_DECLARADO_PERDIDO", "Declaró perdido el equipo de", "Equipo perdido o robado", 0.03},
      {"AVISO_ENVIADO", "Mandó un aviso al equipo de", nullptr, 0.15}};
  const auto ahora = ahora_s();
  const int total = 420;
  std::vector<std::int64_t> momentos;
  for (int i = 0; i < total; ++i) momentos.push_back(ahora - s.entre(600, 30 * 86400));
  // The moments are drawn in no order; sorting them gives the loop a single point where the
  // support entry belongs.
  std::sort(momentos.begin(), momentos.end());
  // The service's support came in once this week; entries go in in time order.
  const std::int64_t soporte = ahora - 2 * 86400;
  bool soporteAnotado = false;
  // Writes the support's visit and raises the flag that keeps the loop from writing it again.
  auto anotar_soporte = [&] {
    bitacora(s.bd, {.negocioId = negocio,
                    .evento = "SOPORTE_ACCESO",
                    .texto = "Soporte de Dolvar entró a la empresa",
                    .actor = {"plataforma", s.ids.at("cuenta.soporte@vantel-demo.test"), "Soporte Dolvar"},
                    .motivo = std::string("Un equipo no recibe la política del grupo"),
                    .cuando = iso(soporte)});
    soporteAnotado = true;
  };
  for (std::int64_t cuando : momentos) {
    // Goes in just before the first entry newer than it, which keeps the sequence of times
    // unbroken.
    if (!soporteAnotado && cuando > soporte) anotar_soporte();
    double r = std::uniform_real_distribution<double>(0, 1)(s.azar), acumulado = 0;
    // The last kind is the fallback for when rounding leaves the sum of the weights slightly under
    // `r`.
    const Tipo* t = &tipos.back();
    // Picks the first kind at which the running sum reaches `r`. With r = 0.30, the first gives
    // 0.22 and falls short, the second gives 0.34, so the entry is UBICACION_VISTA.
    for (const auto& x : tipos)
      if ((acumulado += x.peso) >= r) {
        t = &x;
        break;
      }
    const Quien& q = s.uno_de(personal);
    // The range stops at 230 because those are the people with a device; the same number then
    // names the person and the phone they hold.
    int n = s.entre(1, 230);
    auto e = s.bd.fila("SELECT nombre FROM empleados WHERE id = ?", {s.ids.at("empleado." + std::to_string(n))});
    std::string persona = e ? e->texto("nombre") : "una persona";
    bitacora(s.bd, {.negocioId = negocio,
                    .evento = t->evento,
                    .texto = std::string(t->texto) + " " + persona,
                    .actor = {"usuario", s.ids.at(std::string("cuenta.") + q.correo), q.nombre},
                    .empleadoId = s.ids.at("empleado." + std::to_string(n)),
                    .equipoId = id_fijo("eq", n),
                    .motivo = t->motivo ? std::optional<std::string>(t->motivo) : std::nullopt,
                    .cuando = iso(cuando)});
  }
}

// Fills the fleet's tables for the main business. It reads devices, assignments and consents back
// from the database, so those must be seeded before it.
void sembrar_flota(Semilla& s) {
  Bd& bd = s.bd;
  const auto ahora = ahora_s();
  const std::string negocio = s.ids.at("negocio.principal");
  auto [lat0, lon0] = ciudad_de(bd, negocio);
  static const std::vector<std::pair<const char*, const char*>> kBloqueadas = {
      {"com.zhiliaoapp.musically", "TikTok"}, {"com.facebook.katana", "Facebook"}, {"com.king.candycrushsaga", "Candy Crush Saga"}};
  static const std::vector<std::pair<const char*, const char*>> kTrabajo = {
      {"com.lospinos.pedidos", "Pedidos Los Pinos"}, {"com.google.android.apps.maps", "Maps"}, {"com.whatsapp.w4b", "WhatsApp Business"}};
  const std::vector<std::string> kMotivosDemo = {"ENTREGA_NO_CONFIRMADA", "EQUIPO_PERDIDO", "EMERGENCIA_EMPLEADO", "OTRO"};
  // The owner asked for the locations; each request is an order the phone answered, with its
  // events on the device's log, as the route leaves them.
  const std::string pide = s.ids.at("membresia.dueno");
  const std::string quienPide = "Marta Zelaya";
  // Adds one event to the device's log. The actor is stored as a JSON string, quotes included, and
  // the detail as an object, `{}` when there is nothing to tell.
  auto evento_de = [&](const std::string& equipo, const std::string& cid, const char* nombre, const Valor& motivo,
                       const std::string& actor, std::int64_t cuando, const Json& detalle = Json::object()) {
    bd.ejecutar(
        "INSERT INTO equipo_eventos (equipo_id, command_id, event, created_at, reason, status_after, actor, detail)"
        " VALUES (?, ?, ?, ?, ?, NULL, ?, ?)",
        {equipo, cid, nombre, iso(cuando), motivo, Json(actor).dump(), detalle.dump()});
  };
  // The fixed order by id makes the random draws fall on the devices in the same sequence.
  for (const auto& f : bd.filas("SELECT id, released_at FROM equipos WHERE negocio_id = ? ORDER BY id", {negocio})) {
    const std::string id = f.texto("id");
    if (!f.nulo("released_at")) continue;
    // A last position for about half of those whose location may be asked for (a person who
    // consented, or a lost phone): there is none without a request that got it.
    if (s.probabilidad(0.5)) {
      // The offset runs from -0.03 to +0.03 degrees on each axis, roughly 3 km around the city's
      // point: a draw of 4500 gives 0.045 - 0.03 = +0.015.
      double lat = lat0 + (s.entre(0, 6000) / 100000.0) - 0.03, lon = lon0 + (s.entre(0, 6000) / 100000.0) - 0.03;
      int precision = s.entre(10, 90);
      s.entre(1, 72);
      struct Pedido {
        std::string motivo;
        std::int64_t cuando;
        bool obtenida;
      };
      std::vector<Pedido> pedidos;
      int n = s.entre(1, 3);
      for (int k = 0; k < n; ++k) {
        std::string m = s.uno_de(kMotivosDemo);
        std::int64_t cuando = ahora - s.entre(2, 20 * 24) * 3600;
        pedidos.push_back({m, cuando, s.probabilidad(0.8)});
      }
      // The permission is judged on the same record the panel reads, so the latest consent and any
      // override in `datos` count here too.
      Json e = equipo_por_id(bd, negocio, id);
      bool conPersona = e.is_object() && e["empleado"].is_object();
      bool consiente = conPersona && e["consentimientos"].is_object() && e["consentimientos"].value("ubicacion", false);
      bool perdidoAhora = e.is_object() && e["perdidoHasta"].is_string();
      // When neither holds, the drawn requests are dropped and the device gets no order, request,
      // event or position. A lost phone passes even with nobody assigned, and its requests then
      // carry a null person.
      if (consiente || perdidoAhora) {
        // Oldest first, so that back() is the newest request. There is at least one, since `n`
        // starts at 1.
        std::sort(pedidos.begin(), pedidos.end(), [](const Pedido& a, const Pedido& b) { return a.cuando < b.cuando; });
        // The position shown is the one the newest answered request took.
        pedidos.back().obtenida = true;
        Valor empleado = conPersona ? Valor(e["empleado"]["id"].get<std::string>()) : Valor();
        for (const auto& pd : pedidos) {
          const std::string cid = nuevo_id("cm");
          // The answer comes 20 seconds after the request. `tomada` below adds the same 20, and
          // the two must change together for the position's time to match its order.
          const std::int64_t respuesta = pd.cuando + 20;
          // Only the reason OTRO carries free text; the other codes leave it null in the order,
          // the request and the events.
          Valor texto = pd.motivo == "OTRO" ? Valor("Revisión de la ruta del día") : Valor();
          bd.ejecutar(
              "INSERT INTO comandos (id, negocio_id, equipo_id, type, reason, motivo_codigo, estado, actor_id, actor_nombre, created_at, resuelto_at)"
              " VALUES (?, ?, ?, 'LOCATE', ?, ?, ?, ?, ?, ?, ?)",
              {cid, negocio, id, texto, pd.motivo, pd.obtenida ? "APLICADA" : "FALLIDA", pide, quienPide, iso(pd.cuando), iso(respuesta)});
          // The result goes with the state of the order just written: OBTENIDA with APLICADA,
          // SIN_FIX with FALLIDA.
          bd.ejecutar(
              "INSERT INTO pedidos_ubicacion (id, equipo_id, command_id, cuando, por_quien, motivo, motivo_texto, fuera_de_jornada,"
              " resultado, empleado_id) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
              {nuevo_id("pu"), id, cid, iso(pd.cuando), quienPide, pd.motivo, texto, pd.obtenida ? "OBTENIDA" : "SIN_FIX", empleado});
          const std::string actor = "usuario:" + pide;
          // The first three events share one second, so only the order of these calls keeps them
          // in sequence. The phone acknowledges at 5 seconds and the outcome closes the series at
          // 20.
          evento_de(id, cid, "COMMAND_CREATED", texto, actor, pd.cuando);
          evento_de(id, cid, "FCM_ACCEPTED", texto, "sistema", pd.cuando);
          evento_de(id, cid, "UBICACION_PEDIDA", texto, actor, pd.cuando);
          evento_de(id, cid, "AGENT_ACK", texto, "agent:" + id, pd.cuando + 5);
          if (pd.obtenida)
            evento_de(id, cid, "APPLIED", texto, "agent:" + id, respuesta);
          else
            evento_de(id, cid, "FAILED", texto, "agent:" + id, respuesta, Json{{"error", "sin_fix"}});
        }
        // The loop runs from oldest to newest, so the last obtained request sets the time. The
        // newest was marked as obtained above, so the 0 never reaches the table.
        std::int64_t tomada = 0;
        for (const auto& pd : pedidos)
          if (pd.obtenida) tomada = pd.cuando + 20;
        // One position per device, whatever the number of requests answered.
        bd.ejecutar("INSERT INTO ubicaciones (equipo_id, lat, lon, precision_m, tomada_en) VALUES (?, ?, ?, ?, ?)",
                    {id, lat, lon, precision, iso(tomada)});
      }
    }
    // Blocked attempts of the week.
    if (s.probabilidad(0.3)) {
      int n = s.entre(1, 5);
      for (int k = 0; k < n; ++k) {
        const auto& app = s.uno_de(kBloqueadas);
        bd.ejecutar("INSERT INTO intentos_bloqueados (equipo_id, paquete, nombre, tipo, ocurrido_at) VALUES (?, ?, ?, ?, ?)",
                    {id, app.first, app.second, s.probabilidad(0.2) ? "INSTALAR" : "ABRIR", iso(ahora - s.entre(1, 6 * 24) * 3600)});
      }
    }
    // The inventory the phone sent.
    if (s.probabilidad(0.9)) {
      Json lista = Json::array();
      for (const auto& [paquete, nombre] : kTrabajo)
        lista.push_back({{"paquete", paquete}, {"nombre", nombre}, {"version", std::to_string(s.entre(1, 9)) + "." + std::to_string(s.entre(0, 20))}, {"lista", "trabajo"}, {"sistema", std::string(paquete).find("google") != std::string::npos}, {"oculta", false}});
      // Some phones also list one blocked app, marked as hidden, so the inventory shows both
      // lists.
      if (s.probabilidad(0.4)) {
        const auto& b = s.uno_de(kBloqueadas);
        lista.push_back({{"paquete", b.first}, {"nombre", b.second}, {"version", "30.1"}, {"lista", "bloqueo"}, {"sistema", false}, {"oculta", true}});
      }
      // The other apps are counted by category; their total is the sum of those counts.
      int otras = s.entre(20, 60);
      int deFabricaMenos = s.entre(2, 10), ocultas = s.entre(0, 3);
      Json porCategoria = {{"herramientas", s.entre(5, 15)}, {"comunicacion", s.entre(2, 8)}, {"redes_sociales", s.entre(0, 4)}, {"", s.entre(1, 5)}};
      (void)otras;
      int total = 0;
      // Iterating the JSON object visits its values, so this adds the four counts. The sum lies
      // between 8 and 32. With a total of 8 and 10 to subtract, the system count would be -2,
      // which the max below turns into 0.
      for (const auto& cuenta : porCategoria) total += cuenta.get<int>();
      Json inv{{"apps", lista},
               {"otras", {{"total", total}, {"sistema", std::max(0, total - deFabricaMenos)}, {"ocultas", std::min(ocultas, total)},
                          {"porCategoria", porCategoria}}},
               {"vistaAt", iso(ahora - s.entre(1, 48) * 3600)}};
      // The device is the primary key, so there is one inventory per phone and a second plain
      // insert for it would fail.
      bd.ejecutar("INSERT INTO inventarios (equipo_id, datos) VALUES (?, ?)", {id, inv.dump()});
    }
  }
}

}  // namespace

// The devices' seed is registered ahead of the log's, whose entries name devices and people by the
// numbers the first one pairs.
void tablas_equipos(Tablas& t) {
  t.migracion(1, kEsquema);
  t.sembrar(sembrar_equipos);
  t.sembrar(sembrar_bitacora);
}

// These tables refer to equipos and comandos, and the seed reads the devices back, so this belongs
// after tablas_equipos.
void tablas_flota(Tablas& t) {
  t.migracion(1, kEsquemaFlota);
  t.sembrar(sembrar_flota);
}

}  // namespace simulado
