// The ground every area stands on: businesses, accounts, memberships, groups, sessions, the
// idempotency keys and the audit log; the session answer; the demo's businesses and accounts.
#include "servidor.h"

namespace simulado {

namespace {

// Creates the base tables, turns stored rows into the session and business answers, opens and
// revokes sessions, and fills the demo. tablas_base hands the schema and the seed function to the
// caller's Tablas. abrir_sesion stores a token's hash and returns the plain token;
// respuesta_con_sesion then uses the session's id to build the body through respuesta_de_sesion,
// which nests negocio_json. The seed writes businesses, groups and accounts before the memberships
// that reference them. Ids it puts in the Semilla's map are what the employee and rights seeds
// look up.
struct Pais {
  const char* codigo;
  const char* moneda;
  const char* zona;
};
const Pais kPaises[] = {{"HN", "HNL", "America/Tegucigalpa"},
                        {"SV", "USD", "America/El_Salvador"},
                        {"GT", "GTQ", "America/Guatemala"},
                        {"NI", "NIO", "America/Managua"},
                        {"CR", "CRC", "America/Costa_Rica"}};

// A code that isn't in the table gets the first row, so "MX" would yield HN, HNL and the
// Tegucigalpa zone. Keep Honduras first, or that fallback changes. The reference points into a
// static array, so it stays valid.
const Pais& pais(const std::string& codigo) {
  for (const auto& p : kPaises)
    if (codigo == p.codigo) return p;
  return kPaises[0];
}

// Parents come before the tables that reference them. An account holds at most one membership, and
// so one role, per business. Sessions name the account and the business, not the membership, so
// readers must join on both columns. Deleting a membership takes its group links with it, while
// deleting a group that is still linked has no such cascade. An idempotency key is unique only
// together with its business and route, so the same key may appear on two routes.
const char kEsquema[] = R"sql(
CREATE TABLE ajustes (clave TEXT PRIMARY KEY, valor TEXT);
CREATE TABLE negocios (
  id TEXT PRIMARY KEY, razon_social TEXT NOT NULL, nombre_comercial TEXT, pais TEXT NOT NULL,
  moneda TEXT NOT NULL, decimales INTEGER NOT NULL DEFAULT 2, zona_horaria TEXT NOT NULL,
  telefono TEXT, direccion TEXT, documento_fiscal TEXT,
  estado TEXT NOT NULL DEFAULT 'ACTIVO', verificacion TEXT NOT NULL DEFAULT 'PENDIENTE',
  verificacion_motivo TEXT, soporte_hasta TEXT, correo_verificado INTEGER NOT NULL DEFAULT 0,
  puede_dar_de_alta INTEGER NOT NULL DEFAULT 1, marca TEXT, tiene_logo INTEGER NOT NULL DEFAULT 0,
  creado_at TEXT NOT NULL);
CREATE TABLE cuentas (
  id TEXT PRIMARY KEY, nombre TEXT NOT NULL, correo TEXT NOT NULL UNIQUE, clave_hash TEXT NOT NULL,
  segundo_factor INTEGER NOT NULL DEFAULT 0, totp_secreto TEXT, totp_pendiente TEXT,
  correo_verificado INTEGER NOT NULL DEFAULT 0, creada_at TEXT NOT NULL);
CREATE TABLE codigos_recuperacion (
  id INTEGER PRIMARY KEY, cuenta_id TEXT NOT NULL REFERENCES cuentas(id), hash TEXT NOT NULL, usado_at TEXT);
CREATE TABLE membresias (
  id TEXT PRIMARY KEY, cuenta_id TEXT NOT NULL REFERENCES cuentas(id),
  negocio_id TEXT NOT NULL REFERENCES negocios(id), rol TEXT NOT NULL,
  activo INTEGER NOT NULL DEFAULT 1, puede_ubicar INTEGER NOT NULL DEFAULT 0, empleado_id TEXT,
  ultimo_ingreso_at TEXT, creada_at TEXT NOT NULL, UNIQUE (cuenta_id, negocio_id));
CREATE TABLE grupos (
  id TEXT PRIMARY KEY, negocio_id TEXT NOT NULL REFERENCES negocios(id), nombre TEXT NOT NULL,
  tipo TEXT NOT NULL DEFAULT 'DEPARTAMENTO', zona_horaria TEXT, activo INTEGER NOT NULL DEFAULT 1,
  creado_at TEXT NOT NULL);
CREATE INDEX grupos_negocio ON grupos (negocio_id);
CREATE TABLE membresia_grupos (
  membresia_id TEXT NOT NULL REFERENCES membresias(id) ON DELETE CASCADE,
  grupo_id TEXT NOT NULL REFERENCES grupos(id), PRIMARY KEY (membresia_id, grupo_id));
CREATE TABLE sesiones (
  id TEXT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, cuenta_id TEXT NOT NULL REFERENCES cuentas(id),
  negocio_id TEXT NOT NULL REFERENCES negocios(id), tipo TEXT NOT NULL, etiqueta TEXT NOT NULL,
  creada_at TEXT NOT NULL, ultimo_uso_at TEXT NOT NULL, revocada_at TEXT);
CREATE INDEX sesiones_cuenta ON sesiones (cuenta_id);
CREATE TABLE idempotencia (
  negocio_id TEXT NOT NULL, ruta TEXT NOT NULL, clave TEXT NOT NULL, estado INTEGER NOT NULL,
  cuerpo TEXT, creada_at TEXT NOT NULL, PRIMARY KEY (negocio_id, ruta, clave));
CREATE TABLE bitacora (
  id INTEGER PRIMARY KEY AUTOINCREMENT, negocio_id TEXT NOT NULL REFERENCES negocios(id),
  cuando TEXT NOT NULL, evento TEXT NOT NULL, texto TEXT NOT NULL, actor_tipo TEXT NOT NULL,
  actor_id TEXT, actor_nombre TEXT, empleado_id TEXT, equipo_id TEXT, motivo TEXT, datos TEXT);
CREATE INDEX bitacora_negocio ON bitacora (negocio_id, id);
)sql";

// A new business starts on the lock screen's factory colours, as the console's preview does.
Json marca_por_defecto(const std::string& nombre) {
  // Serves both as the stored brand of a seeded business and as the stand-by in negocio_json. The
  // empty phone list and the null whatsapp keep those keys present for readers.
  return Json{{"nombreVisible", nombre},   {"colorPrimario", "#12211F"}, {"colorAcento", "#0F766E"},
              {"colorFondo", "#F2F5F4"},   {"telefonos", Json::array()}, {"whatsapp", nullptr},
              {"mensajeBloqueo", "Este teléfono es de la empresa. Si lo encontraste, llamá al número de abajo."}};
}

}  // namespace

// An unknown id gives JSON null rather than an error, so callers must be ready for a null
// business.
Json negocio_json(Bd& bd, const std::string& negocioId) {
  auto f = bd.fila("SELECT * FROM negocios WHERE id = ?", {negocioId});
  if (!f) return nullptr;
  // An empty trade name gives way to the legal name, a column that can't be NULL. The business
  // list in respuesta_de_sesion applies the same rule in SQL; change both together or one business
  // shows two names.
  std::string nombre = f->texto("nombre_comercial").empty() ? f->texto("razon_social") : f->texto("nombre_comercial");
  bool verificada = f->texto("verificacion") == "VERIFICADA";
  bool activo = f->texto("estado") == "ACTIVO";
  Json marca = f->json_de("marca");
  // Anything but a JSON object in the column is replaced by the default brand, so the answer's
  // marca is an object in either case.
  if (!marca.is_object()) marca = marca_por_defecto(nombre);
  // Columns that may be NULL go out through json(), the NOT NULL ones through texto(), entero() or
  // booleano(). puedeDarDeAlta needs four things at once: its own flag, a verified business, an
  // active one and a confirmed email. The seeded Nicaraguan business has the flag at its default
  // of 1 but is PENDIENTE, so it gets false; puedeBloquear asks only for ACTIVO and is true there.
  return Json{{"id", f->texto("id")},
              {"nombre", nombre},
              {"razonSocial", f->texto("razon_social")},
              {"nombreComercial", f->json("nombre_comercial")},
              {"pais", f->texto("pais")},
              {"moneda", f->texto("moneda")},
              {"decimales", f->entero("decimales")},
              {"zonaHoraria", f->texto("zona_horaria")},
              {"telefono", f->json("telefono")},
              {"direccion", f->json("direccion")},
              {"documentoFiscal", f->json("documento_fiscal")},
              {"estado", f->texto("estado")},
              {"verificacion", f->texto("verificacion")},
              {"verificacionMotivo", f->json("verificacion_motivo")},
              {"soporteHasta", f->json("soporte_hasta")},
              {"correoVerificado", f->booleano("correo_verificado")},
              {"puedeDarDeAlta", f->booleano("puede_dar_de_alta") && verificada && activo && f->booleano("correo_verificado")},
              {"puedeBloquear", activo},
              {"marca", marca},
              {"tieneLogo", f->booleano("tiene_logo")},
              {"hoy", hoy_en(f->texto("pais"))}};
}

// The joins are inner ones, so a session whose membership row is gone gives null just like an
// unknown session id.
Json respuesta_de_sesion(Bd& bd, const std::string& sesionId) {
  auto f = bd.fila(
      "SELECT s.cuenta_id, s.negocio_id, c.nombre, c.correo, c.segundo_factor, m.id AS membresia_id, m.rol,"
      " m.puede_ubicar, m.empleado_id, n.soporte_hasta FROM sesiones s JOIN cuentas c ON c.id = s.cuenta_id"
      " JOIN membresias m ON m.cuenta_id = s.cuenta_id AND m.negocio_id = s.negocio_id"
      " JOIN negocios n ON n.id = s.negocio_id WHERE s.id = ?",
      {sesionId});
  if (!f) return nullptr;
  std::string rol = f->texto("rol");
  // Support time counts only when the date can be read and lies strictly in the future. The result
  // goes to permisos_del_rol beside the role and the location flag, so permissions are worked out
  // afresh for each answer and not stored with the session.
  auto hasta = leer_iso(f->texto("soporte_hasta"));
  auto permisos = permisos_del_rol(rol, f->booleano("puede_ubicar"), hasta && *hasta > ahora_s());
  Json lista = Json::array();
  // Walking the full list, not the role's own set, gives the answer the list's order and leaves
  // out any permission that the list lacks.
  for (const auto& p : todos_los_permisos())
    if (permisos.count(p)) lista.push_back(p);

  // One entry per active membership of the account, whichever business the session is in. NULLIF
  // turns an empty trade name into NULL so that COALESCE can move on to the legal name. For the
  // seeded account with two businesses, El Trigal sorts before Los Pinos, and actual marks the one
  // this session belongs to.
  Json negocios = Json::array();
  for (const auto& n : bd.filas("SELECT n.id, COALESCE(NULLIF(n.nombre_comercial, ''), n.razon_social) AS nombre, m.rol"
                                " FROM membresias m JOIN negocios n ON n.id = m.negocio_id"
                                " WHERE m.cuenta_id = ? AND m.activo = 1 ORDER BY nombre",
                                {f->texto("cuenta_id")}))
    negocios.push_back({{"id", n.texto("id")}, {"nombre", n.texto("nombre")}, {"rol", n.texto("rol")},
                        {"actual", n.texto("id") == f->texto("negocio_id")}});

  Json alcance{{"tipo", "empresa"}};
  // These two roles are narrowed to their membership's groups. With no groups linked, the scope is
  // still "grupos" with an empty list; it must not fall back to "empresa", which would widen it.
  if (rol == "SUPERVISOR" || rol == "EMPLEADO") {
    Json grupos = Json::array();
    for (const auto& g : bd.filas("SELECT g.id, g.nombre FROM membresia_grupos mg JOIN grupos g ON g.id = mg.grupo_id"
                                  " WHERE mg.membresia_id = ? ORDER BY g.nombre",
                                  {f->texto("membresia_id")}))
      grupos.push_back({{"id", g.texto("id")}, {"nombre", g.texto("nombre")}});
    alcance = Json{{"tipo", "grupos"}, {"grupos", grupos}};
  }
  // The second factor is demanded unless the setting's row exists and holds exactly "1". A missing
  // row or any other value leaves the demand on.
  auto opcional = bd.fila("SELECT valor FROM ajustes WHERE clave = 'segundo_factor_opcional'");
  bool exigido = !(opcional && opcional->texto("valor") == "1");
  // requiereSegundoFactor tells the client that the account still has to set up a second factor.
  // The seeded ADMIN of Los Pinos has none, so it gets true while the demand is on; the Guatemalan
  // DUENO has one and gets false, and an EMPLEADO gets false either way.
  return Json{{"usuario",
               {{"id", f->texto("cuenta_id")},
                {"nombre", f->texto("nombre")},
                {"correo", f->texto("correo")},
                {"rol", rol},
                {"segundoFactor", f->booleano("segundo_factor")},
                {"empleadoId", f->json("empleado_id")}}},
              {"negocio", negocio_json(bd, f->texto("negocio_id"))},
              {"permisos", lista},
              {"negocios", negocios},
              {"alcance", alcance},
              {"requiereSegundoFactor", exigido && rol != "EMPLEADO" && !f->booleano("segundo_factor")},
              {"soporteHasta", f->json("soporte_hasta")}};
}

// The account and the business must exist already, as the row references both. A missing
// membership doesn't stop the insert, but respuesta_de_sesion then finds nothing for the new id.
SesionAbierta abrir_sesion(Bd& bd, const std::string& cuentaId, const std::string& negocioId, const std::string& tipo,
                           const std::string& etiqueta) {
  SesionAbierta s{nuevo_id("se"), secreto_entregado("token-de-sesion", azar_base64url(32))};
  // Only the SHA-256 of the token is stored, so the value returned in s is the one chance to hand
  // it out. Finding a session by its token means hashing the token the same way first.
  bd.ejecutar("INSERT INTO sesiones (id, token_hash, cuenta_id, negocio_id, tipo, etiqueta, creada_at, ultimo_uso_at)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
              {s.id, sha256_hex(s.token), cuentaId, negocioId, tipo, etiqueta, ahora_iso(), ahora_iso()});
  // The time of last entry sits on the membership, so an account in two businesses has a separate
  // one for each.
  bd.ejecutar("UPDATE membresias SET ultimo_ingreso_at = ? WHERE cuenta_id = ? AND negocio_id = ?",
              {ahora_iso(), cuentaId, negocioId});
  return s;
}

// The session must be stored before this call, since the body is read back by its id. tipo is not
// compared with the type kept in the row, so the caller has to pass the matching one.
Respuesta respuesta_con_sesion(Bd& bd, const SesionAbierta& s, const std::string& tipo) {
  Json cuerpo = respuesta_de_sesion(bd, s.id);
  Respuesta r;
  if (tipo == "web") {
    // Browser clients get the token in the cookie alone, not in the body, and HttpOnly hides it
    // from page scripts. With no Max-Age or Expires, it is a cookie for the browser session.
    r.cabeceras.emplace_back("Set-Cookie", "vantel_sesion=" + s.token + "; Path=/; HttpOnly; SameSite=Lax");
    r.cuerpo = std::move(cuerpo);
  } else {
    // Other clients have to keep the token themselves, so it joins the session fields at the top
    // level of the body. The fields are copied after it, so one named "token" in the session
    // answer would overwrite it.
    Json j{{"token", s.token}};
    for (auto it = cuerpo.begin(); it != cuerpo.end(); ++it) j[it.key()] = it.value();
    r.cuerpo = std::move(j);
  }
  return r;
}

// Covers the account's sessions in every business, apart from the one named in salvo. Rows already
// revoked are skipped and keep their first revocation time.
void cerrar_sesiones_de(Bd& bd, const std::string& cuentaId, const std::optional<std::string>& salvo) {
  bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE cuenta_id = ? AND revocada_at IS NULL AND id != ?",
              {ahora_iso(), cuentaId, salvo.value_or("")});
}

// ---------------------------------------------------------------- demo data

namespace {

// Columns left out of the insert, such as decimales and puede_dar_de_alta, take the schema's
// defaults. The ages used in this seed step down from 200 days for businesses to 180 or 100 for
// groups, 150 for accounts and 120 for memberships, so no membership is older than its account or
// business.
std::string crear_negocio(Bd& bd, const std::string& id, const std::string& razon, const std::string& comercial,
                          const std::string& codigoPais, const std::string& documento, const std::string& verificacion,
                          const std::string& estado, bool correoVerificado) {
  // Country, currency and zone are all taken from the same row, so they agree even after the
  // fallback. "SV" gives USD and America/El_Salvador.
  const Pais& p = pais(codigoPais);
  bd.ejecutar("INSERT INTO negocios (id, razon_social, nombre_comercial, pais, moneda, zona_horaria, telefono, direccion,"
              " documento_fiscal, estado, verificacion, correo_verificado, marca, creado_at)"
              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {id, razon, comercial, p.codigo, p.moneda, p.zona, "+504 2234-5678", "Colonia Palmira, calle principal",
               documento, estado, verificacion, correoVerificado, marca_por_defecto(comercial).dump(),
               iso(ahora_s() - 200 * 86400)});
  return id;
}

std::string crear_cuenta(Semilla& s, const std::string& nombre, const std::string& correo, const std::string& clave,
                         const std::string& descripcion, const std::optional<std::string>& secretoTotp = std::nullopt) {
  // The number comes from the accounts listed so far: with three in s.cuentas, the next is 4. The
  // push_back below must therefore follow each insert, or the next call would repeat the id and
  // break the primary key.
  std::string id = id_fijo("cu", static_cast<int>(s.cuentas.size()) + 1);
  // Passing a TOTP secret sets both segundo_factor and totp_secreto, so the flag and the secret
  // can't disagree. Without one they are 0 and NULL.
  s.bd.ejecutar("INSERT INTO cuentas (id, nombre, correo, clave_hash, segundo_factor, totp_secreto, correo_verificado,"
                " creada_at) VALUES (?, ?, ?, ?, ?, ?, 1, ?)",
                {id, nombre, correo, hash_de_clave(clave), secretoTotp.has_value(), secretoTotp,
                 iso(ahora_s() - 150 * 86400)});
  s.cuentas.push_back({correo, clave, descripcion});
  s.ids["cuenta." + correo] = id;
  return id;
}

std::string unir(Semilla& s, const std::string& cuenta, const std::string& negocio, const std::string& rol,
                 bool puedeUbicar = false) {
  // Numbered by counting the rows in the table, which works as long as the seed deletes no
  // membership. Joining the same account to the same business twice fails on the UNIQUE pair.
  std::string id = id_fijo("me", static_cast<int>(s.bd.contar("SELECT COUNT(*) FROM membresias")) + 1);
  s.bd.ejecutar("INSERT INTO membresias (id, cuenta_id, negocio_id, rol, puede_ubicar, creada_at) VALUES (?, ?, ?, ?, ?, ?)",
                {id, cuenta, negocio, rol, puedeUbicar, iso(ahora_s() - 120 * 86400)});
  return id;
}

void sembrar_base(Semilla& s) {
  Bd& bd = s.bd;
  const std::string principal = crear_negocio(bd, id_fijo("ng", 1), "Distribuidora Los Pinos S. de R.L.", "Los Pinos",
                                              "HN", "08019012345678", "VERIFICADA", "ACTIVO", true);
  const std::string sv = crear_negocio(bd, id_fijo("ng", 2), "Panificadora El Trigal S.A. de C.V.", "El Trigal", "SV",
                                       "0614-120389-101-3", "VERIFICADA", "ACTIVO", true);
  const std::string gt = crear_negocio(bd, id_fijo("ng", 3), "Transportes Quetzal S.A.", "Transportes Quetzal", "GT",
                                       "1234567-8", "VERIFICADA", "ACTIVO", true);
  // The one business still to be verified, also with an unconfirmed email.
  const std::string ni = crear_negocio(bd, id_fijo("ng", 4), "Farmacias del Lago S.A.", "Farmacias del Lago", "NI",
                                       "J0310000012345", "PENDIENTE", "ACTIVO", false);
  // Verified but suspended, so negocio_json gives false for both puedeDarDeAlta and puedeBloquear.
  const std::string cr = crear_negocio(bd, id_fijo("ng", 5), "Servicios Turrialba S.A.", "Turrialba Servicios", "CR",
                                       "3-101-123456", "VERIFICADA", "SUSPENDIDO", true);
  // Other seeds find the businesses by these keys, and sembrar_personas reads them with at(),
  // which throws when a key is missing.
  s.ids["negocio.principal"] = principal;
  s.ids["negocio.sv"] = sv;
  s.ids["negocio.gt"] = gt;
  s.ids["negocio.ni"] = ni;
  s.ids["negocio.cr"] = cr;
  // Support may act in the large business for a week.
  bd.ejecutar("UPDATE negocios SET soporte_hasta = ? WHERE id = ?", {iso(ahora_s() + 7 * 86400), principal});

  // Groups of the large business: departments, branches and shifts.
  const std::vector<std::pair<std::string, std::string>> grupos = {
      {"Ventas", "DEPARTAMENTO"},       {"Reparto", "DEPARTAMENTO"},     {"Bodega", "DEPARTAMENTO"},
      {"Administración", "DEPARTAMENTO"}, {"Cobros", "DEPARTAMENTO"},   {"Sucursal Tegucigalpa", "SUCURSAL"},
      {"Sucursal San Pedro Sula", "SUCURSAL"}, {"Sucursal La Ceiba", "SUCURSAL"}, {"Sucursal Choluteca", "SUCURSAL"},
      {"Turno mañana", "TURNO"},       {"Turno tarde", "TURNO"},        {"Turno noche", "TURNO"}};
  // The position in the list decides the key: "Ventas" is grupo.1 and "Turno noche" is grupo.12.
  // The supervisor's links below rely on the first two, and the employee seed spreads people over
  // exactly twelve, so reordering or shortening the list affects both.
  for (std::size_t i = 0; i < grupos.size(); ++i) {
    std::string id = id_fijo("gr", static_cast<int>(i) + 1);
    // Valor() stores NULL, so one branch has a zone of its own and the other groups have none.
    bd.ejecutar("INSERT INTO grupos (id, negocio_id, nombre, tipo, zona_horaria, creado_at) VALUES (?, ?, ?, ?, ?, ?)",
                {id, principal, grupos[i].first, grupos[i].second,
                 grupos[i].first == "Sucursal La Ceiba" ? Valor("America/Tegucigalpa") : Valor(),
                 iso(ahora_s() - 180 * 86400)});
    s.ids["grupo." + std::to_string(i + 1)] = id;
  }
  // Numbering carries on after the twelve groups above, so these become 13 to 17. They get no key
  // in s.ids; the employee seed finds them by business.
  int n = static_cast<int>(grupos.size());
  for (const auto& [negocio, nombre] : std::vector<std::pair<std::string, std::string>>{
           {sv, "Producción"}, {sv, "Reparto"}, {gt, "Rutas"}, {ni, "Farmacias"}, {cr, "Campo"}}) {
    ++n;
    bd.ejecutar("INSERT INTO grupos (id, negocio_id, nombre, tipo, creado_at) VALUES (?, ?, ?, 'DEPARTAMENTO', ?)",
                {id_fijo("gr", n), negocio, nombre, iso(ahora_s() - 100 * 86400)});
  }

  // The demo accounts share this password, yet their stored hashes differ because hash_de_clave
  // draws a new salt each time.
  const std::string clave = "vantel-demo";
  auto dueno = crear_cuenta(s, "Marta Zelaya", "dueno@vantel-demo.test", clave, "titular (DUENO) de Los Pinos, Honduras");
  s.ids["membresia.dueno"] = unir(s, dueno, principal, "DUENO");
  auto admin = crear_cuenta(s, "Carlos Mejía", "admin@vantel-demo.test", clave, "administrador (ADMIN) de Los Pinos");
  unir(s, admin, principal, "ADMIN");
  auto rrhh = crear_cuenta(s, "Lucía Banegas", "rrhh@vantel-demo.test", clave, "recursos humanos (RRHH) de Los Pinos");
  unir(s, rrhh, principal, "RRHH");
  auto sup = crear_cuenta(s, "Jorge Paz", "supervisor@vantel-demo.test", clave,
                          "supervisor (SUPERVISOR) de Ventas y Reparto en Los Pinos, puede ubicar");
  auto m = unir(s, sup, principal, "SUPERVISOR", true);
  // Ties the supervisor to Ventas and Reparto, which respuesta_de_sesion then returns as the
  // scope.
  bd.ejecutar("INSERT INTO membresia_grupos (membresia_id, grupo_id) VALUES (?, ?), (?, ?)",
              {m, s.ids["grupo.1"], m, s.ids["grupo.2"]});
  auto aud = crear_cuenta(s, "Elena Castro", "auditor@vantel-demo.test", clave, "delegada de datos (AUDITOR) de Los Pinos");
  unir(s, aud, principal, "AUDITOR");
  auto emp = crear_cuenta(s, "Rosa Martínez", "empleado@vantel-demo.test", clave,
                          "empleada (EMPLEADO) de Los Pinos, ve Mis datos");
  // The membership's id is kept because sembrar_personas later links it to employee 1 and that
  // person's group. Until then its scope is an empty list of groups.
  s.ids["membresia.empleado"] = unir(s, emp, principal, "EMPLEADO");
  auto sop = crear_cuenta(s, "Soporte Dolvar", "soporte@vantel-demo.test", clave,
                          "soporte (SOPORTE_DOLVAR) con acceso a Los Pinos por una semana");
  // The week's limit isn't on this membership; it comes from the soporte_hasta set on the business
  // above.
  unir(s, sop, principal, "SOPORTE_DOLVAR");
  auto dos = crear_cuenta(s, "Andrés Rivera", "dos-empresas@vantel-demo.test", clave,
                          "ADMIN de Los Pinos y DUENO de El Trigal (El Salvador): elige empresa");
  // Two memberships with different roles are allowed because the UNIQUE rule covers the pair of
  // account and business.
  unir(s, dos, principal, "ADMIN");
  unir(s, dos, sv, "DUENO");
  auto totp = crear_cuenta(s, "Sofía Morales", "dos-pasos@vantel-demo.test", clave,
                           "DUENO de Transportes Quetzal (Guatemala), con segundo factor; secreto TOTP "
                           "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP, código de recuperación DEMO-0001",
                           std::string("JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP"));
  unir(s, totp, gt, "DUENO");
  // Recovery codes are kept as SHA-256 hashes, and usado_at stays NULL to show that neither has
  // been used.
  bd.ejecutar("INSERT INTO codigos_recuperacion (cuenta_id, hash) VALUES (?, ?), (?, ?)",
              {totp, sha256_hex("DEMO-0001"), totp, sha256_hex("DEMO-0002")});
  auto pend = crear_cuenta(s, "Ernesto López", "pendiente@vantel-demo.test", clave,
                           "DUENO de Farmacias del Lago (Nicaragua), empresa por verificar");
  unir(s, pend, ni, "DUENO");
  auto susp = crear_cuenta(s, "Patricia Vargas", "suspendida@vantel-demo.test", clave,
                           "DUENO de Turrialba Servicios (Costa Rica), empresa suspendida");
  unir(s, susp, cr, "DUENO");
}

}  // namespace

void tablas_base(Tablas& t) {
  // The schema must be in place before the seed runs, as the seed inserts straight into these
  // tables.
  t.migracion(1, kEsquema);
  t.sembrar(sembrar_base);
}

}  // namespace simulado
