// The enrollment road: a one-use ticket for a phone, the enrollment's state, and the company
// agent's own registration with the ticket (played by tools/adb-simulado, under /simulado/).
#include "servidor.h"

namespace simulado {

namespace {

// In seconds: crear adds it to ahora_s(), so a ticket made at second 1000 expires at 87400.
constexpr int kVidaBoleto = 24 * 3600;

// A row starts as pendiente and ends as usado, rechazado or vencido; no code here moves it back.
// The ticket is kept only as a hash, and the UNIQUE on it means a lookup by ticket finds at most
// one row. device_id stays null until a phone registers, and motivo and mensaje until one is
// refused.
const char kEsquema[] = R"sql(
CREATE TABLE altas (
  id TEXT PRIMARY KEY, negocio_id TEXT NOT NULL REFERENCES negocios(id), boleto_hash TEXT NOT NULL UNIQUE,
  consentimiento TEXT NOT NULL, empleado_id TEXT REFERENCES empleados(id), grupo_id TEXT REFERENCES grupos(id),
  etiqueta TEXT, serial_adb TEXT, reemplaza_device_id TEXT REFERENCES equipos(id),
  estado TEXT NOT NULL DEFAULT 'pendiente', device_id TEXT REFERENCES equipos(id), motivo TEXT, mensaje TEXT,
  vence_at TEXT NOT NULL, creada_at TEXT NOT NULL, creada_por TEXT NOT NULL, usada_at TEXT);
CREATE INDEX altas_negocio ON altas (negocio_id);
)sql";

Json alta_json(const Fila& f) {
  std::string estado = f.texto("estado");
  // Expiry is worked out while reading and not written back, so a lapsed row can still say
  // pendiente in the table. The exact second of vence_at already counts as expired, and a date
  // that cannot be read becomes 0, which is expired too. registrar_agente applies the same test.
  if (estado == "pendiente" && leer_iso(f.texto("vence_at")).value_or(0) <= ahora_s()) estado = "vencido";
  return Json{{"id", f.texto("id")},         {"estado", estado},
              {"deviceId", f.json("device_id")}, {"motivo", f.json("motivo")},
              {"mensaje", f.json("mensaje")},   {"etiqueta", f.json("etiqueta")},
              {"serialAdb", f.json("serial_adb")}, {"venceAt", f.texto("vence_at")},
              {"createdAt", f.texto("creada_at")}};
}

// Checks the shape of the body first, then the state of the business and the ownership of each id
// inside the transaction, and only then writes. No phone exists yet when it returns: the row holds
// what registrar_agente will need later.
Respuesta crear(Pedido& p) {
  const Sesion& s = p.requiere("equipos.alta");
  const Json& c = p.cuerpo();
  auto consent = c.find("consentimiento");
  if (consent == c.end() || !consent->is_object())
    falla_datos("consentimiento", "Falta el consentimiento de la persona (la constancia de entrega).");
  // The results are dropped; the calls are there to check the types, because the flags are read
  // further down with value(), which throws on a value that is not a boolean.
  for (const char* k : {"administracion", "usoApps", "ubicacion", "alojamientoFuera"}) booleano_opcional(*consent, k);
  std::optional<std::string> empleadoId, grupoId;
  if (auto v = c.find("vinculo"); v != c.end() && !v->is_null()) {
    if (!v->is_object()) falla_datos("vinculo", "El dato «vinculo» tiene que ser un objeto.");
    empleadoId = texto_opcional(*v, "empleadoId", 64);
    grupoId = texto_opcional(*v, "grupoId", 64);
  }
  auto etiqueta = texto_opcional(c, "etiqueta", 60);
  // The 60 limit applies to the text before trimming. A label of nothing but spaces ends up empty
  // and is stored as null.
  if (etiqueta) etiqueta = recortar(*etiqueta);
  auto serial = texto_opcional(c, "serialAdb", 100);
  auto reemplaza = texto_opcional(c, "reemplazaDeviceId", 64);
  // Replacing also releases the old phone once the new one registers, so it takes the permission
  // to release as well as the one to enroll.
  if (reemplaza && !s.tiene("equipos.liberar")) falla_sin_permiso();
  auto idem = texto_opcional(c, "idempotencia", 100);

  // The plain ticket goes out in the 201 answer, while the altas row gets only its SHA-256.
  std::string boleto = secreto_entregado("boleto", azar_base64url(32));
  return p.servidor.transaccion([&](Bd& bd) {
    auto n = bd.fila("SELECT estado, verificacion, correo_verificado, puede_dar_de_alta FROM negocios WHERE id = ?", {s.negocioId});
    // The first failing check decides the error code: a business both suspended and unverified
    // gets negocio_suspendido.
    if (n->texto("estado") != "ACTIVO")
      throw Fallo(403, "negocio_suspendido",
                  "La empresa está suspendida: no se pueden dar de alta teléfonos hasta que se reactive.");
    if (n->texto("verificacion") != "VERIFICADA")
      throw Fallo(403, "negocio_sin_verificar",
                  "Todavía estamos revisando los datos de la empresa. Dar de alta teléfonos se habilita cuando terminemos.");
    if (!n->booleano("correo_verificado"))
      throw Fallo(403, "correo_sin_verificar",
                  "Falta verificar el correo de la empresa. Hasta que se escriba el código que mandamos no se pueden dar de alta equipos.");
    if (!n->booleano("puede_dar_de_alta"))
      throw Fallo(403, "alta_no_habilitada", "Tu empresa no tiene habilitado dar de alta teléfonos. Escribinos para revisarlo.");
    if (empleadoId) {
      auto e = bd.fila("SELECT grupo_id, activo FROM empleados WHERE id = ? AND negocio_id = ?", {*empleadoId, s.negocioId});
      // A person in a group this session may not see gets the same answer as one who does not
      // exist, so the reply does not reveal them.
      if (!e || !s.ve_grupo(e->texto_o_nulo("grupo_id"))) falla_no_existe("No encontramos a esa persona.");
      if (!e->booleano("activo")) throw Fallo(409, "empleado_de_baja", "Esa persona está de baja: no se le puede dar un equipo.");
    }
    if (grupoId && !bd.fila("SELECT id FROM grupos WHERE id = ? AND negocio_id = ?", {*grupoId, s.negocioId}))
      falla_no_existe("No encontramos ese grupo.");
    if (reemplaza &&
        !bd.fila("SELECT id FROM equipos WHERE id = ? AND negocio_id = ? AND released_at IS NULL", {*reemplaza, s.negocioId}))
      falla_no_existe("No encontramos el equipo que se reemplaza.");
    // The checks above run before this call, so a repeated request has to pass them again. The
    // ticket row, the receipts and the log entry are written together inside it.
    return con_idempotencia(bd, s, "POST /api/altas", idem, [&] {
      std::string id = nuevo_id("al");
      std::string vence = iso(ahora_s() + kVidaBoleto);
      bd.ejecutar("INSERT INTO altas (id, negocio_id, boleto_hash, consentimiento, empleado_id, grupo_id, etiqueta,"
                  " serial_adb, reemplaza_device_id, vence_at, creada_at, creada_por) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {id, s.negocioId, sha256_hex(boleto), consent->dump(), empleadoId, grupoId,
                   etiqueta && !etiqueta->empty() ? Valor(*etiqueta) : Valor(), serial, reemplaza, vence, ahora_iso(),
                   s.cuentaId});
      // The delivery receipt the person signed.
      if (empleadoId && consent->value("administracion", false)) {
        std::string version = consent->value("version", std::string("2026-10-18"));
        // Writes four rows, one per purpose, with a missing flag recorded as not granted. With
        // administracion and ubicacion true and nothing else sent, USO_APPS and ALOJAMIENTO_FUERA
        // are stored as false.
        for (const auto& [clave, finalidad] : std::vector<std::pair<const char*, const char*>>{
                 {"administracion", "ADMINISTRACION"}, {"usoApps", "USO_APPS"}, {"ubicacion", "UBICACION"},
                 {"alojamientoFuera", "ALOJAMIENTO_FUERA"}})
          bd.ejecutar("INSERT INTO consentimientos (empleado_id, finalidad, otorgado, version, origen, registrado_at)"
                      " VALUES (?, ?, ?, ?, 'CONSTANCIA', ?)",
                      {*empleadoId, finalidad, consent->value(clave, false), version, ahora_iso()});
      }
      bitacora(bd, {.negocioId = s.negocioId,
                    .evento = "ALTA_PEDIDA",
                    .texto = "Pidió el permiso para dar de alta un teléfono" + (etiqueta && !etiqueta->empty() ? " («" + *etiqueta + "»)" : std::string()),
                    .actor = s.actor(),
                    .empleadoId = empleadoId});
      return Respuesta::json(Json{{"id", id}, {"boleto", boleto}, {"estado", "pendiente"}, {"venceAt", vence}}, 201);
    });
  });
}

Respuesta consultar(Pedido& p) {
  const Sesion& s = p.requiere("equipos.alta");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    // Filtering by business makes the id of another company's enrollment look like one that does
    // not exist.
    auto f = bd.fila("SELECT * FROM altas WHERE id = ? AND negocio_id = ?", {p.param("id"), s.negocioId});
    if (!f) falla_no_existe("No encontramos ese pedido de alta.");
    return alta_json(*f);
  }));
}

// The company agent registers its phone with the ticket it was handed over the cable.
// {boleto, serial, fabricante, modelo, versionAndroid, versionAgente?}
Respuesta registrar_agente(Pedido& p) {
  // No session is asked for here. The business, person, group and replaced phone all come from the
  // row the ticket finds, never from the body.
  const Json& c = p.cuerpo();
  // Spaces and trailing padding go before hashing, since one extra character gives another hash
  // and the ticket would not be found: "abc=" is looked up as "abc".
  std::string boleto = recortar(texto_requerido(c, "boleto", 100));
  while (!boleto.empty() && boleto.back() == '=') boleto.pop_back();
  std::string serial = recortar(texto_requerido(c, "serial", 100));
  auto fabricante = texto_opcional(c, "fabricante", 100);
  auto modelo = texto_opcional(c, "modelo", 100);
  auto android = texto_opcional(c, "versionAndroid", 20);
  auto versionAgente = entero_opcional(c, "versionAgente", 0, 1000000000);
  // Refusals are returned, not thrown as in crear, so the lambda ends normally after it has marked
  // the row vencido or rechazado.
  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    auto a = bd.fila("SELECT * FROM altas WHERE boleto_hash = ?", {sha256_hex(boleto)});
    if (!a) return Respuesta::error(404, "boleto_desconocido", "Ese permiso de alta no existe.");
    std::string estado = a->texto("estado");
    if (estado == "usado") return Respuesta::error(409, "boleto_usado", "Ese permiso de alta ya se usó.");
    // A refusal is final for the ticket: later attempts get the stored message, even if the phone
    // has been released since.
    if (estado == "rechazado") return Respuesta::error(409, "boleto_rechazado", a->texto("mensaje"));
    if (estado == "vencido" || leer_iso(a->texto("vence_at")).value_or(0) <= ahora_s()) {
      bd.ejecutar("UPDATE altas SET estado = 'vencido' WHERE id = ?", {a->texto("id")});
      return Respuesta::error(410, "boleto_vencido", "Ese permiso de alta venció antes de que el teléfono lo usara.");
    }
    std::string negocio = a->texto("negocio_id"), altaId = a->texto("id");
    auto reemplaza = a->texto_o_nulo("reemplaza_device_id");
    // A phone that the service already manages (in this business or another) is not enrolled twice.
    if (bd.fila("SELECT id FROM equipos WHERE serial = ? AND released_at IS NULL AND id != ?", {serial, reemplaza.value_or("")})) {
      std::string mensaje = "Este teléfono ya está registrado en Vantel. Para pasarlo a esta empresa, primero hay que darlo de baja donde está.";
      // Saved in the row so that consultar can show the reason to whoever asked for the
      // enrollment.
      bd.ejecutar("UPDATE altas SET estado = 'rechazado', motivo = 'equipo_ya_registrado', mensaje = ? WHERE id = ?",
                  {mensaje, altaId});
      return Respuesta::error(409, "equipo_ya_registrado", mensaje);
    }
    std::string id = nuevo_id("eq");
    auto empleado = a->texto_o_nulo("empleado_id");
    std::optional<std::string> grupo = a->texto_o_nulo("grupo_id");
    // The person's group at this moment wins over the one saved with the ticket, even when it is
    // null. If the ticket says G1 and the person has moved to G2, the phone goes to G2.
    if (empleado)
      if (auto e = bd.fila("SELECT grupo_id FROM empleados WHERE id = ?", {*empleado})) grupo = e->texto_o_nulo("grupo_id");
    bd.ejecutar("INSERT INTO equipos (id, negocio_id, serial, etiqueta, manufacturer, model, android_version, last_seen_at,"
                " created_at, grupo_id, agent_version, exento_de_ahorro, acceso_uso) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)",
                {id, negocio, serial, a->texto_o_nulo("etiqueta"), fabricante, modelo, android, ahora_iso(), ahora_iso(),
                 grupo, versionAgente});
    // The old phone is released only now, so a ticket that expires or is refused leaves it
    // working. This goes before the person's block: when both phones belong to the same person,
    // the old assignment closes as REEMPLAZO and the next UPDATE no longer matches it.
    if (reemplaza) {
      bd.ejecutar("UPDATE equipos SET released_at = ? WHERE id = ?", {ahora_iso(), *reemplaza});
      bd.ejecutar("UPDATE asignaciones SET hasta = ?, motivo_cierre = 'REEMPLAZO' WHERE equipo_id = ? AND hasta IS NULL",
                  {ahora_iso(), *reemplaza});
    }
    if (empleado) {
      // Closes whatever the person still has open before inserting the new assignment. In the
      // other order this UPDATE would close the new one as well.
      bd.ejecutar("UPDATE asignaciones SET hasta = ?, motivo_cierre = 'OTRO_EQUIPO' WHERE empleado_id = ? AND hasta IS NULL",
                  {ahora_iso(), *empleado});
      bd.ejecutar("INSERT INTO asignaciones (id, equipo_id, empleado_id, desde) VALUES (?, ?, ?, ?)",
                  {nuevo_id("as"), id, *empleado, ahora_iso()});
    }
    // Uses up the ticket and links it to the phone; from here on consultar returns the deviceId.
    bd.ejecutar("UPDATE altas SET estado = 'usado', device_id = ?, usada_at = ? WHERE id = ?", {id, ahora_iso(), altaId});
    // Name for the log: the label, or else the model, or else the serial.
    std::string visible = a->texto("etiqueta").empty() ? (modelo ? *modelo : serial) : a->texto("etiqueta");
    bitacora(bd, {.negocioId = negocio,
                  .evento = "EQUIPO_REGISTRADO",
                  .texto = "El teléfono " + visible + " se registró en la empresa",
                  .actor = {"agente", "", "Agente de Vantel"},
                  .empleadoId = empleado,
                  .equipoId = id});
    return Respuesta::json(Json{{"deviceId", id}, {"altaId", altaId}});
  });
}

}  // namespace

// This function and area_alta sit outside the anonymous namespace so other files can call them;
// the handlers and the schema stay private.
void tablas_altas(Tablas& t) { t.migracion(1, kEsquema); }

// Routes carry no permission of their own: crear and consultar each ask for equipos.alta in their
// first line.
void area_alta(Area& a) {
  a.ruta("POST", "/api/altas", crear);
  a.ruta("GET", "/api/altas/:id", consultar);
  a.ruta("POST", "/simulado/agente/registrar", registrar_agente);
}

}  // namespace simulado
