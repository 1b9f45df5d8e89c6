// The employee's own data: what the business records about them, who looked at it, their
// consents (the three they may withdraw) and their rights requests, with a copy of it all. The
// rights requests' table is in derechos.cpp.
#include <algorithm>
#include <ctime>

#include "reglas.h"
#include "servidor.h"

namespace simulado {

namespace {

// pedir_derecho accepts just these values, and plazos_de must have a key for each of them: its
// result is read with [], which would give a missing type 0 days and so a deadline on the same
// day.
const std::vector<std::string> kTiposDeDerecho = {"ACCESO", "RECTIFICACION", "OPOSICION", "SUPRESION", "REVOCACION"};
// The order here is the order in which mis_datos lists the consents. retirar accepts these names
// and then turns ADMINISTRACION away.
const std::vector<std::string> kFinalidades = {"ADMINISTRACION", "USO_APPS", "UBICACION", "ALOJAMIENTO_FUERA"};
// What other people looking at the person's data leaves in the log.
const char kConsultas[] = "'UBICACION_VISTA', 'USO_DETALLE_VISTO', 'EMPLEADO_EXPORTADO', 'DATOS_CONSULTADOS'";

// Business days to answer each right; a business without its own profile answers in these.
std::map<std::string, int> plazos_de(const std::string& pais) {
  // The country changes the first four rights together, while REVOCACION stays at 5 days
  // everywhere. For GT, ACCESO gives 15; for a country not named here it gives 10.
  int base = pais == "CR" ? 10 : pais == "GT" ? 15 : 10;
  return {{"ACCESO", base}, {"RECTIFICACION", base}, {"OPOSICION", base}, {"SUPRESION", base}, {"REVOCACION", 5}};
}

// `mes` runs from 1 to 12, so a caller holding a std::tm has to add 1 to tm_mon first.
bool es_feriado_fijo(int mes, int dia) {
  return (mes == 1 && dia == 1) || (mes == 5 && dia == 1) || (mes == 9 && dia == 15) || (mes == 12 && dia == 25);
}

// The day `dias` business days after `desde` (weekends and the fixed holidays skipped), as the
// end of that day in the business's zone (UTC-6).
std::string vencimiento(const std::string& desde, int dias) {
  // `desde` must be a plain YYYY-MM-DD date, as the time is appended to it and the parsed result
  // is used unchecked. Starting at noon UTC keeps each 86400-second step in the middle of a
  // calendar day.
  std::int64_t t = *leer_iso(desde + "T12:00:00Z");
  while (dias > 0) {
    // The step comes before the test, so the starting day itself is never counted. From a Friday
    // with 5 days and no holiday between, Monday is day 1 and the next Friday is day 5.
    t += 86400;
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    // A day off moves the date on without using up one of the days, because the continue skips the
    // decrement.
    if (tm.tm_wday == 0 || tm.tm_wday == 6 || es_feriado_fijo(tm.tm_mon + 1, tm.tm_mday)) continue;
    --dias;
  }
  // `t` is noon UTC of the last day. Adding 18 hours less a second gives 05:59:59 UTC of the
  // following day, which is 23:59:59 at UTC-6.
  return iso(t + 18 * 3600 - 1);  // 23:59:59 local
}

// The notice's version is written separately, in the reply of mis_datos, so changing this text
// does not change the version shown beside it.
std::string aviso_de(const std::string& empresa) {
  return empresa +
         " administra el teléfono que te entrega para el trabajo. Registra el uso de apps solo en tu horario laboral, "
         "y tu ubicación solo cuando alguien la pide con un motivo, con un aviso en tu teléfono cada vez. Nunca ve tus "
         "mensajes, llamadas, fotos ni lo que escribís. Podés pedir una copia de tus datos, corregirlos, oponerte a un uso, "
         "pedir que se borren o retirar un permiso desde «Mis datos».";
}

// Whether the business's clock (UTC-6) is inside one of the week's windows; a window whose end
// is not after its start runs on into the next day.
bool en_jornada(const Json& semana) {
  // Taking six hours off before gmtime_r makes the UTC fields read as the local weekday and time,
  // whatever the zone of the machine running this.
  std::time_t tt = static_cast<std::time_t>(ahora_s() - 6 * 3600);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  // Weekdays here go from 1 for Monday to 7 for Sunday, so tm_wday's 0 becomes 7, and the day
  // before Monday is 7.
  const int hoy = tm.tm_wday == 0 ? 7 : tm.tm_wday;
  const int ayer = hoy == 1 ? 7 : hoy - 1;
  char hhmm[6];
  // The zero padding is what lets the times be compared as strings: \"09:05\" sorts before
  // \"10:00\", while \"9:05\" would not. The windows' own hours need the same form.
  std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", tm.tm_hour, tm.tm_min);
  const std::string ya = hhmm;
  for (const auto& v : semana) {
    if (!v.is_object()) continue;
    int dia = v.value("dia", 0);
    std::string desde = v.value("desde", ""), hasta = v.value("hasta", "");
    // Equal start and end also count as crossing midnight, so 08:00 to 08:00 covers a full 24
    // hours.
    bool cruza = hasta <= desde;
    // The start is inside the window and the end is outside. With 22:00 to 06:00 on day 5, Friday
    // at 23:00 matches here, and Saturday at 05:00 matches in the next test, where day 5 is
    // yesterday.
    if (dia == hoy && ya >= desde && (cruza || ya < hasta)) return true;
    if (dia == ayer && cruza && ya < hasta) return true;
  }
  return false;
}

// The session is borrowed and the employee row is held by value, so a Yo must not outlive the
// Sesion it was made from.
struct Yo {
  const Sesion* s;
  Fila empleado;
};

// `s` comes from p.requiere("misdatos.ver"), asked before the transaction (it reads the store).
Yo yo(const Sesion& s, Bd& bd) {
  if (!s.empleadoId) falla_no_existe("Tu usuario no está unido a una persona de la empresa. Pedile a Recursos Humanos que lo una.");
  // Filtering by business as well as by id means a link to another business's employee ends in the
  // same answer as no link. The left join keeps people without a group, whose grupo_nombre is then
  // null.
  auto f = bd.fila("SELECT p.*, g.nombre AS grupo_nombre FROM empleados p LEFT JOIN grupos g ON g.id = p.grupo_id"
                   " WHERE p.id = ? AND p.negocio_id = ?",
                   {*s.empleadoId, s.negocioId});
  if (!f) falla_no_existe("Tu usuario no está unido a una persona de la empresa. Pedile a Recursos Humanos que lo una.");
  return {&s, *f};
}

// Gives the current state of each purpose. Consents are a history of rows read in ascending id,
// and insert_or_assign lets a later row replace an earlier one; a plain insert would keep the
// oldest. A purpose with no rows has no entry.
std::map<std::string, Fila> ultimos_consentimientos(Bd& bd, const std::string& empleadoId) {
  std::map<std::string, Fila> r;
  for (auto& f : bd.filas("SELECT * FROM consentimientos WHERE empleado_id = ? ORDER BY id", {empleadoId}))
    r.insert_or_assign(f.texto("finalidad"), f);
  return r;
}

// Builds the whole picture that ver returns and exportar saves. como_csv reads this object by key,
// so renaming a key here means changing it there too. It needs the employee row from yo, which
// carries grupo_nombre.
Json mis_datos(Bd& bd, const Sesion& s, const Fila& emp) {
  const std::string empleadoId = emp.texto("id");
  auto negocio = bd.fila("SELECT * FROM negocios WHERE id = ?", {s.negocioId});
  const std::string empresa = negocio->texto("nombre_comercial").empty() ? negocio->texto("razon_social") : negocio->texto("nombre_comercial");
  const std::string pais = negocio->texto("pais");
  // An assignment with no end date is the current one; should there be several, the latest start
  // wins.
  auto equipo = bd.fila("SELECT e.model, e.manufacturer, a.desde, a.aviso_confirmado_at FROM asignaciones a JOIN equipos e ON e.id = a.equipo_id"
                        " WHERE a.empleado_id = ? AND a.hasta IS NULL ORDER BY a.desde DESC LIMIT 1",
                        {empleadoId});
  auto consent = ultimos_consentimientos(bd, empleadoId);
  // A purpose that was never recorded counts as not given.
  auto dado = [&](const char* f) {
    auto it = consent.find(f);
    return it != consent.end() && it->second.booleano("otorgado");
  };
  // Without a current phone this is false as well, so `ahora` can say sin_aviso for someone who
  // has no phone.
  const bool aviso = equipo && !equipo->nulo("aviso_confirmado_at");
  // The schedule that applies: the person's own, else the group's, else the business's.
  Json horario = nullptr;
  for (const std::string& ambito : {"e:" + empleadoId, "g:" + emp.texto("grupo_id"), std::string("empresa")}) {
    Json h = horario_json(bd, s.negocioId, ambito, false);
    // The first scope whose week is an array wins, even an empty array. An empty week of the
    // person's own therefore hides the group's and ends up as sin_horario below.
    if (h.is_object() && h["semana"].is_array()) {
      horario = h;
      break;
    }
  }
  const std::string hoyLocal = hoy_en(pais);
  Json proximas = Json::array();
  bool ausenteHoy = false;
  if (horario.is_object() && horario["ausencias"].is_array())
    for (const auto& a : horario["ausencias"]) {
      // An absence without `hasta` lasts the single day of `desde`.
      std::string desde = a.value("desde", ""), hasta = a.value("hasta", desde);
      // The last day is included: an absence ending today is still listed and still marks the
      // person as absent. The string comparison relies on year-month-day dates.
      if (hasta < hoyLocal) continue;
      if (desde <= hoyLocal) ausenteHoy = true;
      proximas.push_back(a);
    }
  std::string ahora;
  // The order is a priority, and the first reason that applies is the one shown. Someone with
  // neither consent and no confirmed notice gets sin_consentimiento, while either one of the two
  // consents is enough to move on to the next test.
  if (!dado("USO_APPS") && !dado("UBICACION")) ahora = "sin_consentimiento";
  else if (!aviso) ahora = "sin_aviso";
  else if (!horario.is_object() || horario["semana"].empty()) ahora = "sin_horario";
  else if (ausenteHoy) ahora = "ausencia";
  else ahora = en_jornada(horario["semana"]) ? "en_jornada" : "fuera_de_jornada";
  Json horarioJson = nullptr;
  if (horario.is_object())
    horarioJson = {{"zonaHoraria", negocio->texto("zona_horaria")}, {"semana", horario["semana"]}, {"proximasAusencias", proximas}};

  // The block list of the policy that reaches the phone: the group's, else the business's.
  Json bloquear = Json::array();
  // This value stands when no policy row is found. Once a policy is found, a missing bloquearEn is
  // read as JORNADA instead.
  std::string bloquearEn = "SIEMPRE";
  bool soloPreinstaladas = false;
  // Policies are looked up by the bare group id, unlike the schedules above, whose scopes carry
  // the prefixes e: and g:.
  for (const std::string& ambito : {emp.texto("grupo_id"), std::string("empresa")}) {
    auto pol = bd.fila("SELECT datos FROM politicas WHERE negocio_id = ? AND ambito = ?", {s.negocioId, ambito});
    if (!pol) continue;
    Json d = pol->json_de("datos");
    // The group's policy replaces the business's and is not merged with it. Even a group row whose
    // data is not an object ends the search, leaving the defaults above.
    if (!d.is_object()) break;
    for (const auto& b : d.value("bloquear", Json::array())) {
      // An entry may be a bare package name or an object with `paquete`; anything else turns into
      // an empty name and is skipped.
      std::string paquete = b.is_string() ? b.get<std::string>() : b.is_object() ? b.value("paquete", "") : "";
      if (paquete.empty()) continue;
      auto c = bd.fila("SELECT nombre FROM catalogo WHERE paquete = ?", {paquete});
      // A package that the catalogue does not know is shown under its package name.
      bloquear.push_back({{"paquete", paquete}, {"nombre", c ? c->texto("nombre") : paquete}});
    }
    bloquearEn = d.value("bloquearEn", std::string("JORNADA")) == "JORNADA" ? "JORNADA" : "SIEMPRE";
    soloPreinstaladas = d.value("soloPreinstaladas", false);
    break;
  }

  // This week, Monday to today, in the business's days.
  const std::string hoy = hoy_en(pais);
  std::int64_t t = *leer_iso(hoy + "T12:00:00Z");
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  // (tm_wday + 6) % 7 is the number of days since Monday: 0 on Monday, 2 on Wednesday and 6 on
  // Sunday, so Sunday closes the week instead of opening a new one.
  const std::string lunes = iso(t - static_cast<std::int64_t>((tm.tm_wday + 6) % 7) * 86400).substr(0, 10);
  Json uso = Json::array();
  for (const auto& f : bd.filas("SELECT dia, categoria, paquete, nombre, segundos FROM uso_diario WHERE empleado_id = ? AND dia >= ? AND dia <= ?"
                                " ORDER BY dia",
                                {empleadoId, lunes, hoy}))
    uso.push_back({{"dia", f.texto("dia")}, {"categoria", f.texto("categoria")}, {"paquete", f.texto("paquete")},
                   {"nombre", f.texto("nombre")}, {"segundos", f.entero("segundos")}});

  Json pedidos = Json::array();
  // The free text of the reason is preferred, and the stored `motivo` is used when that text is
  // null or empty.
  for (const auto& f : bd.filas("SELECT cuando, por_quien, COALESCE(NULLIF(motivo_texto, ''), motivo) AS motivo, resultado FROM pedidos_ubicacion"
                                " WHERE empleado_id = ? ORDER BY cuando DESC LIMIT 100",
                                {empleadoId}))
    pedidos.push_back({{"cuando", f.texto("cuando")}, {"porQuien", f.texto("por_quien")}, {"motivo", f.texto("motivo")},
                       {"resultado", f.texto("resultado")}});

  Json consultas = Json::array();
  // The event list is joined in as SQL text because a placeholder binds one value, not a list. An
  // event added to kConsultas needs its own single quotes and a comma.
  for (const auto& f : bd.filas(std::string("SELECT cuando, actor_nombre, texto, motivo FROM bitacora WHERE empleado_id = ? AND negocio_id = ?"
                                            " AND evento IN (") + kConsultas + ") ORDER BY id DESC LIMIT 100",
                                {empleadoId, s.negocioId}))
    consultas.push_back({{"cuando", f.texto("cuando")}, {"quien", f.texto("actor_nombre")}, {"que", f.texto("texto")},
                         {"motivo", f.texto("motivo")}});

  Json consentimientos = Json::array();
  for (const auto& fin : kFinalidades) {
    auto it = consent.find(fin);
    // A purpose with no record is left out of the list, not shown as refused.
    if (it == consent.end()) continue;
    const Fila& c = it->second;
    // `revocable` has to agree with retirar, which answers 422 for ADMINISTRACION.
    consentimientos.push_back({{"finalidad", fin},
                               {"otorgado", c.booleano("otorgado")},
                               {"version", c.texto("version")},
                               {"registradoAt", c.texto("registrado_at")},
                               {"revocable", fin != "ADMINISTRACION"},
                               {"origen", c.texto("origen")}});
  }

  Json solicitudes = Json::array();
  for (const auto& f : bd.filas("SELECT * FROM derechos WHERE empleado_id = ? ORDER BY created_at DESC", {empleadoId}))
    solicitudes.push_back({{"id", f.texto("id")}, {"tipo", f.texto("tipo")}, {"estado", f.texto("estado")},
                           {"creadaAt", f.texto("created_at")}, {"venceAt", f.texto("vence_at")}, {"respuesta", f.json("respuesta")}});
  Json plazos = Json::object();
  for (const auto& [k, v] : plazos_de(pais)) plazos[k] = v;

  Json equipoJson = nullptr;
  // With no current phone `equipo` stays null, and como_csv then writes no line for it.
  if (equipo) equipoJson = {{"modelo", equipo->texto("model")}, {"fabricante", equipo->texto("manufacturer")}, {"desde", equipo->texto("desde")}};
  return {{"empresa", {{"nombre", empresa}}},
          {"empleado", {{"nombre", emp.texto("nombre")}, {"grupo", emp.json("grupo_nombre")}}},
          {"equipo", equipoJson},
          {"seRegistra", {{"usoApps", dado("USO_APPS")}, {"ubicacion", dado("UBICACION")}, {"ahora", ahora}}},
          {"horario", horarioJson},
          {"usoSemana", uso},
          {"pedidosUbicacion", pedidos},
          {"politicas", {{"bloquear", bloquear}, {"bloquearEn", bloquearEn}, {"soloPreinstaladas", soloPreinstaladas}}},
          {"consultas", consultas},
          {"consentimientos", consentimientos},
          {"derechos", {{"plazosDias", plazos}, {"solicitudes", solicitudes}}},
          {"aviso", {{"version", "2026-10-18"}, {"texto", aviso_de(empresa)}, {"confirmadoAt", equipo ? equipo->json("aviso_confirmado_at") : Json()}}}};
}

Respuesta ver(Pedido& p) {
  const Sesion& s = p.requiere("misdatos.ver");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Yo y = yo(s, bd);
    return mis_datos(bd, *y.s, y.empleado);
  }));
}

// The copy as CSV: one line per fact, grouped by section.
std::string como_csv(const Json& d) {
  std::string r = "seccion,cuando,detalle,motivo\r\n";
  auto linea = [&](const std::string& seccion, const std::string& cuando, const std::string& detalle, const std::string& motivo) {
    r += fila_csv({seccion, cuando, detalle, motivo});
  };
  // Null and booleans come out as empty text, which is why `otorgado` is read with get<bool>()
  // below. Numbers are written as JSON writes them.
  auto txt = [](const Json& j) { return j.is_string() ? j.get<std::string>() : j.is_number() ? j.dump() : std::string(); };
  // `d` is const, so [] cannot create a missing key and must find each one present. Pass only an
  // object built by mis_datos.
  linea("empresa", "", txt(d["empresa"]["nombre"]), "");
  if (d["equipo"].is_object()) linea("equipo", txt(d["equipo"]["desde"]), txt(d["equipo"]["fabricante"]) + " " + txt(d["equipo"]["modelo"]), "");
  for (const auto& u : d["usoSemana"]) linea("uso", txt(u["dia"]), txt(u["categoria"]) + " " + txt(u["nombre"]) + " " + txt(u["segundos"]) + " s", "");
  for (const auto& x : d["pedidosUbicacion"]) linea("ubicacion", txt(x["cuando"]), txt(x["porQuien"]) + ": " + txt(x["resultado"]), txt(x["motivo"]));
  for (const auto& x : d["consultas"]) linea("consulta", txt(x["cuando"]), txt(x["quien"]) + ": " + txt(x["que"]), txt(x["motivo"]));
  for (const auto& x : d["consentimientos"])
    linea("permiso", txt(x["registradoAt"]), txt(x["finalidad"]) + (x["otorgado"].get<bool>() ? " dado" : " no dado"), "");
  // A request not yet answered has a null `respuesta`, which leaves its last column empty.
  for (const auto& x : d["derechos"]["solicitudes"])
    linea("pedido", txt(x["creadaAt"]), txt(x["tipo"]) + " " + txt(x["estado"]), txt(x["respuesta"]));
  return r;
}

Respuesta exportar(Pedido& p) {
  const Sesion& s = p.requiere("misdatos.ver");
  const std::string formato = p.consulta("formato");
  // There is no default format: leaving the parameter out is an error too.
  if (formato != "json" && formato != "csv") falla_datos("formato", "El formato va como json o csv.");
  Json d = p.servidor.transaccion([&](Bd& bd) { Yo y = yo(s, bd); return mis_datos(bd, *y.s, y.empleado); });
  if (formato == "json") return archivo(d.dump(2), "application/json; charset=utf-8", "mis-datos.json");
  // The three bytes in front are the UTF-8 byte order mark, by which spreadsheet programs
  // recognise the encoding and show the accents properly.
  return archivo("\xEF\xBB\xBF" + como_csv(d), "text/csv; charset=utf-8", "mis-datos.csv");
}

Respuesta retirar(Pedido& p) {
  const Sesion& s = p.requiere("misdatos.ver");
  const std::string finalidad = p.param("finalidad");
  if (std::find(kFinalidades.begin(), kFinalidades.end(), finalidad) == kFinalidades.end())
    falla_datos("finalidad", "Ese permiso no existe.");
  if (finalidad == "ADMINISTRACION")
    throw Fallo(422, "no_revocable", "La administración del teléfono no se retira: el teléfono es de la empresa. Si no querés usarlo, lo devolvés.");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Yo y = yo(s, bd);
    const std::string empleadoId = y.empleado.texto("id");
    auto c = ultimos_consentimientos(bd, empleadoId);
    auto it = c.find(finalidad);
    // Only a consent now in force is withdrawn, so a second request adds neither a row nor a log
    // entry.
    if (it != c.end() && it->second.booleano("otorgado")) {
      // A new row with otorgado 0 is added and the old one is kept, so the history survives.
      // ultimos_consentimientos then finds this row last. It repeats the version of the consent it
      // withdraws.
      bd.ejecutar("INSERT INTO consentimientos (empleado_id, finalidad, otorgado, version, origen, registrado_at)"
                  " VALUES (?, ?, 0, ?, 'EMPLEADO', ?)",
                  {empleadoId, finalidad, it->second.texto("version"), ahora_iso()});
      EntradaBitacora e;
      e.negocioId = y.s->negocioId;
      e.evento = "CONSENTIMIENTO_RETIRADO";
      e.texto = y.empleado.texto("nombre") + " retiró el permiso de " + finalidad + " desde «Mis datos».";
      e.actor = y.s->actor();
      e.actor.tipo = "usuario";
      e.empleadoId = empleadoId;
      // The log entry is written inside the same transaction as the withdrawal, so neither is
      // recorded without the other.
      bitacora(bd, e);
    }
    // Withdrawing what was not given changes nothing and is not an error.
    return Json{{"finalidad", finalidad}, {"otorgado", false}};
  }));
}

Respuesta pedir_derecho(Pedido& p) {
  const Sesion& s = p.requiere("misdatos.ver");
  const Json& c = p.cuerpo();
  const std::string tipo = texto_requerido(c, "tipo", 20);
  if (std::find(kTiposDeDerecho.begin(), kTiposDeDerecho.end(), tipo) == kTiposDeDerecho.end())
    falla_datos("tipo", "Elegí qué querés pedir.");
  auto texto = texto_opcional(c, "texto", 1000);
  // Text made up of blanks becomes empty here and is stored below as null, the same as no text at
  // all.
  if (texto) texto = recortar(*texto);
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
                           Yo y = yo(s, bd);
                           auto negocio = bd.fila("SELECT pais FROM negocios WHERE id = ?", {y.s->negocioId});
                           const std::string pais = negocio->texto("pais");
                           const std::string id = nuevo_id("de");
                           const std::string creada = ahora_iso();
                           // Counting starts from today in the business's country, not from the
                           // date part of `creada`. `tipo` was checked against kTiposDeDerecho, so
                           // its key is in the map.
                           const std::string vence = vencimiento(hoy_en(pais), plazos_de(pais)[tipo]);
                           bd.ejecutar("INSERT INTO derechos (id, negocio_id, empleado_id, tipo, texto, origen, created_at, vence_at)"
                                       " VALUES (?, ?, ?, ?, ?, 'EMPLEADO', ?, ?)",
                                       {id, y.s->negocioId, y.empleado.texto("id"), tipo,
                                        texto && !texto->empty() ? Valor(*texto) : Valor(), creada, vence});
                           EntradaBitacora e;
                           e.negocioId = y.s->negocioId;
                           e.evento = "DERECHO_PEDIDO";
                           e.texto = y.empleado.texto("nombre") + " pidió ejercer un derecho (" + tipo + ").";
                           e.actor = y.s->actor();
                           e.actor.tipo = "usuario";
                           e.empleadoId = y.empleado.texto("id");
                           bitacora(bd, e);
                           // The INSERT does not set `estado`, so this literal must match what the
                           // table gives a new row.
                           return Json{{"id", id}, {"tipo", tipo}, {"estado", "PENDIENTE"}, {"creadaAt", creada}, {"venceAt", vence},
                                       {"respuesta", nullptr}};
                         }),
                         201);
}

}  // namespace

// The name after the colon in the withdrawal route is the one retirar asks p.param for, so the two
// must change together.
void area_mis_datos(Area& a) {
  a.ruta("GET", "/api/mis-datos", ver);
  a.ruta("GET", "/api/mis-datos/exportar", exportar);
  a.ruta("POST", "/api/mis-datos/consentimientos/:finalidad/retirar", retirar);
  a.ruta("POST", "/api/derechos", pedir_derecho);
}

}  // namespace simulado
