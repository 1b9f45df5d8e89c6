// The payroll as the person-and-receipt form reads it: the staff search, the active groups and
// a new group, and the business's legal profile (the consents its country requires). The people
// and settings screens extend these same routes.
#include "servidor.h"

namespace simulado {

namespace {

// `propio` holds JSON text with just the parts a business changes. There is at most one row per
// business, and having none means the country's profile applies as it is.
const char kEsquema[] = R"sql(
CREATE TABLE perfiles_legales (negocio_id TEXT PRIMARY KEY REFERENCES negocios(id), propio TEXT NOT NULL);
)sql";

// The employee record of the lists (`GET /api/empleados` items).
Json empleado_de(Bd& bd, const Fila& f) {
  Json grupo = nullptr;
  if (!f.nulo("grupo_id")) grupo = {{"id", f.texto("grupo_id")}, {"nombre", f.texto("grupo_nombre")}};
  Json equipo = nullptr;
  // A phone that has been released does not count, even if its assignment was left open.
  if (auto e = bd.fila("SELECT q.id, q.etiqueta, q.model FROM asignaciones a JOIN equipos q ON q.id = a.equipo_id"
                       " WHERE a.empleado_id = ? AND a.hasta IS NULL AND q.released_at IS NULL LIMIT 1",
                       {f.texto("id")}))
    equipo = {{"id", e->texto("id")}, {"etiqueta", e->json("etiqueta")}, {"model", e->json("model")}};
  Json consentimientos = {{"administracion", false}, {"usoApps", false}, {"ubicacion", false}, {"alojamientoFuera", false}};
  static const std::vector<std::pair<const char*, const char*>> finalidades = {
      {"ADMINISTRACION", "administracion"}, {"USO_APPS", "usoApps"}, {"UBICACION", "ubicacion"},
      {"ALOJAMIENTO_FUERA", "alojamientoFuera"}};
  for (const auto& [finalidad, clave] : finalidades) {
    // The newest row decides whether the consent stands, and a purpose with no row reads as false.
    auto c = bd.fila("SELECT otorgado FROM consentimientos WHERE empleado_id = ? AND finalidad = ? ORDER BY id DESC LIMIT 1",
                     {f.texto("id"), finalidad});
    consentimientos[clave] = c && c->booleano("otorgado");
  }
  // Inactive memberships do not count as having a user.
  bool usuario = bd.contar("SELECT COUNT(*) FROM membresias WHERE empleado_id = ? AND activo = 1", {f.texto("id")}) > 0;
  return {{"id", f.texto("id")},
          {"nombre", f.texto("nombre")},
          {"documento", f.json("documento")},
          {"codigoInterno", f.json("codigo_interno")},
          {"correo", f.json("correo")},
          {"telefono", f.json("telefono")},
          {"grupo", grupo},
          {"activo", f.booleano("activo")},
          {"bajaAt", f.json("baja_at")},
          {"equipo", equipo},
          {"consentimientos", consentimientos},
          {"tieneUsuario", usuario}};
}

// Searching the payroll is also what the enrollment form does.
const Sesion& quien_busca(Pedido& p) {
  const Sesion& s = p.sesion();
  // Either permission is enough; the request is refused only when both are missing.
  if (!s.tiene("empleados.ver") && !s.tiene("equipos.alta")) falla_sin_permiso();
  return s;
}

Respuesta empleados(Pedido& p) {
  const Sesion& s = quien_busca(p);
  std::string q = recortar(p.consulta("q"));
  std::string estado = p.consulta("estado").empty() ? "activos" : p.consulta("estado");
  if (estado != "activos" && estado != "baja" && estado != "todos") falla_datos("estado", "El filtro de estado no es válido.");
  std::int64_t limite = 50;
  if (!p.consulta("limite").empty()) {
    try {
      // std::stoll throws both for text that is not a number and for one too large, and both
      // become the same data error.
      limite = std::stoll(p.consulta("limite"));
    } catch (...) {
      falla_datos("limite", "El límite no es un número.");
    }
    // Values out of range are brought in without an error: 0 becomes 1 and 500 becomes 100.
    limite = std::clamp<std::int64_t>(limite, 1, 100);
  }
  std::int64_t desde = 0;
  if (!p.consulta("cursor").empty()) {
    try {
      // The cursor is a row offset, the same number that `siguiente` gave on the page before. A
      // negative one starts from the beginning.
      desde = std::max<std::int64_t>(0, std::stoll(p.consulta("cursor")));
    } catch (...) {
      falla_datos("cursor", "El cursor no es válido.");
    }
  }
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    // The session's scope is added as SQL text with no value of its own, so the first placeholder
    // is the business id.
    std::string sql =
        "SELECT e.*, g.nombre AS grupo_nombre FROM empleados e LEFT JOIN grupos g ON g.id = e.grupo_id"
        " WHERE e.negocio_id = ? AND " + s.alcance_sql("e.grupo_id");
    // Values are bound by position, so each condition added below must push its values in the same
    // order as its question marks.
    std::vector<Valor> valores = {s.negocioId};
    if (estado == "activos") sql += " AND e.activo = 1";
    if (estado == "baja") sql += " AND e.activo = 0";
    if (!p.consulta("grupo").empty()) {
      sql += " AND e.grupo_id = ?";
      valores.push_back(p.consulta("grupo"));
    }
    if (!q.empty()) {
      // Matched without regard to the case of ASCII letters, as SQLite lowers them.
      sql += " AND (lower(e.nombre) LIKE ? OR lower(ifnull(e.documento, '')) LIKE ? OR lower(ifnull(e.codigo_interno, '')) LIKE ?)";
      std::string patron = "%" + minusculas(q) + "%";
      // The same pattern goes in three times, once for each of name, document and internal code.
      valores.insert(valores.end(), {patron, patron, patron});
    }
    // The id settles ties between equal names. Without it, people who share a name could repeat or
    // go missing between pages.
    sql += " ORDER BY e.nombre, e.id LIMIT ? OFFSET ?";
    // One row more than asked is read to learn whether another page exists; the loop below leaves
    // it out of the items.
    valores.push_back(limite + 1);
    valores.push_back(desde);
    Json items = Json::array();
    auto filas = bd.filas(sql, valores);
    for (std::size_t i = 0; i < filas.size() && static_cast<std::int64_t>(i) < limite; ++i) items.push_back(empleado_de(bd, filas[i]));
    // With a limit of 50 from offset 0, 51 rows give the cursor \"50\", while exactly 50 rows give
    // null, so the last page is never followed by an empty one.
    Json siguiente = static_cast<std::int64_t>(filas.size()) > limite ? Json(std::to_string(desde + limite)) : Json(nullptr);
    return Json{{"items", items}, {"siguiente", siguiente}};
  }));
}

Json grupo_de(const Fila& f) {
  return {{"id", f.texto("id")},
          {"nombre", f.texto("nombre")},
          {"tipo", f.texto("tipo")},
          {"zonaHoraria", f.json("zona_horaria")},
          {"activo", f.booleano("activo")}};
}

Respuesta grupos(Pedido& p) {
  const Sesion& s = p.sesion();
  bool activos = p.consulta("activos") == "1";
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Json items = Json::array();
    // The scope is applied to `id` here, since the row is the group itself, and to e.grupo_id in
    // the staff search.
    for (const auto& f : bd.filas("SELECT * FROM grupos WHERE negocio_id = ? AND " + s.alcance_sql("id") +
                                      (activos ? " AND activo = 1" : "") + " ORDER BY nombre",
                                  {s.negocioId}))
      items.push_back(grupo_de(f));
    return Json{{"items", items}};
  }));
}

// Creating a group: whoever manages groups, and whoever enrolls phones (the form creates one
// for the phone and its person).
Respuesta crear_grupo(Pedido& p) {
  const Sesion& s = p.sesion();
  if (!s.tiene("grupos.gestionar") && !s.tiene("equipos.alta")) falla_sin_permiso();
  const Json& c = p.cuerpo();
  std::string nombre = recortar(texto_requerido(c, "nombre", 240));
  // The length is checked after trimming, so blanks around the name do not help it reach two
  // letters.
  if (largo_utf8(nombre) < 2 || largo_utf8(nombre) > 60) falla_datos("nombre", "El nombre del grupo va de 2 a 60 letras.");
  std::string tipo = texto_opcional(c, "tipo", 20).value_or("DEPARTAMENTO");
  if (tipo != "DEPARTAMENTO" && tipo != "SUCURSAL" && tipo != "TURNO") falla_datos("tipo", "El tipo de grupo no es válido.");
  auto zona = texto_opcional(c, "zonaHoraria", 64);
  auto clave = texto_opcional(c, "idempotencia", 100);
  return p.servidor.transaccion([&](Bd& bd) {
    // The check for a repeated name sits inside the idempotent block. Outside it, a retry of a
    // request that had already created the group would meet its own group and get a 409.
    return con_idempotencia(bd, s, "POST /api/grupos", clave, [&] {
      // Every group of the business is compared, including inactive ones and those outside the
      // session's scope, so the 409 may name a group this user cannot see in the list. Both sides
      // are trimmed and lowered: \"Ventas \" equals \"ventas\".
      for (const auto& g : bd.filas("SELECT nombre FROM grupos WHERE negocio_id = ?", {s.negocioId}))
        if (minusculas(recortar(g.texto("nombre"))) == minusculas(nombre))
          throw Fallo(409, "grupo_repetido", "Ya hay un grupo con ese nombre: elegilo de la lista.");
      std::string id = nuevo_id("gr");
      bd.ejecutar("INSERT INTO grupos (id, negocio_id, nombre, tipo, zona_horaria, creado_at) VALUES (?, ?, ?, ?, ?, ?)",
                  {id, s.negocioId, nombre, tipo, zona ? Valor(*zona) : Valor(), ahora_iso()});
      EntradaBitacora e;
      e.negocioId = s.negocioId;
      e.evento = "GRUPO_CREADO";
      e.texto = "Creó el grupo " + nombre;
      e.actor = s.actor();
      bitacora(bd, e);
      // The row is read back so that the reply carries columns the INSERT did not set, such as
      // `activo`.
      auto f = bd.fila("SELECT * FROM grupos WHERE id = ?", {id});
      return Respuesta::json(grupo_de(*f), 201);
    });
  });
}

// The country's profile as the service prepares it.
Json perfil_de_fabrica(const std::string& pais) {
  // Administration is required everywhere. HN adds UBICACION, CR adds ALOJAMIENTO_FUERA, and any
  // other country keeps the single entry.
  Json req = Json::array({"ADMINISTRACION"});
  if (pais == "HN") req.push_back("UBICACION");
  if (pais == "CR") req.push_back("ALOJAMIENTO_FUERA");
  // All five rights share this number: 5 for CR and 10 elsewhere.
  int dias = pais == "CR" ? 5 : 10;
  return {{"avisoPrivacidad",
           "La empresa administra los teléfonos que entrega con Vantel. Registra solo lo que la constancia de entrega "
           "dice, y cada persona puede ver en «Mis datos» lo que se registra y quién lo consultó."},
          {"avisoVersion", "2026-10-18"},
          {"plazosDerechos", {{"ACCESO", dias}, {"RECTIFICACION", dias}, {"OPOSICION", dias}, {"SUPRESION", dias}, {"REVOCACION", dias}}},
          {"consentimientosReq", req},
          {"avisosAutoridad", Json::array()}};
}

Respuesta legal(Pedido& p) {
  const Sesion& s = p.sesion();
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    auto n = bd.fila("SELECT pais FROM negocios WHERE id = ?", {s.negocioId});
    // Only the first two characters of the country are kept, to match the codes compared in
    // perfil_de_fabrica. If the business is not found, HN is used.
    std::string pais = n ? n->texto("pais").substr(0, 2) : "HN";
    Json fabrica = perfil_de_fabrica(pais);
    Json propio = Json::object();
    if (auto f = bd.fila("SELECT propio FROM perfiles_legales WHERE negocio_id = ?", {s.negocioId})) {
      // Stored text that is not a JSON object is ignored, and `propio` stays an empty object.
      Json j = f->json_de("propio");
      if (j.is_object()) propio = j;
    }
    Json efectivo = fabrica;
    // The merge works on top-level keys only. A `propio` with plazosDerechos {\"ACCESO\": 3}
    // replaces the whole group of deadlines, and the other four rights are then absent from
    // `efectivo`.
    for (auto it = propio.begin(); it != propio.end(); ++it) efectivo[it.key()] = it.value();
    return Json{{"pais", pais}, {"fabrica", fabrica}, {"propio", propio}, {"efectivo", efectivo}};
  }));
}

}  // namespace

void area_nomina(Area& a) {
  a.migracion(1, kEsquema);
  a.ruta("GET", "/api/empleados", empleados);
  a.ruta("GET", "/api/grupos", grupos);
  a.ruta("POST", "/api/grupos", crear_grupo);
  a.ruta("GET", "/api/negocio/legal", legal);
}

}  // namespace simulado
