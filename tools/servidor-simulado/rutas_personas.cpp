// The people screens' routes: people (list and search, detail, add, change, consents recorded
// after the fact, own schedule, offboarding, personal data export), the staff list export with
// its approval, the CSV import in chunks, the groups, and the business's legal profile (the
// consents its country requires), which the people screens and the enrollment form read. The
// tables are in empleados.cpp; the legal profile's in legal.cpp.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "reglas.h"
#include "servidor.h"

namespace simulado {

namespace {

// ---------------------------------------------------------------- reading people

Json consentimientos_de(Bd& bd, const std::string& empleadoId) {
  // Every purpose starts as not granted, so a person with no consent rows reads as four times
  // false. Rows come oldest first and each overwrites its key, so the latest answer wins:
  // UBICACION granted in row 3 and withdrawn in row 9 gives false.
  Json c = {{"administracion", false}, {"usoApps", false}, {"ubicacion", false}, {"alojamientoFuera", false}};
  for (const auto& f : bd.filas("SELECT finalidad, otorgado FROM consentimientos WHERE empleado_id = ? ORDER BY id", {empleadoId})) {
    const std::string fin = f.texto("finalidad");
    // A purpose outside these four maps to nullptr and is skipped, so it never adds an unexpected
    // key to the JSON.
    const char* clave = fin == "ADMINISTRACION" ? "administracion" : fin == "USO_APPS" ? "usoApps" : fin == "UBICACION" ? "ubicacion" : fin == "ALOJAMIENTO_FUERA" ? "alojamientoFuera" : nullptr;
    if (clave) c[clave] = f.booleano("otorgado");
  }
  return c;
}

// Base query for people; callers append their own WHERE on alias p. The LEFT JOINs keep people
// with no group or no phone. Only the open assignment (hasta IS NULL) is joined, so the query
// counts on at most one per person: two would return that person twice.
const char kSelectEmpleado[] =
    "SELECT p.*, g.nombre AS gr_nombre, e.id AS eq_id, e.etiqueta AS eq_etiqueta, e.model AS eq_model,"
    " (SELECT count(*) FROM membresias m WHERE m.empleado_id = p.id AND m.negocio_id = p.negocio_id) AS usuarios"
    " FROM empleados p LEFT JOIN grupos g ON g.id = p.grupo_id"
    " LEFT JOIN asignaciones a ON a.empleado_id = p.id AND a.hasta IS NULL"
    " LEFT JOIN equipos e ON e.id = a.equipo_id";

// Expects a row from kSelectEmpleado, because it reads the gr_, eq_ and usuarios aliases that a
// plain SELECT on empleados lacks. It runs one more query per person for the consents. The
// usuarios count takes in deactivated memberships, so tieneUsuario stays true after an
// offboarding.
Json empleado_json(Bd& bd, const Fila& f) {
  Json j = {{"id", f.texto("id")},
            {"nombre", f.texto("nombre")},
            {"documento", f.json("documento")},
            {"codigoInterno", f.json("codigo_interno")},
            {"correo", f.json("correo")},
            {"telefono", f.json("telefono")},
            {"grupo", f.nulo("grupo_id") ? Json(nullptr) : Json{{"id", f.texto("grupo_id")}, {"nombre", f.texto("gr_nombre")}}},
            {"activo", f.booleano("activo")},
            {"bajaAt", f.json("baja_at")},
            {"equipo", f.nulo("eq_id") ? Json(nullptr) : Json{{"id", f.texto("eq_id")}, {"etiqueta", f.json("eq_etiqueta")}, {"model", f.json("eq_model")}}},
            {"consentimientos", consentimientos_de(bd, f.texto("id"))},
            {"tieneUsuario", f.entero("usuarios") > 0}};
  return j;
}

// The person, inside the session's business and scope; else 404.
Fila empleado_visible(Bd& bd, const Sesion& s, const std::string& id) {
  // The scope condition sits in its own parentheses so that an OR inside it cannot loosen the
  // business filter. There is no filter on activo: offboarded people are found too, and a route
  // that must refuse them checks that itself, as cambiar and baja do.
  auto f = bd.fila(std::string(kSelectEmpleado) + " WHERE p.id = ? AND p.negocio_id = ? AND (" + s.alcance_sql("p.grupo_id") + ")", {id, s.negocioId});
  // Unknown id, another business and out of scope all get the same answer, so the reply does not
  // tell them apart. The dereference below relies on this call not returning.
  if (!f) falla_no_existe("No encontramos a esa persona. Puede que ya no esté en la nómina.");
  return *f;
}

// Empty counts as valid because the phone is optional. The first character must be a plus sign or
// a digit and is not counted; the 6 to 20 limit applies to what follows, spaces and hyphens
// included. So "123456" fails with 5 counted, "1234567" passes with 6, and "+504 9999-1234" passes
// with 13.
bool telefono_valido(const std::string& t) {
  if (t.empty()) return true;
  if (!(t[0] == '+' || std::isdigit(static_cast<unsigned char>(t[0])))) return false;
  std::size_t n = 0;
  for (std::size_t i = 1; i < t.size(); ++i) {
    char c = t[i];
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '-')) return false;
    ++n;
  }
  return n >= 6 && n <= 20;
}

// A group of the business that can take people: exists and is active.
std::optional<std::string> grupo_activo(Bd& bd, const std::string& negocioId, const std::optional<std::string>& grupoId) {
  // Absent and empty both mean "no group", which is a valid result and not an error.
  if (!grupoId || grupoId->empty()) return std::nullopt;
  // The business condition keeps an id from another business from being accepted as this person's
  // group.
  auto g = bd.fila("SELECT id FROM grupos WHERE id = ? AND negocio_id = ? AND activo = 1", {*grupoId, negocioId});
  if (!g) falla_datos("grupoId", "Ese grupo no existe o está desactivado. Elegí otro.");
  return *grupoId;
}

// Another person of the business already holds this document or code.
void sin_repetir(Bd& bd, const std::string& negocioId, const char* columna, const std::optional<std::string>& valor, const std::string& salvo,
                 const std::string& mensaje) {
  // Missing values never clash, so many people may lack a document or a code.
  if (!valor || valor->empty()) return;
  // The column name is concatenated because SQL cannot bind identifiers; it must come from a
  // literal in the code, never from the request. Leaving out `salvo` keeps a person being edited
  // from clashing with their own row. Offboarded people count as well, so their document stays
  // taken.
  if (bd.contar(std::string("SELECT count(*) FROM empleados WHERE negocio_id = ? AND id <> ? AND ") + columna + " = ?", {negocioId, salvo, *valor}))
    throw Fallo(409, "empleado_repetido", mensaje);
}

// Folds absent, empty and blank text into nullopt, so all three are stored alike. In cambiar this
// is what lets a client clear a field by sending it blank.
std::optional<std::string> texto_limpio(const Json& c, const std::string& campo, std::size_t maximo) {
  auto t = texto_opcional(c, campo, maximo);
  if (!t) return std::nullopt;
  std::string r = recortar(*t);
  if (r.empty()) return std::nullopt;
  return r;
}

const char kDocumentoRepetido[] = "Ya hay una persona con ese documento en la nómina: buscala antes de agregarla.";
const char kCodigoRepetido[] = "Ya hay una persona con ese código de empleado en la nómina: buscala antes de agregarla.";

// ---------------------------------------------------------------- people routes

// Searching the staff list is also what the enrollment form does.
const Sesion& quien_busca(Pedido& p) {
  const Sesion& s = p.requiere_alguno({"empleados.ver", "equipos.alta"});
  return s;
}

// Scope, group and status are filtered in SQL, but the text search runs here row by row, because
// both sides must go through normalizar_nombre. That is also why paging counts matches in the loop
// instead of using LIMIT and OFFSET.
Respuesta listar(Pedido& p) {
  const Sesion& s = quien_busca(p);
  const std::string q = normalizar_nombre(p.consulta("q"));
  const std::string grupo = p.consulta("grupo");
  // Without a status only active people are listed. A value other than "activos" or "baja" adds no
  // condition further down, so it lists both.
  const std::string estado = p.consulta("estado").empty() ? "activos" : p.consulta("estado");
  std::int64_t limite = 50;
  // atoll gives 0 for text that is not a number, which the clamp raises to 1; "500" comes down to
  // 200.
  if (!p.consulta("limite").empty()) limite = std::clamp<std::int64_t>(std::atoll(p.consulta("limite").c_str()), 1, 200);
  // The cursor is the number of matches to skip, not a row id. Negative or unreadable values start
  // from the beginning.
  std::int64_t desde = p.consulta("cursor").empty() ? 0 : std::max<std::int64_t>(0, std::atoll(p.consulta("cursor").c_str()));
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    std::string sql = std::string(kSelectEmpleado) + " WHERE p.negocio_id = ? AND (" + s.alcance_sql("p.grupo_id") + ")";
    std::vector<Valor> v = {s.negocioId};
    if (!grupo.empty()) {
      sql += " AND p.grupo_id = ?";
      v.push_back(grupo);
    }
    if (estado == "activos") sql += " AND p.activo = 1";
    else if (estado == "baja") sql += " AND p.activo = 0";
    // The id breaks ties between equal names. Without it two people with the same name could swap
    // places between requests, and one could be repeated or lost at a page edge.
    sql += " ORDER BY p.nombre COLLATE NOCASE, p.id";
    Json items = Json::array();
    std::int64_t vistos = 0;
    bool mas = false;
    for (const auto& f : bd.filas(sql, v)) {
      if (!q.empty()) {
        // The three fields are searched as one text, so a query may match any of them, or run
        // across the end of one and the start of the next.
        const std::string junto = normalizar_nombre(f.texto("nombre") + " " + f.texto("documento") + " " + f.texto("codigo_interno"));
        if (junto.find(q) == std::string::npos) continue;
      }
      // Only rows that passed the search reach this count, so the cursor means the same position
      // as long as the client repeats the same filters.
      if (vistos++ < desde) continue;
      // The page is full and one more match has turned up, which is the proof that another page
      // exists. With exactly 50 matches and a limit of 50 this is never reached and `siguiente`
      // stays null.
      if (static_cast<std::int64_t>(items.size()) == limite) {
        mas = true;
        break;
      }
      items.push_back(empleado_json(bd, f));
    }
    // With cursor 50 and limit 50 the next cursor is "100": the matches skipped plus those
    // returned.
    return Json{{"items", items}, {"siguiente", mas ? Json(std::to_string(desde + limite)) : Json(nullptr)}};
  }));
}

// Extends the list entry with the phone history, the schedule and the complete consent history.
// The detail, the personal export and the consent route share it, so a key changed here changes
// all three.
Json ficha_json(Bd& bd, const Fila& f) {
  Json j = empleado_json(bd, f);
  const std::string id = f.texto("id");
  Json asignaciones = Json::array();
  // Takes closed assignments as well as the open one, newest first, unlike kSelectEmpleado, which
  // sees only the open one.
  for (const auto& a : bd.filas("SELECT a.*, e.etiqueta, e.model FROM asignaciones a JOIN equipos e ON e.id = a.equipo_id WHERE a.empleado_id = ? ORDER BY a.desde DESC", {id}))
    asignaciones.push_back({{"deviceId", a.texto("equipo_id")},
                            {"etiqueta", a.nulo("etiqueta") ? a.json("model") : a.json("etiqueta")},
                            {"desde", a.json("desde")},
                            {"hasta", a.json("hasta")},
                            {"motivoCierre", a.json("motivo_cierre")}});
  j["asignaciones"] = asignaciones;
  // A person's schedule is stored under "e:" plus the id. horario_de_persona writes with the same
  // key, so the prefix has to change in both places or in neither.
  j["horario"] = horario_json(bd, f.texto("negocio_id"), "e:" + id, true);
  // Here each recorded answer is kept in order, including those a later one replaced;
  // consentimientos_de gives only the current state.
  Json historial = Json::array();
  for (const auto& c : bd.filas("SELECT * FROM consentimientos WHERE empleado_id = ? ORDER BY id", {id}))
    historial.push_back({{"finalidad", c.texto("finalidad")}, {"otorgado", c.booleano("otorgado")}, {"version", c.json("version")}, {"origen", c.texto("origen")}, {"registradoAt", c.texto("registrado_at")}});
  j["historialConsentimientos"] = historial;
  return j;
}

Respuesta detalle(Pedido& p) {
  const Sesion& s = p.requiere("empleados.ver");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) { return ficha_json(bd, empleado_visible(bd, s, p.param("id"))); }));
}

// Checks that need only the body run before the transaction opens; those that depend on the
// database run inside it, next to the insert.
Respuesta crear(Pedido& p) {
  const Sesion& s = p.requiere("empleados.gestionar");
  const Json& c = p.cuerpo();
  const std::string nombre = recortar(texto_requerido(c, "nombre", 120));
  if (largo_utf8(nombre) < 2) falla_datos("nombre", "Escribí el nombre y el apellido.");
  auto documento = texto_limpio(c, "documento", 40);
  auto codigo = texto_limpio(c, "codigoInterno", 40);
  auto correo = texto_limpio(c, "correo", 120);
  auto telefono = texto_limpio(c, "telefono", 20);
  if (correo && !correo_valido(*correo)) falla_datos("correo", "Revisá el correo: le falta algo, como la arroba o el dominio.");
  if (telefono && !telefono_valido(*telefono)) falla_datos("telefono", "Escribí solo números, espacios o guiones.");
  auto grupoPedido = texto_opcional(c, "grupoId", 40);
  auto clave = texto_opcional(c, "idempotencia", 100);
  return p.servidor.transaccion([&](Bd& bd) {
    // The duplicate checks belong inside this block. Placed before it, a retry with the same key
    // would find the person its own first attempt inserted and fail with 409.
    return con_idempotencia(bd, s, "POST /api/empleados", clave, [&] {
      auto grupo = grupo_activo(bd, s.negocioId, grupoPedido);
      // The group exists in the business but lies outside the session's scope, so this is a
      // permission error and not a data error.
      if (grupo && !s.ve_grupo(grupo)) falla_sin_permiso();
      sin_repetir(bd, s.negocioId, "documento", documento, "", kDocumentoRepetido);
      sin_repetir(bd, s.negocioId, "codigo_interno", codigo, "", kCodigoRepetido);
      const std::string id = nuevo_id("em");
      bd.ejecutar("INSERT INTO empleados (id, negocio_id, nombre, documento, codigo_interno, correo, telefono, grupo_id, creado_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {id, s.negocioId, nombre, documento, codigo, correo, telefono, grupo, ahora_iso()});
      anotar(bd, s, "EMPLEADO_CREADO", "Agregó a " + nombre + " a la nómina", id);
      // Reads the row back through kSelectEmpleado, since empleado_json needs the joined group and
      // phone columns that the insert does not have.
      return Respuesta::json(empleado_json(bd, empleado_visible(bd, s, id)), 201);
    });
  });
}

// A partial change: a key absent from the body leaves its column alone, while a key sent blank
// clears it, except for the name, which is required whenever it is sent.
Respuesta cambiar(Pedido& p) {
  const Sesion& s = p.requiere("empleados.gestionar");
  const Json& c = p.cuerpo();
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Fila f = empleado_visible(bd, s, p.param("id"));
    const std::string id = f.texto("id");
    if (!f.booleano("activo")) throw Fallo(409, "empleado_de_baja", "Está de baja: sus datos ya no se cambian.");
    // Changes are only collected at first and written after every check has passed, so a bad phone
    // number is refused before the new name has been written.
    std::vector<std::pair<std::string, Valor>> cambios;
    // Limits the length and queues the column, nothing more. The format and duplicate checks for
    // these fields come below and must stay ahead of the loop that writes.
    auto campo = [&](const char* json, const char* columna, std::size_t maximo) {
      if (!c.contains(json)) return;
      auto v = texto_limpio(c, json, maximo);
      cambios.emplace_back(columna, v);
    };
    if (c.contains("nombre")) {
      std::string nombre = recortar(texto_requerido(c, "nombre", 120));
      if (largo_utf8(nombre) < 2) falla_datos("nombre", "Escribí el nombre y el apellido.");
      cambios.emplace_back("nombre", nombre);
    }
    campo("documento", "documento", 40);
    campo("codigoInterno", "codigo_interno", 40);
    campo("correo", "correo", 120);
    campo("telefono", "telefono", 20);
    if (c.contains("correo")) {
      auto v = texto_limpio(c, "correo", 120);
      if (v && !correo_valido(*v)) falla_datos("correo", "Revisá el correo: le falta algo, como la arroba o el dominio.");
    }
    if (c.contains("telefono")) {
      auto v = texto_limpio(c, "telefono", 20);
      if (v && !telefono_valido(*v)) falla_datos("telefono", "Escribí solo números, espacios o guiones.");
    }
    // Passes the person's own id as the exception, so sending back an unchanged document is not
    // taken for a repeat.
    if (c.contains("documento")) sin_repetir(bd, s.negocioId, "documento", texto_limpio(c, "documento", 40), id, kDocumentoRepetido);
    if (c.contains("codigoInterno")) sin_repetir(bd, s.negocioId, "codigo_interno", texto_limpio(c, "codigoInterno", 40), id, kCodigoRepetido);
    // A blank grupoId gives nullopt, which is queued all the same: that is how a person is taken
    // out of their group.
    if (c.contains("grupoId")) {
      auto g = grupo_activo(bd, s.negocioId, texto_opcional(c, "grupoId", 40));
      if (g && !s.ve_grupo(g)) falla_sin_permiso();
      cambios.emplace_back("grupo_id", g);
    }
    // The column names are the literals queued above; from the request come only the bound values.
    for (const auto& [columna, valor] : cambios) bd.ejecutar("UPDATE empleados SET " + columna + " = ? WHERE id = ?", {valor, id});
    // A body with no known key changes nothing and leaves no log entry. The entry uses `f`, read
    // before the update, so after a rename it shows the former name.
    if (!cambios.empty())
      anotar(bd, s, "EMPLEADO_CAMBIADO", "Cambió los datos de " + f.texto("nombre"), id);
    return empleado_json(bd, empleado_visible(bd, s, id));
  }));
}

// Records a signed paper after the fact. It appends rows and never edits earlier ones, so the
// history in ficha_json stays complete.
Respuesta constancia(Pedido& p) {
  const Sesion& s = p.requiere("empleados.gestionar");
  const Json& c = p.cuerpo();
  const Json* k = c.contains("constancia") && c["constancia"].is_object() ? &c["constancia"] : nullptr;
  if (!k) falla_datos("constancia", "Falta la constancia.");
  const std::string version = texto_requerido(*k, "version", 20);
  const std::string fecha = texto_requerido(*k, "fecha", 10);
  // The text must form a full timestamp once a time is added, which rejects anything that is not a
  // day. Whether it lies in the future is checked later, because that needs the business's
  // country.
  if (!leer_iso(fecha + "T12:00:00Z")) falla_datos("fecha", "Elegí el día en que la firmó (no puede ser después de hoy).");
  // Comparing the optional with true refuses both a missing value and an explicit false.
  if (booleano_opcional(*k, "administracion") != true) falla_datos("administracion", "Marcá que firmó la constancia y que la guardaste: sin la firma no se anota nada.");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Fila f = empleado_visible(bd, s, p.param("id"));
    auto negocio = bd.fila("SELECT pais FROM negocios WHERE id = ?", {s.negocioId});
    // "Today" is taken for the business's country, not for the server's clock zone. The comparison
    // is between texts, which agrees with calendar order because year, month and day come in that
    // order with fixed widths.
    if (fecha > hoy_en(negocio ? negocio->texto("pais") : "HN")) falla_datos("fecha", "Elegí el día en que la firmó (no puede ser después de hoy).");
    const std::string id = f.texto("id");
    const std::string cuando = ahora_iso();
    // Writes a row for all four purposes, and one missing from the body is recorded as not
    // granted. As the latest row wins, a new paper replaces the whole earlier answer: sending only
    // "administracion" turns off a location consent granted before.
    for (auto [json, fin] : {std::pair{"administracion", "ADMINISTRACION"}, {"usoApps", "USO_APPS"}, {"ubicacion", "UBICACION"}, {"alojamientoFuera", "ALOJAMIENTO_FUERA"}})
      bd.ejecutar("INSERT INTO consentimientos (empleado_id, finalidad, otorgado, version, origen, registrado_at) VALUES (?, ?, ?, ?, 'STAFF', ?)",
                  {id, fin, booleano_opcional(*k, json).value_or(false), version, cuando});
    // The rows above carry the moment of recording; the day of signing is kept only in this log
    // text.
    anotar(bd, s, "CONSTANCIA_ANOTADA", "Anotó la constancia firmada de " + f.texto("nombre") + " del " + fecha, id);
    return ficha_json(bd, empleado_visible(bd, s, id));
  }));
}

Respuesta horario_de_persona(Pedido& p) {
  const Sesion& s = p.requiere("empleados.gestionar");
  const Json& c = p.cuerpo();
  // Absent and null both end up as a null week in the call below, so leaving out `semana` is not a
  // way of keeping the current one.
  std::optional<Json> semana;
  if (c.contains("semana") && !c["semana"].is_null()) semana = validar_semana(c["semana"]);
  // A missing list is passed on as an empty one. Clients should send the week and the absences
  // together, even when only one of them changed.
  Json ausencias = validar_ausencias(c.value("ausencias", Json::array()));
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Fila f = empleado_visible(bd, s, p.param("id"));
    guardar_horario(bd, s.negocioId, "e:" + f.texto("id"), semana ? *semana : Json(nullptr), ausencias);
    anotar(bd, s, "HORARIO_CAMBIADO", "Cambió el horario de " + f.texto("nombre"), f.texto("id"));
    return horario_json(bd, s.negocioId, "e:" + f.texto("id"), true);
  }));
}

// Offboarding keeps the person's row and history and closes what is still open: the phone
// assignment, the memberships in this business and their sessions. All of it shares one
// transaction and one timestamp.
Respuesta baja(Pedido& p) {
  const Sesion& s = p.requiere("empleados.gestionar");
  const std::string motivo = recortar(texto_requerido(p.cuerpo(), "motivo", 300));
  if (largo_utf8(motivo) < 3) falla_datos("motivo", "Contá en pocas palabras por qué: queda en la bitácora.");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Fila f = empleado_visible(bd, s, p.param("id"));
    const std::string id = f.texto("id");
    // Refusing a second offboarding keeps the first date and reason from being overwritten.
    if (!f.booleano("activo")) throw Fallo(409, "empleado_de_baja", "Ya estaba de baja.");
    const std::string ahora = ahora_iso();
    bd.ejecutar("UPDATE empleados SET activo = 0, baja_at = ?, baja_motivo = ? WHERE id = ?", {ahora, motivo, id});
    // The phone goes back to the fleet unassigned; the person's user can no longer come in.
    for (const auto& a : bd.filas("SELECT id, equipo_id FROM asignaciones WHERE empleado_id = ? AND hasta IS NULL", {id})) {
      // Closing the assignment is also what makes `equipo` null in the reply, since
      // kSelectEmpleado joins only open ones.
      bd.ejecutar("UPDATE asignaciones SET hasta = ?, motivo_cierre = 'baja' WHERE id = ?", {ahora, a.texto("id")});
      // Assignment and group are separate facts about a phone, so the group has to be cleared too
      // or the phone would still count as part of the person's group.
      bd.ejecutar("UPDATE equipos SET grupo_id = NULL WHERE id = ?", {a.texto("equipo_id")});
    }
    for (const auto& m : bd.filas("SELECT id, cuenta_id FROM membresias WHERE empleado_id = ? AND negocio_id = ?", {id, s.negocioId})) {
      // Restricted to this business by the query above: the same account may have memberships in
      // others, which stay as they are.
      bd.ejecutar("UPDATE membresias SET activo = 0 WHERE id = ?", {m.texto("id")});
      // Also limited to this business, and to sessions still open, so one revoked earlier keeps
      // its original time.
      bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE cuenta_id = ? AND negocio_id = ? AND revocada_at IS NULL", {ahora, m.texto("cuenta_id"), s.negocioId});
    }
    anotar(bd, s, "EMPLEADO_BAJA", "Dio de baja a " + f.texto("nombre"), id, {}, motivo);
    // The person can still be read after the change because empleado_visible does not filter on
    // activo and their own group was not touched.
    return empleado_json(bd, empleado_visible(bd, s, id));
  }));
}

Respuesta exportar_persona(Pedido& p) {
  const Sesion& s = p.requiere("empleados.gestionar");
  // Any value other than "json", including none, gives CSV.
  const std::string formato = p.consulta("formato") == "json" ? "json" : "csv";
  return p.servidor.transaccion([&](Bd& bd) {
    Json ficha = ficha_json(bd, empleado_visible(bd, s, p.param("id")));
    // Logged in the same transaction that reads the data and before either format is built, so
    // both ways out below leave a trace.
    anotar(bd, s, "DATOS_EXPORTADOS", "Bajó los datos de " + ficha["nombre"].get<std::string>() + " (" + formato + ")", ficha["id"].get<std::string>());
    if (formato == "json") return archivo(ficha.dump(2), "application/json; charset=utf-8", "datos.json");
    // The leading bytes are the UTF-8 byte order mark, which lets spreadsheet programs read
    // accented letters correctly.
    std::string csv = "\xEF\xBB\xBF" + fila_csv({"dato", "valor"});
    // Makes one cell out of any JSON value: null becomes an empty cell, text goes without its JSON
    // quotes, and the rest is dumped, so `activo` reads "true" or "false".
    auto texto = [](const Json& j) { return j.is_string() ? j.get<std::string>() : j.is_null() ? std::string() : j.dump(); };
    for (const char* k : {"nombre", "documento", "codigoInterno", "correo", "telefono", "activo", "bajaAt"}) csv += fila_csv({k, texto(ficha[k])});
    csv += fila_csv({"grupo", ficha["grupo"].is_object() ? texto(ficha["grupo"]["nombre"]) : ""});
    // An assignment still open has no end, so the " al " part is left out and not printed with an
    // empty date.
    for (const auto& a : ficha["asignaciones"]) csv += fila_csv({"equipo", texto(a["etiqueta"]) + " del " + texto(a["desde"]) + (a["hasta"].is_null() ? "" : " al " + texto(a["hasta"]))});
    for (const auto& c : ficha["historialConsentimientos"])
      csv += fila_csv({"autorizacion " + texto(c["finalidad"]), std::string(c["otorgado"].get<bool>() ? "sí" : "no") + " el " + texto(c["registradoAt"]) + " (" + texto(c["origen"]) + ")"});
    return archivo(csv, "text/csv; charset=utf-8", "datos.csv");
  });
}

Respuesta exportar_nomina(Pedido& p) {
  const Sesion& s = p.requiere("exportar.masivo");
  const std::string grupo = p.consulta("grupo");
  const std::string aprobacion = p.consulta("aprobacion");
  return p.servidor.transaccion([&](Bd& bd) {
    // The filter names the group only when one was asked for, so the approval is looked up with
    // the same selection the query below applies.
    Json filtro = grupo.empty() ? Json::object() : Json{{"grupo", grupo}};
    // Must come before the people are read: if it throws, no file is built and no export is
    // logged.
    usar_aprobacion_de_exportacion(bd, s, aprobacion, "empleados", filtro);
    // Only active people go out, and the session's scope still applies on top of the approval.
    std::string sql = std::string(kSelectEmpleado) + " WHERE p.negocio_id = ? AND p.activo = 1 AND (" + s.alcance_sql("p.grupo_id") + ")";
    std::vector<Valor> v = {s.negocioId};
    if (!grupo.empty()) {
      sql += " AND p.grupo_id = ?";
      v.push_back(grupo);
    }
    std::string csv = "\xEF\xBB\xBF" + fila_csv({"nombre", "documento", "codigo_interno", "grupo", "correo", "telefono", "equipo"});
    std::int64_t n = 0;
    for (const auto& f : bd.filas(sql + " ORDER BY p.nombre COLLATE NOCASE", v)) {
      // The phone column falls back to the model when the phone has no label, and is empty when
      // the person has no phone.
      csv += fila_csv({f.texto("nombre"), f.texto("documento"), f.texto("codigo_interno"), f.texto("gr_nombre"), f.texto("correo"), f.texto("telefono"),
                       f.nulo("eq_id") ? "" : (f.nulo("eq_etiqueta") ? f.texto("eq_model") : f.texto("eq_etiqueta"))});
      ++n;
    }
    anotar(bd, s, "NOMINA_EXPORTADA", "Bajó la nómina (" + std::to_string(n) + " personas)");
    return archivo(csv, "text/csv; charset=utf-8", "nomina.csv");
  });
}

// ---------------------------------------------------------------- import

// One CSV record with the file line it starts on.
struct Registro {
  // Values as read, with outer spaces still in place; whoever uses them trims them.
  std::vector<std::string> campos;
  int linea = 0;
  // The text ended inside quotes, so this record may have swallowed the rows after it and its
  // fields cannot be relied on.
  bool comillaAbierta = false;
};

// RFC 4180 with a chosen delimiter: quoted fields may hold the delimiter, doubled quotes and line
// breaks. Records whose fields are all blank are dropped.
std::vector<Registro> leer_csv(const std::string& t, char sep, int primeraLinea) {
  // A single pass over the characters with two flags: inside quotes, and record already begun.
  // Line numbers start from `primeraLinea`, so a piece of a larger file still reports that file's
  // own lines.
  std::vector<Registro> r;
  Registro actual;
  std::string campo;
  bool enComillas = false, empezado = false;
  int linea = primeraLinea;
  actual.linea = linea;
  auto cerrar_registro = [&] {
    // The last field of a record has no delimiter after it, so it is added here.
    actual.campos.push_back(campo);
    campo.clear();
    // Judged on trimmed fields, so a line such as ";;;" or one of spaces is dropped. It still
    // counts as a line, so later records keep their right numbers.
    bool vacio = std::all_of(actual.campos.begin(), actual.campos.end(), [](const std::string& c) { return recortar(c).empty(); });
    if (!vacio) r.push_back(actual);
    actual = Registro{};
    empezado = false;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (!empezado) {
      actual.linea = linea;
      empezado = true;
    }
    if (enComillas) {
      if (c == '"') {
        // A doubled quote stands for one literal quote, and both characters are consumed. Without
        // the skip the second would be taken as the closing one.
        if (i + 1 < t.size() && t[i + 1] == '"') {
          campo += '"';
          ++i;
        } else
          enComillas = false;
      } else {
        if (c == '\n') ++linea;
        campo += c;
      }
      continue;
    }
    // A quote opens a quoted field only when nothing but blanks came before it, and those blanks
    // are discarded. In a value such as 5" the quote is ordinary text.
    if (c == '"' && recortar(campo).empty()) {
      campo.clear();
      enComillas = true;
    } else if (c == sep) {
      actual.campos.push_back(campo);
      campo.clear();
    } else if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
      // The line feed that follows will close the record; closing here as well would count the
      // line twice.
      continue;
    } else if (c == '\n' || c == '\r') {
      // Closes before the counter moves on, since the break belongs to the record that ends. A
      // lone carriage return is also taken as a line end.
      cerrar_registro();
      ++linea;
    } else {
      campo += c;
    }
  }
  // Set before the record is closed below, because closing copies it into the result.
  if (enComillas) actual.comillaAbierta = true;
  // Covers a last row without a final line break. If the text ended in a break, no record has
  // begun and nothing is added.
  if (empezado) cerrar_registro();
  if (enComillas && !r.empty()) r.back().comillaAbierta = true;
  return r;
}

// A test switch: the Nth import call from now fails with 500 before doing anything.
std::atomic<int> gFallarEnLlamada{0};
// Counts the import calls since the switch was last set; both are atomic because requests may
// arrive at the same time.
std::atomic<int> gLlamadas{0};

// A row that passed all checks, held until the whole chunk has been examined. An empty optional is
// stored as a missing value.
struct FilaValida {
  int linea;
  std::string nombre;
  std::optional<std::string> documento, codigo, grupoId, correo, telefono;
};

// Each call carries the header plus at most 100 rows. Rows with errors are reported and left out
// while the valid ones are still inserted, so one bad row does not stop the chunk.
Respuesta importar(Pedido& p) {
  const Sesion& s = p.requiere("empleados.gestionar");
  // Dry runs count too. With the switch at 3 the third call fails and the fourth goes through,
  // because the number no longer matches; a client's retry can therefore succeed.
  const int llamada = ++gLlamadas;
  if (gFallarEnLlamada.load() && llamada == gFallarEnLlamada.load()) throw Fallo(500, "interno", "El servidor tuvo un problema. Volvé a intentar en un momento.");
  // Any value except "0" asks for a dry run, which checks everything and inserts nothing.
  const bool simular = !p.consulta("simular").empty() && p.consulta("simular") != "0";
  const Json& c = p.cuerpo();
  std::string csv = texto_requerido(c, "csv", 2 * 1024 * 1024);
  auto desde = entero_opcional(c, "desdeFila", 2, 1000000);
  int desdeFila = static_cast<int>(desde.value_or(2));
  // Left in place, the byte order mark would stick to the first header name, and a first column
  // "nombre" would not be recognized.
  if (csv.rfind("\xEF\xBB\xBF", 0) == 0) csv.erase(0, 3);
  // The header is the first line; the rows start at `desdeFila` in the file.
  std::size_t fin = csv.find('\n');
  std::string cabeza = csv.substr(0, fin == std::string::npos ? csv.size() : fin);
  // The header was cut at the line feed, so with Windows line ends a carriage return is left over
  // at its end.
  if (!cabeza.empty() && cabeza.back() == '\r') cabeza.pop_back();
  const std::string cuerpo = fin == std::string::npos ? std::string() : csv.substr(fin + 1);
  // The delimiter is decided from the header alone: "nombre;documento;grupo" has two semicolons
  // and no comma, so semicolon. A tie, as with a single column, gives comma.
  const char sep = std::count(cabeza.begin(), cabeza.end(), ';') > std::count(cabeza.begin(), cabeza.end(), ',') ? ';' : ',';
  auto encabezado = leer_csv(cabeza, sep, 1);
  // Maps each header name, trimmed and in lower case, to its position, so columns may come in any
  // order and unknown ones are ignored. If a name is repeated, the last one counts.
  std::map<std::string, std::size_t> columnas;
  if (!encabezado.empty())
    for (std::size_t i = 0; i < encabezado[0].campos.size(); ++i) columnas[minusculas(recortar(encabezado[0].campos[i]))] = i;
  if (!columnas.count("nombre"))
    throw Fallo(422, "encabezado_invalido", "La primera fila tiene que ser el encabezado, con al menos la columna «nombre» (y «documento» o «codigo_interno»).");
  auto registros = leer_csv(cuerpo, sep, desdeFila);
  // Counts records after blank ones were dropped, so empty lines do not use up the limit.
  if (registros.size() > 100) throw Fallo(413, "demasiadas_filas", "Mandá las filas de a 100 como mucho.");

  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Json errores = Json::array();
    std::vector<FilaValida> validas;
    // Document or code to the line that first used it within this chunk, so that a repeat can name
    // that line.
    std::map<std::string, int> docs, codigos;
    auto error = [&](int linea, const std::string& motivo) { errores.push_back({{"fila", linea}, {"motivo", motivo}}); };
    // A column missing from the header, a row too short to reach it and a blank cell all read as
    // nullopt.
    auto valor = [&](const Registro& r, const char* col) -> std::optional<std::string> {
      auto it = columnas.find(col);
      if (it == columnas.end() || it->second >= r.campos.size()) return std::nullopt;
      std::string v = recortar(r.campos[it->second]);
      if (v.empty()) return std::nullopt;
      return v;
    };
    for (const auto& r : registros) {
      if (r.comillaAbierta) {
        error(r.linea, "Abre comillas que nunca se cierran: revisá esta fila en la planilla.");
        continue;
      }
      FilaValida f{r.linea, valor(r, "nombre").value_or(""), valor(r, "documento"), valor(r, "codigo_interno"), std::nullopt, valor(r, "correo"), valor(r, "telefono")};
      // The chain stops at the first problem, so a row gets a single message. The checks on the
      // row itself come before the ones that query the database.
      if (largo_utf8(f.nombre) < 2) error(r.linea, "Falta el nombre y el apellido.");
      else if (largo_utf8(f.nombre) > 120) error(r.linea, "El nombre admite hasta 120 letras.");
      else if (!f.documento && !f.codigo) error(r.linea, "Falta el documento o el código de empleado: sin uno de los dos no se la puede reconocer.");
      else if (f.documento && largo_utf8(*f.documento) > 40) error(r.linea, "El documento admite hasta 40 caracteres.");
      else if (f.codigo && largo_utf8(*f.codigo) > 40) error(r.linea, "El código admite hasta 40 caracteres.");
      else if (f.correo && !correo_valido(*f.correo)) error(r.linea, "Revisá el correo: le falta algo, como la arroba o el dominio.");
      else if (f.telefono && !telefono_valido(*f.telefono)) error(r.linea, "El teléfono lleva solo números, espacios o guiones.");
      else if (f.documento && docs.count(*f.documento)) error(r.linea, "Repite el documento de la fila " + std::to_string(docs[*f.documento]) + ".");
      else if (f.codigo && codigos.count(*f.codigo)) error(r.linea, "Repite el código de la fila " + std::to_string(codigos[*f.codigo]) + ".");
      else if (f.documento && bd.contar("SELECT count(*) FROM empleados WHERE negocio_id = ? AND documento = ?", {s.negocioId, *f.documento}))
        error(r.linea, "Ya está en la nómina (mismo documento): no se vuelve a agregar.");
      else if (f.codigo && bd.contar("SELECT count(*) FROM empleados WHERE negocio_id = ? AND codigo_interno = ?", {s.negocioId, *f.codigo}))
        error(r.linea, "Ya está en la nómina (mismo código): no se vuelve a agregar.");
      else {
        auto grupo = valor(r, "grupo");
        if (grupo) {
          // Group names are compared in normalized form, the same way nombre_de_grupo_libre
          // decides that two names are equal.
          const std::string buscado = normalizar_nombre(*grupo);
          bool desactivado = false;
          for (const auto& g : bd.filas("SELECT id, nombre, activo FROM grupos WHERE negocio_id = ?", {s.negocioId}))
            if (normalizar_nombre(g.texto("nombre")) == buscado) {
              if (g.booleano("activo")) f.grupoId = g.texto("id");
              else desactivado = true;
            }
          // A group is never made by an import: a missing or deactivated one is reported.
          if (!f.grupoId) {
            error(r.linea, desactivado ? "El grupo «" + *grupo + "» está desactivado. Volvé a activarlo en Personas, pestaña Grupos, o elegí otro."
                                       : "No hay un grupo «" + *grupo + "». Crealo en Personas, pestaña Grupos, o corregí el nombre.");
            // Leaves the row before its document and code are noted, as does the permission case
            // below.
            continue;
          }
          if (!s.ve_grupo(f.grupoId)) {
            error(r.linea, "El grupo «" + *grupo + "» no está entre los tuyos.");
            continue;
          }
        }
        // Noted only once the row is accepted. A row rejected for another reason does not turn a
        // later, correct row with the same document into a repeat.
        if (f.documento) docs[*f.documento] = r.linea;
        if (f.codigo) codigos[*f.codigo] = r.linea;
        validas.push_back(f);
      }
    }
    // Built before any insert, so a dry run and a real import report the same two values;
    // `creados` appears only in the real one.
    Json respuesta = {{"validas", validas.size()}, {"errores", errores}};
    if (!simular) {
      const std::string ahora = ahora_iso();
      for (const auto& f : validas)
        bd.ejecutar("INSERT INTO empleados (id, negocio_id, nombre, documento, codigo_interno, correo, telefono, grupo_id, creado_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {nuevo_id("em"), s.negocioId, f.nombre, f.documento, f.codigo, f.correo, f.telefono, f.grupoId, ahora});
      if (!validas.empty())
        anotar(bd, s, "NOMINA_IMPORTADA", "Importó " + std::to_string(validas.size()) + " personas a la nómina");
      respuesta["creados"] = validas.size();
    }
    return respuesta;
  }));
}

// Arms the test failure and restarts the count, so 1 makes the next import fail. Zero or no value
// turns it off, because importar tests for a nonzero number first.
Respuesta fijar_fallo_de_importacion(Pedido& p) {
  auto n = entero_opcional(p.cuerpo(), "fallarEnLlamada", 0, 10000).value_or(0);
  gLlamadas = 0;
  gFallarEnLlamada = static_cast<int>(n);
  return Respuesta::json(Json{{"ok", true}});
}

// ---------------------------------------------------------------- groups

Json grupo_json(Bd& bd, const Fila& g, const std::string& zonaNegocio) {
  // The business's time zone comes in as a parameter so that a listing reads it once and not once
  // per group.
  const std::string id = g.texto("id");
  Json supervisores = Json::array();
  for (const auto& m : bd.filas("SELECT m.id, c.nombre FROM membresia_grupos mg JOIN membresias m ON m.id = mg.membresia_id JOIN cuentas c ON c.id = m.cuenta_id"
                                " WHERE mg.grupo_id = ? AND m.rol = 'SUPERVISOR' AND m.activo = 1 ORDER BY c.nombre",
                                {id}))
    supervisores.push_back({{"id", m.texto("id")}, {"nombre", m.texto("nombre")}});
  // `zonaHoraria` is the group's own setting and may be null; `zonaEfectiva` is the one that
  // applies, falling back to the business's. The people count leaves out those offboarded.
  return {{"id", id},
          {"nombre", g.texto("nombre")},
          {"tipo", g.texto("tipo")},
          {"zonaHoraria", g.json("zona_horaria")},
          {"zonaEfectiva", g.nulo("zona_horaria") ? zonaNegocio : g.texto("zona_horaria")},
          {"activo", g.booleano("activo")},
          {"equipos", equipos_del_grupo(bd, id)},
          {"empleados", bd.contar("SELECT count(*) FROM empleados WHERE grupo_id = ? AND activo = 1", {id})},
          {"supervisores", supervisores},
          {"politicaPropia", tiene_politica_propia(bd, g.texto("negocio_id"), id)},
          {"horarioPropio", tiene_horario_propio(bd, g.texto("negocio_id"), id)}};
}

const Sesion& sesion_que_ve_grupos(Pedido& p) {
  const Sesion& s = p.sesion();
  // One of these permissions is enough, since screens of several areas need the group list.
  for (const char* permiso : {"empleados.ver", "equipos.ver", "equipos.alta", "politicas.ver", "uso.ver", "grupos.gestionar", "bitacora.ver"})
    if (s.tiene(permiso)) return s;
  // Nothing is returned after this call, so it must not come back.
  falla_sin_permiso();
}

std::string zona_del_negocio(Bd& bd, const std::string& negocioId) {
  auto n = bd.fila("SELECT zona_horaria FROM negocios WHERE id = ?", {negocioId});
  return n ? n->texto("zona_horaria") : "America/Tegucigalpa";
}

Respuesta listar_grupos(Pedido& p) {
  const Sesion& s = sesion_que_ve_grupos(p);
  const bool soloActivos = p.consulta("activos") == "1";
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    const std::string zona = zona_del_negocio(bd, s.negocioId);
    Json items = Json::array();
    // Here the scope is applied to the group's own id, while the people queries apply it to
    // p.grupo_id.
    for (const auto& g : bd.filas("SELECT * FROM grupos WHERE negocio_id = ? AND (" + s.alcance_sql("id") + ")" + (soloActivos ? " AND activo = 1" : "") + " ORDER BY nombre COLLATE NOCASE",
                                  {s.negocioId}))
      items.push_back(grupo_json(bd, g, zona));
    return Json{{"items", items}};
  }));
}

const std::set<std::string> kTiposGrupo = {"DEPARTAMENTO", "SUCURSAL", "TURNO"};

// Blank gives nullopt, meaning that the group follows the business's zone. Otherwise only the form
// is checked: the "America/" prefix and letters, underscores and slashes, as in
// "America/Argentina/Buenos_Aires".
std::optional<std::string> zona_valida(const Json& c) {
  auto z = texto_opcional(c, "zonaHoraria", 60);
  if (!z || z->empty()) return std::nullopt;
  if (z->rfind("America/", 0) != 0 || z->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_/") != std::string::npos)
    falla_datos("zonaHoraria", "Esa zona horaria no la conocemos. Elegí una de la lista.");
  return z;
}

// Names are compared here and not in SQL, so that the normalized forms are what must differ.
// Deactivated groups keep their name taken, and `salvo` lets a group being renamed keep its own.
void nombre_de_grupo_libre(Bd& bd, const std::string& negocioId, const std::string& nombre, const std::string& salvo) {
  if (largo_utf8(nombre) < 2) falla_datos("nombre", "Escribí el nombre del grupo.");
  if (largo_utf8(nombre) > 60) falla_datos("nombre", "El nombre admite hasta 60 letras.");
  for (const auto& g : bd.filas("SELECT id, nombre FROM grupos WHERE negocio_id = ? AND id <> ?", {negocioId, salvo}))
    if (normalizar_nombre(g.texto("nombre")) == normalizar_nombre(nombre)) throw Fallo(409, "grupo_repetido", "Ya hay un grupo con ese nombre.");
}

// Creating a group: whoever manages groups, and whoever enrolls phones (the enrollment form
// creates one for the phone and its person).
Respuesta crear_grupo(Pedido& p) {
  const Sesion& s = p.requiere_alguno({"grupos.gestionar", "equipos.alta"});
  const Json& c = p.cuerpo();
  const std::string nombre = recortar(texto_requerido(c, "nombre", 200));
  const std::string tipo = texto_opcional(c, "tipo", 20).value_or("DEPARTAMENTO");
  if (!kTiposGrupo.count(tipo)) falla_datos("tipo", "El tipo de grupo es Departamento, Sucursal o Turno.");
  auto zona = zona_valida(c);
  auto clave = texto_opcional(c, "idempotencia", 100);
  // The permission alone is not enough: a session limited to some of the groups cannot create
  // another.
  if (!s.empresaEntera) falla_sin_permiso();
  return p.servidor.transaccion([&](Bd& bd) {
    return con_idempotencia(bd, s, "POST /api/grupos", clave, [&] {
      // Inside the idempotent block for the same reason as in crear: a retry would otherwise
      // collide with the group its first attempt made.
      nombre_de_grupo_libre(bd, s.negocioId, nombre, "");
      const std::string id = nuevo_id("gr");
      bd.ejecutar("INSERT INTO grupos (id, negocio_id, nombre, tipo, zona_horaria, creado_at) VALUES (?, ?, ?, ?, ?, ?)", {id, s.negocioId, nombre, tipo, zona, ahora_iso()});
      anotar(bd, s, "GRUPO_CREADO", "Creó el grupo " + nombre);
      return Respuesta::json(grupo_json(bd, *bd.fila("SELECT * FROM grupos WHERE id = ?", {id}), zona_del_negocio(bd, s.negocioId)), 201);
    });
  });
}

// Unlike cambiar, each field is written as soon as it is checked, so if a later one fails it falls
// to the transaction to undo the earlier updates.
Respuesta cambiar_grupo(Pedido& p) {
  const Sesion& s = p.requiere("grupos.gestionar");
  const Json& c = p.cuerpo();
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    auto g = bd.fila("SELECT * FROM grupos WHERE id = ? AND negocio_id = ? AND (" + s.alcance_sql("id") + ")", {p.param("id"), s.negocioId});
    if (!g) falla_no_existe("No encontramos ese grupo. Puede que ya no exista.");
    const std::string id = g->texto("id");
    // Text for the log. The last change to set it wins: a request that renames and deactivates is
    // logged as a deactivation.
    std::string que;
    if (c.contains("nombre")) {
      const std::string nombre = recortar(texto_requerido(c, "nombre", 200));
      nombre_de_grupo_libre(bd, s.negocioId, nombre, id);
      bd.ejecutar("UPDATE grupos SET nombre = ? WHERE id = ?", {nombre, id});
      que = "Le cambió el nombre a " + nombre;
    }
    if (c.contains("tipo")) {
      const std::string tipo = texto_requerido(c, "tipo", 20);
      if (!kTiposGrupo.count(tipo)) falla_datos("tipo", "El tipo de grupo es Departamento, Sucursal o Turno.");
      bd.ejecutar("UPDATE grupos SET tipo = ? WHERE id = ?", {tipo, id});
    }
    // A blank zone stores null, which returns the group to the business's zone.
    if (c.contains("zonaHoraria")) bd.ejecutar("UPDATE grupos SET zona_horaria = ? WHERE id = ?", {zona_valida(c), id});
    // The condition tests whether the value was sent, not whether it is true, so an explicit false
    // also enters.
    if (auto activo = booleano_opcional(c, "activo")) {
      // A group in use cannot be deactivated. Together with grupo_activo, which refuses
      // deactivated groups, this keeps active people out of them.
      if (!*activo && (bd.contar("SELECT count(*) FROM empleados WHERE grupo_id = ? AND activo = 1", {id}) || equipos_del_grupo(bd, id)))
        throw Fallo(409, "grupo_ocupado", "Tiene personas o equipos: pasalos a otro grupo antes de desactivarlo.");
      bd.ejecutar("UPDATE grupos SET activo = ? WHERE id = ?", {*activo, id});
      que = *activo ? "Volvió a activar el grupo" : "Desactivó el grupo";
    }
    anotar(bd, s, "GRUPO_CAMBIADO", (que.empty() ? "Cambió el grupo" : que) + " " + g->texto("nombre"));
    // Read again because `g` still holds the values from before the updates.
    return grupo_json(bd, *bd.fila("SELECT * FROM grupos WHERE id = ?", {id}), zona_del_negocio(bd, s.negocioId));
  }));
}

// ---------------------------------------------------------------- legal profile

Respuesta legal(Pedido& p) {
  // Needs a session but no particular permission, as several screens read this profile.
  const Sesion& s = p.sesion();
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    auto n = bd.fila("SELECT pais FROM negocios WHERE id = ?", {s.negocioId});
    std::string pais = n ? n->texto("pais").substr(0, 2) : "HN";
    Json fabrica = perfil_de_fabrica(pais);
    Json propio = Json::object();
    if (auto f = bd.fila("SELECT propio FROM perfiles_legales WHERE negocio_id = ?", {s.negocioId})) {
      // A stored value that is not an object is ignored, so the business simply gets its country's
      // defaults.
      Json j = f->json_de("propio");
      if (j.is_object()) propio = j;
    }
    Json efectivo = fabrica;
    // The business's values replace the defaults key by key at the top level only. A nested object
    // in `propio` takes the place of the whole default one, so it has to be complete.
    for (auto it = propio.begin(); it != propio.end(); ++it) efectivo[it.key()] = it.value();
    return Json{{"pais", pais}, {"fabrica", fabrica}, {"propio", propio}, {"efectivo", efectivo}};
  }));
}

}  // namespace

// The fixed paths "exportar" and "importar" are registered ahead of ":id". Keep that order: a
// router that takes the first match would otherwise read "exportar" as a person's id.
void area_personas(Area& a) {
  a.ruta("GET", "/api/empleados", listar);
  a.ruta("POST", "/api/empleados", crear);
  a.ruta("GET", "/api/empleados/exportar", exportar_nomina);
  a.ruta("POST", "/api/empleados/importar", importar);
  a.ruta("GET", "/api/empleados/:id", detalle);
  a.ruta("PATCH", "/api/empleados/:id", cambiar);
  a.ruta("PUT", "/api/empleados/:id/consentimientos", constancia);
  a.ruta("PUT", "/api/empleados/:id/horario", horario_de_persona);
  a.ruta("POST", "/api/empleados/:id/baja", baja);
  a.ruta("GET", "/api/empleados/:id/exportar", exportar_persona);
  a.ruta("GET", "/api/grupos", listar_grupos);
  a.ruta("POST", "/api/grupos", crear_grupo);
  a.ruta("PATCH", "/api/grupos/:id", cambiar_grupo);
  a.ruta("GET", "/api/negocio/legal", legal);
  a.ruta("POST", "/simulado/importacion", fijar_fallo_de_importacion);
}

}  // namespace simulado
