// Sign-in and the session: password, second factor (TOTP or a recovery code), business choice
// with a short-lived pass, the current session, business change, sign-out and the sessions list.
#include "servidor.h"

namespace simulado {

namespace {

constexpr int kVentanaIntentos = 600;  // failed sign-ins of one account counted over 10 minutes
// With five rows already in the window, the sixth try is turned away before its password is
// checked.
constexpr int kMaximoIntentos = 5;
constexpr int kVidaPase = 300;

const char kCredenciales[] = "El correo o la contraseña no son correctos. Revisalos y volvé a intentar.";
const char kPideCodigo[] = "Escribí el código de seis dígitos que muestra ahora la app de tu celular.";
const char kCodigoInvalido[] = "Ese código no sirve. Escribí el que muestra ahora la app, o uno de tus códigos de recuperación.";

}  // namespace

// Minutes round up so the text does not promise too short a wait: 60 seconds give "1 minuto" and
// 61 give (61 + 59) / 60 = 2.
std::string mensaje_espera(std::int64_t segundos) {
  if (segundos < 60) return "Por seguridad hay que esperar " + std::to_string(segundos) + " segundos antes de volver a intentar.";
  std::int64_t m = (segundos + 59) / 60;
  return "Por seguridad hay que esperar " + std::to_string(m) + (m == 1 ? " minuto" : " minutos") +
         " antes de volver a intentar.";
}

// Records the try as failed before its result is known and returns the row's id, so that entrar
// can take it back with descontar_intento once the password proves right. A try refused here
// inserts nothing, so insisting does not lengthen the wait.
Intento contar_intento(Bd& bd, const std::string& correo) {
  auto desde = iso(ahora_s() - kVentanaIntentos);
  auto f = bd.fila("SELECT COUNT(*) AS n, MIN(cuando) AS primero FROM intentos_entrada WHERE correo = ? AND cuando > ?",
                   {correo, desde});
  if (f && f->entero("n") >= kMaximoIntentos) {
    auto primero = leer_iso(f->texto("primero")).value_or(ahora_s());
    // The wait ends when the oldest counted failure leaves the window: one made 420 seconds ago
    // gives 600 - 420 = 180. The floor of 1 matters because entrar reads a wait of 0 as leave to
    // go on.
    return {std::max<std::int64_t>(1, primero + kVentanaIntentos - ahora_s()), 0};
  }
  anotar_intento_fallido(bd, correo);
  return {0, bd.ultimo_id()};
}

void descontar_intento(Bd& bd, std::int64_t id) { bd.ejecutar("DELETE FROM intentos_entrada WHERE id = ?", {id}); }

void anotar_intento_fallido(Bd& bd, const std::string& correo) {
  bd.ejecutar("INSERT INTO intentos_entrada (correo, cuando) VALUES (?, ?)", {correo, ahora_iso()});
}

// Run it inside a transaction: the last step is read, compared and then written, and two requests
// interleaved there could both use one code.
bool codigo_de_app_correcto(Bd& bd, const std::string& cuentaId, const std::string& secreto, const std::string& codigo) {
  auto paso = paso_totp(secreto, codigo);
  if (!paso) return false;
  auto f = bd.fila("SELECT totp_ultimo_paso FROM cuentas WHERE id = ?", {cuentaId});
  // With 100 stored, steps 100 and 99 are refused and 101 passes. NULL means no app code has been
  // accepted yet, so there is nothing to compare.
  if (f && !f->nulo("totp_ultimo_paso") && *paso <= f->entero("totp_ultimo_paso")) return false;
  bd.ejecutar("UPDATE cuentas SET totp_ultimo_paso = ? WHERE id = ?", {*paso, cuentaId});
  return true;
}

namespace {

// "123 456" → "123456"; "abcd-efgh" → "ABCD-EFGH".
std::string normalizar_codigo(const std::string& codigo) {
  std::string r;
  for (char c : codigo)
    if (c != ' ' && c != '-') r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Eight characters get their hyphen back whether or not it was typed, which makes the length 9
  // that segundo_factor_correcto looks for.
  if (r.size() == 8) r = r.substr(0, 4) + "-" + r.substr(4);
  return r;
}

bool solo_digitos(const std::string& s) {
  // The empty check is needed because all_of is true for an empty range.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The normalized length picks the path: six digits go to the app code, nine characters to the
// recovery codes, and the rest fail. Success spends the code, so a second call with the same one
// returns false.
bool segundo_factor_correcto(Bd& bd, const std::string& cuentaId, const std::string& codigoEscrito) {
  std::string codigo = normalizar_codigo(codigoEscrito);
  if (codigo.size() == 6 && solo_digitos(codigo)) {
    auto f = bd.fila("SELECT totp_secreto FROM cuentas WHERE id = ?", {cuentaId});
    return f && !f->nulo("totp_secreto") && codigo_de_app_correcto(bd, cuentaId, f->texto("totp_secreto"), codigo);
  }
  if (codigo.size() == 9) {
    // The hash is taken over the normalized form, capitals and hyphen included, so the stored
    // hashes must be made from that same form.
    auto f = bd.fila("SELECT id FROM codigos_recuperacion WHERE cuenta_id = ? AND hash = ? AND usado_at IS NULL",
                     {cuentaId, sha256_hex(codigo)});
    if (!f) return false;
    bd.ejecutar("UPDATE codigos_recuperacion SET usado_at = ? WHERE id = ?", {ahora_iso(), f->entero("id")});
    return true;
  }
  return false;
}

namespace {

// One transaction counts the try and reads the account, the password is checked between locks, and
// a second transaction does the rest: second factor or pass, choice of business, session. An
// account with several businesses usually calls twice, the second time with the password, the pass
// and the chosen negocioId.
Respuesta entrar(Pedido& p) {
  const Json& c = p.cuerpo();
  std::string correo = minusculas(recortar(texto_requerido(c, "correo", 254)));
  std::string clave = texto_requerido(c, "clave", 200);
  std::string tipo = texto_opcional(c, "tipo", 20).value_or("escritorio");
  if (tipo != "escritorio" && tipo != "web") falla_datos("tipo", "El dato «tipo» es escritorio o web.");
  std::string etiqueta = recortar(texto_opcional(c, "etiqueta", 120).value_or(""));
  if (etiqueta.empty()) etiqueta = tipo == "web" ? "Navegador" : "Computadora";
  auto negocioId = texto_opcional(c, "negocioId", 64);
  auto codigo = texto_opcional(c, "codigo", 20);
  auto pase = texto_opcional(c, "pase", 100);
  // Blank counts as absent. An empty codigo thus gets the prompt for a code instead of being tried
  // and recorded as a failure.
  if (negocioId && recortar(*negocioId).empty()) negocioId.reset();
  if (codigo && recortar(*codigo).empty()) codigo.reset();
  if (pase && recortar(*pase).empty()) pase.reset();

  // The slow password check runs outside the storage lock, after its attempt is counted.
  struct Leida {
    Intento intento;
    std::optional<Fila> cuenta;
  };
  Leida l = p.servidor.transaccion([&](Bd& bd) {
    return Leida{contar_intento(bd, correo), bd.fila("SELECT id, clave_hash, segundo_factor FROM cuentas WHERE correo = ?", {correo})};
  });
  if (l.intento.espera > 0)
    return Respuesta::error(429, "demasiados_intentos", mensaje_espera(l.intento.espera), Json{{"segundos", l.intento.espera}});
  // An unknown address is still checked, against a filler hash, so that it costs the same slow
  // work as a known one. The last test keeps a match with the filler from signing in.
  bool bien = clave_correcta(clave, l.cuenta ? l.cuenta->texto("clave_hash") : hash_de_relleno()) && l.cuenta;

  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    if (!bien) return Respuesta::error(401, "credenciales", kCredenciales);
    // Takes back this try's own row; earlier failures stay until a session opens. After a wrong
    // password the row simply remains as the failure.
    descontar_intento(bd, l.intento.id);
    std::string cuentaId = l.cuenta->texto("id");
    bool paseValido = false;
    if (pase) {
      auto f = bd.fila("SELECT vence_at FROM pases WHERE hash = ? AND cuenta_id = ? AND usado_at IS NULL",
                       {sha256_hex(recortar(*pase)), cuentaId});
      // The pass replaces the second factor, not the password. An expiry that can't be read
      // becomes 0, which counts as expired.
      paseValido = f && leer_iso(f->texto("vence_at")).value_or(0) > ahora_s();
    }
    if (l.cuenta->booleano("segundo_factor") && !paseValido) {
      if (!codigo) return Respuesta::error(401, "segundo_factor", kPideCodigo);
      if (!segundo_factor_correcto(bd, cuentaId, *codigo)) {
        // This try's row was removed above, so a wrong code must add one of its own; otherwise
        // wrong codes would not count towards the limit.
        anotar_intento_fallido(bd, correo);
        return Respuesta::error(401, "segundo_factor_invalido", kCodigoInvalido);
      }
    }
    auto negocios = bd.filas("SELECT n.id, COALESCE(NULLIF(n.nombre_comercial, ''), n.razon_social) AS nombre, m.rol"
                             " FROM membresias m JOIN negocios n ON n.id = m.negocio_id"
                             " WHERE m.cuenta_id = ? AND m.activo = 1 ORDER BY nombre",
                             {cuentaId});
    if (negocios.empty())
      return Respuesta::error(403, "sin_empresa",
                              "Tu usuario no tiene acceso a ninguna empresa. Pedíselo a quien administra la tuya.");
    std::string elegido;
    if (negocioId) {
      for (const auto& n : negocios)
        if (n.texto("id") == recortar(*negocioId)) elegido = n.texto("id");
      if (elegido.empty()) return Respuesta::error(403, "negocio_ajeno", "Tu usuario no tiene acceso a esa empresa.");
    } else if (negocios.size() == 1) {
      elegido = negocios.front().texto("id");
    } else {
      // Several businesses and none named: no session opens yet. The table keeps the hash, and the
      // plain pass goes to the client, which sends it back in place of a second code.
      std::string nuevo = secreto_entregado("pase", azar_base64url(32));
      bd.ejecutar("INSERT INTO pases (hash, cuenta_id, vence_at) VALUES (?, ?, ?)",
                  {sha256_hex(nuevo), cuentaId, iso(ahora_s() + kVidaPase)});
      Json lista = Json::array();
      for (const auto& n : negocios) lista.push_back({{"id", n.texto("id")}, {"nombre", n.texto("nombre")}, {"rol", n.texto("rol")}});
      return Respuesta::json(Json{{"elegirNegocio", true}, {"negocios", lista}, {"pase", nuevo}});
    }
    // Spent only when a session is about to open, so a mistaken negocioId leaves the pass usable
    // until it expires.
    if (paseValido)
      bd.ejecutar("UPDATE pases SET usado_at = ? WHERE hash = ?", {ahora_iso(), sha256_hex(recortar(*pase))});
    bd.ejecutar("DELETE FROM intentos_entrada WHERE correo = ?", {correo});
    return respuesta_con_sesion(bd, abrir_sesion(bd, cuentaId, elegido, tipo, etiqueta), tipo);
  });
}

Respuesta yo(Pedido& p) {
  const Sesion& s = p.sesion();
  return Respuesta::json(p.servidor.lectura([&](Bd& bd) { return respuesta_de_sesion(bd, s.id); }));
}

Respuesta salir(Pedido& p) {
  // The session is not required here, so a missing, unknown or already revoked token also ends in
  // 204 and signing out twice does no harm.
  if (auto t = p.token(); t && !t->empty())
    p.servidor.transaccion([&](Bd& bd) {
      bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE token_hash = ? AND revocada_at IS NULL",
                  {ahora_iso(), sha256_hex(*t)});
    });
  Respuesta r = Respuesta::vacia(204);
  // A browser replaces a cookie by its name and path, so both must equal those used when it was
  // set.
  if (p.cabecera("Cookie")) r.cabeceras.emplace_back("Set-Cookie", "vantel_sesion=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax");
  return r;
}

Respuesta cambiar_negocio(Pedido& p) {
  const Sesion& s = p.sesion();
  std::string negocioId = recortar(texto_requerido(p.cuerpo(), "negocioId", 64));
  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    auto etiqueta = bd.fila("SELECT etiqueta FROM sesiones WHERE id = ?", {s.id});
    // Checked before the revocation, so a refusal leaves the current session open.
    if (!bd.fila("SELECT id FROM membresias WHERE cuenta_id = ? AND negocio_id = ? AND activo = 1", {s.cuentaId, negocioId}))
      return Respuesta::error(403, "negocio_ajeno", "Tu usuario no tiene acceso a esa empresa.");
    bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE id = ?", {ahora_iso(), s.id});
    // A session is tied to one business, so the change closes the old one and opens another with
    // the same type and label, both in this transaction.
    return respuesta_con_sesion(bd, abrir_sesion(bd, s.cuentaId, negocioId, s.tipo, etiqueta ? etiqueta->texto("etiqueta") : "Computadora"),
                                s.tipo);
  });
}

Respuesta sesiones(Pedido& p) {
  const Sesion& s = p.sesion();
  return Respuesta::json(p.servidor.lectura([&](Bd& bd) {
    Json lista = Json::array();
    for (const auto& f : bd.filas("SELECT s.id, s.tipo, s.etiqueta, s.creada_at, s.ultimo_uso_at,"
                                  " COALESCE(NULLIF(n.nombre_comercial, ''), n.razon_social) AS negocio"
                                  " FROM sesiones s JOIN negocios n ON n.id = s.negocio_id"
                                  " WHERE s.cuenta_id = ? AND s.revocada_at IS NULL ORDER BY s.ultimo_uso_at DESC",
                                  {s.cuentaId}))
      lista.push_back({{"id", f.texto("id")}, {"tipo", f.texto("tipo")}, {"etiqueta", f.texto("etiqueta")},
                       {"negocio", f.texto("negocio")}, {"creadaAt", f.texto("creada_at")},
                       {"ultimoUsoAt", f.texto("ultimo_uso_at")}, {"actual", f.texto("id") == s.id}});
    return lista;
  }));
}

Respuesta cerrar_una_sesion(Pedido& p) {
  const Sesion& s = p.sesion();
  std::string id = p.param("id");
  auto n = p.servidor.transaccion([&](Bd& bd) {
    // The cuenta_id condition keeps this to the caller's own sessions: an id of another account
    // changes 0 rows and gets the same answer as a closed one.
    return bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE id = ? AND cuenta_id = ? AND revocada_at IS NULL",
                       {ahora_iso(), id, s.cuentaId});
  });
  if (n == 0) falla_no_existe("Esa sesión ya no está abierta.");
  return Respuesta::vacia(204);
}

}  // namespace

void area_auth(Area& a) {
  // The index leads with correo and then cuando because contar_intento fixes the first and takes a
  // range of the second.
  a.migracion(1, R"sql(
CREATE TABLE pases (hash TEXT PRIMARY KEY, cuenta_id TEXT NOT NULL REFERENCES cuentas(id),
  vence_at TEXT NOT NULL, usado_at TEXT);
CREATE TABLE intentos_entrada (id INTEGER PRIMARY KEY, correo TEXT NOT NULL, cuando TEXT NOT NULL);
CREATE INDEX intentos_entrada_correo ON intentos_entrada (correo, cuando);
CREATE TABLE codigos_correo (id INTEGER PRIMARY KEY, cuenta_id TEXT NOT NULL REFERENCES cuentas(id),
  negocio_id TEXT, proposito TEXT NOT NULL, hash TEXT NOT NULL, vence_at TEXT NOT NULL, usado_at TEXT,
  reemplazado_at TEXT, creado_at TEXT NOT NULL, intentos INTEGER NOT NULL DEFAULT 0);
)sql");
  // The step of the last app code accepted, so that code (or an older one) serves no more.
  a.migracion(2, "ALTER TABLE cuentas ADD COLUMN totp_ultimo_paso INTEGER;");
  a.ruta("POST", "/api/auth/entrar", entrar);
  a.ruta("GET", "/api/auth/yo", yo);
  a.ruta("POST", "/api/auth/salir", salir);
  a.ruta("POST", "/api/auth/cambiar-negocio", cambiar_negocio);
  a.ruta("GET", "/api/auth/sesiones", sesiones);
  a.ruta("DELETE", "/api/auth/sesiones/:id", cerrar_una_sesion);
}

}  // namespace simulado
