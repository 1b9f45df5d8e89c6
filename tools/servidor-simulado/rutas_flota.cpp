// The fleet's routes: the device list and one device's detail, orders to a device and the
// simulated agent that answers them, names, unlinking, assignment to a person, positions and
// their map, location requests, blocked attempts, the apps inventory, the end of lost mode, and
// the tests' switches of the agent and the devices. The tables are in equipos.cpp.
//
// The agent is simulated lazily: every read of the fleet first moves each device's due orders to
// their outcome (applied, failed, expired, or left waiting), so the outcome depends only on the
// stand-in's clock, which tests can move, and on the agent's settings (`/simulado/agente`).
#include <algorithm>
#include <chrono>
#include <cmath>

#include "equipos.h"
#include "plano.h"

namespace simulado {

namespace {

// The agent's default answer: a phone with signal applies an order two seconds after it went out.
constexpr std::int64_t kDemoraMs = 2000;
// An order nobody answers expires on the server after this long.
constexpr std::int64_t kVenceS = 7 * 86400;

std::int64_t ahora_ms() {
  using namespace std::chrono;
  auto real = system_clock::now();
  auto ms = duration_cast<milliseconds>(real.time_since_epoch()).count();
  auto s = duration_cast<seconds>(real.time_since_epoch()).count();
  return ms + (ahora_s() - s) * 1000;
}

// Every order type that is known by name. APP_POLICY is in the set, but `ordenar` refuses it, so
// it can't be sent through the commands route.
const std::set<std::string> kTipos = {"LOCK", "UNLOCK", "PING", "LOCATE", "BEEP", "BEEP_STOP",
                                      "FRP_SET", "AVISO", "RETIRAR", "BORRAR", "APP_POLICY"};
// Reason codes accepted for a LOCATE; `ordenar` refuses that order without one of them. For other
// types the code is stored without being checked against this set.
const std::set<std::string> kMotivos = {"ENTREGA_NO_CONFIRMADA", "EQUIPO_PERDIDO", "EMERGENCIA_EMPLEADO", "OTRO"};

// The permission each order type needs. Types that aren't named here fall to "equipos.ordenes", so
// a new type with stricter needs must get its own line.
std::string permiso_de(const std::string& tipo) {
  if (tipo == "LOCATE") return "equipos.ubicar";
  if (tipo == "RETIRAR" || tipo == "BORRAR") return "equipos.liberar";
  return "equipos.ordenes";
}

// Members of a device kept in `equipos.datos` (in-transit flags the schema has no column for).
void poner_dato(Bd& bd, const std::string& equipoId, const std::string& clave, const Json& valor) {
  // Reads the whole JSON, changes one member and writes it all back, so it must run inside the
  // caller's transaction or two writers could lose each other's member. A null `valor` erases the
  // member instead of storing null, which is how flags are cleared.
  auto f = bd.fila("SELECT datos FROM equipos WHERE id = ?", {equipoId});
  Json d = f ? f->json_de("datos") : Json::object();
  // Stored content that isn't an object is replaced by an empty one, since a member can't be set
  // on it.
  if (!d.is_object()) d = Json::object();
  if (valor.is_null())
    d.erase(clave);
  else
    d[clave] = valor;
  bd.ejecutar("UPDATE equipos SET datos = ? WHERE id = ?", {d.dump(), equipoId});
}

void evento(Bd& bd, const std::string& equipoId, const std::optional<std::string>& commandId, const std::string& nombre,
            const std::optional<std::string>& motivo, const std::string& actor, const Json& detalle = Json::object(),
            const std::optional<std::string>& estadoDespues = std::nullopt) {
  // The actor is stored as a JSON string, quotes included, because `detalle` parses that column as
  // JSON when it reads the event back. A plain string there would not parse.
  bd.ejecutar(
      "INSERT INTO equipo_eventos (equipo_id, command_id, event, created_at, reason, status_after, actor, detail)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {equipoId, commandId, nombre, ahora_iso(), motivo, estadoDespues, Json(actor).dump(), detalle.dump()});
}

// A refusal a test asked for (`/simulado/rechazar`): `que` is an order type, "etiqueta" or
// "desvincular".
void revisar_rechazo(Bd& bd, const std::string& equipoId, const std::string& que) {
  // `que = '*'` sorts as 0 for an exact match and 1 for the wildcard, so a refusal set for this
  // very action wins over the one for everything.
  auto f = bd.fila("SELECT * FROM rechazos_simulados WHERE equipo_id = ? AND que IN (?, '*') ORDER BY que = '*'", {equipoId, que});
  if (f) throw Fallo(static_cast<int>(f->entero("estado")), f->texto("error"), f->texto("mensaje"));
}

// The device as the session sees it (404 outside its business or scope).
Json equipo_visible(Bd& bd, const Sesion& s, const std::string& id) {
  // Visibility is decided by `equipos_visibles`, narrowed to one id. Handlers call this before
  // touching a device, often only for the exception it throws, so an unknown device and one out of
  // scope give the same answer.
  Json lista = equipos_visibles(bd, s, id);
  if (lista.empty()) falla_no_existe("No encontramos ese equipo. Puede que sea de otra empresa o de un grupo que no ves.");
  return lista[0];
}

// A device has signal if it was seen within the last 8 hours, with exactly 28800 seconds still
// counting. No row, or a time that can't be read, counts as no signal.
bool con_senal(Bd& bd, const std::string& equipoId) {
  auto f = bd.fila("SELECT last_seen_at FROM equipos WHERE id = ?", {equipoId});
  auto visto = f ? leer_iso(f->texto("last_seen_at")) : std::nullopt;
  return visto && ahora_s() - *visto <= 8 * 3600;
}

// How the simulated agent answers for one device. The defaults hold when no row of
// `agente_ajustes` matches; an unset `contactoMs` lets `aplicar` derive one from the order's id.
struct Ajuste {
  std::int64_t demoraMs = kDemoraMs;
  std::string desenlace = "aplicar";  // aplicar | fallar | callar | vencer
  std::optional<std::string> error;
  std::optional<std::int64_t> contactoMs;
  bool conPosicion = true;
};

// Layers the settings: the defaults first, then the row for every device ("*"), then the device's
// own row, so the most specific one wins.
Ajuste ajuste_de(Bd& bd, const std::string& equipoId) {
  Ajuste a;
  for (const char* clave : {"*", ""}) {
    // The second pass looks for the device's own id. The order of the passes matters, because a
    // later row overwrites what an earlier one set.
    std::string id = *clave ? std::string(clave) : equipoId;
    if (auto f = bd.fila("SELECT * FROM agente_ajustes WHERE equipo_id = ?", {id})) {
      a.demoraMs = f->entero("demora_ms");
      a.desenlace = f->texto("desenlace");
      a.error = f->texto_o_nulo("error");
      // Only a contact time that was given replaces the earlier one, so a device row without it
      // keeps the value of the "*" row. The error, in contrast, is overwritten even by null.
      if (!f->nulo("contacto_ms")) a.contactoMs = f->entero("contacto_ms");
      a.conPosicion = f->booleano("con_posicion");
    }
  }
  return a;
}

// A deterministic hash of the text. The same order id gives the same contact time and position
// offset on every run, without a random source. The multiplication is meant to overflow, which is
// well defined for unsigned integers.
std::uint64_t picadillo(const std::string& s) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// Settles the location request tied to an order. Only a request still EN_CAMINO changes, so the
// first result stays; for an order that isn't a LOCATE there is no row to match.
void cerrar_pedido_de_ubicacion(Bd& bd, const std::string& commandId, const std::string& resultado) {
  bd.ejecutar("UPDATE pedidos_ubicacion SET resultado = ? WHERE command_id = ? AND resultado = 'EN_CAMINO'", {resultado, commandId});
}

// What an applied order does to the phone.
void aplicar(Bd& bd, const Fila& c, const Ajuste& a) {
  // The caller has already marked the order APLICADA; what follows changes only the device and its
  // related records. The type picks the effect, and a type with no branch, such as BEEP or AVISO,
  // leaves just the APPLIED event.
  const std::string id = c.texto("id"), equipo = c.texto("equipo_id"), tipo = c.texto("type");
  const std::string agente = "agent:" + equipo;
  Json payload = c.json_de("payload");
  // `ordenar` set `desired_state` when the order was created; the reported state catches up only
  // now, when the phone is supposed to have obeyed.
  if (tipo == "LOCK") bd.ejecutar("UPDATE equipos SET reported_state = 'RESTRICTED' WHERE id = ?", {equipo});
  if (tipo == "UNLOCK") bd.ejecutar("UPDATE equipos SET reported_state = 'ACTIVE' WHERE id = ?", {equipo});
  if (tipo == "PING") {
    // Without a configured contact time the hash gives one between 300 and 1799 ms, fixed for each
    // order.
    std::int64_t ms = a.contactoMs.value_or(300 + static_cast<std::int64_t>(picadillo(id) % 1500));
    bd.ejecutar("UPDATE equipos SET contacto_ms = ?, contacto_at = ? WHERE id = ?", {ms, ahora_iso(), equipo});
  }
  if (tipo == "LOCATE") {
    if (a.conPosicion) {
      // The position is the city of the business moved by up to 0.03 degrees each way, so devices
      // of one business spread around the same place.
      auto [lat, lon] = ciudad_de(bd, c.texto("negocio_id"));
      // One hash feeds three values through separate parts: the remainder by 6000, the next 6000
      // steps, and what is left above 6000 * 6000 = 36000000. With h = 72018500 the latitude moves
      // 0.005 - 0.03 = -0.025, the longitude 0.00003 - 0.03 = -0.02997, and the precision is 12 +
      // 2 = 14 m.
      auto h = picadillo(id);
      lat += (static_cast<double>(h % 6000) / 100000.0) - 0.03;
      lon += (static_cast<double>((h / 6000) % 6000) / 100000.0) - 0.03;
      // The precision falls between 12 and 71 metres.
      auto precision = 12 + static_cast<std::int64_t>((h / 36000000) % 60);
      bd.ejecutar("INSERT INTO ubicaciones (equipo_id, lat, lon, precision_m, tomada_en) VALUES (?, ?, ?, ?, ?)",
                  {equipo, lat, lon, precision, ahora_iso()});
    }
    // With positions switched off the order still counts as applied, but its request ends as
    // SIN_FIX and no row is added to `ubicaciones`.
    cerrar_pedido_de_ubicacion(bd, id, a.conPosicion ? "OBTENIDA" : "SIN_FIX");
  }
  if (tipo == "FRP_SET") {
    bd.ejecutar("UPDATE equipos SET frp_active = 1 WHERE id = ?", {equipo});
    // Both flags are cleared on success: the pending one because the order is over, the failure
    // one so that an earlier failed try no longer shows.
    poner_dato(bd, equipo, "frpPendiente", nullptr);
    poner_dato(bd, equipo, "frpFallo", nullptr);
  }
  if (tipo == "RETIRAR") {
    // An assignment is open while `hasta` is null. Closing it leaves the device without a person
    // but still managed, so it can be assigned again.
    bd.ejecutar("UPDATE asignaciones SET hasta = ?, motivo_cierre = 'retiro' WHERE equipo_id = ? AND hasta IS NULL", {ahora_iso(), equipo});
    poner_dato(bd, equipo, "retiroEnCamino", nullptr);
    poner_dato(bd, equipo, "retiroFallo", nullptr);
  }
  if (tipo == "BORRAR") {
    // Unlike RETIRAR, this also sets `released_at`, and from then on `ordenar` and `asignar`
    // refuse the device.
    bd.ejecutar("UPDATE equipos SET released_at = ? WHERE id = ?", {ahora_iso(), equipo});
    bd.ejecutar("UPDATE asignaciones SET hasta = ?, motivo_cierre = 'borrado' WHERE equipo_id = ? AND hasta IS NULL", {ahora_iso(), equipo});
    poner_dato(bd, equipo, "borradoEnCamino", nullptr);
    poner_dato(bd, equipo, "borradoFallo", nullptr);
  }
  evento(bd, equipo, id, "APPLIED", c.texto_o_nulo("reason"), agente);
}

// Counterpart of `aplicar` for an order the phone refused: it undoes or flags what `ordenar`
// announced when it created the order, then records the error in the event's detail.
void fallar(Bd& bd, const Fila& c, const Ajuste& a) {
  const std::string id = c.texto("id"), equipo = c.texto("equipo_id"), tipo = c.texto("type");
  // A test can set the error; otherwise a LOCATE fails with "sin_fix" and any other type with
  // "no_soportado".
  std::string error = a.error.value_or(tipo == "LOCATE" ? "sin_fix" : "no_soportado");
  // Three errors have a request result of their own; any other text set by a test ends as FALLO.
  if (tipo == "LOCATE") cerrar_pedido_de_ubicacion(bd, id, error == "sin_fix" ? "SIN_FIX" : error == "fuera_de_jornada" ? "FUERA_DE_JORNADA" : error == "sin_consentimiento" ? "SIN_CONSENTIMIENTO" : "FALLO");
  // The comma keeps both calls under the one `if`. Splitting them into two statements without
  // braces would run the second for every type.
  if (tipo == "FRP_SET") poner_dato(bd, equipo, "frpPendiente", nullptr), poner_dato(bd, equipo, "frpFallo", true);
  if (tipo == "RETIRAR") poner_dato(bd, equipo, "retiroEnCamino", nullptr), poner_dato(bd, equipo, "retiroFallo", true);
  if (tipo == "BORRAR") poner_dato(bd, equipo, "borradoEnCamino", nullptr), poner_dato(bd, equipo, "borradoFallo", true);
  if (tipo == "LOCK" || tipo == "UNLOCK") {
    // The phone stays as it was: the order is taken back.
    bd.ejecutar("UPDATE equipos SET desired_state = reported_state WHERE id = ?", {equipo});
  }
  evento(bd, equipo, id, "FAILED", c.texto_o_nulo("reason"), "agent:" + equipo, Json{{"error", error}});
}

// Settles the side records of an order that ended without an outcome from the phone. The flags end
// as in `fallar`, but the event's actor is "sistema", because the server closes the order and not
// the agent.
void vencer(Bd& bd, const Fila& c) {
  const std::string id = c.texto("id"), equipo = c.texto("equipo_id"), tipo = c.texto("type");
  if (tipo == "LOCATE") cerrar_pedido_de_ubicacion(bd, id, "FALLO");
  if (tipo == "RETIRAR") poner_dato(bd, equipo, "retiroEnCamino", nullptr), poner_dato(bd, equipo, "retiroFallo", true);
  if (tipo == "BORRAR") poner_dato(bd, equipo, "borradoEnCamino", nullptr), poner_dato(bd, equipo, "borradoFallo", true);
  if (tipo == "FRP_SET") poner_dato(bd, equipo, "frpPendiente", nullptr), poner_dato(bd, equipo, "frpFallo", true);
  evento(bd, equipo, id, "EXPIRED", c.texto_o_nulo("reason"), "sistema");
}

}  // namespace

// Moves the due orders of a business's devices to their outcome. Called before every fleet read.
void agentes_al_dia(Servidor& servidor, const std::string& negocioId) {
  // Looks for due orders in a plain read first, so that the write transaction is opened only when
  // there is something to move. Orders that nobody answers stay PENDIENTE and due, so they make
  // this true on each call until they expire.
  bool debidas = servidor.lectura([&](Bd& bd) {
    return bd.contar("SELECT COUNT(*) FROM agente_ordenes o JOIN comandos c ON c.id = o.command_id"
                     " WHERE c.negocio_id = ? AND c.estado = 'PENDIENTE' AND o.listo_ms <= ?",
                     {negocioId, ahora_ms()}) > 0;
  });
  // `avanzar_agentes` selects the due orders again inside the transaction, so an order that
  // another request settled in between isn't applied twice.
  if (debidas) servidor.transaccion([&](Bd& bd) { avanzar_agentes(bd, negocioId); });
}

// The caller must hold a transaction: handlers that are already in one call this directly, the
// others go through `agentes_al_dia`. Each due order gets its state, its events and its effect on
// the device together.
void avanzar_agentes(Bd& bd, const std::string& negocioId) {
  const auto ahora = ahora_ms();
  // Rows of `agente_ordenes` stay after an order is settled; the PENDIENTE condition is what keeps
  // an order from being answered again. Sorting by due time makes a LOCATE due at 5000 ms run
  // before a RETIRAR due at 7000 ms, even when both are settled in one read.
  auto debidas = bd.filas(
      "SELECT c.*, o.listo_ms FROM agente_ordenes o JOIN comandos c ON c.id = o.command_id"
      " WHERE c.negocio_id = ? AND c.estado = 'PENDIENTE' AND o.listo_ms <= ? ORDER BY o.listo_ms, c.created_at",
      {negocioId, ahora});
  for (const auto& c : debidas) {
    const std::string id = c.texto("id"), equipo = c.texto("equipo_id");
    // The settings are read when the order comes due, not when it was created, so a test can send
    // an order and choose its outcome afterwards.
    Ajuste a = ajuste_de(bd, equipo);
    // An unreadable creation time is taken as now, which gives an age of 0, so such an order
    // doesn't expire by age.
    auto creada = leer_iso(c.texto("created_at")).value_or(ahora_s());
    // A silent agent and a phone out of signal are treated alike. This check must come before
    // `last_seen_at` is updated below, or the device would always seem to have signal.
    if (a.desenlace == "callar" || !con_senal(bd, equipo)) {
      // Nobody answers: the order waits, and expires on the server in the end.
      if (ahora_s() - creada >= kVenceS) {
        // The age counts from the order's creation, not from when it came due: it expires once 7 *
        // 86400 = 604800 seconds have passed.
        bd.ejecutar("UPDATE comandos SET estado = 'VENCIDA', resuelto_at = ? WHERE id = ?", {ahora_iso(), id});
        vencer(bd, c);
      }
      // The order stays PENDIENTE and is looked at again on the next pass, so it is answered as
      // soon as the device has signal and the agent is no longer silent.
      continue;
    }
    // The acknowledgement is recorded before the outcome is chosen, so failed orders and those
    // forced to expire show it in the history too.
    evento(bd, equipo, id, "AGENT_ACK", c.texto_o_nulo("reason"), "agent:" + equipo);
    // Answering counts as contact: the device's 8 hours of signal start again here.
    bd.ejecutar("UPDATE equipos SET last_seen_at = ? WHERE id = ?", {ahora_iso(), equipo});
    if (a.desenlace == "fallar") {
      bd.ejecutar("UPDATE comandos SET estado = 'FALLIDA', resuelto_at = ? WHERE id = ?", {ahora_iso(), id});
      fallar(bd, c, a);
    } else if (a.desenlace == "vencer") {
      // With this setting the order expires as soon as it is due, so a test needn't move the clock
      // seven days.
      bd.ejecutar("UPDATE comandos SET estado = 'VENCIDA', resuelto_at = ? WHERE id = ?", {ahora_iso(), id});
      vencer(bd, c);
    } else {
      // What remains is "aplicar", the only other value that `ajustar_agente` accepts.
      bd.ejecutar("UPDATE comandos SET estado = 'APLICADA', resuelto_at = ? WHERE id = ?", {ahora_iso(), id});
      aplicar(bd, c, a);
    }
  }
}

// Any stored position counts, however old it is.
bool ubicacion_disponible(Bd& bd, const std::string& equipoId) {
  return bd.contar("SELECT COUNT(*) FROM ubicaciones WHERE equipo_id = ?", {equipoId}) > 0;
}

namespace {

// ---------------------------------------------------------------- the list and one device

Respuesta lista(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ver");
  // The due orders are moved before the read begins, because moving them writes and the list is
  // built in `lectura`.
  agentes_al_dia(p.servidor, s.negocioId);
  return Respuesta::json(p.servidor.lectura(
      [&](Bd& bd) { return equipos_visibles(bd, s, std::nullopt, {p.consulta("grupo"), p.consulta("empleado")}); }));
}

Respuesta detalle(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ver");
  std::string id = p.param("id");
  agentes_al_dia(p.servidor, s.negocioId);
  return Respuesta::json(p.servidor.lectura([&](Bd& bd) {
    // Visibility is checked first, so nothing about the device's orders or history is read for a
    // session that can't see it.
    Json equipos = equipos_visibles(bd, s, id);
    if (equipos.empty()) falla_no_existe("No encontramos ese equipo. Puede que sea de otra empresa o de un grupo que no ves.");
    Json asignacion = nullptr;
    // Only the open assignment is shown; past ones have `hasta` set. Without one the member stays
    // null.
    if (auto a = bd.fila("SELECT id, desde, aviso_confirmado_at FROM asignaciones WHERE equipo_id = ? AND hasta IS NULL", {id}))
      asignacion = {{"id", a->texto("id")}, {"desde", a->texto("desde")}, {"avisoConfirmadoAt", a->json("aviso_confirmado_at")}};
    Json pendientes = Json::array();
    for (const auto& c : bd.filas("SELECT id, type FROM comandos WHERE equipo_id = ? AND estado = 'PENDIENTE' ORDER BY created_at", {id}))
      pendientes.push_back({{"id", c.texto("id")}, {"type", c.texto("type")}});
    Json auditoria = Json::array();
    // The history is the last 30 events, newest first, by the order they were inserted.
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

// ---------------------------------------------------------------- orders

bool perdido(const Json& e) {
  // A device is lost only while `perdidoHasta` lies in the future. The mode ends by itself when
  // that time passes, without a write; an unreadable time counts as not lost.
  if (!e["perdidoHasta"].is_string()) return false;
  auto t = leer_iso(e["perdidoHasta"].get<std::string>());
  return t && *t > ahora_s();
}

// Whether a position may be asked of this device now, else the refusal.
void revisar_ubicable(const Json& e) {
  // The checks differ by case. A device with no person can be located only while lost. With a
  // person, the location consent is needed even when lost, and being lost only lifts the working
  // hours rule.
  bool lost = perdido(e);
  if (e["empleado"].is_null()) {
    if (!lost) throw Fallo(409, "sin_asignar", "Este equipo no tiene a nadie asignado: solo se puede pedir dónde está si se declara perdido.");
    return;
  }
  if (!(e["consentimientos"].is_object() && e["consentimientos"].value("ubicacion", false)))
    throw Fallo(409, "sin_consentimiento", "La persona no dio el consentimiento de ubicación, así que no se puede pedir dónde está este equipo.");
  // `enJornada` may be something other than a boolean; then the hours don't restrict the request.
  if (e["enJornada"].is_boolean() && !e["enJornada"].get<bool>() && !lost)
    throw Fallo(409, "fuera_de_jornada", "Fuera del horario laboral no se pide la ubicación, salvo con el equipo declarado perdido.");
}

Respuesta ordenar(Pedido& p) {
  // Any of the three permissions opens the route, because the one that is needed depends on the
  // type in the body; the exact one is checked further down, once the type is known.
  const Sesion& s = p.requiere_alguno({"equipos.ordenes", "equipos.ubicar", "equipos.liberar"});
  const std::string id = p.param("id");
  const Json& c = p.cuerpo();
  std::string tipo = texto_requerido(c, "type", 20);
  if (!kTipos.count(tipo) || tipo == "APP_POLICY") falla_datos("type", "Esa orden no existe.");
  if (!s.tiene(permiso_de(tipo))) falla_sin_permiso();
  std::string motivo = recortar(texto_opcional(c, "reason", 300).value_or(""));
  auto motivoCodigo = texto_opcional(c, "motivoCodigo", 40);
  auto clave = texto_opcional(c, "idempotencia", 100);
  Json payload = c.contains("payload") ? c["payload"] : Json();
  if (!payload.is_null() && !payload.is_object()) falla_datos("payload", "Los datos de la orden no se entienden.");
  if (tipo == "LOCATE" && (!motivoCodigo || !kMotivos.count(*motivoCodigo))) falla_datos("motivoCodigo", "Elegí por qué necesitás la ubicación.");
  if (tipo == "AVISO") {
    // A payload that is missing, or a member that isn't text, becomes an empty string, so it gets
    // the same refusal as a blank title or message.
    std::string t = payload.is_object() && payload["titulo"].is_string() ? recortar(payload["titulo"].get<std::string>()) : "";
    std::string m = payload.is_object() && payload["mensaje"].is_string() ? recortar(payload["mensaje"].get<std::string>()) : "";
    // Lengths are counted in characters after trimming, not in bytes: "año" counts as 3 although
    // it takes 4 bytes in UTF-8.
    if (t.empty() || largo_utf8(t) > 60) falla_datos("titulo", "El aviso necesita un título de hasta 60 letras.");
    if (m.empty() || largo_utf8(m) > 240) falla_datos("mensaje", "El aviso necesita un mensaje de hasta 240 letras.");
  }
  // The idempotency key is tied to this text, which includes the device and the order type as well
  // as the path.
  const std::string ruta = "POST /api/devices/" + id + "/commands " + tipo;
  Respuesta r = p.servidor.transaccion([&](Bd& bd) {
    // Due orders are settled before the new one is checked. Otherwise a LOCK whose time had come
    // would be replaced instead of applied, and the checks below would see an outdated device.
    avanzar_agentes(bd, s.negocioId);
    return con_idempotencia(bd, s, ruta, clave, [&] {
      Json e = equipo_visible(bd, s, id);
      revisar_rechazo(bd, id, tipo);
      if (!e["releasedAt"].is_null()) throw Fallo(409, "equipo_de_baja", "Este equipo ya no se administra: no recibe órdenes.");
      // A second BORRAR is let through while one is on its way; every other type is refused until
      // that one ends.
      if (tipo != "BORRAR" && e.value("borradoEnCamino", false))
        throw Fallo(409, "borrado_en_camino", "Este equipo tiene un borrado en camino: ya no recibe otras órdenes.");
      // Only LOCK depends on the business being allowed to block, so phones can still be released
      // with UNLOCK when it isn't.
      if (tipo == "LOCK" && !negocio_json(bd, s.negocioId).value("puedeBloquear", false))
        throw Fallo(409, "negocio_sin_bloqueo", "Tu empresa no tiene el servicio activo, así que no se pueden bloquear equipos. Desbloquear sí se puede.");
      if (tipo == "LOCATE") revisar_ubicable(e);
      if (tipo == "RETIRAR" && e["empleado"].is_null()) throw Fallo(409, "sin_asignar", "Este equipo no está asignado a nadie.");
      if (tipo == "FRP_SET" && !(payload.is_object() && payload["accountIds"].is_array() && !payload["accountIds"].empty()))
        falla_datos("accountIds", "Faltan las cuentas de rescate.");

      // A newer lock or unlock replaces the one still waiting.
      if (tipo == "LOCK" || tipo == "UNLOCK") {
        // Example: a LOCK is waiting and an UNLOCK arrives. The LOCK becomes REEMPLAZADA and gets
        // a SUPERSEDED event; as it is no longer PENDIENTE, `avanzar_agentes` ignores its row in
        // `agente_ordenes` and the phone only gets the UNLOCK.
        for (const auto& viejo : bd.filas("SELECT id, reason FROM comandos WHERE equipo_id = ? AND estado = 'PENDIENTE' AND type IN ('LOCK', 'UNLOCK')", {id})) {
          bd.ejecutar("UPDATE comandos SET estado = 'REEMPLAZADA', resuelto_at = ? WHERE id = ?", {ahora_iso(), viejo.texto("id")});
          evento(bd, id, viejo.texto("id"), "SUPERSEDED", viejo.texto_o_nulo("reason"), "sistema");
        }
        // Records what the server wants at once; `reported_state` changes only when the order is
        // applied. The two differ while the order is on its way.
        bd.ejecutar("UPDATE equipos SET desired_state = ? WHERE id = ?", {tipo == "LOCK" ? "RESTRICTED" : "ACTIVE", id});
      }
      std::string cid = nuevo_id("cm");
      // `estado` isn't given, so the row takes the column's default, and the rest of the code
      // looks for waiting orders as PENDIENTE. A missing payload is stored as NULL, not as the
      // JSON text "null".
      bd.ejecutar(
          "INSERT INTO comandos (id, negocio_id, equipo_id, type, reason, payload, motivo_codigo, actor_id, actor_nombre, created_at)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {cid, s.negocioId, id, tipo, motivo, payload.is_null() ? Valor() : Valor(payload.dump()), motivoCodigo, s.membresiaId, s.nombre, ahora_iso()});
      // Only the delay is fixed now. With the default of 2000 ms, an order created at 10000 ms
      // comes due at 12000 ms.
      Ajuste a = ajuste_de(bd, id);
      bd.ejecutar("INSERT INTO agente_ordenes (command_id, equipo_id, listo_ms) VALUES (?, ?, ?)", {cid, id, ahora_ms() + a.demoraMs});
      std::string actor = "usuario:" + s.membresiaId;
      evento(bd, id, cid, "COMMAND_CREATED", motivo, actor);
      // The push result is only recorded. An order whose push was rejected still waits in the
      // queue and is answered once the device has signal again.
      evento(bd, id, cid, con_senal(bd, id) ? "FCM_ACCEPTED" : "FCM_REJECTED", motivo, "sistema");
      // These marks are raised once every refusal has been passed, and cleared when the order
      // ends, in `aplicar`, `fallar` or `vencer`. Any new type with such a mark needs all of those
      // places.
      if (tipo == "RETIRAR") poner_dato(bd, id, "retiroEnCamino", true), poner_dato(bd, id, "retiroFallo", nullptr);
      if (tipo == "BORRAR") poner_dato(bd, id, "borradoEnCamino", true), poner_dato(bd, id, "borradoFallo", nullptr);
      if (tipo == "FRP_SET") poner_dato(bd, id, "frpPendiente", true), poner_dato(bd, id, "frpFallo", nullptr);

      std::optional<std::string> empleado;
      if (e["empleado"].is_object()) empleado = e["empleado"]["id"].get<std::string>();
      if (tipo == "LOCATE") {
        // This can be true only for a device declared lost, because `revisar_ubicable` has already
        // refused the other requests outside working hours.
        bool fuera = e["enJornada"].is_boolean() && !e["enJornada"].get<bool>();
        // The request keeps the person assigned at this moment, so later changes of hands don't
        // alter it. `command_id` is the link by which the order's outcome closes it.
        bd.ejecutar(
            "INSERT INTO pedidos_ubicacion (id, equipo_id, command_id, cuando, por_quien, motivo, motivo_texto, fuera_de_jornada,"
            " resultado, empleado_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'EN_CAMINO', ?)",
            {nuevo_id("pu"), id, cid, ahora_iso(), s.nombre, motivoCodigo, motivo, fuera, empleado});
        evento(bd, id, cid, "UBICACION_PEDIDA", motivo, actor);
      }
      // Types that also go to the business's log. PING and BEEP_STOP are left out and show only in
      // the device's events.
      static const std::map<std::string, std::string> kBitacora = {
          {"LOCK", "EQUIPO_BLOQUEADO"}, {"UNLOCK", "EQUIPO_DESBLOQUEADO"}, {"LOCATE", "UBICACION_PEDIDA"},
          {"BORRAR", "EQUIPO_BORRADO"}, {"RETIRAR", "EQUIPO_RETIRADO"}, {"AVISO", "AVISO_ENVIADO"},
          {"FRP_SET", "CUENTA_RESCATE_ENVIADA"}, {"BEEP", "EQUIPO_SONANDO"}};
      if (auto it = kBitacora.find(tipo); it != kBitacora.end())
        anotar(bd, s, it->second, "Mandó la orden " + tipo + " a un equipo", empleado, id,
               motivo.empty() ? std::nullopt : std::optional<std::string>(motivo));
      // The answer carries only the id of the order. Its outcome is seen through later reads,
      // which are what moves the agent forward.
      return Respuesta::json(Json{{"commandId", cid}}, 201);
    });
  });
  return r;
}

Respuesta etiqueta(Pedido& p) {
  const Sesion& s = p.requiere("equipos.renombrar");
  const std::string id = p.param("id");
  // The raw text may be longer than the name allowed, because surrounding spaces are trimmed
  // before the limit of 80 is applied.
  std::string t = recortar(texto_opcional(p.cuerpo(), "etiqueta", 400).value_or(""));
  if (largo_utf8(t) > 80) falla_datos("etiqueta", "El nombre admite hasta 80 letras.");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    equipo_visible(bd, s, id);
    revisar_rechazo(bd, id, "etiqueta");
    // An empty name is stored as NULL, which takes the name away.
    bd.ejecutar("UPDATE equipos SET etiqueta = ? WHERE id = ?", {t.empty() ? Valor() : Valor(t), id});
    anotar(bd, s, "EQUIPO_RENOMBRADO", t.empty() ? "Le quitó el nombre a un equipo" : "Le puso de nombre " + t, std::nullopt, id);
    return equipo_visible(bd, s, id);
  }));
}

Respuesta desvincular(Pedido& p) {
  const Sesion& s = p.requiere("equipos.liberar");
  const std::string id = p.param("id");
  // Releases the device from the server's side alone: no order is created and the simulated agent
  // takes no part.
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Json e = equipo_visible(bd, s, id);
    revisar_rechazo(bd, id, "desvincular");
    if (!e["releasedAt"].is_null()) throw Fallo(409, "equipo_de_baja", "Este equipo ya estaba de baja.");
    bd.ejecutar("UPDATE equipos SET released_at = ? WHERE id = ?", {ahora_iso(), id});
    bd.ejecutar("UPDATE asignaciones SET hasta = ?, motivo_cierre = 'desvinculado' WHERE equipo_id = ? AND hasta IS NULL", {ahora_iso(), id});
    // Waiting orders are closed here because `avanzar_agentes` picks its orders without looking at
    // `released_at`; left PENDIENTE, they would still be answered.
    bd.ejecutar("UPDATE comandos SET estado = 'VENCIDA', resuelto_at = ? WHERE equipo_id = ? AND estado = 'PENDIENTE'", {ahora_iso(), id});
    poner_dato(bd, id, "borradoEnCamino", nullptr);
    evento(bd, id, std::nullopt, "DESVINCULADO", std::nullopt, "usuario:" + s.membresiaId);
    anotar(bd, s, "EQUIPO_DESVINCULADO", "Dio de baja un equipo sin el teléfono", std::nullopt, id);
    return equipo_visible(bd, s, id);
  }));
}

// {empleadoId, consentimiento, idempotencia}: the device goes to a person of the business, with
// the consents of the signed receipt; it joins the person's group.
Respuesta asignar(Pedido& p) {
  const Sesion& s = p.requiere("empleados.gestionar");
  const std::string id = p.param("id");
  const Json& c = p.cuerpo();
  std::string empleado = texto_requerido(c, "empleadoId", 100);
  if (!c.contains("consentimiento") || !c["consentimiento"].is_object()) falla_datos("consentimiento", "Falta la constancia firmada.");
  const Json& k = c["consentimiento"];
  std::string version = texto_requerido(k, "version", 20);
  // The comparison is against an optional, so a missing `administracion` is refused just like a
  // false one.
  if (booleano_opcional(k, "administracion") != true) falla_datos("administracion", "Marcá que firmó la constancia y que la guardaste: sin la firma no se anota nada.");
  auto clave = texto_opcional(c, "idempotencia", 100);
  return p.servidor.transaccion([&](Bd& bd) {
    return con_idempotencia(bd, s, "POST /api/devices/" + id + "/asignacion", clave, [&] {
      Json e = equipo_visible(bd, s, id);
      // "asignacion" can be set as `que` in `/simulado/rechazar` too, besides the order types and
      // the names listed there.
      revisar_rechazo(bd, id, "asignacion");
      if (!e["releasedAt"].is_null()) throw Fallo(409, "equipo_de_baja", "Este equipo ya no se administra: no se puede asignar.");
      if (!e["empleado"].is_null()) throw Fallo(409, "equipo_asignado", "Este equipo ya tiene a alguien asignado. Retiráselo antes de dárselo a otra persona.");
      auto persona = bd.fila("SELECT id, nombre, grupo_id, activo FROM empleados WHERE id = ? AND negocio_id = ?", {empleado, s.negocioId});
      // An inactive person, one from another business and one outside the session's groups all get
      // the same 404, so the answer doesn't tell which case it was.
      if (!persona || !persona->booleano("activo")) falla_no_existe("No encontramos a esa persona en la nómina.");
      if (!s.ve_grupo(persona->texto_o_nulo("grupo_id"))) falla_no_existe("No encontramos a esa persona en la nómina.");
      // One timestamp serves the whole change, so the person's old assignment ends exactly when
      // the new one starts and the consents carry the same moment.
      const std::string ahora = ahora_iso();
      // A person uses one phone: the one they had stops being theirs, as when enrolling a new one.
      bd.ejecutar("UPDATE asignaciones SET hasta = ?, motivo_cierre = 'OTRO_EQUIPO' WHERE empleado_id = ? AND hasta IS NULL", {ahora, empleado});
      bd.ejecutar("INSERT INTO asignaciones (id, equipo_id, empleado_id, desde) VALUES (?, ?, ?, ?)", {nuevo_id("as"), id, empleado, ahora});
      // A person without a group leaves the device in the group it already had.
      if (!persona->nulo("grupo_id")) bd.ejecutar("UPDATE equipos SET grupo_id = ? WHERE id = ?", {persona->texto("grupo_id"), id});
      // One row is added for each of the four purposes, including those not granted: a consent
      // missing from the body is recorded as false, with the version of the receipt.
      for (auto [json, fin] : {std::pair{"administracion", "ADMINISTRACION"}, {"usoApps", "USO_APPS"}, {"ubicacion", "UBICACION"}, {"alojamientoFuera", "ALOJAMIENTO_FUERA"}})
        bd.ejecutar("INSERT INTO consentimientos (empleado_id, finalidad, otorgado, version, origen, registrado_at) VALUES (?, ?, ?, ?, 'CONSTANCIA', ?)",
                    {empleado, fin, booleano_opcional(k, json).value_or(false), version, ahora});
      anotar(bd, s, "EQUIPO_ASIGNADO", "Le dio un equipo a " + persona->texto("nombre"), empleado, id);
      return Respuesta::json(equipo_visible(bd, s, id), 201);
    });
  });
}

// ---------------------------------------------------------------- positions

Json posicion_json(const Fila& f) {
  return Json{{"lat", f.real("lat")}, {"lon", f.real("lon")}, {"precisionM", f.entero("precision_m")}, {"tomadaEn", f.texto("tomada_en")}};
}

Respuesta ubicacion(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ubicar");
  const std::string id = p.param("id");
  // Although this is a read, it needs a write transaction: it may settle due orders, and it
  // records that someone looked at the position.
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    avanzar_agentes(bd, s.negocioId);
    equipo_visible(bd, s, id);
    // The latest position is the last one inserted, by id, not by comparing `tomada_en`.
    auto f = bd.fila("SELECT * FROM ubicaciones WHERE equipo_id = ? ORDER BY id DESC LIMIT 1", {id});
    // The viewing event is written only when there was a position to show; without one the answer
    // is null.
    if (f) evento(bd, id, std::nullopt, "UBICACION_VISTA", std::nullopt, "usuario:" + s.membresiaId);
    return Json{{"ubicacion", f ? posicion_json(*f) : Json()}};
  }));
}

Respuesta mapa(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ubicar");
  const std::string id = p.param("id");
  auto f = p.servidor.transaccion([&](Bd& bd) {
    equipo_visible(bd, s, id);
    return bd.fila("SELECT * FROM ubicaciones WHERE equipo_id = ? ORDER BY id DESC LIMIT 1", {id});
  });
  // The refusal comes after the transaction because only then is it known that no row was found;
  // everything below may rely on `f` holding one.
  if (!f) falla_no_existe("Este equipo todavía no mandó ninguna posición.");
  // Drawn outside the transaction: it takes a few milliseconds and touches no table.
  auto plano = dibujar_plano(f->real("lat"), f->real("lon"), static_cast<double>(f->entero("precision_m")));
  // The image travels inside the JSON as a data URI, so no second request is needed. The radius is
  // rounded to one decimal: 37.46 becomes 37.5.
  return Respuesta::json(Json{{"imagen", "data:image/png;base64," + base64(plano.png)},
                              {"ancho", plano.ancho},
                              {"alto", plano.alto},
                              {"zoom", plano.zoom},
                              {"radioPx", std::round(plano.radioPx * 10) / 10},
                              {"lat", f->real("lat")},
                              {"lon", f->real("lon")},
                              {"precisionM", f->entero("precision_m")},
                              {"tomadaEn", f->texto("tomada_en")}});
}

// Requests per page. The query asks for one more than this to learn whether another page exists.
constexpr int kPaginaDePedidos = 10;

Respuesta pedidos(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ver");
  const std::string id = p.param("id");
  // The cursor is the `cuando|id` of the last request of the previous page.
  std::string cursor = p.consulta("cursor");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    avanzar_agentes(bd, s.negocioId);
    equipo_visible(bd, s, id);
    std::string sql = "SELECT * FROM pedidos_ubicacion WHERE equipo_id = ?";
    std::vector<Valor> v{id};
    if (!cursor.empty()) {
      auto barra = cursor.find('|');
      if (barra == std::string::npos) falla_datos("cursor", "La página pedida no se entiende.");
      // Continues after the cursor in the same order as the ORDER BY below. Requests made at the
      // same moment are told apart by id, so with cursor "T|b" the page has those before T and, at
      // T itself, those with an id below "b"; none is repeated or skipped.
      sql += " AND (cuando < ? OR (cuando = ? AND id < ?))";
      v.emplace_back(cursor.substr(0, barra));
      v.emplace_back(cursor.substr(0, barra));
      v.emplace_back(cursor.substr(barra + 1));
    }
    // Both columns must sort downwards, as the cursor condition assumes; changing one without the
    // other would break the paging.
    sql += " ORDER BY cuando DESC, id DESC LIMIT " + std::to_string(kPaginaDePedidos + 1);
    auto filas = bd.filas(sql, v);
    Json items = Json::array();
    Json siguiente = nullptr;
    for (std::size_t i = 0; i < filas.size(); ++i) {
      const auto& f = filas[i];
      // Reached only when the eleventh row exists. That row isn't returned; the cursor is built
      // from the tenth, at index 9, and the next page starts right after it. With ten rows or
      // fewer `siguiente` stays null.
      if (i == kPaginaDePedidos) {
        const auto& u = filas[i - 1];
        siguiente = u.texto("cuando") + "|" + u.texto("id");
        break;
      }
      items.push_back({{"id", f.texto("id")}, {"cuando", f.texto("cuando")}, {"porQuien", f.json("por_quien")},
                       {"motivo", f.json("motivo")}, {"motivoTexto", f.json("motivo_texto")},
                       {"fueraDeJornada", f.booleano("fuera_de_jornada")}, {"resultado", f.texto("resultado")},
                       {"empleado", f.json("empleado_id")}});
    }
    return Json{{"items", items}, {"siguiente", siguiente}};
  }));
}

Respuesta terminar_perdido(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ubicar");
  const std::string id = p.param("id");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Json e = equipo_visible(bd, s, id);
    // Also refused when the lost mode ran out by itself, since `perdido` compares with the clock
    // and not just with the column being set.
    if (!perdido(e)) throw Fallo(409, "no_perdido", "Este equipo ya no estaba declarado perdido.");
    // From here on `revisar_ubicable` applies the ordinary rules again: a person must be assigned,
    // and the working hours count.
    bd.ejecutar("UPDATE equipos SET perdido_hasta = NULL WHERE id = ?", {id});
    evento(bd, id, std::nullopt, "EQUIPO_PERDIDO_TERMINADO", std::nullopt, "usuario:" + s.membresiaId);
    anotar(bd, s, "EQUIPO_PERDIDO_TERMINADO", "Terminó el modo perdido de un equipo", std::nullopt, id);
    return equipo_visible(bd, s, id);
  }));
}

// ---------------------------------------------------------------- attempts and apps

Respuesta intentos(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ver");
  const std::string id = p.param("id");
  std::string desde = p.consulta("desde"), hasta = p.consulta("hasta");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    equipo_visible(bd, s, id);
    std::string sql = "SELECT * FROM intentos_bloqueados WHERE equipo_id = ?";
    std::vector<Valor> v{id};
    // Compares the first ten characters of the time, its day, as text. Both ends are included, so
    // the same day in `desde` and `hasta` gives that whole day. Each value is added together with
    // its placeholder to keep them in the same order.
    if (!desde.empty()) sql += " AND substr(ocurrido_at, 1, 10) >= ?", v.emplace_back(desde);
    if (!hasta.empty()) sql += " AND substr(ocurrido_at, 1, 10) <= ?", v.emplace_back(hasta);
    Json items = Json::array();
    // At most the 200 latest attempts are returned, with no cursor to go further back; narrowing
    // the dates is the way to reach older ones.
    for (const auto& f : bd.filas(sql + " ORDER BY ocurrido_at DESC LIMIT 200", v))
      items.push_back({{"paquete", f.json("paquete")}, {"nombre", f.json("nombre")}, {"tipo", f.texto("tipo")}, {"ocurridoAt", f.texto("ocurrido_at")}});
    return Json{{"items", items}};
  }));
}

Respuesta apps(Pedido& p) {
  const Sesion& s = p.requiere("equipos.ver");
  const std::string id = p.param("id");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    equipo_visible(bd, s, id);
    auto f = bd.fila("SELECT datos FROM inventarios WHERE equipo_id = ?", {id});
    // A device that never sent an inventory gets the empty shape with `vistaAt` null, instead of a
    // 404. Otherwise the stored JSON is returned as it is.
    if (!f) return Json{{"apps", Json::array()}, {"otras", nullptr}, {"vistaAt", nullptr}};
    return f->json_de("datos");
  }));
}

// ---------------------------------------------------------------- test switches

// {equipoId?, demoraMs, desenlace, error?, contactoMs?, conPosicion?}: how the simulated agent of
// one device (or, without equipoId, of every device) answers from now on.
Respuesta ajustar_agente(Pedido& p) {
  const Json& c = p.cuerpo();
  std::string equipo = texto_opcional(c, "equipoId", 100).value_or("*");
  // Each call replaces the whole setting: a member left out goes back to its default instead of
  // keeping what an earlier call set. The delay may reach 86400000 ms, one day.
  auto demora = entero_opcional(c, "demoraMs", 0, 86400000).value_or(kDemoraMs);
  std::string desenlace = texto_opcional(c, "desenlace", 20).value_or("aplicar");
  if (desenlace != "aplicar" && desenlace != "fallar" && desenlace != "callar" && desenlace != "vencer")
    falla_datos("desenlace", "aplicar, fallar, callar o vencer.");
  auto error = texto_opcional(c, "error", 40);
  auto contacto = entero_opcional(c, "contactoMs", 0, 600000);
  bool conPosicion = booleano_opcional(c, "conPosicion").value_or(true);
  p.servidor.transaccion([&](Bd& bd) {
    // There is one row per device, with "*" standing for all of them, so a second call updates the
    // row instead of adding another that `ajuste_de` would have to choose from.
    bd.ejecutar(
        "INSERT INTO agente_ajustes (equipo_id, demora_ms, desenlace, error, contacto_ms, con_posicion) VALUES (?, ?, ?, ?, ?, ?)"
        " ON CONFLICT(equipo_id) DO UPDATE SET demora_ms = excluded.demora_ms, desenlace = excluded.desenlace,"
        " error = excluded.error, contacto_ms = excluded.contacto_ms, con_posicion = excluded.con_posicion",
        {equipo, demora, desenlace, error, contacto, conPosicion});
    // Orders already waiting are answered by the new delay too, when that is sooner.
    std::string donde = equipo == "*" ? "" : " WHERE equipo_id = ?";
    // MIN can only bring an order forward. One due in 60 s moves to 2 s when the new delay is 2000
    // ms, but a new delay of ten minutes leaves it at 60 s. Rows of settled orders change too,
    // without effect, since only PENDIENTE ones are read.
    std::vector<Valor> v{ahora_ms() + demora};
    if (equipo != "*") v.emplace_back(equipo);
    bd.ejecutar("UPDATE agente_ordenes SET listo_ms = MIN(listo_ms, ?)" + donde, v);
  });
  return Respuesta::json(Json{{"equipoId", equipo}, {"demoraMs", demora}, {"desenlace", desenlace}});
}

// {equipoId, campos}: members merged over one device's record (enJornada, perdidoHasta,
// lastSeenAt...), to put a device in the state a test needs.
Respuesta ajustar_equipo(Pedido& p) {
  const Json& c = p.cuerpo();
  std::string equipo = texto_requerido(c, "equipoId", 100);
  if (!c.contains("campos") || !c["campos"].is_object()) falla_datos("campos", "Faltan los campos.");
  // Members that are real columns of `equipos`. The column name placed in the SQL text comes from
  // this map and not from the request; only the value is bound as a parameter.
  static const std::map<std::string, std::string> kColumnas = {
      {"lastSeenAt", "last_seen_at"}, {"perdidoHasta", "perdido_hasta"}, {"desiredState", "desired_state"},
      {"reportedState", "reported_state"}, {"releasedAt", "released_at"}, {"batteryPct", "battery_pct"}};
  p.servidor.transaccion([&](Bd& bd) {
    if (bd.contar("SELECT COUNT(*) FROM equipos WHERE id = ?", {equipo}) == 0) falla_no_existe();
    for (auto it = c["campos"].begin(); it != c["campos"].end(); ++it) {
      auto col = kColumnas.find(it.key());
      if (col == kColumnas.end()) {
        // Any member that isn't a column goes to `datos`, and a null there erases it. This is how
        // flags such as `enJornada` or `retiroFallo` can be set by a test.
        poner_dato(bd, equipo, it.key(), it.value());
        continue;
      }
      const Json& v = it.value();
      // Null becomes SQL NULL and integers stay integers, so that a battery level is stored as a
      // number. Text is stored without JSON quotes, and anything else, such as a boolean or a
      // decimal, as its JSON text.
      Valor valor = v.is_null() ? Valor() : v.is_number_integer() ? Valor(v.get<long long>()) : Valor(v.is_string() ? v.get<std::string>() : v.dump());
      bd.ejecutar("UPDATE equipos SET " + col->second + " = ? WHERE id = ?", {valor, equipo});
    }
  });
  return Respuesta::json(Json{{"equipoId", equipo}});
}

// {equipoId, que, estado, error, mensaje}: that device's `que` (an order type, "etiqueta",
// "desvincular" or "*") is refused from now on; estado 0 takes it back.
Respuesta rechazar(Pedido& p) {
  const Json& c = p.cuerpo();
  std::string equipo = texto_requerido(c, "equipoId", 100);
  std::string que = texto_requerido(c, "que", 40);
  auto estado = entero_opcional(c, "estado", 0, 599).value_or(409);
  std::string error = texto_opcional(c, "error", 60).value_or("rechazado");
  std::string mensaje = texto_opcional(c, "mensaje", 300).value_or("No se pudo hacer.");
  p.servidor.transaccion([&](Bd& bd) {
    // Deleting first keeps one refusal per device and `que`, and is also all that estado 0 does. A
    // "*" refusal is a separate row, so removing one for LOCK leaves the "*" one in force.
    bd.ejecutar("DELETE FROM rechazos_simulados WHERE equipo_id = ? AND que = ?", {equipo, que});
    if (estado > 0)
      bd.ejecutar("INSERT INTO rechazos_simulados (equipo_id, que, estado, error, mensaje) VALUES (?, ?, ?, ?, ?)", {equipo, que, estado, error, mensaje});
  });
  return Respuesta::json(Json{{"equipoId", equipo}, {"que", que}, {"estado", estado}});
}

}  // namespace

// Ties each path to its handler. The handlers read the device with `param("id")`, so the `:id` in
// these patterns must keep that name.
void area_flota(Area& a) {
  a.ruta("GET", "/api/devices", lista);
  a.ruta("GET", "/api/devices/:id", detalle);
  a.ruta("POST", "/api/devices/:id/commands", ordenar);
  a.ruta("PATCH", "/api/devices/:id/etiqueta", etiqueta);
  a.ruta("POST", "/api/devices/:id/desvincular", desvincular);
  a.ruta("POST", "/api/devices/:id/asignacion", asignar);
  a.ruta("GET", "/api/devices/:id/ubicacion", ubicacion);
  a.ruta("GET", "/api/devices/:id/mapa", mapa);
  a.ruta("GET", "/api/devices/:id/pedidos-ubicacion", pedidos);
  a.ruta("GET", "/api/devices/:id/intentos", intentos);
  a.ruta("POST", "/api/devices/:id/perdido/terminar", terminar_perdido);
  a.ruta("GET", "/api/equipos/:id/apps", apps);
  a.ruta("POST", "/simulado/agente", ajustar_agente);
  a.ruta("POST", "/simulado/equipo", ajustar_equipo);
  a.ruta("POST", "/simulado/rechazar", rechazar);
}

}  // namespace simulado
