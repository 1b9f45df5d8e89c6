// The log screens' routes, app usage during working hours and the audit log: the usage figures
// per group (with the privacy floor) and per person (with a reason, recorded), the log with its
// filters and paging, and their exports. The usage tables are in uso.cpp.
#include <algorithm>
#include <sstream>

#include "reglas.h"
#include "servidor.h"

namespace simulado {

namespace {

// The privacy floor: a set of fewer people shows no figures.
constexpr int kMinimoDePersonas = 3;
constexpr int kPaginaBitacora = 50;

// Checks the shape and not the calendar: "2024-99-99" passes here, which is why dia_requerido also
// has leer_iso read the date. The length test comes first because the indexes below need ten
// characters.
bool dia_valido(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

// A day of the business (UTC-6) as the UTC instants it covers.
std::string inicio_del_dia(const std::string& dia) { return dia + "T06:00:00Z"; }
std::string dia_siguiente(const std::string& dia) {
  // Adds 24 hours to midday UTC and keeps the date part, so "2024-02-28" gives "2024-02-29". The
  // result of leer_iso is used unchecked: pass only days that came through dia_requerido.
  auto t = leer_iso(dia + "T12:00:00Z");
  return iso(*t + 86400).substr(0, 10);
}

std::string dia_requerido(Pedido& p, const std::string& nombre) {
  std::string d = p.consulta(nombre);
  // An absent parameter arrives empty and is refused like a malformed one. Callers with an
  // optional date must test for empty first, as filtro_de_bitacora does.
  if (!dia_valido(d) || !leer_iso(d + "T12:00:00Z")) falla_datos(nombre, "Revisá las fechas: van como AAAA-MM-DD.");
  return d;
}

// The people whose usage the request may read: the business, narrowed to a group or the scope.
std::string condicion_de_grupo(const Sesion& s, const std::string& grupo, std::vector<Valor>& v) {
  // The session's scope is added even when no group is asked for. The text refers to empleados as
  // p, so the query must use that alias. Values go to the end of v, so this condition has to come
  // after the ones whose values v already holds.
  std::string c = " AND " + s.alcance_sql("p.grupo_id");
  if (!grupo.empty()) {
    if (!id_valido(grupo) || !s.ve_grupo(grupo)) falla_sin_permiso();
    c += " AND p.grupo_id = ?";
    v.emplace_back(grupo);
  }
  return c;
}

// What resumir hands to uso: arrays ready for the reply, plus the number of different people,
// which decides whether the figures may be shown.
struct Resumen {
  Json porDia = Json::array(), porCategoria = Json::array(), apps = Json::array();
  int personas = 0;
  std::int64_t intentos = 0;
};

// Per-person daily averages: each day's seconds over the people with data that day; categories
// and apps over all person-days with data. Names only for work and block-list apps.
Resumen resumir(Bd& bd, const std::string& donde, const std::vector<Valor>& v) {
  Resumen r;
  // Counts each person once for the whole period, however many days they have. The same donde and
  // v serve every query below, so the condition may name only u and p and its placeholders must
  // match v in order.
  r.personas = static_cast<int>(bd.contar("SELECT COUNT(DISTINCT u.empleado_id) FROM uso_diario u JOIN empleados p ON p.id = u.empleado_id WHERE " + donde, v));
  std::int64_t personaDias = 0;
  for (const auto& f : bd.filas("SELECT u.dia, COUNT(DISTINCT u.empleado_id) AS gente,"
                                " SUM(CASE WHEN u.lista = 'trabajo' THEN u.segundos ELSE 0 END) AS trabajo,"
                                " SUM(CASE WHEN u.lista = 'bloqueo' THEN u.segundos ELSE 0 END) AS bloqueadas,"
                                " SUM(CASE WHEN u.lista = 'otras' THEN u.segundos ELSE 0 END) AS otras"
                                " FROM uso_diario u JOIN empleados p ON p.id = u.empleado_id WHERE " + donde +
                                " GROUP BY u.dia ORDER BY u.dia",
                                v)) {
    // Whole-second division: 5401 seconds among 2 people give 2700. The floor of 1 guards the
    // divisor.
    std::int64_t gente = std::max<std::int64_t>(1, f.entero("gente"));
    // Someone with data on two days adds 2 here, though only 1 to personas.
    personaDias += gente;
    r.porDia.push_back({{"dia", f.texto("dia")},
                        {"trabajo", f.entero("trabajo") / gente},
                        {"bloqueadas", f.entero("bloqueadas") / gente},
                        {"otras", f.entero("otras") / gente}});
  }
  // Without rows the sum is 0, and the floor avoids dividing by it. With 3 people on one day and 2
  // on the next the divisor is 5, so a category of 18000 seconds shows 3600.
  personaDias = std::max<std::int64_t>(1, personaDias);
  for (const auto& f : bd.filas("SELECT u.categoria, SUM(u.segundos) AS s FROM uso_diario u JOIN empleados p ON p.id = u.empleado_id"
                                " WHERE " + donde + " GROUP BY u.categoria ORDER BY s DESC",
                                v))
    r.porCategoria.push_back({{"categoria", f.texto("categoria")}, {"segundos", f.entero("s") / personaDias}});
  // Grouping by package and list gives an app two entries if it moved from one list to the other
  // during the period. MAX settles on one name when the stored names differ. Time in "otras" still
  // counts in the daily and category figures.
  for (const auto& f : bd.filas("SELECT u.paquete, MAX(u.nombre) AS nombre, u.lista, SUM(u.segundos) AS s FROM uso_diario u"
                                " JOIN empleados p ON p.id = u.empleado_id WHERE " + donde +
                                " AND u.lista IN ('trabajo', 'bloqueo') AND u.paquete <> '' GROUP BY u.paquete, u.lista ORDER BY s DESC",
                                v))
    r.apps.push_back({{"paquete", f.texto("paquete")}, {"nombre", f.texto("nombre")}, {"lista", f.texto("lista")},
                      {"segundos", f.entero("s") / personaDias}});
  std::string dondeIntentos = donde;
  // Rewrites the condition for uso_intentos by turning every "u." into "i.", so the same values
  // can be bound again. It is a plain text replacement: each column donde takes from u must also
  // exist in uso_intentos, and no other alias or name in the text may end in "u" before a dot.
  for (std::string::size_type i; (i = dondeIntentos.find("u.")) != std::string::npos;) dondeIntentos.replace(i, 2, "i.");
  // SUM over no rows is NULL, so COALESCE turns it into 0.
  r.intentos = bd.contar("SELECT COALESCE(SUM(i.veces), 0) FROM uso_intentos i JOIN empleados p ON p.id = i.empleado_id WHERE " +
                             dondeIntentos,
                         v);
  return r;
}

// Serves two kinds of request. Naming a person or a device needs a further permission and a reason
// and leaves a log entry; otherwise the figures are for a group or the whole scope, with the
// privacy floor. It opens a writing transaction because of that entry.
Respuesta uso(Pedido& p) {
  const Sesion& s = p.requiere("uso.ver");
  const std::string desde = dia_requerido(p, "desde");
  const std::string hasta = dia_requerido(p, "hasta");
  // Plain text comparison is enough because AAAA-MM-DD sorts by date. The same day in both is
  // allowed and means one day.
  if (hasta < desde) falla_datos("hasta", "La fecha de inicio va antes que la de fin.");
  const std::string empleado = p.consulta("empleado");
  const std::string equipo = p.consulta("equipo");
  const std::string grupo = p.consulta("grupo");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    // The order follows the placeholders of donde; each condition added later appends its value at
    // the same moment.
    std::vector<Valor> v{s.negocioId, desde, hasta};
    std::string donde = "u.negocio_id = ? AND u.dia >= ? AND u.dia <= ?";
    Json empleadoJson = nullptr, grupoJson = nullptr;
    // When both are given, empleado picks the person and equipo narrows the rows. The grupo
    // parameter plays no part in this branch.
    bool individual = !empleado.empty() || !equipo.empty();
    if (individual) {
      if (!s.tiene("uso.detalle")) falla_sin_permiso();
      std::string motivo = recortar(p.consulta("motivo"));
      // Measured after trimming and in characters instead of bytes, so three spaces do not pass
      // and an accented letter counts once.
      if (largo_utf8(motivo) < 3)
        falla_datos("motivo", "Escribí por qué necesitás ver este detalle: queda registrado y la persona lo ve.");
      if (largo_utf8(motivo) > 300) falla_datos("motivo", "El motivo admite hasta 300 letras.");
      std::optional<Fila> persona;
      if (!empleado.empty()) {
        if (!id_valido(empleado)) falla_no_existe();
        persona = bd.fila("SELECT p.id, p.nombre, p.grupo_id FROM empleados p WHERE p.id = ? AND p.negocio_id = ?",
                          {empleado, s.negocioId});
      } else {
        if (!id_valido(equipo)) falla_no_existe();
        // A device may have had several holders. The open assignment (hasta NULL) sorts first, and
        // without one the assignment that started last wins, so a returned device leads to its
        // latest holder.
        persona = bd.fila("SELECT p.id, p.nombre, p.grupo_id FROM asignaciones a JOIN empleados p ON p.id = a.empleado_id"
                          " JOIN equipos e ON e.id = a.equipo_id WHERE e.id = ? AND e.negocio_id = ? ORDER BY a.hasta IS NULL DESC, a.desde DESC LIMIT 1",
                          {equipo, s.negocioId});
      }
      if (!persona) falla_no_existe("No encontramos a esa persona. Puede que ya no esté en la empresa.");
      // The scope holds for a single person too: having uso.detalle does not open groups the
      // session can't see.
      if (!s.ve_grupo(persona->texto_o_nulo("grupo_id"))) falla_sin_permiso();
      donde += " AND u.empleado_id = ?";
      v.emplace_back(persona->texto("id"));
      // Rows that carry no device stay in, so the person's usage without a known device is not
      // lost when filtering by one.
      if (!equipo.empty()) donde += " AND (u.equipo_id = ? OR u.equipo_id IS NULL)", v.emplace_back(equipo);
      empleadoJson = {{"id", persona->texto("id")}, {"nombre", persona->texto("nombre")}};
      // Written in the same transaction and before the figures are read, so an exception while
      // recording the visit also stops the reply.
      EntradaBitacora e;
      e.negocioId = s.negocioId;
      e.evento = "USO_DETALLE_VISTO";
      e.texto = "Vio el uso de apps de " + persona->texto("nombre") + " del " + desde + " al " + hasta + ".";
      e.actor = s.actor();
      e.empleadoId = persona->texto("id");
      if (!equipo.empty()) e.equipoId = equipo;
      e.motivo = motivo;
      bitacora(bd, e);
    } else {
      donde += condicion_de_grupo(s, grupo, v);
      if (!grupo.empty()) {
        // Visibility was settled by condicion_de_grupo; this read supplies the name and makes sure
        // the group belongs to the business.
        auto g = bd.fila("SELECT id, nombre FROM grupos WHERE id = ? AND negocio_id = ?", {grupo, s.negocioId});
        if (!g) falla_no_existe("No encontramos ese grupo.");
        grupoJson = {{"id", g->texto("id")}, {"nombre", g->texto("nombre")}};
      }
    }
    Resumen r = resumir(bd, donde, v);
    // Two people, or none, give true, and three show figures. A request about one person is
    // exempt, since it went through the permission, the reason and the log entry.
    bool insuficiente = !individual && r.personas < kMinimoDePersonas;
    Json j{{"desde", desde},
           {"hasta", hasta},
           {"grupo", grupoJson},
           {"empleado", empleadoJson},
           {"empleadosConDatos", r.personas},
           {"insuficiente", insuficiente}};
    // The withheld figures keep their keys with empty lists and a 0, so the reply has the same
    // shape in both cases; only the head count stays real.
    j["porDia"] = insuficiente ? Json::array() : r.porDia;
    j["porCategoria"] = insuficiente ? Json::array() : r.porCategoria;
    j["apps"] = insuficiente ? Json::array() : r.apps;
    j["intentosBloqueados"] = insuficiente ? 0 : r.intentos;
    return j;
  }));
}

// ---------------------------------------------------------------- the audit log

// The actor kinds the page reads: usuario, sistema, plataforma (the service's support) and agente.
std::string tipo_de_actor(const std::string& t) {
  // Case does not matter, and any kind not listed here is shown as sistema.
  const std::string k = minusculas(t);
  if (k == "usuario" || k == "empleado") return "usuario";
  if (k == "plataforma" || k == "soporte") return "plataforma";
  if (k == "agente") return "agente";
  return "sistema";
}

Json entrada_json(const Fila& f) {
  Json empleado = nullptr, equipo = nullptr;
  // The name comes from a LEFT JOIN and can be null although the entry holds an id.
  if (!f.nulo("empleado_id")) empleado = {{"id", f.texto("empleado_id")}, {"nombre", f.json("emp_nombre")}};
  if (!f.nulo("equipo_id")) equipo = {{"id", f.texto("equipo_id")}, {"etiqueta", f.json("eq_etiqueta")}};
  return {{"id", f.entero("id")},
          {"cuando", f.texto("cuando")},
          {"evento", f.texto("evento")},
          {"texto", f.texto("texto")},
          {"actor", {{"tipo", tipo_de_actor(f.texto("actor_tipo"))}, {"id", f.json("actor_id")}, {"nombre", f.json("actor_nombre")}}},
          {"empleado", empleado},
          {"equipo", equipo},
          {"motivo", f.json("motivo")}};
}

// The text ends inside its WHERE, so callers append " AND ..." and bind the business id first. The
// LEFT JOINs keep entries that name no person or device. A device without a label shows its model,
// and failing that its serial.
const char kEntradas[] =
    "SELECT b.*, p.nombre AS emp_nombre, COALESCE(e.etiqueta, e.model, e.serial) AS eq_etiqueta FROM bitacora b"
    " LEFT JOIN empleados p ON p.id = b.empleado_id LEFT JOIN equipos e ON e.id = b.equipo_id WHERE b.negocio_id = ?";

// The log's filters as an SQL condition (values bound).
std::string filtro_de_bitacora(Pedido& p, std::vector<Valor>& v) {
  std::string c;
  // With "2024-03-01" the log starts at 2024-03-01T06:00:00Z. The upper bound below is exclusive
  // and uses the next day, so "2024-03-05" includes that whole day, up to 2024-03-06T06:00:00Z.
  if (!p.consulta("desde").empty()) c += " AND b.cuando >= ?", v.emplace_back(inicio_del_dia(dia_requerido(p, "desde")));
  if (!p.consulta("hasta").empty())
    c += " AND b.cuando < ?", v.emplace_back(inicio_del_dia(dia_siguiente(dia_requerido(p, "hasta"))));
  const std::string evento = p.consulta("evento");
  if (!evento.empty()) c += " AND b.evento = ?", v.emplace_back(evento);
  // Column names come from this fixed list and only the values come from the request, bound as
  // parameters.
  for (const auto& [param, columna] : std::vector<std::pair<std::string, std::string>>{
           {"usuario", "b.actor_id"}, {"empleado", "b.empleado_id"}, {"equipo", "b.equipo_id"}}) {
    const std::string valor = p.consulta(param);
    if (valor.empty()) continue;
    if (!id_valido(valor)) falla_datos(param, "Ese filtro no es válido.");
    c += " AND " + columna + " = ?";
    v.emplace_back(valor);
  }
  return c;
}

Respuesta lista_bitacora(Pedido& p) {
  const Sesion& s = p.requiere("bitacora.ver");
  std::vector<Valor> v{s.negocioId};
  std::string c = filtro_de_bitacora(p, v);
  const std::string cursor = p.consulta("cursor");
  if (!cursor.empty()) {
    char* fin = nullptr;
    long long antes = std::strtoll(cursor.c_str(), &fin, 10);
    // Text after the number, as in "12abc", leaves fin short of the end, and text without a number
    // gives 0; both are refused.
    if (!fin || *fin || antes <= 0) falla_datos("cursor", "Esa página ya no existe: volvé a empezar desde arriba.");
    c += " AND b.id < ?";
    v.emplace_back(antes);
  }
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    // Asks for 51 rows to show 50: the extra one only tells that another page exists. Paging by id
    // instead of by offset keeps pages steady while new entries arrive on top.
    auto filas = bd.filas(std::string(kEntradas) + c + " ORDER BY b.id DESC LIMIT " + std::to_string(kPaginaBitacora + 1), v);
    Json items = Json::array();
    Json siguiente = nullptr;
    for (std::size_t i = 0; i < filas.size() && i < static_cast<std::size_t>(kPaginaBitacora); ++i)
      items.push_back(entrada_json(filas[i]));
    // The cursor is the id of the last entry shown, and the next page takes smaller ids, so the
    // 51st row opens it. With exactly 50 rows it stays null.
    if (filas.size() > static_cast<std::size_t>(kPaginaBitacora)) siguiente = std::to_string(filas[kPaginaBitacora - 1].entero("id"));
    return Json{{"items", items}, {"siguiente", siguiente}};
  }));
}

// ---------------------------------------------------------------- exports

// The log between two days (and of one person), with a used-once approval of that same filter.
Respuesta exportar_bitacora(Pedido& p) {
  const Sesion& s = p.requiere("exportar.masivo");
  // Holds just the filters that were sent, as they were written, because the approval is looked up
  // with this object. A filter left out has no key.
  Json filtro = Json::object();
  for (const char* k : {"desde", "hasta", "empleado"})
    if (!p.consulta(k).empty()) filtro[k] = p.consulta(k);
  std::vector<Valor> v{s.negocioId};
  std::string c;
  if (filtro.contains("desde")) c += " AND b.cuando >= ?", v.emplace_back(inicio_del_dia(dia_requerido(p, "desde")));
  if (filtro.contains("hasta")) c += " AND b.cuando < ?", v.emplace_back(inicio_del_dia(dia_siguiente(dia_requerido(p, "hasta"))));
  if (filtro.contains("empleado")) {
    if (!id_valido(p.consulta("empleado"))) falla_datos("empleado", "Ese filtro no es válido.");
    c += " AND b.empleado_id = ?", v.emplace_back(p.consulta("empleado"));
  }
  const std::string aprobacion = p.consulta("aprobacion");
  std::string csv = p.servidor.transaccion([&](Bd& bd) {
    // The column order must match the fila_csv call below. Rows go oldest first, the reverse of
    // the screen, and without a page limit.
    std::string r = "id,cuando,evento,quien,que,persona,equipo,motivo\r\n";
    for (const auto& f : bd.filas(std::string(kEntradas) + c + " ORDER BY b.id", v))
      r += fila_csv({std::to_string(f.entero("id")), f.texto("cuando"), f.texto("evento"), f.texto("actor_nombre"), f.texto("texto"),
                     f.texto("emp_nombre"), f.texto("eq_etiqueta"), f.texto("motivo")});
    // The approval is spent in the same transaction that built the file: a file that could not
    // be built leaves it unused.
    usar_aprobacion_de_exportacion(bd, s, aprobacion, "bitacora", filtro);
    // The download is logged in the transaction that spends the approval, so the two are kept or
    // undone together.
    EntradaBitacora e;
    e.negocioId = s.negocioId;
    e.evento = "EXPORTACION_DESCARGADA";
    e.texto = "Descargó la exportación de la bitácora.";
    e.actor = s.actor();
    bitacora(bd, e);
    return r;
  });
  std::string nombre = "bitacora";
  // A missing end gets a word: only desde = 2024-03-01 gives "bitacora-2024-03-01-a-hoy.csv", and
  // no dates give "bitacora.csv".
  if (filtro.contains("desde") || filtro.contains("hasta"))
    nombre += "-" + filtro.value("desde", std::string("inicio")) + "-a-" + filtro.value("hasta", std::string("hoy"));
  // The three leading bytes are the UTF-8 byte order mark, which lets spreadsheet programs read
  // the accents correctly.
  return archivo("\xEF\xBB\xBF" + csv, "text/csv; charset=utf-8", nombre + ".csv");
}

// Usage per person and day for a group and period, with a used-once approval of that filter.
Respuesta exportar_uso(Pedido& p) {
  const Sesion& s = p.requiere("exportar.masivo");
  // Two permissions are needed, since the right to export does not by itself include seeing usage.
  if (!s.tiene("uso.ver")) falla_sin_permiso();
  const std::string desde = dia_requerido(p, "desde");
  const std::string hasta = dia_requerido(p, "hasta");
  const std::string grupo = p.consulta("grupo");
  Json filtro{{"desde", desde}, {"hasta", hasta}};
  if (!grupo.empty()) filtro["grupo"] = grupo;
  std::vector<Valor> v{s.negocioId, desde, hasta};
  // The call also appends to v, so the three values above must already be in place when this line
  // runs.
  std::string donde = "u.negocio_id = ? AND u.dia >= ? AND u.dia <= ?" + condicion_de_grupo(s, grupo, v);
  const std::string aprobacion = p.consulta("aprobacion");
  std::string csv = p.servidor.transaccion([&](Bd& bd) {
    std::string r = "persona,documento,grupo,dia,trabajo_s,bloqueo_s,otras_s\r\n";
    // Gives total seconds per person and day, not averages as in resumir. Grouping by the person's
    // id keeps two people with the same name apart, and the LEFT JOIN keeps those without a group.
    for (const auto& f : bd.filas("SELECT p.nombre, p.documento, g.nombre AS grupo, u.dia,"
                                  " SUM(CASE WHEN u.lista = 'trabajo' THEN u.segundos ELSE 0 END) AS t,"
                                  " SUM(CASE WHEN u.lista = 'bloqueo' THEN u.segundos ELSE 0 END) AS b,"
                                  " SUM(CASE WHEN u.lista = 'otras' THEN u.segundos ELSE 0 END) AS o"
                                  " FROM uso_diario u JOIN empleados p ON p.id = u.empleado_id LEFT JOIN grupos g ON g.id = p.grupo_id"
                                  " WHERE " + donde + " GROUP BY u.empleado_id, u.dia ORDER BY p.nombre, u.dia",
                                  v))
      r += fila_csv({f.texto("nombre"), f.texto("documento"), f.texto("grupo"), f.texto("dia"), std::to_string(f.entero("t")),
                     std::to_string(f.entero("b")), std::to_string(f.entero("o"))});
    // Comes after the rows are built, as in the log export, so a failed query does not use up the
    // approval.
    usar_aprobacion_de_exportacion(bd, s, aprobacion, "uso", filtro);
    EntradaBitacora e;
    e.negocioId = s.negocioId;
    e.evento = "EXPORTACION_DESCARGADA";
    e.texto = "Descargó la exportación del uso de apps del " + desde + " al " + hasta + ".";
    e.actor = s.actor();
    bitacora(bd, e);
    return r;
  });
  // Both dates are required here, so the name always carries the period.
  return archivo("\xEF\xBB\xBF" + csv, "text/csv; charset=utf-8", "uso-" + desde + "-al-" + hasta + ".csv");
}

}  // namespace

void area_bitacora(Area& a) {
  a.ruta("GET", "/api/uso", uso);
  a.ruta("GET", "/api/bitacora", lista_bitacora);
  a.ruta("GET", "/api/uso/exportar", exportar_uso);
  a.ruta("GET", "/api/bitacora/exportar", exportar_bitacora);
}

}  // namespace simulado
