// The rules' tables (policies, working hours, the app catalogue, approvals), what the other areas
// read of them (reglas.h), and their demo rows. The routes are the rules screens' (rutas_reglas.cpp).
#include <algorithm>
#include <regex>

#include "reglas.h"

namespace simulado {

// Creates the tables for policies, schedules, the app catalogue and approvals, and holds the
// functions that check, read and write them. The two validators return cleaned lists in the shape
// that guardar_horario stores as JSON text and horario_json reads back. Policies and schedules are
// both keyed by business and `ambito`, but a group is written differently in each: its bare id in
// politicas, "g:" plus the id in horarios. tablas_reglas registers the schema and the demo rows;
// those rows rely on ids and accounts seeded earlier and stop or skip where one is absent.
const char kEsquemaReglas[] = R"sql(
CREATE TABLE politicas (
  negocio_id TEXT NOT NULL REFERENCES negocios(id), ambito TEXT NOT NULL, datos TEXT NOT NULL,
  version INTEGER NOT NULL, actualizado_por TEXT, updated_at TEXT NOT NULL, PRIMARY KEY (negocio_id, ambito));
CREATE TABLE horarios (
  negocio_id TEXT NOT NULL REFERENCES negocios(id), ambito TEXT NOT NULL, semana TEXT, ausencias TEXT NOT NULL,
  updated_at TEXT NOT NULL, PRIMARY KEY (negocio_id, ambito));
CREATE TABLE catalogo (paquete TEXT PRIMARY KEY, nombre TEXT NOT NULL, categoria TEXT NOT NULL);
CREATE TABLE aprobaciones (
  id TEXT PRIMARY KEY, negocio_id TEXT NOT NULL REFERENCES negocios(id), tipo TEXT NOT NULL,
  estado TEXT NOT NULL, pedido_cuenta TEXT NOT NULL, pedido_nombre TEXT NOT NULL, equipo_id TEXT,
  exportacion TEXT, motivo_codigo TEXT, motivo_texto TEXT, decidido_cuenta TEXT, decidido_nombre TEXT,
  motivo_rechazo TEXT, vence_at TEXT NOT NULL, usable_hasta TEXT, usada_at TEXT, created_at TEXT NOT NULL);
CREATE INDEX aprobaciones_negocio ON aprobaciones (negocio_id, created_at);
)sql";

// ---------------------------------------------------------------- shared helpers

std::string normalizar_nombre(const std::string& texto) {
  // The accented letters take two bytes in UTF-8, so the table pairs a byte sequence with one
  // plain letter and the loop compares whole sequences, not single chars. Capitals are listed too
  // because std::tolower works on one byte at a time and could not lower them.
  static const std::vector<std::pair<std::string, char>> kTildes = {
      {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'}, {"ü", 'u'}, {"ñ", 'n'}, {"Á", 'a'}, {"É", 'e'},
      {"Í", 'i'}, {"Ó", 'o'}, {"Ú", 'u'}, {"Ü", 'u'}, {"Ñ", 'n'}, {"à", 'a'}, {"è", 'e'}, {"ì", 'i'}, {"ò", 'o'}, {"ù", 'u'}};
  std::string r;
  // Remembers that blanks were read but not yet written. The space is added only when another
  // letter follows and `r` already has text, which trims both ends and collapses runs: " Año  Ú "
  // gives "ano u".
  bool espacio = false;
  for (std::size_t i = 0; i < texto.size();) {
    bool cambiado = false;
    for (const auto& [t, c] : kTildes)
      if (texto.compare(i, t.size(), t) == 0) {
        // The pending space has to go out before the letter, here as well as in the plain path
        // below; otherwise a word that starts with an accent would be glued to the previous one.
        if (espacio && !r.empty()) r += ' ';
        espacio = false;
        r += c;
        i += t.size();
        cambiado = true;
        break;
      }
    // `i` has already moved past the whole sequence, so falling through would read the next
    // character without first trying it against the table.
    if (cambiado) continue;
    // Unsigned before it reaches std::tolower, which is undefined for negative values, and the
    // bytes of UTF-8 letters are negative where char is signed.
    unsigned char c = static_cast<unsigned char>(texto[i++]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      espacio = true;
      continue;
    }
    if (espacio && !r.empty()) r += ' ';
    espacio = false;
    r += static_cast<char>(std::tolower(c));
  }
  return r;
}

namespace {

// Wants two digits on both sides, from 00:00 to 23:59, so "8:00" and "24:00" are refused. A
// missing field arrives here as null and fails the string test.
bool hora_valida(const Json& v) {
  static const std::regex kHora("^([01][0-9]|2[0-3]):[0-5][0-9]$");
  return v.is_string() && std::regex_match(v.get<std::string>(), kHora);
}

// Adds noon UTC to the ten characters and lets leer_iso judge the result. The length test comes
// first so that a full timestamp cannot pass as a date.
bool fecha_valida(const Json& v) { return v.is_string() && v.get<std::string>().size() == 10 && leer_iso(v.get<std::string>() + "T12:00:00Z").has_value(); }

}  // namespace

// Relies on falla_datos throwing: the lines after each check read the fields without testing them
// again. The windows keep the order in which they came.
Json validar_semana(const Json& semana) {
  if (!semana.is_array()) falla_datos("semana", "La semana tiene que ser una lista de tramos.");
  // Windows seen so far for each `dia`; the count is raised before it is compared, so the fourth
  // window of one day is the one refused.
  std::map<int, int> porDia;
  Json r = Json::array();
  for (const auto& v : semana) {
    if (!v.is_object() || !v.contains("dia") || !v["dia"].is_number_integer() || v["dia"].get<int>() < 1 || v["dia"].get<int>() > 7)
      falla_datos("semana", "Hay una ventana con un día que no existe.");
    if (!hora_valida(v.value("desde", Json())) || !hora_valida(v.value("hasta", Json()))) falla_datos("semana", "Revisá las horas: van como 08:00 o 17:30.");
    // Only equal hours are refused. An end earlier than its start is let through, because that is
    // how a night shift is written: 22:00 to 06:00.
    if (v["desde"] == v["hasta"]) falla_datos("semana", "Una ventana empieza y termina a la misma hora.");
    if (++porDia[v["dia"].get<int>()] > 3) falla_datos("semana", "Cada día admite hasta 3 tramos de horario.");
    // Copies the three known fields into a new object, so extra keys sent by the caller never
    // reach the table.
    r.push_back({{"dia", v["dia"]}, {"desde", v["desde"]}, {"hasta", v["hasta"]}});
  }
  return r;
}

// Both ends of a range are required and a single day repeats its date, since only an end before
// the start is refused.
Json validar_ausencias(const Json& ausencias) {
  static const std::set<std::string> kTipos = {"FERIADO", "VACACIONES", "INCAPACIDAD", "SIN_REGISTRO"};
  if (!ausencias.is_array()) falla_datos("ausencias", "Revisá las fechas de los días sin registro.");
  Json r = Json::array();
  for (const auto& a : ausencias) {
    if (!a.is_object() || !fecha_valida(a.value("desde", Json())) || !fecha_valida(a.value("hasta", Json()))) falla_datos("ausencias", "Revisá las fechas de los días sin registro.");
    // Comparing as text is enough because both dates were just checked to be ten characters long,
    // year first: "2030-01-02" sorts after "2029-12-31".
    if (a["hasta"].get<std::string>() < a["desde"].get<std::string>()) falla_datos("ausencias", "Un rango de días sin registro termina antes de empezar.");
    std::string tipo = a.value("tipo", std::string("SIN_REGISTRO"));
    // An unknown `tipo` does not fail the request; it is stored as SIN_REGISTRO, the same value
    // used when the field is absent.
    r.push_back({{"desde", a["desde"]}, {"hasta", a["hasta"]}, {"tipo", kTipos.count(tipo) ? tipo : "SIN_REGISTRO"}});
  }
  return r;
}

// A stored row may still have a null `semana`: that scope has days off but no weekly hours of its
// own. This differs from having no row, where `siempre` decides between the empty shape and a
// plain null.
Json horario_json(Bd& bd, const std::string& negocioId, const std::string& ambito, bool siempre) {
  auto f = bd.fila("SELECT semana, ausencias FROM horarios WHERE negocio_id = ? AND ambito = ?", {negocioId, ambito});
  if (!f) return siempre ? Json{{"semana", nullptr}, {"ausencias", Json::array()}} : Json(nullptr);
  return Json{{"semana", f->nulo("semana") ? Json(nullptr) : f->json_de("semana")}, {"ausencias", f->json_de("ausencias")}};
}

// One row per business and scope, inserted or overwritten. Both columns are replaced together, so
// a caller that changes only the week must pass the current `ausencias` as well or they are lost.
// A null `semana` becomes SQL NULL, not the text "null", which is what horario_json tests for.
void guardar_horario(Bd& bd, const std::string& negocioId, const std::string& ambito, const Json& semana, const Json& ausencias) {
  bd.ejecutar("INSERT INTO horarios (negocio_id, ambito, semana, ausencias, updated_at) VALUES (?, ?, ?, ?, ?)"
              " ON CONFLICT (negocio_id, ambito) DO UPDATE SET semana = excluded.semana, ausencias = excluded.ausencias, updated_at = excluded.updated_at",
              {negocioId, ambito, semana.is_null() ? Valor() : Valor(semana.dump()), ausencias.dump(), ahora_iso()});
}

// Tells whether a row exists, whatever it holds: a group with only days off, and no week, counts
// as having its own schedule.
bool tiene_horario_propio(Bd& bd, const std::string& negocioId, const std::string& grupoId) {
  return bd.contar("SELECT count(*) FROM horarios WHERE negocio_id = ? AND ambito = ?", {negocioId, "g:" + grupoId}) > 0;
}

// No prefix on the group id here, unlike the schedule test above. Mixing up the two forms would
// find no rows and answer false without any error.
bool tiene_politica_propia(Bd& bd, const std::string& negocioId, const std::string& grupoId) {
  return bd.contar("SELECT count(*) FROM politicas WHERE negocio_id = ? AND ambito = ?", {negocioId, grupoId}) > 0;
}

// External linkage comes from the `extern` declaration in reglas.h; a const at namespace scope
// would otherwise stay private to its source. The person's group wins over the device's: a phone
// of group A held by someone in group B counts under B, and A applies only when nobody holds it or
// the holder has no group. The join expects at most one open assignment (`hasta` null) per device,
// since two would list the phone twice.
const char kEquiposConGrupo[] =
    "SELECT e.id, e.politica_estado, COALESCE(p.grupo_id, e.grupo_id) AS grupo FROM equipos e"
    " LEFT JOIN asignaciones a ON a.equipo_id = e.id AND a.hasta IS NULL LEFT JOIN empleados p ON p.id = a.empleado_id"
    " WHERE e.negocio_id = ? AND e.released_at IS NULL";

// The business id comes from the group's own row, so callers pass just the group; an unknown group
// answers 0. The shared query is wrapped as a subquery so the filter can test its computed `grupo`
// column, and its first `?` must stay bound to the business.
std::int64_t equipos_del_grupo(Bd& bd, const std::string& grupoId) {
  auto g = bd.fila("SELECT negocio_id FROM grupos WHERE id = ?", {grupoId});
  if (!g) return 0;
  return bd.contar(std::string("SELECT count(*) FROM (") + kEquiposConGrupo + ") WHERE grupo = ?", {g->texto("negocio_id"), grupoId});
}

// Every refusal gives the same code and message, so the caller is not told which condition failed.
void usar_aprobacion_de_exportacion(Bd& bd, const Sesion& s, const std::string& aprobacionId, const std::string& tipo, const Json& filtro) {
  const char kMensaje[] = "Esta descarga necesita una aprobación vigente, tuya y con estos mismos filtros. Pedila otra vez desde Exportar.";
  auto a = bd.fila("SELECT * FROM aprobaciones WHERE id = ? AND negocio_id = ?", {aprobacionId, s.negocioId});
  // `!a` has to come first because the other tests read the row. The times are ISO text and
  // compare as text; the end is exclusive, so an approval whose `usable_hasta` equals the current
  // time is already expired.
  if (!a || a->texto("pedido_cuenta") != s.cuentaId || a->texto("tipo") != "EXPORTACION" || a->texto("estado") != "APROBADA" || !a->nulo("usada_at") ||
      a->texto("usable_hasta") <= ahora_iso())
    throw Fallo(403, "aprobacion_invalida", kMensaje);
  // The stored request must match the download in kind and in its entire filter: one key more or
  // less is a different export. An approval stored without a filter is compared as an empty
  // object.
  Json ex = a->json_de("exportacion");
  if (ex.value("tipo", std::string()) != tipo || ex.value("filtro", Json::object()) != filtro) throw Fallo(403, "aprobacion_invalida", kMensaje);
  // Marked as used only after all the checks, so a refused attempt does not spend the approval.
  bd.ejecutar("UPDATE aprobaciones SET usada_at = ? WHERE id = ?", {ahora_iso(), aprobacionId});
}

namespace {

// ---------------------------------------------------------------- demo data

void sembrar_reglas(Semilla& s) {
  // The catalogue rows below belong to no business and are inserted in any case; the rest needs
  // the main demo business and is left out when that was not seeded.
  Bd& bd = s.bd;
  const std::vector<std::tuple<const char*, const char*, const char*>> apps = {
      {"com.whatsapp", "WhatsApp", "mensajeria"}, {"org.telegram.messenger", "Telegram", "mensajeria"}, {"com.facebook.orca", "Messenger", "mensajeria"},
      {"com.facebook.katana", "Facebook", "redes_sociales"}, {"com.instagram.android", "Instagram", "redes_sociales"}, {"com.zhiliaoapp.musically", "TikTok", "redes_sociales"},
      {"com.twitter.android", "X", "redes_sociales"}, {"com.snapchat.android", "Snapchat", "redes_sociales"}, {"com.pinterest", "Pinterest", "redes_sociales"},
      {"com.google.android.youtube", "YouTube", "video"}, {"com.netflix.mediaclient", "Netflix", "video"}, {"com.disney.disneyplus", "Disney+", "video"},
      {"com.spotify.music", "Spotify", "musica"}, {"com.king.candycrushsaga", "Candy Crush Saga", "juegos"}, {"com.supercell.clashofclans", "Clash of Clans", "juegos"},
      {"com.roblox.client", "Roblox", "juegos"}, {"com.mojang.minecraftpe", "Minecraft", "juegos"}, {"com.dts.freefireth", "Free Fire", "juegos"},
      {"com.google.android.apps.maps", "Google Maps", "mapas"}, {"com.waze", "Waze", "mapas"}, {"com.ubercab", "Uber", "transporte"},
      {"com.google.android.gm", "Gmail", "productividad"}, {"com.microsoft.teams", "Microsoft Teams", "productividad"}, {"com.microsoft.office.outlook", "Outlook", "productividad"},
      {"com.google.android.apps.docs", "Google Drive", "productividad"}, {"com.microsoft.office.excel", "Excel", "productividad"}, {"com.slack", "Slack", "productividad"},
      {"com.android.chrome", "Chrome", "navegadores"}, {"org.mozilla.firefox", "Firefox", "navegadores"}, {"com.opera.browser", "Opera", "navegadores"},
      {"com.lospinos.rutas", "Rutas Los Pinos", "empresa"}, {"com.lospinos.pedidos", "Pedidos Los Pinos", "empresa"}, {"com.bancatlan.app", "Banco Atlántida", "finanzas"},
      {"com.amazon.mShop.android.shopping", "Amazon", "compras"}, {"com.alibaba.aliexpresshd", "AliExpress", "compras"}, {"com.shein.android", "SHEIN", "compras"},
      {"com.tinder", "Tinder", "citas"}, {"com.bumble.app", "Bumble", "citas"}, {"tv.twitch.android.app", "Twitch", "video"}, {"com.zoom.us", "Zoom", "productividad"}};
  for (const auto& [paquete, nombre, categoria] : apps) bd.ejecutar("INSERT INTO catalogo (paquete, nombre, categoria) VALUES (?, ?, ?)", {paquete, nombre, categoria});
  if (!s.ids.count("negocio.principal")) return;
  const std::string negocio = s.ids.at("negocio.principal");
  // Nine days back, so the demo policies show a past change date instead of the moment the server
  // started.
  const std::string hace = iso(ahora_s() - 9 * 86400);
  bd.ejecutar("INSERT INTO politicas (negocio_id, ambito, datos, version, actualizado_por, updated_at) VALUES (?, 'empresa', ?, 3, 'Marta Dueñas', ?)",
              {negocio, Json{{"bloquear", {"com.zhiliaoapp.musically", "com.netflix.mediaclient"}}, {"bloquearCategorias", {"juegos", "citas"}}, {"trabajo", {"com.lospinos.rutas", "com.lospinos.pedidos", "com.google.android.gm", "com.whatsapp"}}, {"permitidas", nullptr}, {"soloPreinstaladas", false}, {"bloquearEn", "JORNADA"}}.dump(), hace});
  if (s.ids.count("grupo.2"))
    bd.ejecutar("INSERT INTO politicas (negocio_id, ambito, datos, version, actualizado_por, updated_at) VALUES (?, ?, ?, 1, 'Marta Dueñas', ?)",
                {negocio, s.ids.at("grupo.2"), Json{{"bloquear", {"com.facebook.katana", "com.instagram.android"}}, {"bloquearCategorias", {"juegos", "video"}}, {"trabajo", {"com.lospinos.rutas", "com.google.android.apps.maps", "com.waze"}}, {"permitidas", nullptr}, {"soloPreinstaladas", false}, {"bloquearEn", "SIEMPRE"}}.dump(), hace});
  // Days 1 to 5 from 08:00 to 17:00 and day 6 until noon, one window each, well under the three a
  // day that validar_semana admits.
  Json semana = Json::array();
  for (int d = 1; d <= 5; ++d) semana.push_back({{"dia", d}, {"desde", "08:00"}, {"hasta", "17:00"}});
  semana.push_back({{"dia", 6}, {"desde", "08:00"}, {"hasta", "12:00"}});
  // The demo dates take the current year in Honduras, so the days off fall in this year whenever
  // the data is seeded.
  const std::string anio = hoy_en("HN").substr(0, 4);
  guardar_horario(bd, negocio, "empresa", semana, Json::array({{{"desde", anio + "-12-24"}, {"hasta", anio + "-12-24"}, {"tipo", "SIN_REGISTRO"}}}));
  // A group whose windows cross midnight, which gives the screens an example where `hasta` is
  // earlier than `desde`.
  if (s.ids.count("grupo.12")) {
    Json noche = Json::array();
    for (int d = 1; d <= 6; ++d) noche.push_back({{"dia", d}, {"desde", "22:00"}, {"hasta", "06:00"}});
    guardar_horario(bd, negocio, "g:" + s.ids.at("grupo.12"), noche, Json::array());
  }
  // A person with vacations and an own schedule.
  if (s.ids.count("empleado.2"))
    guardar_horario(bd, negocio, "e:" + s.ids.at("empleado.2"), Json::array({{{"dia", 1}, {"desde", "07:00"}, {"hasta", "15:00"}}, {{"dia", 2}, {"desde", "07:00"}, {"hasta", "15:00"}}}),
                    Json::array({{{"desde", anio + "-11-02"}, {"hasta", anio + "-11-06"}, {"tipo", "VACACIONES"}}}));

  // Requests waiting for a decision, decided and expired.
  auto cuenta = [&](const char* correo) -> std::optional<Fila> { return bd.fila("SELECT id, nombre FROM cuentas WHERE correo = ?", {std::string(correo)}); };
  // All four accounts are looked up before any request is written; if one is missing, no approvals
  // are seeded at all, since the rows copy the id and name of who asks and who decides.
  auto admin = cuenta("admin@vantel-demo.test"), rrhh = cuenta("rrhh@vantel-demo.test"), sup = cuenta("supervisor@vantel-demo.test"), dueno = cuenta("dueno@vantel-demo.test");
  if (!admin || !rrhh || !sup || !dueno) return;
  auto equipo = bd.fila("SELECT id FROM equipos WHERE negocio_id = ? ORDER BY id LIMIT 1", {negocio});
  const std::int64_t t = ahora_s();
  // Writes one approval. The kind settles two columns: only EQUIPO_PERDIDO carries a device (when
  // the business has one) and a reason code. `vence_at` is 30 minutes after creation: the request
  // made 4 minutes ago has 26 left, the one made 12 minutes ago has 18.
  auto pedir = [&](const std::string& id, const Fila& quien, const char* tipo, const char* estado, Json exportacion, const char* motivo, std::int64_t creado, const std::optional<Fila>& decide,
                   std::optional<std::int64_t> usable) {
    bd.ejecutar("INSERT INTO aprobaciones (id, negocio_id, tipo, estado, pedido_cuenta, pedido_nombre, equipo_id, exportacion, motivo_codigo, motivo_texto, decidido_cuenta, decidido_nombre, vence_at, usable_hasta, created_at)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, negocio, tipo, estado, quien.texto("id"), quien.texto("nombre"), std::string(tipo) == "EQUIPO_PERDIDO" && equipo ? Valor(equipo->texto("id")) : Valor(),
                 exportacion.is_null() ? Valor() : Valor(exportacion.dump()), std::string(tipo) == "EQUIPO_PERDIDO" ? Valor("EQUIPO_PERDIDO") : Valor(), motivo,
                 decide ? Valor(decide->texto("id")) : Valor(), decide ? Valor(decide->texto("nombre")) : Valor(), iso(creado + 30 * 60), usable ? Valor(iso(*usable)) : Valor(), iso(creado)});
  };
  pedir(id_fijo("ap", 1), *rrhh, "EXPORTACION", "PENDIENTE", Json{{"tipo", "empleados"}, {"filtro", Json::object()}}, "Conciliar la planilla de pagos de diciembre", t - 4 * 60, std::nullopt, std::nullopt);
  pedir(id_fijo("ap", 2), *sup, "EQUIPO_PERDIDO", "PENDIENTE", nullptr, "Lo dejó en el bus de la ruta 5", t - 12 * 60, std::nullopt, std::nullopt);
  // The one approval that can be used: its 30 minutes to be decided are long past, but it was
  // approved and `usable_hasta` lies 21 hours ahead, 24 hours after it was asked for.
  pedir(id_fijo("ap", 3), *admin, "EXPORTACION", "APROBADA", Json{{"tipo", "uso"}, {"filtro", {{"desde", anio + "-11-01"}, {"hasta", anio + "-11-30"}}}}, "Informe mensual de uso", t - 3 * 3600, dueno, t + 21 * 3600);
  pedir(id_fijo("ap", 4), *sup, "EXPORTACION", "RECHAZADA", Json{{"tipo", "bitacora"}, {"filtro", Json::object()}}, "Revisar todo", t - 2 * 86400, admin, std::nullopt);
  // The group id is read only if that group was seeded; otherwise the filter holds an empty text,
  // so this row does not depend on the groups.
  pedir(id_fijo("ap", 5), *rrhh, "EXPORTACION", "VENCIDA", Json{{"tipo", "empleados"}, {"filtro", {{"grupo", s.ids.count("grupo.1") ? s.ids.at("grupo.1") : ""}}}}, "Altas del mes", t - 5 * 86400, std::nullopt, std::nullopt);
}

}  // namespace

// Registers both steps without running any SQL itself; the seeding function inserts into the
// tables that migration 1 creates.
void tablas_reglas(Tablas& t) {
  t.migracion(1, kEsquemaReglas);
  t.sembrar(sembrar_reglas);
}

}  // namespace simulado
