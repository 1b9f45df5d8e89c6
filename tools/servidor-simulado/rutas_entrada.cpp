// The account and its session, the routes of the entry screens: sign-in (password, second
// factor by TOTP or a recovery code, business choice with a short-lived pass), the current
// session, business change and sign-out; registering a business, the codes sent by mail
// (company e-mail verification, password reset, second-factor set-up). The account's own
// settings (the sessions list, the second factor's recovery codes and removal, the password),
// which Ajustes shows, stay here beside the checks they share with the sign-in.
#include "servidor.h"

namespace simulado {

namespace {

constexpr int kVentanaIntentos = 600;  // failed sign-ins of one account counted over 10 minutes
// Five rows inside the window are still let through as they arrive. The sixth try finds n = 5 and
// is refused.
constexpr int kMaximoIntentos = 5;
// Seconds, so a pass from the business choice serves for five minutes.
constexpr int kVidaPase = 300;

const char kCredenciales[] = "El correo o la contraseña no son correctos. Revisalos y volvé a intentar.";
const char kPideCodigo[] = "Escribí el código de seis dígitos que muestra ahora la app de tu celular.";
const char kCodigoInvalido[] = "Ese código no sirve. Escribí el que muestra ahora la app, o uno de tus códigos de recuperación.";

}  // namespace

// Minutes are rounded up so nobody is told to come back too early: 60 seconds gives (60 + 59) / 60
// = 1 minute, 61 seconds gives 2.
std::string mensaje_espera(std::int64_t segundos) {
  if (segundos < 60) return "Por seguridad hay que esperar " + std::to_string(segundos) + " segundos antes de volver a intentar.";
  std::int64_t m = (segundos + 59) / 60;
  return "Por seguridad hay que esperar " + std::to_string(m) + (m == 1 ? " minuto" : " minutos") +
         " antes de volver a intentar.";
}

// Counts the try before anyone knows whether it is good. The row goes in first and
// descontar_intento takes it out once the password proves right, so parallel tries cannot all slip
// past the limit while the slow check runs. Run it inside a transaction, or the count and the
// insert can drift apart.
Intento contar_intento(Bd& bd, const std::string& correo) {
  auto desde = iso(ahora_s() - kVentanaIntentos);
  // `cuando` is TEXT, so the comparison and MIN work only while iso() writes dates that sort in
  // time order.
  auto f = bd.fila("SELECT COUNT(*) AS n, MIN(cuando) AS primero FROM intentos_entrada WHERE correo = ? AND cuando > ?",
                   {correo, desde});
  // A refused try adds no row, so insisting does not lengthen the wait. The wait ends when the
  // oldest counted row leaves the window: if it is 200 seconds old, 200 seconds before now plus
  // 600 leaves 400.
  if (f && f->entero("n") >= kMaximoIntentos) {
    auto primero = leer_iso(f->texto("primero")).value_or(ahora_s());
    // At least 1, because callers read a wait of 0 as permission to go on, and the clock is read
    // again here after the query. The id is 0 since no row was inserted.
    return {std::max<std::int64_t>(1, primero + kVentanaIntentos - ahora_s()), 0};
  }
  anotar_intento_fallido(bd, correo);
  // The id of the row just inserted, kept so that this very try can be taken back. Nothing else
  // may be inserted between the two calls.
  return {0, bd.ultimo_id()};
}

// Removes just the one row that contar_intento added. Earlier failures of the same e-mail stay and
// still count.
void descontar_intento(Bd& bd, std::int64_t id) { bd.ejecutar("DELETE FROM intentos_entrada WHERE id = ?", {id}); }

void anotar_intento_fallido(Bd& bd, const std::string& correo) {
  bd.ejecutar("INSERT INTO intentos_entrada (correo, cuando) VALUES (?, ?)", {correo, ahora_iso()});
}

// Accepts an app code once. The secret is a parameter because set-up checks the pending one and
// the other callers the active one, yet both share the account's last accepted step. It writes on
// success, so it needs a transaction that is kept.
bool codigo_de_app_correcto(Bd& bd, const std::string& cuentaId, const std::string& secreto, const std::string& codigo) {
  auto paso = paso_totp(secreto, codigo);
  if (!paso) return false;
  auto f = bd.fila("SELECT totp_ultimo_paso FROM cuentas WHERE id = ?", {cuentaId});
  // With step 100 already accepted, 100 and 99 are refused and 101 passes. A null column means
  // that no app code has been accepted yet, so any matching step will do.
  if (f && !f->nulo("totp_ultimo_paso") && *paso <= f->entero("totp_ultimo_paso")) return false;
  bd.ejecutar("UPDATE cuentas SET totp_ultimo_paso = ? WHERE id = ?", {*paso, cuentaId});
  return true;
}

namespace {

// "123 456" → "123456"; "abcd-efgh" → "ABCD-EFGH".
std::string normalizar_codigo(const std::string& codigo) {
  // Spaces and hyphens go and letters become capitals, so the way a person copies the code does
  // not matter. The cast to unsigned char is needed because toupper is undefined for negative
  // values, which accented bytes may be.
  std::string r;
  for (char c : codigo)
    if (c != ' ' && c != '-') r += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Eight characters left means a recovery code, which is stored hashed with its hyphen in the
  // middle. A six-digit app code passes through without one.
  if (r.size() == 8) r = r.substr(0, 4) + "-" + r.substr(4);
  return r;
}

bool solo_digitos(const std::string& s) {
  // The empty check matters: all_of is true for an empty range.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Tells the two kinds of code apart by their length once normalised: six digits go to the app
// check, nine characters (XXXX-XXXX) to the recovery codes, and other lengths fail without a
// query. Success spends the code in both cases, so call it once per request and only when the rest
// of the request deserves it.
bool segundo_factor_correcto(Bd& bd, const std::string& cuentaId, const std::string& codigoEscrito) {
  std::string codigo = normalizar_codigo(codigoEscrito);
  if (codigo.size() == 6 && solo_digitos(codigo)) {
    auto f = bd.fila("SELECT totp_secreto FROM cuentas WHERE id = ?", {cuentaId});
    return f && !f->nulo("totp_secreto") && codigo_de_app_correcto(bd, cuentaId, f->texto("totp_secreto"), codigo);
  }
  if (codigo.size() == 9) {
    // The hash was taken over the code with its hyphen and in capitals, so the normalised form
    // must be the same to the letter. Filtering on usado_at makes each code serve once.
    auto f = bd.fila("SELECT id FROM codigos_recuperacion WHERE cuenta_id = ? AND hash = ? AND usado_at IS NULL",
                     {cuentaId, sha256_hex(codigo)});
    if (!f) return false;
    bd.ejecutar("UPDATE codigos_recuperacion SET usado_at = ? WHERE id = ?", {ahora_iso(), f->entero("id")});
    return true;
  }
  return false;
}

namespace {

// A sign-in's (or registration's) attempt counted and its account read, in one short
// transaction: the slow password check runs after it, outside the storage lock.
struct Leida {
  // When `espera` is above zero the request must stop there. Otherwise `id` names the row to take
  // back if the password is right.
  Intento intento;
  // Empty when no account has that e-mail.
  std::optional<Fila> cuenta;
};
Leida contar_y_leer(Servidor& servidor, const std::string& correo) {
  return servidor.transaccion([&](Bd& bd) {
    // Braced initialisers run from left to right, so the attempt is counted before the account is
    // read. The account comes back even when the wait is not over, and callers look at the wait
    // first.
    return Leida{contar_intento(bd, correo), bd.fila("SELECT id, clave_hash, segundo_factor FROM cuentas WHERE correo = ?", {correo})};
  });
}

// One call is enough when the account has a single business or the request names one. Otherwise
// the reply carries the list and a pass, and the client calls again with the same e-mail and
// password plus the pass and the chosen business. The pass replaces the second factor, never the
// password.
Respuesta entrar(Pedido& p) {
  const Json& c = p.cuerpo();
  // Trimmed and in lower case, as registration stores it. The attempts are counted under this same
  // form, so changing the capitals does not start a new count.
  std::string correo = minusculas(recortar(texto_requerido(c, "correo", 254)));
  std::string clave = texto_requerido(c, "clave", 200);
  std::string tipo = texto_opcional(c, "tipo", 20).value_or("escritorio");
  if (tipo != "escritorio" && tipo != "web") falla_datos("tipo", "El dato «tipo» es escritorio o web.");
  std::string etiqueta = recortar(texto_opcional(c, "etiqueta", 120).value_or(""));
  if (etiqueta.empty()) etiqueta = tipo == "web" ? "Navegador" : "Computadora";
  auto negocioId = texto_opcional(c, "negocioId", 64);
  auto codigo = texto_opcional(c, "codigo", 20);
  auto pase = texto_opcional(c, "pase", 100);
  // Blank optional data counts as absent. A form that sends an empty `codigo` is therefore asked
  // for the code instead of being told that it is wrong, which would also cost an attempt.
  if (negocioId && recortar(*negocioId).empty()) negocioId.reset();
  if (codigo && recortar(*codigo).empty()) codigo.reset();
  if (pase && recortar(*pase).empty()) pase.reset();

  // The slow password check runs outside the storage lock, after its attempt is counted.
  Leida l = contar_y_leer(p.servidor, correo);
  if (l.intento.espera > 0)
    return Respuesta::error(429, "demasiados_intentos", mensaje_espera(l.intento.espera), Json{{"segundos", l.intento.espera}});
  // An unknown e-mail is checked against a filler hash, so it goes through the same slow work as a
  // real account and the time taken does not tell them apart. The final `&& l.cuenta` makes the
  // result false in that case.
  bool bien = clave_correcta(clave, l.cuenta ? l.cuenta->texto("clave_hash") : hash_de_relleno()) && l.cuenta;

  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    // The attempt counted beforehand stays in the table, so there is nothing to add here. Unknown
    // e-mail and wrong password share one reply.
    if (!bien) return Respuesta::error(401, "credenciales", kCredenciales);
    // The password was right, so its own row goes. A wrong second factor below is counted with a
    // row of its own.
    descontar_intento(bd, l.intento.id);
    std::string cuentaId = l.cuenta->texto("id");
    bool paseValido = false;
    // The pass must belong to this same account, be unused and still be in time. One that fails
    // any of these is ignored and the second factor is asked for as usual.
    if (pase) {
      auto f = bd.fila("SELECT vence_at FROM pases WHERE hash = ? AND cuenta_id = ? AND usado_at IS NULL",
                       {sha256_hex(recortar(*pase)), cuentaId});
      // An unreadable date becomes 0, which counts as expired.
      paseValido = f && leer_iso(f->texto("vence_at")).value_or(0) > ahora_s();
    }
    // A valid pass skips this block because the code that earned it is already spent and could not
    // be accepted a second time.
    if (l.cuenta->booleano("segundo_factor") && !paseValido) {
      if (!codigo) return Respuesta::error(401, "segundo_factor", kPideCodigo);
      if (!segundo_factor_correcto(bd, cuentaId, *codigo)) {
        // Counts toward the same limit as wrong passwords, so five bad codes also make the account
        // wait. The error is returned rather than thrown to keep this row.
        anotar_intento_fallido(bd, correo);
        return Respuesta::error(401, "segundo_factor_invalido", kCodigoInvalido);
      }
    }
    // Only active memberships count. The trade name is used unless it is null or empty, and then
    // the legal name, because registration can store an empty trade name.
    auto negocios = bd.filas("SELECT n.id, COALESCE(NULLIF(n.nombre_comercial, ''), n.razon_social) AS nombre, m.rol"
                             " FROM membresias m JOIN negocios n ON n.id = m.negocio_id"
                             " WHERE m.cuenta_id = ? AND m.activo = 1 ORDER BY nombre",
                             {cuentaId});
    if (negocios.empty())
      return Respuesta::error(403, "sin_empresa",
                              "Tu usuario no tiene acceso a ninguna empresa. Pedíselo a quien administra la tuya.");
    std::string elegido;
    // The id sent must be in the account's own list; it is never used directly. Leaving here does
    // not spend the pass, so the person can choose again with it.
    if (negocioId) {
      for (const auto& n : negocios)
        if (n.texto("id") == recortar(*negocioId)) elegido = n.texto("id");
      if (elegido.empty()) return Respuesta::error(403, "negocio_ajeno", "Tu usuario no tiene acceso a esa empresa.");
    } else if (negocios.size() == 1) {
      elegido = negocios.front().texto("id");
    } else {
      // Only the hash is stored; the pass itself travels once, in this reply. No session is opened
      // and the earlier failed attempts are not cleared yet.
      std::string nuevo = secreto_entregado("pase", azar_base64url(32));
      bd.ejecutar("INSERT INTO pases (hash, cuenta_id, vence_at) VALUES (?, ?, ?)",
                  {sha256_hex(nuevo), cuentaId, iso(ahora_s() + kVidaPase)});
      Json lista = Json::array();
      for (const auto& n : negocios) lista.push_back({{"id", n.texto("id")}, {"nombre", n.texto("nombre")}, {"rol", n.texto("rol")}});
      return Respuesta::json(Json{{"elegirNegocio", true}, {"negocios", lista}, {"pase", nuevo}});
    }
    // Spent only now, when the session is about to open, and in the same transaction, so one pass
    // cannot open two sessions.
    if (paseValido)
      bd.ejecutar("UPDATE pases SET usado_at = ? WHERE hash = ?", {ahora_iso(), sha256_hex(recortar(*pase))});
    // A complete sign-in wipes the e-mail's failures, so old mistakes do not add to later ones.
    bd.ejecutar("DELETE FROM intentos_entrada WHERE correo = ?", {correo});
    return respuesta_con_sesion(bd, abrir_sesion(bd, cuentaId, elegido, tipo, etiqueta), tipo);
  });
}

Respuesta yo(Pedido& p) {
  const Sesion& s = p.sesion();
  return Respuesta::json(p.servidor.lectura([&](Bd& bd) { return respuesta_de_sesion(bd, s.id); }));
}

// Works from the raw token instead of asking for a session, and answers 204 whether or not a row
// matched. Signing out twice is therefore no error.
Respuesta salir(Pedido& p) {
  if (auto t = p.token(); t && !t->empty())
    p.servidor.transaccion([&](Bd& bd) {
      // Sessions are found by the token's hash. The null condition keeps the first closing time if
      // the session was already revoked.
      bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE token_hash = ? AND revocada_at IS NULL",
                  {ahora_iso(), sha256_hex(*t)});
    });
  Respuesta r = Respuesta::vacia(204);
  // Max-Age=0 makes the browser drop the cookie. It goes out only to clients that sent a Cookie
  // header; the others hold their token themselves.
  if (p.cabecera("Cookie")) r.cabeceras.emplace_back("Set-Cookie", "vantel_sesion=; Path=/; Max-Age=0; HttpOnly; SameSite=Lax");
  return r;
}

// A session belongs to one business, so changing means revoking this one and opening another, with
// a new token in the reply. Both happen in one transaction, and the type and label carry over so
// the device looks the same in the sessions list.
Respuesta cambiar_negocio(Pedido& p) {
  const Sesion& s = p.sesion();
  std::string negocioId = recortar(texto_requerido(p.cuerpo(), "negocioId", 64));
  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    auto etiqueta = bd.fila("SELECT etiqueta FROM sesiones WHERE id = ?", {s.id});
    // Checked before the revocation below, so a refused change leaves the current session working.
    if (!bd.fila("SELECT id FROM membresias WHERE cuenta_id = ? AND negocio_id = ? AND activo = 1", {s.cuentaId, negocioId}))
      return Respuesta::error(403, "negocio_ajeno", "Tu usuario no tiene acceso a esa empresa.");
    bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE id = ?", {ahora_iso(), s.id});
    return respuesta_con_sesion(bd, abrir_sesion(bd, s.cuentaId, negocioId, s.tipo, etiqueta ? etiqueta->texto("etiqueta") : "Computadora"),
                                s.tipo);
  });
}

// Lists the open sessions of the account in all its businesses, latest used first. `actual` marks
// the one making this request.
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
    // The account condition keeps a person from closing someone else's session. A foreign id
    // changes no rows and gets the same answer as one already closed.
    return bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE id = ? AND cuenta_id = ? AND revocada_at IS NULL",
                       {ahora_iso(), id, s.cuentaId});
  });
  if (n == 0) falla_no_existe("Esa sesión ya no está abierta.");
  return Respuesta::vacia(204);
}

}  // namespace

// ---------------------------------------------------------------- the account around the session

namespace {

// Seconds: 1800. The mail's text in mandar_codigo says 30 minutes in words, so change both
// together.
constexpr int kVidaCodigo = 30 * 60;
constexpr int kEntreEnvios = 60;  // a new mail code of the same kind at most once a minute
constexpr int kIntentosPorCodigo = 5;

// These values are stored in codigos_correo and envios_correo and are part of what gets hashed.
// Changing one leaves the codes already sent without a match. A new purpose also needs its entry
// in kCorreos.
const char kVerificar[] = "verificar_correo";
const char kRestablecer[] = "restablecer";
const char kSegundoFactor[] = "segundo_factor";

// ---------------------------------------------------------------- mail codes

// Seconds until another code of this kind may be sent to `destino` (0: now).
std::int64_t espera_de_envio(Bd& bd, const std::string& destino, const std::string& proposito) {
  // MAX without GROUP BY returns one row even when nothing matches, with a null in it, which is
  // why the next line tests for null.
  auto f = bd.fila("SELECT MAX(cuando) AS ultimo FROM envios_correo WHERE destino = ? AND proposito = ?", {destino, proposito});
  if (!f || f->nulo("ultimo")) return 0;
  auto ultimo = leer_iso(f->texto("ultimo")).value_or(0);
  // With the last mail 20 seconds ago this gives 40; after a minute or more the difference is
  // negative and becomes 0.
  return std::max<std::int64_t>(0, ultimo + kEntreEnvios - ahora_s());
}

// A new 8-digit code; the earlier ones of the same kind stop working.
std::string emitir_codigo(Bd& bd, const std::string& cuentaId, const std::optional<std::string>& negocioId,
                          const std::string& proposito, const std::string& destino) {
  // COALESCE turns a missing business into an empty text, since in SQL a null never equals
  // anything. Codes without a business replace each other, and a code for one business leaves
  // those of another alone.
  bd.ejecutar("UPDATE codigos_correo SET reemplazado_at = ? WHERE cuenta_id = ? AND proposito = ? AND"
              " COALESCE(negocio_id, '') = ? AND usado_at IS NULL AND reemplazado_at IS NULL",
              {ahora_iso(), cuentaId, proposito, negocioId.value_or("")});
  std::string codigo = secreto_entregado("codigo-de-correo", digitos_al_azar(8));
  // The purpose is hashed along with the code, so the same eight digits issued for one purpose do
  // not match another. comprobar_codigo must build the text in exactly the same way.
  bd.ejecutar("INSERT INTO codigos_correo (cuenta_id, negocio_id, proposito, hash, vence_at, creado_at)"
              " VALUES (?, ?, ?, ?, ?, ?)",
              {cuentaId, negocioId, proposito, sha256_hex(proposito + ":" + codigo), iso(ahora_s() + kVidaCodigo),
               ahora_iso()});
  // This row is what espera_de_envio reads. It is written with the code itself, so a resend asked
  // for right after registering also has to wait.
  bd.ejecutar("INSERT INTO envios_correo (destino, proposito, cuando) VALUES (?, ?, ?)", {destino, proposito, ahora_iso()});
  return codigo;
}

// The mail with a code, sent once the transaction that issued it is done (none issued: no mail).
void mandar_codigo(Servidor& servidor, const std::string& para, const std::string& proposito, const std::string& codigo) {
  if (codigo.empty()) return;
  struct Correo {
    const char* asunto;
    const char* para;
  };
  static const std::map<std::string, Correo> kCorreos = {
      {kVerificar, {"Verificá el correo de tu empresa", "verificar el correo"}},
      {kRestablecer, {"Elegí una contraseña nueva", "elegir una contraseña nueva"}},
      {kSegundoFactor, {"Activá el segundo factor", "activar el segundo factor"}}};
  // at() throws for a purpose missing from the map above.
  const Correo& c = kCorreos.at(proposito);
  servidor.enviar_correo(para, c.asunto, std::string("Tu código para ") + c.para + " es " + codigo + ". Vale por 30 minutos.",
                         Json{{"proposito", proposito}, {"codigo", codigo}});
}

// Lets people type the code with spaces or hyphens: "1234 5678" becomes "12345678".
std::string digitos_de(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

// Checks the latest live code of this kind. A wrong one counts; after five the code is spent.
// Returns an error reply (to be returned, so the count stays), or nothing when it matched.
std::optional<Respuesta> comprobar_codigo(Bd& bd, const std::string& proposito, const std::string& escrito,
                                          const std::string& donde, const std::vector<Valor>& valores,
                                          const std::string& codigoError = "codigo_invalido") {
  // `donde` is pasted into the SQL, so callers pass fixed text with placeholders and put the data
  // in `valores`. Only the newest live code is looked at.
  auto f = bd.fila("SELECT id, hash, vence_at, intentos FROM codigos_correo WHERE proposito = ? AND " + donde +
                       " AND usado_at IS NULL AND reemplazado_at IS NULL ORDER BY id DESC LIMIT 1",
                   [&] {
                     // The purpose goes first because its placeholder comes first in the query.
                     // The rest follow in the order `donde` uses them.
                     std::vector<Valor> v{proposito};
                     v.insert(v.end(), valores.begin(), valores.end());
                     return v;
                   }());
  if (!f)
    return Respuesta::error(422, codigoError, "Ese código ya no sirve. Pedí uno nuevo y escribí el último que te llegue.");
  // An expired code is refused before it is compared, so the try is not counted. An unreadable
  // date counts as expired.
  if (leer_iso(f->texto("vence_at")).value_or(0) <= ahora_s())
    return Respuesta::error(422, "codigo_vencido", "Ese código venció. Pedí uno nuevo.");
  if (f->texto("hash") != sha256_hex(proposito + ":" + digitos_de(escrito))) {
    std::int64_t intentos = f->entero("intentos") + 1;
    // CASE without ELSE gives null, which leaves reemplazado_at as it was, since the query picked
    // a row where it is null. With intentos at 4, this try makes 5 and the date is set, so the
    // next search no longer finds the code.
    bd.ejecutar("UPDATE codigos_correo SET intentos = ?, reemplazado_at = CASE WHEN ? >= ? THEN ? END WHERE id = ?",
                {intentos, intentos, kIntentosPorCodigo, ahora_iso(), f->entero("id")});
    if (intentos >= kIntentosPorCodigo)
      return Respuesta::error(422, codigoError, "Hubo demasiados intentos con ese código. Pedí uno nuevo.");
    return Respuesta::error(422, codigoError, "Ese código no es el que te mandamos. Revisalo y volvé a intentar.");
  }
  // A match spends the code at once, even if the caller were to refuse the request later for
  // another reason. That is why callers check it after their other conditions.
  bd.ejecutar("UPDATE codigos_correo SET usado_at = ? WHERE id = ?", {ahora_iso(), f->entero("id")});
  return std::nullopt;
}

// Recovery codes: XXXX-XXXX of letters and digits that cannot be mistaken for each other.
std::vector<std::string> nuevos_codigos_recuperacion(Bd& bd, const std::string& cuentaId) {
  // Thirty-two characters, without I, O, 0 or 1. The `% 32` below depends on that length.
  static const char alfabeto[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // The whole earlier set goes, used or not, so only the latest ten codes ever work.
  bd.ejecutar("DELETE FROM codigos_recuperacion WHERE cuenta_id = ?", {cuentaId});
  std::vector<std::string> codigos;
  for (int i = 0; i < 10; ++i) {
    std::string b = azar_base64url(12), c;
    for (std::size_t k = 0; k < 8; ++k) c += alfabeto[static_cast<unsigned char>(b[k]) % 32];
    c = c.substr(0, 4) + "-" + c.substr(4);
    // Hashed with the hyphen, the form normalizar_codigo rebuilds from what the person types. The
    // plain codes live only in the returned list, so the reply is the one chance to see them.
    bd.ejecutar("INSERT INTO codigos_recuperacion (cuenta_id, hash) VALUES (?, ?)", {cuentaId, sha256_hex(c)});
    codigos.push_back(secreto_entregado("codigo-de-recuperacion", c));
  }
  return codigos;
}

// Returns a reference into `c`, valid only while the request's body lives. It relies on
// falla_datos not returning, since `it` is dereferenced right after.
const Json& objeto(const Json& c, const std::string& campo) {
  auto it = c.find(campo);
  if (it == c.end() || !it->is_object()) falla_datos(campo, "Falta el dato «" + campo + "».");
  return *it;
}

std::string largo_entre(const Json& c, const std::string& campo, std::size_t minimo, std::size_t maximo,
                        const std::string& mensaje) {
  // The maximum applies to the text as sent and the minimum to the trimmed text, so two spaces do
  // not pass as a name of two characters.
  std::string t = recortar(texto_requerido(c, campo, maximo));
  if (largo_utf8(t) < minimo) falla_datos(campo, mensaje);
  return t;
}

// ---------------------------------------------------------------- registration

Respuesta registrar(Pedido& p) {
  const Json& c = p.cuerpo();
  const Json& empresa = objeto(c, "empresa");
  const Json& admin = objeto(c, "administrador");
  std::string razon = largo_entre(empresa, "razonSocial", 2, 120, "Escribí la razón social, como figura en el registro fiscal.");
  auto comercial = texto_opcional(empresa, "nombreComercial", 80);
  std::string pais = texto_requerido(empresa, "pais", 2);
  // Must list the same countries as the `paises` map below, whose at() throws for one it lacks.
  if (pais != "HN" && pais != "SV" && pais != "GT" && pais != "NI" && pais != "CR") falla_datos("pais", "Elegí tu país.");
  std::string documento = recortar(texto_requerido(empresa, "documentoFiscal", 40));
  // Only letters and digits count, not separators: "0801-1" has five and passes, "12-34" has four
  // and does not.
  if (std::count_if(documento.begin(), documento.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); }) < 5)
    falla_datos("documentoFiscal", "Escribí el documento fiscal de la empresa.");
  auto telefono = texto_opcional(empresa, "telefono", 40);
  std::string nombre = largo_entre(admin, "nombre", 2, 80, "Escribí tu nombre.");
  std::string correo = minusculas(recortar(texto_requerido(admin, "correo", 254)));
  if (!correo_valido(correo)) falla_datos("correo", "Ese correo no parece completo.");
  std::string clave = texto_requerido(admin, "clave", 200);
  if (largo_utf8(clave) < 8) falla_datos("clave", "Usá al menos 8 caracteres.");
  auto terminos = c.find("aceptaTerminos");
  // Each condition protects the next: the version is looked up only once the entry is known to be
  // an object that contains it. The version accepted ends up in the logbook entry.
  if (terminos == c.end() || !terminos->is_object() || !terminos->contains("version") || !(*terminos)["version"].is_string())
    falla_datos("aceptaTerminos", "Para registrar la empresa hace falta aceptar los términos.");
  // Absent and false are both refused; only an explicit true passes.
  if (booleano_opcional(c, "declaraTelefonosDeLaEmpresa") != true)
    falla_datos("declaraTelefonosDeLaEmpresa", "Para registrar la empresa hace falta esta declaración.");
  std::string tipo = texto_opcional(c, "tipo", 20).value_or("escritorio");
  if (tipo != "escritorio" && tipo != "web") falla_datos("tipo", "El dato «tipo» es escritorio o web.");
  std::string etiqueta = recortar(texto_opcional(c, "etiqueta", 120).value_or(""));
  if (etiqueta.empty()) etiqueta = tipo == "web" ? "Navegador" : "Computadora";
  auto codigo = texto_opcional(c, "codigo", 20);

  // Uses the same count as sign-in, so guessing the password of an existing account through this
  // form runs into the same limit. New e-mails are counted too, and their row is cleared when the
  // registration succeeds.
  Leida l = contar_y_leer(p.servidor, correo);
  if (l.intento.espera > 0)
    return Respuesta::error(429, "espera", mensaje_espera(l.intento.espera), Json{{"segundos", l.intento.espera}});
  // An e-mail that already has an account registers the business in that account, proven by
  // its password (and second factor), never by the e-mail alone.
  bool claveBien = !l.cuenta || clave_correcta(clave, l.cuenta->texto("clave_hash"));

  // Filled inside the transaction and used after it. It stays empty on every error return, and
  // mandar_codigo then sends nothing.
  std::string codigoVerificacion;
  Respuesta r = p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    std::string cuentaId;
    if (l.cuenta) {
      if (!claveBien)
        return Respuesta::error(401, "credenciales",
                                "Ese correo ya tiene una cuenta en Vantel y la contraseña no es la suya. Escribí la "
                                "contraseña de esa cuenta para crear la empresa en ella.");
      // Same order as in sign-in: the right password takes back its own row, and a wrong second
      // factor adds another.
      descontar_intento(bd, l.intento.id);
      cuentaId = l.cuenta->texto("id");
      if (l.cuenta->booleano("segundo_factor")) {
        if (!codigo || recortar(*codigo).empty())
          return Respuesta::error(401, "segundo_factor",
                                  "Ese correo ya tiene una cuenta con el segundo factor activo. Escribí el código de tu "
                                  "app para crear la empresa en esa cuenta.");
        if (!segundo_factor_correcto(bd, cuentaId, *codigo)) {
          anotar_intento_fallido(bd, correo);
          return Respuesta::error(401, "segundo_factor_invalido",
                                  "Ese código no sirve. Escribí el que muestra ahora la app, o uno de tus códigos de recuperación.");
        }
      }
    } else {
      // Only a new e-mail gets an account row. With an existing one, the name and password already
      // stored stay as they are, and the name in the form is used just as the actor in the
      // logbook.
      cuentaId = nuevo_id("cu");
      bd.ejecutar("INSERT INTO cuentas (id, nombre, correo, clave_hash, creada_at) VALUES (?, ?, ?, ?, ?)",
                  {cuentaId, nombre, correo, hash_de_clave(secreto_entregado("clave", clave)), ahora_iso()});
    }
    static const std::map<std::string, std::pair<std::string, std::string>> paises = {
        {"HN", {"HNL", "America/Tegucigalpa"}}, {"SV", {"USD", "America/El_Salvador"}},
        {"GT", {"GTQ", "America/Guatemala"}},   {"NI", {"NIO", "America/Managua"}},
        {"CR", {"CRC", "America/Costa_Rica"}}};
    std::string negocioId = nuevo_id("ng");
    // The name people know, for the logbook text. A blank trade name falls back to the legal one.
    std::string visible = comercial && !recortar(*comercial).empty() ? recortar(*comercial) : razon;
    // A trade name not sent is stored as null, but one sent blank becomes an empty text. Queries
    // that show the name therefore treat both as missing.
    bd.ejecutar("INSERT INTO negocios (id, razon_social, nombre_comercial, pais, moneda, zona_horaria, telefono,"
                " documento_fiscal, creado_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {negocioId, razon, comercial ? Valor(recortar(*comercial)) : Valor(), pais, paises.at(pais).first,
                 paises.at(pais).second, telefono ? Valor(recortar(*telefono)) : Valor(), documento, ahora_iso()});
    // This role is what reenviar_verificacion searches for when it needs someone to send the code
    // to.
    bd.ejecutar("INSERT INTO membresias (id, cuenta_id, negocio_id, rol, creada_at) VALUES (?, ?, ?, 'DUENO', ?)",
                {nuevo_id("me"), cuentaId, negocioId, ahora_iso()});
    bitacora(bd, {.negocioId = negocioId,
                  .evento = "NEGOCIO_REGISTRADO",
                  .texto = "Registró la empresa " + visible,
                  .actor = {"usuario", cuentaId, nombre},
                  .datos = Json{{"terminos", (*terminos)["version"]}}});
    codigoVerificacion = emitir_codigo(bd, cuentaId, negocioId, kVerificar, correo);
    bd.ejecutar("DELETE FROM intentos_entrada WHERE correo = ?", {correo});
    return respuesta_con_sesion(bd, abrir_sesion(bd, cuentaId, negocioId, tipo, etiqueta), tipo);
  });
  // After the transaction, so no mail leaves with a code that was not stored and the storage is
  // not held while sending.
  mandar_codigo(p.servidor, correo, kVerificar, codigoVerificacion);
  return r;
}

Respuesta verificar_correo(Pedido& p) {
  const Sesion& s = p.sesion();
  std::string codigo = texto_requerido(p.cuerpo(), "codigo", 20);
  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    // Looked up by business, not by account, because a resend issues the code to the owner's
    // account, which may not be the one signed in.
    if (auto e = comprobar_codigo(bd, kVerificar, codigo, "negocio_id = ?", {s.negocioId})) return *e;
    bd.ejecutar("UPDATE negocios SET correo_verificado = 1 WHERE id = ?", {s.negocioId});
    bd.ejecutar("UPDATE cuentas SET correo_verificado = 1 WHERE id = ?", {s.cuentaId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "CORREO_VERIFICADO", .texto = "Verificó el correo de la empresa",
                  .actor = s.actor()});
    return Respuesta::json(respuesta_de_sesion(bd, s.id));
  });
}

Respuesta reenviar_verificacion(Pedido& p) {
  const Sesion& s = p.sesion();
  p.cuerpo_o_vacio();
  std::string para, codigo;
  Respuesta r = p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    auto n = bd.fila("SELECT correo_verificado FROM negocios WHERE id = ?", {s.negocioId});
    if (n && n->booleano("correo_verificado"))
      return Respuesta::error(409, "ya_verificado", "El correo de la empresa ya está verificado.");
    // The code goes to the business's owner, who registered it.
    auto d = bd.fila("SELECT c.id, c.correo FROM membresias m JOIN cuentas c ON c.id = m.cuenta_id"
                     " WHERE m.negocio_id = ? AND m.rol = 'DUENO' AND m.activo = 1 ORDER BY m.creada_at LIMIT 1",
                     {s.negocioId});
    if (!d) return Respuesta::error(409, "sin_titular", "La empresa no tiene un titular a quien mandarle el código.");
    // Any wait other than 0 enters here. It is measured on the owner's address, so requests from
    // different people in the business share it.
    if (auto e = espera_de_envio(bd, d->texto("correo"), kVerificar))
      return Respuesta::error(429, "espera", mensaje_espera(e), Json{{"segundos", e}});
    para = d->texto("correo");
    // Issued in the name of the owner, replacing the earlier live code of that owner for this
    // business.
    codigo = emitir_codigo(bd, d->texto("id"), s.negocioId, kVerificar, para);
    return Respuesta::vacia(204);
  });
  mandar_codigo(p.servidor, para, kVerificar, codigo);
  return r;
}

// ---------------------------------------------------------------- password reset

Respuesta restablecer_pedir(Pedido& p) {
  std::string correo = minusculas(recortar(texto_requerido(p.cuerpo(), "correo", 254)));
  if (!correo_valido(correo)) falla_datos("correo", "Escribí el correo de tu usuario.");
  std::string codigo;
  // The answer is the same whether or not the account exists; the wait too.
  Respuesta r = p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    if (auto e = espera_de_envio(bd, correo, kRestablecer))
      return Respuesta::error(429, "espera", mensaje_espera(e), Json{{"segundos", e}});
    auto cuenta = bd.fila("SELECT id FROM cuentas WHERE correo = ?", {correo});
    // An unknown address leaves the same mark in envios_correo as a real one, so a second request
    // within the minute gets the same 429 in both cases. `codigo` stays empty and no mail goes
    // out.
    if (cuenta)
      codigo = emitir_codigo(bd, cuenta->texto("id"), std::nullopt, kRestablecer, correo);
    else
      bd.ejecutar("INSERT INTO envios_correo (destino, proposito, cuando) VALUES (?, ?, ?)", {correo, kRestablecer, ahora_iso()});
    return Respuesta::vacia(204);
  });
  mandar_codigo(p.servidor, correo, kRestablecer, codigo);
  return r;
}

Respuesta restablecer_confirmar(Pedido& p) {
  const Json& c = p.cuerpo();
  std::string correo = minusculas(recortar(texto_requerido(c, "correo", 254)));
  std::string codigo = texto_requerido(c, "codigo", 20);
  std::string nueva = texto_requerido(c, "claveNueva", 200);
  if (largo_utf8(nueva) < 8) falla_datos("claveNueva", "Usá al menos 8 caracteres.");
  // Hashing is slow on purpose, so it is done before the transaction, even though the code may
  // turn out to be wrong.
  std::string hash = hash_de_clave(secreto_entregado("clave", nueva));
  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    auto cuenta = bd.fila("SELECT id FROM cuentas WHERE correo = ?", {correo});
    // The same status, error name and text as a wrong code in comprobar_codigo, so this reply does
    // not announce that the account is missing.
    if (!cuenta)
      return Respuesta::error(422, "codigo_invalido", "Ese código no es el que te mandamos. Revisalo y volvé a intentar.");
    std::string id = cuenta->texto("id");
    if (auto e = comprobar_codigo(bd, kRestablecer, codigo, "cuenta_id = ?", {id})) return *e;
    bd.ejecutar("UPDATE cuentas SET clave_hash = ? WHERE id = ?", {hash, id});
    // Whoever held a session under the old password has to sign in again. There is no current
    // session to keep here, unlike in cambiar_clave.
    cerrar_sesiones_de(bd, id);
    // Someone who was made to wait after too many wrong passwords can sign in at once with the new
    // one.
    bd.ejecutar("DELETE FROM intentos_entrada WHERE correo = ?", {correo});
    return Respuesta::vacia(204);
  });
}

// ---------------------------------------------------------------- second factor

Respuesta segundo_factor_iniciar(Pedido& p) {
  const Sesion& s = p.sesion();
  p.cuerpo_o_vacio();
  std::string secreto = secreto_entregado("secreto-totp", nuevo_secreto_totp()), codigo;
  Respuesta r = p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    auto c = bd.fila("SELECT segundo_factor FROM cuentas WHERE id = ?", {s.cuentaId});
    if (c && c->booleano("segundo_factor"))
      return Respuesta::error(409, "segundo_factor_activo", "Ya tenés el segundo factor activo.");
    // Kept apart from totp_secreto, so the account is not yet protected by a secret its owner may
    // never have scanned. Starting again overwrites it, and the earlier QR code stops serving.
    bd.ejecutar("UPDATE cuentas SET totp_pendiente = ? WHERE id = ?", {secreto, s.cuentaId});
    codigo = emitir_codigo(bd, s.cuentaId, std::nullopt, kSegundoFactor, s.correo);
    std::string etiqueta = "Vantel:" + s.correo;
    // The key URI that authenticator apps read from a QR code. Its six digits match the length
    // segundo_factor_correcto expects, and the algorithm and period must agree with paso_totp.
    std::string uri = "otpauth://totp/" + etiqueta + "?secret=" + secreto + "&issuer=Vantel&algorithm=SHA1&digits=6&period=30";
    return Respuesta::json(Json{{"uri", uri}, {"secreto", secreto}});
  });
  mandar_codigo(p.servidor, s.correo, kSegundoFactor, codigo);
  return r;
}

Respuesta segundo_factor_confirmar(Pedido& p) {
  const Sesion& s = p.sesion();
  const Json& c = p.cuerpo();
  // Reduced to digits here because codigo_de_app_correcto takes the code as it comes, without
  // normalising it.
  std::string app = digitos_de(texto_requerido(c, "codigo", 20));
  std::string correo = texto_requerido(c, "codigoCorreo", 20);
  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    auto f = bd.fila("SELECT totp_pendiente, segundo_factor FROM cuentas WHERE id = ?", {s.cuentaId});
    if (!f || f->booleano("segundo_factor"))
      return Respuesta::error(409, "segundo_factor_activo", "Ya tenés el segundo factor activo.");
    if (f->nulo("totp_pendiente"))
      return Respuesta::error(409, "sin_preparar", "Empezá de nuevo: tocá «Activar el segundo factor» para ver el código QR.");
    // Checked against the pending secret, which proves that the app really holds it before sign-in
    // starts to depend on it.
    if (!codigo_de_app_correcto(bd, s.cuentaId, f->texto("totp_pendiente"), app))
      return Respuesta::error(422, "codigo_invalido",
                              "El código de la app no coincide. Fijate que sea el que muestra ahora y volvé a intentar.");
    // A separate error name lets the form tell which of its two codes was wrong.
    if (auto e = comprobar_codigo(bd, kSegundoFactor, correo, "cuenta_id = ?", {s.cuentaId}, "codigo_correo_invalido"))
      return *e;
    // In an UPDATE the right-hand sides see the row as it was, so totp_secreto receives the
    // pending value even though the same statement clears it.
    bd.ejecutar("UPDATE cuentas SET segundo_factor = 1, totp_secreto = totp_pendiente, totp_pendiente = NULL WHERE id = ?",
                {s.cuentaId});
    // Created together with the activation, so an account never has the second factor on without a
    // set of recovery codes.
    auto codigos = nuevos_codigos_recuperacion(bd, s.cuentaId);
    bitacora(bd, {.negocioId = s.negocioId, .evento = "SEGUNDO_FACTOR_ACTIVADO", .texto = "Activó el segundo factor",
                  .actor = s.actor()});
    return Respuesta::json(Json{{"codigosRecuperacion", codigos}});
  });
}

Respuesta segundo_factor_codigos(Pedido& p) {
  const Sesion& s = p.sesion();
  std::string codigo = texto_requerido(p.cuerpo(), "codigo", 20);
  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    auto f = bd.fila("SELECT totp_secreto, segundo_factor FROM cuentas WHERE id = ?", {s.cuentaId});
    if (!f || !f->booleano("segundo_factor"))
      return Respuesta::error(409, "sin_segundo_factor", "Tu usuario no tiene el segundo factor activo.");
    // Calls the app check directly, so recovery codes are not looked up here: a new set requires
    // the app itself.
    if (!codigo_de_app_correcto(bd, s.cuentaId, f->texto("totp_secreto"), digitos_de(codigo)))
      return Respuesta::error(422, "codigo_invalido", "Ese código no sirve. Escribí el que muestra ahora la app.");
    auto codigos = nuevos_codigos_recuperacion(bd, s.cuentaId);
    bitacora(bd, {.negocioId = s.negocioId, .evento = "CODIGOS_RECUPERACION_NUEVOS",
                  .texto = "Generó códigos de recuperación nuevos", .actor = s.actor()});
    return Respuesta::json(Json{{"codigosRecuperacion", codigos}});
  });
}

Respuesta segundo_factor_quitar(Pedido& p) {
  const Sesion& s = p.sesion();
  const Json& c = p.cuerpo();
  std::string clave = texto_requerido(c, "clave", 200);
  std::string codigo = texto_requerido(c, "codigo", 20);
  // Read in a short transaction of its own so that the slow password check below does not hold the
  // storage.
  auto hash = p.servidor.transaccion([&](Bd& bd) { return bd.fila("SELECT clave_hash FROM cuentas WHERE id = ?", {s.cuentaId}); });
  if (!hash || !clave_correcta(clave, hash->texto("clave_hash")))
    return Respuesta::error(422, "clave_incorrecta", "La contraseña no es correcta.");
  return p.servidor.transaccion([&](Bd& bd) -> Respuesta {
    // Read again because another request may have removed the second factor while the password was
    // being checked.
    auto f = bd.fila("SELECT segundo_factor FROM cuentas WHERE id = ?", {s.cuentaId});
    if (!f || !f->booleano("segundo_factor"))
      return Respuesta::error(409, "sin_segundo_factor", "Tu usuario no tiene el segundo factor activo.");
    // Recovery codes are accepted here, so someone who lost the phone can still turn the second
    // factor off.
    if (!segundo_factor_correcto(bd, s.cuentaId, codigo))
      return Respuesta::error(422, "codigo_invalido",
                              "Ese código no sirve. Escribí el que muestra ahora la app, o uno de tus códigos de recuperación.");
    // totp_ultimo_paso is left alone, so a later set-up still refuses steps that were already
    // used.
    bd.ejecutar("UPDATE cuentas SET segundo_factor = 0, totp_secreto = NULL WHERE id = ?", {s.cuentaId});
    bd.ejecutar("DELETE FROM codigos_recuperacion WHERE cuenta_id = ?", {s.cuentaId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "SEGUNDO_FACTOR_QUITADO", .texto = "Quitó el segundo factor",
                  .actor = s.actor()});
    return Respuesta::vacia(204);
  });
}

// ---------------------------------------------------------------- password change

Respuesta cambiar_clave(Pedido& p) {
  const Sesion& s = p.sesion();
  const Json& c = p.cuerpo();
  std::string actual = texto_requerido(c, "claveActual", 200);
  std::string nueva = texto_requerido(c, "claveNueva", 200);
  if (largo_utf8(nueva) < 8) falla_datos("claveNueva", "La clave necesita al menos 8 caracteres.");
  auto hash = p.servidor.transaccion([&](Bd& bd) { return bd.fila("SELECT clave_hash FROM cuentas WHERE id = ?", {s.cuentaId}); });
  if (!hash || !clave_correcta(actual, hash->texto("clave_hash")))
    return Respuesta::error(422, "clave_incorrecta", "La clave actual no es correcta.");
  // Hashed only after the current password proves right, and outside any transaction, like the
  // check above.
  std::string nuevoHash = hash_de_clave(secreto_entregado("clave", nueva));
  return p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("UPDATE cuentas SET clave_hash = ? WHERE id = ?", {nuevoHash, s.cuentaId});
    // Passes the current session's id along, which restablecer_confirmar cannot do because it runs
    // without one.
    cerrar_sesiones_de(bd, s.cuentaId, s.id);
    bitacora(bd, {.negocioId = s.negocioId, .evento = "CLAVE_CAMBIADA", .texto = "Cambió su clave", .actor = s.actor()});
    return Respuesta::vacia(204);
  });
}

}  // namespace

void tablas_auth(Tablas& t) {
  // intentos_entrada and codigos_correo refer to people differently: attempts go by e-mail with no
  // reference to an account, since unknown addresses are counted too. In codigos_correo a code is
  // live while usado_at and reemplazado_at are both null, and negocio_id is null for codes that
  // concern only the account.
  t.migracion(1, R"sql(
CREATE TABLE pases (hash TEXT PRIMARY KEY, cuenta_id TEXT NOT NULL REFERENCES cuentas(id),
  vence_at TEXT NOT NULL, usado_at TEXT);
CREATE TABLE intentos_entrada (id INTEGER PRIMARY KEY, correo TEXT NOT NULL, cuando TEXT NOT NULL);
CREATE INDEX intentos_entrada_correo ON intentos_entrada (correo, cuando);
CREATE TABLE codigos_correo (id INTEGER PRIMARY KEY, cuenta_id TEXT NOT NULL REFERENCES cuentas(id),
  negocio_id TEXT, proposito TEXT NOT NULL, hash TEXT NOT NULL, vence_at TEXT NOT NULL, usado_at TEXT,
  reemplazado_at TEXT, creado_at TEXT NOT NULL, intentos INTEGER NOT NULL DEFAULT 0);
)sql");
  // The step of the last app code accepted, so that code (or an older one) serves no more.
  t.migracion(2, "ALTER TABLE cuentas ADD COLUMN totp_ultimo_paso INTEGER;");
}

void tablas_cuenta(Tablas& t) {
  // Goes by address instead of by account, so that requests for addresses without an account can
  // be recorded as well. The index follows the search in espera_de_envio: address, purpose, then
  // latest date.
  t.migracion(1, R"sql(
CREATE TABLE envios_correo (id INTEGER PRIMARY KEY, destino TEXT NOT NULL, proposito TEXT NOT NULL, cuando TEXT NOT NULL);
CREATE INDEX envios_correo_destino ON envios_correo (destino, proposito, cuando);
)sql");
}

// The handlers live in unnamed namespaces, so this table is their only way out of the file: a new
// one is unreachable until it has its line here.
void area_entrada(Area& a) {
  a.ruta("POST", "/api/auth/entrar", entrar);
  a.ruta("GET", "/api/auth/yo", yo);
  a.ruta("POST", "/api/auth/salir", salir);
  a.ruta("POST", "/api/auth/cambiar-negocio", cambiar_negocio);
  a.ruta("GET", "/api/auth/sesiones", sesiones);
  a.ruta("DELETE", "/api/auth/sesiones/:id", cerrar_una_sesion);
  a.ruta("POST", "/api/registro", registrar);
  a.ruta("POST", "/api/auth/verificar-correo", verificar_correo);
  a.ruta("POST", "/api/auth/verificar-correo/reenviar", reenviar_verificacion);
  a.ruta("POST", "/api/auth/restablecer/pedir", restablecer_pedir);
  a.ruta("POST", "/api/auth/restablecer/confirmar", restablecer_confirmar);
  a.ruta("POST", "/api/auth/segundo-factor/iniciar", segundo_factor_iniciar);
  a.ruta("POST", "/api/auth/segundo-factor/confirmar", segundo_factor_confirmar);
  a.ruta("POST", "/api/auth/segundo-factor/codigos", segundo_factor_codigos);
  a.ruta("DELETE", "/api/auth/segundo-factor", segundo_factor_quitar);
  a.ruta("POST", "/api/auth/clave", cambiar_clave);
}

}  // namespace simulado
