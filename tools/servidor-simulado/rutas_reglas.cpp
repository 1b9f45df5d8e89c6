// The rules' routes: app policies (business and per group, with their version check), the app
// catalogue, working hours and holidays, and the four-eyes approvals. The tables and what other
// areas read of them are in reglas.cpp.
#include <algorithm>
#include <regex>

#include "reglas.h"

namespace simulado {

namespace {

// ---------------------------------------------------------------- policies

const std::set<std::string> kProtegidos = {"work.dolvar.vantel", "com.google.android.gms", "com.google.android.gsf", "com.android.vending"};

// An absent or null field gives an empty list, while any other non-array is refused. The accesses
// to c[campo] further down rely on falla_datos not returning.
Json lista_de_paquetes(const Json& c, const char* campo, const char* nombre) {
  Json r = Json::array();
  if (!c.contains(campo) || c[campo].is_null()) return r;
  if (!c[campo].is_array()) falla_datos(campo, std::string("La lista de ") + nombre + " tiene que ser una lista de apps.");
  // A name needs at least two parts joined by dots, and the first starts with a lower-case letter:
  // "com.android.vending" matches, while "vending" and "Com.android" don't. Being static, the
  // expression is compiled once and not on each request.
  static const std::regex kPaquete("^[a-z][A-Za-z0-9_]*(\\.[A-Za-z0-9_]+)+$");
  // The limit counts entries as sent, before duplicates are dropped, so 501 copies of one name are
  // refused too.
  if (c[campo].size() > 500) falla_datos(campo, std::string("La lista de ") + nombre + " admite hasta 500 apps.");
  std::set<std::string> vistos;
  for (const auto& x : c[campo]) {
    if (!x.is_string() || !std::regex_match(x.get<std::string>(), kPaquete))
      falla_datos(campo, std::string("En la lista de ") + nombre + " hay nombres de app que no se reconocen.");
    // This holds for whichever list is being read, so a protected app is refused among the work or
    // approved apps as well as among the blocked ones.
    if (kProtegidos.count(x.get<std::string>()))
      falla_datos(campo, std::string("La lista de ") + nombre + " no puede llevar " + x.get<std::string>() + ": son las que mantienen el teléfono administrado y actualizado.");
    // insert().second is true the first time a name appears, so duplicates are dropped silently
    // and the order stays: [a, b, a] becomes [a, b].
    if (vistos.insert(x.get<std::string>()).second) r.push_back(x);
  }
  return r;
}

// Each counted device falls in exactly one of the last three, so total = aplicada + enCamino +
// fallo.
struct ConteoEquipos {
  std::int64_t total = 0, aplicada = 0, enCamino = 0, fallo = 0;
};

// Devices under a scope's policy: a group with its own, or the business for every device whose
// group has none.
ConteoEquipos contar_equipos(Bd& bd, const std::string& negocioId, const std::string& ambito) {
  // Groups with a policy of their own; their devices must not count under the business policy.
  std::set<std::string> conPropia;
  for (const auto& f : bd.filas("SELECT ambito FROM politicas WHERE negocio_id = ? AND ambito <> 'empresa'", {negocioId})) conPropia.insert(f.texto("ambito"));
  ConteoEquipos c;
  for (const auto& e : bd.filas(kEquiposConGrupo, {negocioId})) {
    const std::string g = e.texto("grupo");
    // emitir uses the same rule in its negated form. Change both together, or the number of
    // devices marked on a save will stop matching the total shown.
    bool bajoEsta = ambito == "empresa" ? !conPropia.count(g) : g == ambito;
    if (!bajoEsta) continue;
    ++c.total;
    const std::string st = e.texto("politica_estado");
    // Any state other than these two counts as on the way, which keeps the three counts adding up
    // to the total.
    if (st == "aplicada") ++c.aplicada;
    else if (st == "fallo") ++c.fallo;
    else ++c.enCamino;
  }
  return c;
}

// Answers null when the scope has no stored policy, and callers pass that null on to the client.
// The d.value defaults cover stored data that lacks a key. The device counts are worked out on
// each call, so they reflect whatever the current transaction has already written.
Json politica_json(Bd& bd, const std::string& negocioId, const std::string& ambito) {
  auto f = bd.fila("SELECT * FROM politicas WHERE negocio_id = ? AND ambito = ?", {negocioId, ambito});
  if (!f) return nullptr;
  Json d = f->json_de("datos");
  Json grupo = nullptr;
  if (ambito != "empresa")
    if (auto g = bd.fila("SELECT id, nombre FROM grupos WHERE id = ?", {ambito})) grupo = {{"id", g->texto("id")}, {"nombre", g->texto("nombre")}};
  ConteoEquipos c = contar_equipos(bd, negocioId, ambito);
  return {{"grupo", grupo},
          {"propia", true},
          {"bloquear", d.value("bloquear", Json::array())},
          {"bloquearCategorias", d.value("bloquearCategorias", Json::array())},
          {"trabajo", d.value("trabajo", Json::array())},
          {"permitidas", d.value("permitidas", Json())},
          {"soloPreinstaladas", d.value("soloPreinstaladas", false)},
          {"bloquearEn", d.value("bloquearEn", std::string("JORNADA"))},
          {"version", f->entero("version")},
          {"actualizadoPor", f->json("actualizado_por")},
          {"updatedAt", f->texto("updated_at")},
          {"equipos", {{"total", c.total}, {"aplicada", c.aplicada}, {"enCamino", c.enCamino}, {"fallo", c.fallo}}}};
}

// Any one of the three permissions is enough to read. The catalogue and the schedules use this
// same check, so loosening it here opens those routes too.
bool ve_politicas(const Sesion& s) { return s.tiene("politicas.ver") || s.tiene("politicas.editar") || s.tiene("equipos.ver"); }

Respuesta listar_politicas(Pedido& p) {
  const Sesion& s = p.sesion();
  if (!ve_politicas(s)) falla_sin_permiso();
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Json grupos = Json::array();
    // The session's scope goes into the query as a condition on the ambito column, which for a
    // group policy holds the bare group id. The business policy is answered whatever the scope,
    // and is null if none was saved.
    for (const auto& g : bd.filas("SELECT ambito FROM politicas WHERE negocio_id = ? AND ambito <> 'empresa' AND (" + s.alcance_sql("ambito") + ") ORDER BY ambito", {s.negocioId}))
      grupos.push_back(politica_json(bd, s.negocioId, g.texto("ambito")));
    return Json{{"empresa", politica_json(bd, s.negocioId, "empresa")}, {"grupos", grupos}};
  }));
}

// The group of a route, inside the session's business and scope; else 404.
std::string grupo_de_ruta(Bd& bd, const Sesion& s, const std::string& id) {
  // A group that doesn't exist, one of another business and one outside the session's scope all
  // get the same answer, so the reply doesn't tell them apart.
  if (!bd.fila("SELECT id FROM grupos WHERE id = ? AND negocio_id = ? AND (" + s.alcance_sql("id") + ")", {id, s.negocioId}))
    falla_no_existe("No encontramos ese grupo. Puede que ya no exista.");
  return id;
}

// Marks the devices under a policy as having it on the way; answers how many.
std::int64_t emitir(Bd& bd, const std::string& negocioId, const std::string& ambito) {
  // Only the business scope uses this set. It is read from the table at the moment of the call, so
  // changes to group policies made earlier in the transaction count.
  std::set<std::string> conPropia;
  for (const auto& f : bd.filas("SELECT ambito FROM politicas WHERE negocio_id = ? AND ambito <> 'empresa'", {negocioId})) conPropia.insert(f.texto("ambito"));
  std::int64_t n = 0;
  for (const auto& e : bd.filas(kEquiposConGrupo, {negocioId})) {
    const std::string g = e.texto("grupo");
    // Skips devices that the scope doesn't govern: for the business, those whose group has its own
    // policy; for a group, those of any other group.
    if (ambito == "empresa" ? conPropia.count(g) > 0 : g != ambito) continue;
    // The previous state doesn't matter: a device that had applied the old version, or failed on
    // it, goes back to on the way because the policy it should have has changed.
    bd.ejecutar("UPDATE equipos SET politica_estado = 'en-camino' WHERE id = ?", {e.texto("id")});
    ++n;
  }
  return n;
}

// The body is validated before the transaction opens, so a bad list is refused without touching
// the database. Inside it the order is scope, permission, idempotency, version check, write,
// marking of devices and log entry.
Respuesta guardar_politica(Pedido& p) {
  const Sesion& s = p.requiere("politicas.editar");
  const Json& c = p.cuerpo();
  const bool solo = booleano_opcional(c, "soloPreinstaladas").value_or(false);
  // permitidas is read and validated only when soloPreinstaladas is true; otherwise null is stored
  // and whatever list came is ignored. For bloquearEn, any text other than "SIEMPRE" is stored as
  // "JORNADA".
  Json datos = {{"bloquear", lista_de_paquetes(c, "bloquear", "bloqueo")},
                {"bloquearCategorias", Json::array()},
                {"trabajo", lista_de_paquetes(c, "trabajo", "trabajo")},
                {"permitidas", solo ? lista_de_paquetes(c, "permitidas", "apps aprobadas") : Json(nullptr)},
                {"soloPreinstaladas", solo},
                {"bloquearEn", c.value("bloquearEn", std::string("JORNADA")) == "SIEMPRE" ? "SIEMPRE" : "JORNADA"}};
  // Unlike the app lists, entries here that aren't non-empty strings are skipped and don't make
  // the request fail.
  if (c.contains("bloquearCategorias") && c["bloquearCategorias"].is_array())
    for (const auto& x : c["bloquearCategorias"])
      if (x.is_string() && !x.get<std::string>().empty()) datos["bloquearCategorias"].push_back(x);
  auto version = entero_opcional(c, "version", 0, 1000000000);
  auto clave = texto_opcional(c, "idempotencia", 100);
  const std::string param = p.param("grupoId");
  return p.servidor.transaccion([&](Bd& bd) {
    // The route parameter is either the literal "empresa" or a group id, and the latter has to
    // pass the scope check before it is used as ambito.
    const std::string ambito = param == "empresa" ? "empresa" : grupo_de_ruta(bd, s, param);
    // The business policy reaches devices in many groups, so a session limited to some groups
    // can't change it even with the edit permission.
    if (ambito == "empresa" && !s.empresaEntera) falla_sin_permiso();
    // The scope and permission checks above stay outside the callback, so a repeated request goes
    // through them again.
    return con_idempotencia(bd, s, "PUT /api/politicas/" + ambito, clave, [&] {
      auto actual = bd.fila("SELECT version FROM politicas WHERE negocio_id = ? AND ambito = ?", {s.negocioId, ambito});
      // The client must send the version it started from. With version 4 stored, sending 4 saves
      // version 5, while sending 3 or nothing gets a 409. When the scope has no policy yet, the
      // version sent is not looked at.
      if (actual && (!version || *version != actual->entero("version")))
        throw Fallo(409, "politica_cambiada", "Alguien guardó una versión más nueva de esta política mientras la cambiabas. Mirá la vigente y volvé a hacer tus cambios.");
      const std::int64_t nueva = actual ? actual->entero("version") + 1 : 1;
      // ON CONFLICT needs a unique key on (negocio_id, ambito), which also keeps one row per
      // scope: the first save inserts it and later ones replace its contents.
      bd.ejecutar("INSERT INTO politicas (negocio_id, ambito, datos, version, actualizado_por, updated_at) VALUES (?, ?, ?, ?, ?, ?)"
                  " ON CONFLICT (negocio_id, ambito) DO UPDATE SET datos = excluded.datos, version = excluded.version, actualizado_por = excluded.actualizado_por, updated_at = excluded.updated_at",
                  {s.negocioId, ambito, datos.dump(), nueva, s.nombre, ahora_iso()});
      // Must come before politica_json in the answer, whose counts then already show these devices
      // as on the way.
      const std::int64_t emitidas = emitir(bd, s.negocioId, ambito);
      anotar(bd, s, "POLITICA_CAMBIADA", "Guardó la versión " + std::to_string(nueva) + " de la política de apps" + (ambito == "empresa" ? std::string(" de la empresa") : " de un grupo"));
      return Respuesta::json(Json{{"politica", politica_json(bd, s.negocioId, ambito)}, {"emitidas", emitidas}});
    });
  });
}

Respuesta borrar_politica(Pedido& p) {
  const Sesion& s = p.requiere("politicas.editar");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    // The parameter goes straight to the group check, with no special case for "empresa" as in
    // guardar_politica: this route is for group policies.
    const std::string g = grupo_de_ruta(bd, s, p.param("grupoId"));
    bd.ejecutar("DELETE FROM politicas WHERE negocio_id = ? AND ambito = ?", {s.negocioId, g});
    std::int64_t emitidas = 0;
    // Only this group's devices change policy, so only they are marked. Marking the whole business
    // scope would also reset devices whose policy stays the same.
    for (const auto& e : bd.filas(std::string("SELECT * FROM (") + kEquiposConGrupo + ") WHERE grupo = ?", {s.negocioId, g})) {
      bd.ejecutar("UPDATE equipos SET politica_estado = 'en-camino' WHERE id = ?", {e.texto("id")});
      ++emitidas;
    }
    anotar(bd, s, "POLITICA_BORRADA", "Un grupo volvió a la política de la empresa");
    // The answer carries the policy the group falls back to, or null if the business has none.
    // With the group's row gone, its devices are now in that policy's counts, while emitidas
    // covers this group alone.
    return Json{{"politica", politica_json(bd, s.negocioId, "empresa")}, {"emitidas", emitidas}};
  }));
}

// ---------------------------------------------------------------- catalogue

Respuesta catalogo(Pedido& p) {
  const Sesion& s = p.sesion();
  if (!ve_politicas(s)) falla_sin_permiso();
  // The search text and the catalogue text below go through the same normalisation; applying it to
  // one side only would lose matches.
  const std::string q = normalizar_nombre(p.consulta("q"));
  const std::string categoria = p.consulta("categoria");
  // The cursor is a count of matches to skip. Empty, non-numeric and negative values all start
  // from the beginning.
  const std::int64_t desde = p.consulta("cursor").empty() ? 0 : std::max<std::int64_t>(0, std::atoll(p.consulta("cursor").c_str()));
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Json items = Json::array();
    std::int64_t vistos = 0;
    bool mas = false;
    for (const auto& f : bd.filas("SELECT * FROM catalogo ORDER BY nombre COLLATE NOCASE")) {
      if (!categoria.empty() && f.texto("categoria") != categoria) continue;
      if (!q.empty() && normalizar_nombre(f.texto("nombre") + " " + f.texto("paquete")).find(q) == std::string::npos) continue;
      // vistos counts matches and not rows, so a cursor makes sense only with the same q and
      // categoria. With desde = 20, matches 0 to 19 are skipped and match 20 opens the page.
      if (vistos++ < desde) continue;
      // A match found when the page is full proves there is another page; it is not added here and
      // opens the next one. With 45 matches the pages hold 20, 20 and 5, and siguiente is "20",
      // "40" and null.
      if (items.size() == 20) {
        mas = true;
        break;
      }
      items.push_back({{"paquete", f.texto("paquete")}, {"nombre", f.texto("nombre")}, {"categoria", f.texto("categoria")}});
    }
    Json categorias = Json::array();
    // Taken from the whole catalogue and not from the filtered items, so the list of categories
    // doesn't shrink as the user searches.
    for (const auto& f : bd.filas("SELECT DISTINCT categoria FROM catalogo ORDER BY categoria")) categorias.push_back(f.texto("categoria"));
    return Json{{"items", items}, {"categorias", categorias}, {"siguiente", mas ? Json(std::to_string(desde + 20)) : Json(nullptr)}};
  }));
}

// ---------------------------------------------------------------- schedules and holidays

std::string pascua(int anio) {
  // Easter Sunday by the well-known anonymous Gregorian algorithm, which depends on integer
  // division throughout. For 2024: a = 10, b = 20, c = 24, d = 5, e = 0, f = 1, g = 6, then h = 4,
  // i = 6, k = 0, l = 5, m = 0. So h + l - 7m + 114 = 123, which gives month 3 and day 30 + 1 =
  // 31: "2024-03-31".
  int a = anio % 19, b = anio / 100, c = anio % 100, d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  int mes = (h + l - 7 * m + 114) / 31, dia = (h + l - 7 * m + 114) % 31 + 1;
  char t[16];
  std::snprintf(t, sizeof t, "%04d-%02d-%02d", anio, mes, dia);
  return t;
}

// Counts back from noon UTC in days of 86400 seconds, then keeps the date part: "2024-03-31" less
// 3 is "2024-03-28". The date must be valid, since the result of leer_iso is dereferenced
// unchecked.
std::string menos_dias(const std::string& fecha, int n) { return iso(*leer_iso(fecha + "T12:00:00Z") - n * 86400).substr(0, 10); }

// The country's public holidays of a year, with their names.
Json feriados_de(const std::string& pais, int anio) {
  // Keyed by two-letter country code, with dates as MM-DD. Only fixed dates belong here; the two
  // that move with Easter are added below for each country.
  static const std::map<std::string, std::vector<std::pair<const char*, const char*>>> kFijos = {
      {"HN", {{"01-01", "Año Nuevo"}, {"04-14", "Día de las Américas"}, {"05-01", "Día del Trabajo"}, {"09-15", "Día de la Independencia"}, {"10-03", "Día de Francisco Morazán"}, {"10-12", "Día de la Raza"}, {"10-21", "Día de las Fuerzas Armadas"}, {"12-25", "Navidad"}}},
      {"SV", {{"01-01", "Año Nuevo"}, {"05-01", "Día del Trabajo"}, {"05-10", "Día de la Madre"}, {"06-17", "Día del Padre"}, {"08-06", "Fiestas Agostinas"}, {"09-15", "Día de la Independencia"}, {"11-02", "Día de los Difuntos"}, {"12-25", "Navidad"}}},
      {"GT", {{"01-01", "Año Nuevo"}, {"05-01", "Día del Trabajo"}, {"06-30", "Día del Ejército"}, {"09-15", "Día de la Independencia"}, {"10-20", "Día de la Revolución"}, {"11-01", "Día de Todos los Santos"}, {"12-25", "Navidad"}}},
      {"NI", {{"01-01", "Año Nuevo"}, {"05-01", "Día del Trabajo"}, {"07-19", "Día de la Revolución"}, {"09-14", "Batalla de San Jacinto"}, {"09-15", "Día de la Independencia"}, {"12-08", "La Purísima"}, {"12-25", "Navidad"}}},
      {"CR", {{"01-01", "Año Nuevo"}, {"04-11", "Día de Juan Santamaría"}, {"05-01", "Día del Trabajo"}, {"07-25", "Anexión de Guanacaste"}, {"08-02", "Virgen de los Ángeles"}, {"08-15", "Día de la Madre"}, {"08-31", "Día de la Persona Negra"}, {"09-15", "Día de la Independencia"}, {"12-01", "Abolición del Ejército"}, {"12-25", "Navidad"}}}};
  auto it = kFijos.find(pais);
  // A country without a table gets the one for "HN", so the answer is never empty.
  const auto& fijos = it == kFijos.end() ? kFijos.at("HN") : it->second;
  std::vector<std::pair<std::string, std::string>> lista;
  for (const auto& [md, nombre] : fijos) lista.emplace_back(std::to_string(anio) + "-" + md, nombre);
  const std::string p = pascua(anio);
  // Thursday and Friday are 3 and 2 days before Easter Sunday: 28 and 29 March in 2024.
  lista.emplace_back(menos_dias(p, 3), "Jueves Santo");
  lista.emplace_back(menos_dias(p, 2), "Viernes Santo");
  // Pairs compare by date first, and YYYY-MM-DD text sorts in calendar order, so this moves the
  // Easter days into their place among the fixed ones.
  std::sort(lista.begin(), lista.end());
  Json r = Json::array();
  for (const auto& [f, n] : lista) r.push_back({{"fecha", f}, {"nombre", n}});
  return r;
}

Respuesta listar_horarios(Pedido& p) {
  const Sesion& s = p.sesion();
  if (!ve_politicas(s)) falla_sin_permiso();
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Json grupos = Json::array();
    // In horarios a group's scope is "g:" plus its id, whereas politicas stores the bare id. The
    // prefix has to come off before the id is checked against the session's scope or sent to the
    // client.
    for (const auto& f : bd.filas("SELECT ambito FROM horarios WHERE negocio_id = ? AND ambito LIKE 'g:%' ORDER BY ambito", {s.negocioId})) {
      const std::string g = f.texto("ambito").substr(2);
      if (!s.ve_grupo(g)) continue;
      Json h = horario_json(bd, s.negocioId, f.texto("ambito"), true);
      // A group's null week goes out as an empty list, so the client gets a list in either case.
      grupos.push_back({{"grupoId", g}, {"semana", h["semana"].is_null() ? Json::array() : h["semana"]}, {"ausencias", h["ausencias"]}});
    }
    auto n = bd.fila("SELECT pais FROM negocios WHERE id = ?", {s.negocioId});
    // The holiday year comes from today's date in the business's country, so around New Year it
    // follows the local calendar and not the server's.
    const std::string hoy = hoy_en(n ? n->texto("pais") : "HN");
    return Json{{"empresa", horario_json(bd, s.negocioId, "empresa", false)}, {"grupos", grupos}, {"feriados", feriados_de(n ? n->texto("pais") : "HN", std::stoi(hoy.substr(0, 4)))}};
  }));
}

Respuesta guardar_horario_ruta(Pedido& p) {
  const Sesion& s = p.requiere("politicas.editar");
  const Json& c = p.cuerpo();
  // value() falls back to the default only when the key is missing, so an explicit null needs its
  // own test. Both cases reach the validation as an empty week.
  Json semana = validar_semana(c.value("semana", Json::array()).is_null() ? Json::array() : c.value("semana", Json::array()));
  Json ausencias = validar_ausencias(c.value("ausencias", Json::array()));
  const std::string param = p.param("grupoId");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    std::string ambito = "empresa";
    // The group is checked first and prefixed afterwards, because grupo_de_ruta looks up the bare
    // id. The business schedule needs a session that covers the whole business, as in
    // guardar_politica.
    if (param != "empresa") ambito = "g:" + grupo_de_ruta(bd, s, param);
    else if (!s.empresaEntera) falla_sin_permiso();
    guardar_horario(bd, s.negocioId, ambito, semana, ausencias);
    anotar(bd, s, "HORARIO_CAMBIADO", std::string("Cambió el horario laboral") + (ambito == "empresa" ? " de la empresa" : " de un grupo"));
    return horario_json(bd, s.negocioId, ambito, true);
  }));
}

Respuesta borrar_horario(Pedido& p) {
  const Sesion& s = p.requiere("politicas.editar");
  return p.servidor.transaccion([&](Bd& bd) {
    const std::string g = grupo_de_ruta(bd, s, p.param("grupoId"));
    // The key must carry the same "g:" prefix that guardar_horario_ruta writes, or nothing would
    // be deleted.
    bd.ejecutar("DELETE FROM horarios WHERE negocio_id = ? AND ambito = ?", {s.negocioId, "g:" + g});
    anotar(bd, s, "HORARIO_BORRADO", "Un grupo volvió al horario de la empresa");
    return Respuesta::vacia();
  });
}

// ---------------------------------------------------------------- approvals

// A pending request past its deadline has expired.
void vencer(Bd& bd, const std::string& negocioId) {
  // Nothing here runs on a timer: listing, counting and deciding each call this first, so none of
  // them treats a request past its deadline as pending. At the exact deadline it already counts as
  // expired. The dates are compared as text, so both must keep the same ISO format.
  bd.ejecutar("UPDATE aprobaciones SET estado = 'VENCIDA' WHERE negocio_id = ? AND estado = 'PENDIENTE' AND vence_at <= ?", {negocioId, ahora_iso()});
}

Json aprobacion_json(Bd& bd, const Fila& a, const Sesion& s) {
  Json equipo = nullptr;
  if (!a.nulo("equipo_id")) {
    // The label falls back to the model when the device has none. If the device row is gone, the
    // id is still answered, with a null label.
    auto e = bd.fila("SELECT id, etiqueta, model FROM equipos WHERE id = ?", {a.texto("equipo_id")});
    equipo = {{"id", a.texto("equipo_id")}, {"etiqueta", e ? (e->nulo("etiqueta") ? e->json("model") : e->json("etiqueta")) : Json(nullptr)}};
  }
  // The result depends on who asks: propia is true when the session's own account made the
  // request, which is the case aprobacion_para_decidir refuses.
  return {{"id", a.texto("id")},
          {"tipo", a.texto("tipo")},
          {"estado", a.texto("estado")},
          {"pedidoPor", {{"id", a.texto("pedido_cuenta")}, {"nombre", a.texto("pedido_nombre")}}},
          {"equipo", equipo},
          {"exportacion", a.nulo("exportacion") ? Json(nullptr) : a.json_de("exportacion")},
          {"motivoCodigo", a.json("motivo_codigo")},
          {"motivoTexto", a.json("motivo_texto")},
          {"decididoPor", a.nulo("decidido_nombre") ? Json(nullptr) : Json{{"id", a.texto("decidido_cuenta")}, {"nombre", a.texto("decidido_nombre")}}},
          {"motivoRechazo", a.json("motivo_rechazo")},
          {"venceAt", a.texto("vence_at")},
          {"usableHasta", a.json("usable_hasta")},
          {"usadaAt", a.json("usada_at")},
          {"createdAt", a.texto("created_at")},
          {"propia", a.texto("pedido_cuenta") == s.cuentaId}};
}

Respuesta listar_aprobaciones(Pedido& p) {
  const Sesion& s = p.sesion();
  const bool mias = p.consulta("mias") == "1";
  // Anyone with a session may list their own requests with mias=1; seeing other people's takes the
  // permission to decide.
  if (!mias && !s.tiene("aprobaciones.decidir")) falla_sin_permiso();
  const std::string estado = p.consulta("estado");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    // Has to run before the query, or a filter by PENDIENTE would still bring expired requests.
    vencer(bd, s.negocioId);
    std::string sql = "SELECT * FROM aprobaciones WHERE negocio_id = ?";
    // Values are matched to the question marks by position, so each condition added to the SQL
    // must push its value at the same point.
    std::vector<Valor> v = {s.negocioId};
    if (mias) {
      sql += " AND pedido_cuenta = ?";
      v.push_back(s.cuentaId);
    }
    if (!estado.empty()) {
      sql += " AND estado = ?";
      v.push_back(estado);
    }
    Json items = Json::array();
    for (const auto& a : bd.filas(sql + " ORDER BY created_at DESC LIMIT 200", v)) items.push_back(aprobacion_json(bd, a, s));
    return Json{{"items", items}};
  }));
}

Respuesta contar_pendientes(Pedido& p) {
  const Sesion& s = p.requiere("aprobaciones.decidir");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    vencer(bd, s.negocioId);
    // Leaves out the session's own requests, since it can't decide them. The number can therefore
    // be lower than the pending ones in the full list.
    return Json{{"pendientes", bd.contar("SELECT count(*) FROM aprobaciones WHERE negocio_id = ? AND estado = 'PENDIENTE' AND pedido_cuenta <> ?", {s.negocioId, s.cuentaId})}};
  }));
}

Respuesta pedir_aprobacion(Pedido& p) {
  // Either permission gets past this point; each branch below then requires the one for its own
  // type, so holding one doesn't allow asking for the other.
  const Sesion& s = p.requiere_alguno({"exportar.masivo", "equipos.ubicar"});
  const Json& c = p.cuerpo();
  const std::string tipo = texto_requerido(c, "tipo", 20);
  auto motivo = texto_opcional(c, "motivoTexto", 300);
  std::string motivoLimpio = motivo ? recortar(*motivo) : "";
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    const std::string id = nuevo_id("ap");
    const std::string ahora = ahora_iso();
    // A request waits 30 minutes for a decision: made at 10:00, it expires at 10:30.
    const std::string vence = iso(ahora_s() + 30 * 60);
    if (tipo == "EXPORTACION") {
      if (!s.tiene("exportar.masivo")) falla_sin_permiso();
      // The reason is measured after trimming and in characters, not bytes, so blanks don't count
      // and an accented letter counts as one.
      if (largo_utf8(motivoLimpio) < 3) falla_datos("motivoTexto", "Contá para qué la necesitás: lo lee quien aprueba y queda en la bitácora.");
      const Json ex = c.value("exportacion", Json::object());
      const std::string que = ex.value("tipo", std::string());
      if (que != "empleados" && que != "uso" && que != "bitacora") falla_datos("exportacion", "No sabemos qué exportación pedís.");
      Json filtro = Json::object();
      // Copies only these four keys, and only when they hold non-empty text; anything else in the
      // filter is dropped, so it never gets into the stored request. The contains test has to come
      // first, because ex is const and indexing a missing key is undefined.
      for (const char* k : {"grupo", "desde", "hasta", "empleado"})
        if (ex.value("filtro", Json::object()).contains(k) && ex["filtro"][k].is_string() && !ex["filtro"][k].get<std::string>().empty()) filtro[k] = ex["filtro"][k];
      bd.ejecutar("INSERT INTO aprobaciones (id, negocio_id, tipo, estado, pedido_cuenta, pedido_nombre, exportacion, motivo_texto, vence_at, created_at) VALUES (?, ?, 'EXPORTACION', 'PENDIENTE', ?, ?, ?, ?, ?, ?)",
                  {id, s.negocioId, s.cuentaId, s.nombre, Json{{"tipo", que}, {"filtro", filtro}}.dump(), motivoLimpio, vence, ahora});
      anotar(bd, s, "APROBACION_PEDIDA", "Pidió aprobar una exportación", {}, {}, motivoLimpio);
    } else if (tipo == "EQUIPO_PERDIDO") {
      if (!s.tiene("equipos.ubicar")) falla_sin_permiso();
      const std::string equipo = texto_requerido(c, "deviceId", 40);
      // The device must belong to the session's business; otherwise an id from another one could
      // be put into a request and marked as lost on approval.
      if (!bd.fila("SELECT id FROM equipos WHERE id = ? AND negocio_id = ?", {equipo, s.negocioId})) falla_no_existe("No encontramos ese equipo.");
      // Here the written reason may be empty, unlike for an export, and a missing code is stored
      // as "EQUIPO_PERDIDO".
      auto codigo = texto_opcional(c, "motivoCodigo", 40);
      bd.ejecutar("INSERT INTO aprobaciones (id, negocio_id, tipo, estado, pedido_cuenta, pedido_nombre, equipo_id, motivo_codigo, motivo_texto, vence_at, created_at) VALUES (?, ?, 'EQUIPO_PERDIDO', 'PENDIENTE', ?, ?, ?, ?, ?, ?, ?)",
                  {id, s.negocioId, s.cuentaId, s.nombre, equipo, codigo.value_or("EQUIPO_PERDIDO"), motivoLimpio, vence, ahora});
      anotar(bd, s, "APROBACION_PEDIDA", "Pidió declarar perdido un equipo", {}, equipo, motivoLimpio);
    } else {
      falla_datos("tipo", "Se pide aprobar una exportación o declarar un equipo perdido.");
    }
    return Json{{"id", id}, {"estado", "PENDIENTE"}, {"venceAt", vence}};
  }));
}

// Shared gate of aprobar and rechazar. Call it in the same transaction as the update, so that the
// state it checks is the one being changed.
Fila aprobacion_para_decidir(Bd& bd, const Sesion& s, const std::string& id) {
  vencer(bd, s.negocioId);
  auto a = bd.fila("SELECT * FROM aprobaciones WHERE id = ? AND negocio_id = ?", {id, s.negocioId});
  if (!a) falla_no_existe("No encontramos ese pedido.");
  // The four-eyes rule: holding the permission to decide isn't enough when the request is one's
  // own. It comes before the state checks, so the requester gets this answer even if the request
  // has expired.
  if (a->texto("pedido_cuenta") == s.cuentaId) throw Fallo(403, "misma_persona", "Lo pediste vos: lo tiene que decidir otra persona.");
  // Relies on the vencer call above, which has just turned a late PENDIENTE into VENCIDA. Without
  // it, an overdue request could still be approved.
  if (a->texto("estado") == "VENCIDA") throw Fallo(409, "aprobacion_vencida", "Ese pedido venció sin que nadie lo decidiera. Quien lo pidió lo puede pedir otra vez.");
  if (a->texto("estado") != "PENDIENTE") throw Fallo(409, "aprobacion_decidida", "Ese pedido ya lo decidió otra persona.");
  return *a;
}

Respuesta aprobar(Pedido& p) {
  const Sesion& s = p.requiere("aprobaciones.decidir");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Fila a = aprobacion_para_decidir(bd, s, p.param("id"));
    const bool perdido = a.texto("tipo") == "EQUIPO_PERDIDO";
    // The approval itself has a limit, counted from the decision and not from the request:
    // approved at 10:00, a lost device lasts until 12:00 and an export until 10:00 the next day.
    const std::string hasta = iso(ahora_s() + (perdido ? 2 * 3600 : 24 * 3600));
    bd.ejecutar("UPDATE aprobaciones SET estado = 'APROBADA', decidido_cuenta = ?, decidido_nombre = ?, usable_hasta = ? WHERE id = ?", {s.cuentaId, s.nombre, hasta, a.texto("id")});
    // The device gets the same deadline as the approval, so usable_hasta and perdido_hasta agree.
    if (perdido) bd.ejecutar("UPDATE equipos SET perdido_hasta = ? WHERE id = ?", {hasta, a.texto("equipo_id")});
    anotar(bd, s, "APROBACION_APROBADA", "Aprobó el pedido de " + a.texto("pedido_nombre"), {}, a.texto_o_nulo("equipo_id"));
    // Read again because a still holds the row from before the update, with its old state and no
    // decider.
    return aprobacion_json(bd, *bd.fila("SELECT * FROM aprobaciones WHERE id = ?", {a.texto("id")}), s);
  }));
}

Respuesta rechazar(Pedido& p) {
  const Sesion& s = p.requiere("aprobaciones.decidir");
  // Trimmed before it is measured, so a reason made of spaces is refused. Unlike the requester's
  // reason for a lost device, this one is required.
  const std::string motivo = recortar(texto_requerido(p.cuerpo(), "motivo", 300));
  if (largo_utf8(motivo) < 3) falla_datos("motivo", "Contá por qué, en pocas palabras: lo lee quien lo pidió.");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Fila a = aprobacion_para_decidir(bd, s, p.param("id"));
    // usable_hasta isn't written: a rejected request never gets a period of use.
    bd.ejecutar("UPDATE aprobaciones SET estado = 'RECHAZADA', decidido_cuenta = ?, decidido_nombre = ?, motivo_rechazo = ? WHERE id = ?", {s.cuentaId, s.nombre, motivo, a.texto("id")});
    anotar(bd, s, "APROBACION_RECHAZADA", "No aprobó el pedido de " + a.texto("pedido_nombre"), {}, {}, motivo);
    return aprobacion_json(bd, *bd.fila("SELECT * FROM aprobaciones WHERE id = ?", {a.texto("id")}), s);
  }));
}

}  // namespace

// The handlers sit in an unnamed namespace, so this function is how the rest of the program
// reaches them. The names after the colon must match what the handlers pass to p.param: "grupoId"
// for policies and schedules, "id" for approvals.
void area_reglas(Area& a) {
  a.ruta("GET", "/api/politicas", listar_politicas);
  a.ruta("PUT", "/api/politicas/:grupoId", guardar_politica);
  a.ruta("DELETE", "/api/politicas/:grupoId", borrar_politica);
  a.ruta("GET", "/api/catalogo", catalogo);
  a.ruta("GET", "/api/horarios", listar_horarios);
  a.ruta("PUT", "/api/horarios/:grupoId", guardar_horario_ruta);
  a.ruta("DELETE", "/api/horarios/:grupoId", borrar_horario);
  a.ruta("GET", "/api/aprobaciones", listar_aprobaciones);
  a.ruta("POST", "/api/aprobaciones", pedir_aprobacion);
  a.ruta("GET", "/api/aprobaciones/pendientes/contar", contar_pendientes);
  a.ruta("POST", "/api/aprobaciones/:id/aprobar", aprobar);
  a.ruta("POST", "/api/aprobaciones/:id/rechazar", rechazar);
}

}  // namespace simulado
