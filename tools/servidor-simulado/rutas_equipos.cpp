// Devices: the fleet list and one device's detail, with their assignment to a person, the
// commands queued for them and their log. The device actions add their routes here.
#include "equipos.h"

namespace simulado {

namespace {

// An assignment is open while its hasta is NULL, and the (equipo_id, hasta) index serves that
// lookup. The id of equipo_eventos is SQLite's row number, so sorting on it gives the order of
// insertion. Nullable flags such as acceso_uso keep "not reported" apart from false. The column
// datos holds a JSON object whose members registro lays over the row's own.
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

// Callers append further " AND ..." conditions, so WHERE must stay last and the business must be
// the first bound value. The hasta test sits in the join: moved to WHERE, it would drop a device
// whose assignments are all closed. The person's group wins over the device's own: with a person
// in group 3 and a device in group 5, g is group 3. The aliases keep the joined ids from clashing
// with e.id. Two open assignments on one device would give two rows.
const char kConsulta[] =
    "SELECT e.*, a.id AS asig_id, a.desde AS asig_desde, a.aviso_confirmado_at AS asig_aviso,"
    " p.id AS emp_id, p.nombre AS emp_nombre, g.id AS gr_id, g.nombre AS gr_nombre"
    " FROM equipos e"
    " LEFT JOIN asignaciones a ON a.equipo_id = e.id AND a.hasta IS NULL"
    " LEFT JOIN empleados p ON p.id = a.empleado_id"
    " LEFT JOIN grupos g ON g.id = COALESCE(p.grupo_id, e.grupo_id)"
    " WHERE e.negocio_id = ?";

// Keeps NULL as JSON null, so a client can tell "the device never said" from a plain false.
Json opcional_bool(const Fila& f, const char* columna) {
  if (f.nulo(columna)) return nullptr;
  return f.booleano(columna);
}

using Consentimientos = std::map<std::string, std::map<std::string, bool>>;

// Maps person to purpose to the latest decision. Without empleadoId it loads the whole business in
// one query, which suits a list; with it, just that person's rows.
Consentimientos consentimientos_del_negocio(Bd& bd, const std::string& negocioId,
                                            const std::optional<std::string>& empleadoId = std::nullopt) {
  Consentimientos r;
  std::string sql =
      "SELECT c.empleado_id, c.finalidad, c.otorgado FROM consentimientos c JOIN empleados p ON p.id = c.empleado_id"
      " WHERE p.negocio_id = ?";
  std::vector<Valor> v{negocioId};
  // The condition and its value are added together, by the comma operator under one if, so the
  // markers and the values stay in step.
  if (empleadoId) sql += " AND p.id = ?", v.emplace_back(*empleadoId);
  // Rows come in id order and later ones overwrite earlier ones. If a person granted USO_APPS in
  // one row and withdrew it in a later one, the map ends with false.
  for (const auto& f : bd.filas(sql + " ORDER BY c.id", v))
    r[f.texto("empleado_id")][f.texto("finalidad")] = f.booleano("otorgado");
  return r;
}

// Turns one row of kConsulta into the device's JSON for both the list and the detail. It reads the
// aliases emp_id, gr_id and asig_aviso, so a row from another query won't do.
Json registro(const Fila& f, const Consentimientos& consentimientos) {
  auto visto = leer_iso(f.texto("last_seen_at"));
  // The limit is 8 hours, or 28800 seconds: a device seen exactly 28800 seconds ago is not stale
  // yet, one second more makes it so. A date that leer_iso gives no value for counts as stale.
  bool stale = !visto || ahora_s() - *visto > 8 * 3600;
  Json empleado = nullptr, grupo = nullptr, consent = nullptr;
  // With nobody assigned, both empleado and consentimientos stay null. That differs from a person
  // who has decided nothing, who gets an object with four false values.
  if (!f.nulo("emp_id")) {
    empleado = {{"id", f.texto("emp_id")}, {"nombre", f.texto("emp_nombre")}};
    auto it = consentimientos.find(f.texto("emp_id"));
    // A missing person and a missing purpose both read as false, so consent is reported only where
    // a row grants it.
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
  // The total decides whether storage is known; without it the whole member is null rather than an
  // object with a made-up size.
  if (!f.nulo("total_mb")) almacenamiento = {{"libreMb", f.entero("libre_mb")}, {"totalMb", f.entero("total_mb")}};
  // Checked again further down, where anything but an array is replaced by an empty one, so
  // clients can loop over it without a null test.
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
  // This and the other fixed false or null members are defaults, which keep the shape of the
  // answer constant. A member of the same name in datos replaces them at the end.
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
  o.con("politica", Objeto(3)
                        .con("huella", f.json("politica_huella"))
                        .con("estado", f.texto("politica_estado"))
                        .con("noAplicadas", noAplicadas.is_array() ? noAplicadas : Json::array())
                        .fin());
  o.con("accesoUso", opcional_bool(f, "acceso_uso"));
  o.con("usoHasta", f.json("uso_hasta"));
  o.con("avisoConfirmado", !f.nulo("asig_aviso"));
  o.con("consentimientos", consent);
  Json j = o.fin();
  // Members the other areas keep for a device (pending orders, blocked updates...) win.
  Json extra = f.json_de("datos");
  // This must run after the object is complete, or the defaults would win. Replacement is by whole
  // member, with no deep merge: datos with {"politica": {"estado": "fallo"}} leaves a politica
  // without huella or noAplicadas.
  if (extra.is_object() && !extra.empty())
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return j;
}

}  // namespace

// Applies the session's scope and the optional filters to kConsulta. Conditions and values are
// appended in the same order because they bind by position. A device out of scope is simply not in
// the result, so callers see an empty array and no error.
Json equipos_visibles(Bd& bd, const Sesion& s, const std::optional<std::string>& id, const FiltroDeEquipos& filtro) {
  // The parentheses keep an OR inside the scope text from undoing the business condition before
  // it. The scope text must bring no markers of its own, since no value is bound for it here.
  std::string sql = std::string(kConsulta) + " AND (" + s.alcance_sql("g.id") + ")";
  std::vector<Valor> v{s.negocioId};
  if (id) sql += " AND e.id = ?", v.emplace_back(*id);
  // An empty filter means no filter. The group compared is the one the join settled on, so a
  // device follows its person's group here too.
  if (!filtro.grupo.empty()) sql += " AND g.id = ?", v.emplace_back(filtro.grupo);
  if (!filtro.empleado.empty()) sql += " AND p.id = ?", v.emplace_back(filtro.empleado);
  // The id breaks ties between devices created at the same instant, so their order doesn't change
  // from one request to the next.
  sql += " ORDER BY e.created_at DESC, e.id";
  // Loaded once before the loop, so the number of queries doesn't grow with the number of devices.
  auto consentimientos = consentimientos_del_negocio(bd, s.negocioId);
  Json lista = Json::array();
  for (const auto& f : bd.filas(sql, v)) lista.push_back(registro(f, consentimientos));
  return lista;
}

// Limits by business only, with no session and so no group scope; for what a user may see, use
// equipos_visibles. Gives JSON null when the business has no such device.
Json equipo_por_id(Bd& bd, const std::string& negocioId, const std::string& id) {
  auto f = bd.fila(std::string(kConsulta) + " AND e.id = ?", {negocioId, id});
  if (!f) return nullptr;
  return registro(*f, consentimientos_del_negocio(bd, negocioId, f->texto_o_nulo("emp_id")));
}

namespace {

Respuesta lista(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ver");
  // Called before the read starts and outside it, since it takes the server itself and not an open
  // database.
  agentes_al_dia(p.servidor, s.negocioId);
  return Respuesta::json(p.servidor.lectura(
      [&](Bd& bd) { return equipos_visibles(bd, s, std::nullopt, {p.consulta("grupo"), p.consulta("empleado")}); }));
}

// Reads the device, its open assignment, its pending commands and its log inside one read call,
// and answers with them as one object.
Respuesta detalle(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ver");
  std::string id = p.param("id");
  agentes_al_dia(p.servidor, s.negocioId);
  return Respuesta::json(p.servidor.lectura([&](Bd& bd) {
    // Going through the list's query gives the detail the same scope. The queries below filter by
    // device id alone, so they depend on this check having come first.
    Json equipos = equipos_visibles(bd, s, id);
    // A device that doesn't exist and one out of scope get the same answer. The use of equipos[0]
    // below relies on this call not returning.
    if (equipos.empty()) falla_no_existe("No encontramos ese equipo. Puede que sea de otra empresa o de un grupo que no ves.");
    Json asignacion = nullptr;
    if (auto a = bd.fila("SELECT id, desde, aviso_confirmado_at FROM asignaciones WHERE equipo_id = ? AND hasta IS NULL", {id}))
      asignacion = {{"id", a->texto("id")}, {"desde", a->texto("desde")}, {"avisoConfirmadoAt", a->json("aviso_confirmado_at")}};
    Json pendientes = Json::array();
    // Commands in any other estado are left out; the oldest comes first.
    for (const auto& c : bd.filas("SELECT id, type FROM comandos WHERE equipo_id = ? AND estado = 'PENDIENTE' ORDER BY created_at", {id}))
      pendientes.push_back({{"id", c.texto("id")}, {"type", c.texto("type")}});
    Json auditoria = Json::array();
    // Takes the 30 events with the highest ids, newest first. The detail of each is sent as an
    // empty object when the stored one isn't an object, while actor goes out as it was parsed.
    for (const auto& e : bd.filas("SELECT * FROM equipo_eventos WHERE equipo_id = ? ORDER BY id DESC LIMIT 30", {id})) {
      Json actor = e.json_de("actor");
      Json detail = e.json_de("detail");
      auditoria.push_back({{"commandId", e.json("command_id")}, {"event", e.texto("event")},
                           {"createdAt", e.texto("created_at")}, {"reason", e.json("reason")},
                           {"statusAfter", e.json("status_after")}, {"actor", actor},
                           {"detail", detail.is_object() ? detail : Json::object()}});
    }
    bool ubicacion = ubicacion_disponible(bd, id);
    return Json{{"device", equipos[0]},
                {"asignacion", asignacion},
                {"ubicacionDisponible", ubicacion},
                {"pendingCommands", pendientes},
                {"lastAudit", auditoria}};
  }));
}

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

// Needs the businesses, groups and people in s.ids already, because at() throws on a missing key.
// The random draws are taken from s one after another, so adding, removing or moving one shifts
// the values that follow.
void sembrar_equipos(Semilla& s) {
  Bd& bd = s.bd;
  const std::string negocio = s.ids.at("negocio.principal");
  const auto ahora = ahora_s();
  for (int i = 1; i <= 300; ++i) {
    const Modelo* m = &s.uno_de(kModelos);
    // The id depends on the number alone, which lets sembrar_bitacora name device n without
    // looking it up.
    std::string id = id_fijo("eq", i);
    char serial[24], imei[24];
    // For i = 1 this gives R01X1007919: 1 % 97 is 1, and 1000000 + 7919 is 1007919. The remainder
    // binds tighter than the sum, so the number stays at seven digits and fits the buffer.
    std::snprintf(serial, sizeof serial, "R%02dX%07d", i % 97, 1000000 + i * 7919 % 9000000);
    // Device 2 is the phone of the demo's lab (tools/demo/laboratorio.json) that arrives on the
    // cable already enrolled, with an old agent.
    static const Modelo laboratorio{"motorola", "moto g54 5G", "14"};
    bool delLaboratorio = i == 2;
    if (delLaboratorio) {
      m = &laboratorio;
      std::snprintf(serial, sizeof serial, "ZY22MOTOG");
    }
    // Besides device 2, numbers 17, 34 and so on up to 289 get agent 90 (0.9.0); the rest get 100
    // (1.0.0).
    bool agenteViejo = delLaboratorio || i % 17 == 0;
    // The prefix and 13 digits make the 15 characters of an IMEI: i = 1 gives 351000000104729.
    std::snprintf(imei, sizeof imei, "35%013lld", static_cast<long long>(1000000000000LL + i * 104729LL));
    std::int64_t alta = ahora - static_cast<std::int64_t>(s.entre(3, 330)) * 86400;
    // Devices 293 to 300 are released. The && below keeps them from being silent or restricted,
    // and skips the draw for them as well.
    bool liberado = i > 292;
    bool sinSenal = !liberado && s.probabilidad(0.08);
    // A silent device was last seen at least 9 hours ago, past the 8 hours of registro, so it
    // shows as stale. The others were seen within 40 minutes and do not.
    std::int64_t visto = sinSenal ? ahora - s.entre(9, 24 * 20) * 3600 : ahora - s.entre(1, 40) * 60;
    bool restringido = !liberado && s.probabilidad(0.1);
    std::string deseado = restringido ? "RESTRICTED" : "ACTIVE";
    // About one restricted device in five still reports ACTIVE, which gives the screens a case
    // where the wanted and the reported state differ.
    std::string reportado = restringido && s.probabilidad(0.2) ? "ACTIVE" : deseado;
    // The second draw splits the remaining 15 percent in half: about 7.5 percent en-camino and 7.5
    // percent fallo.
    std::string estadoPolitica = s.probabilidad(0.85) ? "aplicada" : (s.probabilidad(0.5) ? "en-camino" : "fallo");
    // Values bind by position, so the columns, the markers and the list below must change
    // together. The groups rotate through 1 to 12: device 12 gets group 12 and device 13 gets
    // group 1. Every fifth device has a label, so device 5 is "Caja 1". Free space is drawn up to
    // 60000, below the smaller total of 65536. Device 7 is the one marked lost, for another 90
    // minutes.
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
      // Person i holds device i. The audit log seeded below counts on this pairing.
      std::string empleado = s.ids.at("empleado." + std::to_string(i));
      bool aviso = s.probabilidad(0.9);
      // hasta is left out, so it is NULL and the assignment is open. It starts 10 minutes after
      // the device was added, and a confirmed notice follows 3400 seconds later.
      bd.ejecutar("INSERT INTO asignaciones (id, equipo_id, empleado_id, desde, aviso_confirmado_at) VALUES (?, ?, ?, ?, ?)",
                  {id_fijo("as", i), id, empleado, iso(alta + 600), aviso ? Valor(iso(alta + 4000)) : Valor()});
    }
  }
  // Devices of the other businesses.
  int n = 300;
  for (const char* clave : {"negocio.sv", "negocio.gt", "negocio.cr"}) {
    for (int k = 0; k < 4; ++k) {
      // Raised before use, so these twelve devices take numbers 301 to 312 and can't repeat an id
      // of the 300 above.
      ++n;
      const Modelo& m = s.uno_de(kModelos);
      // The columns not named take the table's defaults: ACTIVE in both states, sin-politica, and
      // no group.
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
  // Each address must match an account seeded earlier under "cuenta." plus the address, or at()
  // throws below.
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
  // The weights add up to 1, so each one is the share of entries its type gets. Adjust the others
  // when adding a type, or the last ones lose or gain share.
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
  // Sorted so that entries are written oldest first, and so that the support entry can be slotted
  // in by comparing times.
  std::sort(momentos.begin(), momentos.end());
  // The service's support came in once this week; entries go in in time order.
  const std::int64_t soporte = ahora - 2 * 86400;
  bool soporteAnotado = false;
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
    // Writes the support entry just before the first entry later than it; the flag keeps it to
    // one.
    if (!soporteAnotado && cuando > soporte) anotar_soporte();
    // Walks the running sum of weights until it reaches r. With r = 0.30, the first type stops at
    // 0.22 and the second reaches 0.34, so UBICACION_VISTA is chosen.
    double r = std::uniform_real_distribution<double>(0, 1)(s.azar), acumulado = 0;
    // The fallback covers a sum that rounding leaves slightly under 1 and under r.
    const Tipo* t = &tipos.back();
    for (const auto& x : tipos)
      if ((acumulado += x.peso) >= r) {
        t = &x;
        break;
      }
    const Quien& q = s.uno_de(personal);
    // Kept to 1 to 230, the people who hold a device, so empleadoId and equipoId in the entry
    // belong together.
    int n = s.entre(1, 230);
    auto e = s.bd.fila("SELECT nombre FROM empleados WHERE id = ?", {s.ids.at("empleado." + std::to_string(n))});
    std::string persona = e ? e->texto("nombre") : "una persona";
    // A type without a reason passes nullopt; building a string from its null pointer would be
    // undefined behaviour.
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

}  // namespace

// sembrar_equipos is registered before sembrar_bitacora, whose entries name the devices it
// inserts.
void area_equipos(Area& a) {
  a.migracion(1, kEsquema);
  a.ruta("GET", "/api/devices", lista);
  a.ruta("GET", "/api/devices/:id", detalle);
  a.sembrar(sembrar_equipos);
  a.sembrar(sembrar_bitacora);
}

}  // namespace simulado
