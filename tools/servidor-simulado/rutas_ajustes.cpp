// The settings' routes: the business's identity (name, phone, address, tax id), the lock-screen
// brand and its logo, the rescue accounts (the Google accounts that unlock a phone after a
// factory reset), the retention terms, the legal profile and the rights requests it answers; the
// business's users and the support staff's temporary access.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "servidor.h"

namespace simulado {
namespace {

// Serves the settings: company data, lock-screen brand and logo, rescue accounts, retention terms,
// rights requests, legal profile, users and support access. A handler first gets the session, in
// most cases by naming the permission it needs, then does its reads and writes inside
// p.servidor.transaccion. The changes also leave an entry through `bitacora`, and the answer is
// rebuilt from the stored rows by a *_json helper in most of them. Queries are tied to the
// session's business id, so an id from another business reads as nonexistent. area_ajustes maps
// the routes and tablas_ajustes creates the tables that belong to these screens.
std::string colapsar_espacios(const std::string& s) {
  std::string r;
  // A blank is only noted here and written when the next visible character arrives, so leading and
  // trailing blanks vanish and a run becomes one space: "  Los   Pinos " gives "Los Pinos".
  bool espacio = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      espacio = true;
      continue;
    }
    if (espacio && !r.empty()) r += ' ';
    espacio = false;
    r += c;
  }
  return r;
}

// Needs a session but no particular permission, so any signed-in user can read the company's data;
// changing it is what requires "negocio.editar".
Respuesta negocio(Pedido& p) {
  const Sesion& s = p.sesion();
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) { return negocio_json(bd, s.negocioId); }));
}

// A field of the PATCH: absent (nothing), null or empty (cleared) or a text within its limit.
struct Cambio {
  // False means the key was not sent and the column must stay as it is. Without this flag a PATCH
  // of one field would wipe the others.
  bool presente = false;
  // Empty while `presente` is true means "clear it", which is stored as NULL.
  std::optional<std::string> valor;
};

// With no key the result has `presente` false; null or "   " gives `presente` true without a
// value; " abc " gives "abc". The limit is counted in characters after trimming, so accents and
// outer blanks do not use it up.
Cambio campo_de_texto(const Json& c, const std::string& campo, std::size_t maximo, const std::string& demasiado) {
  Cambio r;
  if (!c.is_object() || !c.contains(campo)) return r;
  r.presente = true;
  const Json& v = c.at(campo);
  if (v.is_null()) return r;
  if (!v.is_string()) falla_datos(campo, "El dato «" + campo + "» tiene que ser un texto.");
  std::string t = recortar(v.get<std::string>());
  if (largo_utf8(t) > maximo) falla_datos(campo, demasiado);
  if (!t.empty()) r.valor = t;
  return r;
}

// All the fields are checked before the transaction starts, so one bad field rejects the request
// with nothing written.
Respuesta cambiar_negocio(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  const Json& c = p.cuerpo();
  // The wide limit of 400 is only a first barrier, since inner blanks are collapsed afterwards and
  // the real limit of 80 applies to the result: 90 characters with 15 surplus blanks end as 75 and
  // pass.
  Cambio nombre = campo_de_texto(c, "nombre", 400, "Hasta 80 letras.");
  if (nombre.presente) {
    std::string n = colapsar_espacios(nombre.valor.value_or(""));
    // The name is the one field that cannot be cleared: null or blanks become "" here, shorter
    // than the two letters required.
    if (largo_utf8(n) < 2) falla_datos("nombre", "La empresa necesita un nombre.");
    if (largo_utf8(n) > 80) falla_datos("nombre", "Hasta 80 letras.");
    nombre.valor = n;
  }
  Cambio telefono = campo_de_texto(c, "telefono", 30, "Hasta 30 caracteres.");
  Cambio direccion = campo_de_texto(c, "direccion", 200, "Hasta 200 caracteres.");
  Cambio documento = campo_de_texto(c, "documentoFiscal", 40, "Hasta 40 caracteres.");

  return p.servidor.transaccion([&](Bd& bd) {
    std::vector<std::string> cambiados;
    // Writes one column if its field was sent and notes the field's public name for the log. A
    // value equal to the old one is still written and listed.
    auto poner = [&](const Cambio& cambio, const char* columna, const char* campo) {
      if (!cambio.presente) return;
      // A column name cannot be bound as a parameter, so it is joined into the SQL; `columna` must
      // stay one of the literals passed below. The value itself is bound.
      bd.ejecutar(std::string("UPDATE negocios SET ") + columna + " = ? WHERE id = ?",
                  {cambio.valor ? Valor(*cambio.valor) : Valor(nullptr), s.negocioId});
      cambiados.push_back(campo);
    };
    poner(nombre, "nombre_comercial", "nombre");
    poner(telefono, "telefono", "telefono");
    poner(direccion, "direccion", "direccion");
    poner(documento, "documento_fiscal", "documentoFiscal");
    // A PATCH without known fields leaves no log entry and simply answers the current data.
    if (!cambiados.empty()) {
      Json lista = cambiados;
      bitacora(bd, {.negocioId = s.negocioId, .evento = "NEGOCIO_EDITADO", .texto = "Cambió los datos de la empresa",
                    .actor = s.actor(), .datos = Json{{"campos", lista}}});
    }
    return Respuesta::json(negocio_json(bd, s.negocioId));
  });
}

// ---------------------------------------------------------------- lock-screen brand

std::optional<std::string> color(const Json& c, const std::string& campo) {
  // Nothing is returned for a missing, non-text or malformed color, and the caller turns that into
  // one message. A value that passes comes out as "#" plus six capital hex digits, the form
  // luminancia depends on.
  auto it = c.find(campo);
  if (it == c.end() || !it->is_string()) return std::nullopt;
  std::string t = recortar(it->get<std::string>());
  auto hex = [](const std::string& x) { return std::all_of(x.begin(), x.end(), [](unsigned char ch) { return std::isxdigit(ch) != 0; }); };
  // The short form doubles each digit: "#abc" becomes "#aabbcc" and, after the last step,
  // "#AABBCC". It must be expanded before the length test below, which only admits seven
  // characters.
  if (t.size() == 4 && t[0] == '#' && hex(t.substr(1))) t = std::string("#") + t[1] + t[1] + t[2] + t[2] + t[3] + t[3];
  if (t.size() != 7 || t[0] != '#' || !hex(t.substr(1))) return std::nullopt;
  for (auto& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return t;
}

// The relative luminance of WCAG: each sRGB channel is made linear and the three are weighted,
// green the most. The result runs from 0 for #000000 to 1 for #FFFFFF. Only call it with what
// color() returned, because std::stoi throws when it finds no hex digits.
double luminancia(const std::string& c) {
  double r[3];
  for (int i = 0; i < 3; ++i) {
    // Skips the "#" and takes two digits per channel: positions 1, 3 and 5.
    double s = std::stoi(c.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
    r[i] = s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * r[0] + 0.7152 * r[1] + 0.0722 * r[2];
}

// An optional "+", then a digit, then 5 to 22 more characters that may be digits, spaces,
// parentheses or hyphens. "123456" passes with 5 after the first; "12345" has 4 and fails.
bool numero_valido(const std::string& n) {
  if (n.empty() || largo_utf8(n) > 24) return false;
  std::size_t i = n[0] == '+' ? 1 : 0;
  if (i >= n.size() || !std::isdigit(static_cast<unsigned char>(n[i]))) return false;
  // What follows the first digit. With a "+" the 24-character limit leaves at most 22 here;
  // without it, 24 characters would leave 23 and are refused, so the longest plain number has 23.
  std::size_t resto = n.size() - i - 1;
  if (resto < 5 || resto > 22) return false;
  for (std::size_t j = i + 1; j < n.size(); ++j) {
    char ch = n[j];
    if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != ' ' && ch != '(' && ch != ')' && ch != '-') return false;
  }
  return true;
}

// Unlike campo_de_texto, absent, null and blank all give "", because the brand is saved whole and
// there is no "leave as it was" to tell apart.
std::string texto_de_marca(const Json& c, const std::string& campo, std::size_t maximo, const std::string& demasiado) {
  auto it = c.find(campo);
  if (it == c.end() || it->is_null()) return "";
  if (!it->is_string()) falla_datos(campo, "El dato «" + campo + "» tiene que ser un texto.");
  std::string t = recortar(it->get<std::string>());
  if (largo_utf8(t) > maximo) falla_datos(campo, demasiado);
  return t;
}

// The brand is built from scratch out of the body and replaces the stored one entirely, so an
// optional field that is not sent ends up cleared. The three colors are required.
Respuesta cambiar_marca(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  const Json& c = p.cuerpo();
  Json marca = Json::object();
  marca["nombreVisible"] = texto_de_marca(c, "nombreVisible", 40, "El nombre que se ve va hasta 40 letras.");
  auto primario = color(c, "colorPrimario"), acento = color(c, "colorAcento"), fondo = color(c, "colorFondo");
  // All three colors are checked together and reported under `colorPrimario`; the optionals are
  // dereferenced right after, which needs falla_datos to throw.
  if (!primario || !acento || !fondo) falla_datos("colorPrimario", "Escribí los colores como #RRGGBB, por ejemplo #2E3646.");
  double a = luminancia(*primario), b = luminancia(*fondo);
  // The WCAG contrast ratio, from 1 for equal colors to 21 for black on white. Taking the larger
  // luminance on top makes it the same whichever color is darker. The accent color takes no part
  // in it.
  double r = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
  if (r < 3) {
    char texto[16];
    // Rounded down on purpose: 2.97 times 10 floors to 29 and shows as 2.9. Plain "%.1f" would
    // print 3.0 and the message would reject a ratio that looks like the minimum.
    std::snprintf(texto, sizeof texto, "%.1f", std::floor(r * 10) / 10);
    std::string razon = texto;
    // The message is in Spanish and shows the ratio with a decimal comma: "2,9:1".
    std::replace(razon.begin(), razon.end(), '.', ',');
    falla_datos("colorPrimario", "El color principal casi no se distingue del fondo (" + razon +
                                     ":1). Los teléfonos y el título no se van a poder leer: elegí un principal más oscuro o un fondo más claro.");
  }
  marca["colorPrimario"] = *primario;
  marca["colorAcento"] = *acento;
  marca["colorFondo"] = *fondo;
  Json telefonos = Json::array();
  if (auto it = c.find("telefonos"); it != c.end() && !it->is_null()) {
    if (!it->is_array()) falla_datos("telefonos", "Los teléfonos tienen que ser una lista.");
    if (it->size() > 3) falla_datos("telefonos", "Se muestran hasta 3 teléfonos.");
    // Counts from 1, since the number is used in the error messages to point at the phone the
    // person sees in the form.
    int n = 0;
    for (const auto& t : *it) {
      ++n;
      if (!t.is_object()) falla_datos("telefonos", "Los teléfonos tienen que ser una lista.");
      std::string numero = texto_de_marca(t, "numero", 24, "Revisá el número del teléfono " + std::to_string(n) + ": solo dígitos, espacios o guiones.");
      std::string etiqueta = texto_de_marca(t, "etiqueta", 24, "La etiqueta del teléfono " + std::to_string(n) + " va hasta 24 letras.");
      if (numero.empty()) falla_datos("telefonos", "Al teléfono " + std::to_string(n) + " le falta el número.");
      if (!numero_valido(numero)) falla_datos("telefonos", "Revisá el número del teléfono " + std::to_string(n) + ": solo dígitos, espacios o guiones.");
      Json fila = {{"numero", numero}};
      // An empty label is left out of the object, whereas an empty `whatsapp` or `mensajeBloqueo`
      // is stored as an explicit null; readers of the brand meet both forms.
      if (!etiqueta.empty()) fila["etiqueta"] = etiqueta;
      telefonos.push_back(fila);
    }
  }
  marca["telefonos"] = telefonos;
  std::string whatsapp = texto_de_marca(c, "whatsapp", 24, "Revisá el número de WhatsApp.");
  if (!whatsapp.empty() && !numero_valido(whatsapp)) falla_datos("whatsapp", "Revisá el número de WhatsApp.");
  marca["whatsapp"] = whatsapp.empty() ? Json(nullptr) : Json(whatsapp);
  std::string mensaje = texto_de_marca(c, "mensajeBloqueo", 240, "El mensaje de la pantalla va hasta 240 letras.");
  marca["mensajeBloqueo"] = mensaje.empty() ? Json(nullptr) : Json(mensaje);
  return p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("UPDATE negocios SET marca = ? WHERE id = ?", {marca.dump(), s.negocioId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "MARCA_EDITADA", .texto = "Cambió la pantalla de bloqueo", .actor = s.actor()});
    return Respuesta::json(negocio_json(bd, s.negocioId));
  });
}

// Strict base64: line breaks, blanks or a "data:" prefix make it fail, because ':' and blanks are
// not in the alphabet. Missing padding is tolerated, and an empty text gives empty bytes, not a
// failure.
std::optional<std::string> desde_base64(const std::string& t) {
  static const std::string alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  // `bits` is how far the next whole byte sits above the low end of `valor`; negative means more
  // letters are needed. With "TQ==", T (19) leaves bits at -2; Q (16) makes valor 1232 and bits 4,
  // and 1232 >> 4 is 77, the letter "M".
  int valor = 0, bits = -8;
  std::size_t relleno = 0;
  for (char ch : t) {
    if (ch == '=') {
      ++relleno;
      continue;
    }
    // Padding may only close the text, so any letter after the first "=" is refused.
    if (relleno) return std::nullopt;
    auto i = alfabeto.find(ch);
    if (i == std::string::npos) return std::nullopt;
    valor = (valor << 6) + static_cast<int>(i);
    bits += 6;
    if (bits >= 0) {
      // The mask keeps just the new byte; bits of bytes already written remain higher up in
      // `valor` and must not leak into this one.
      r.push_back(static_cast<char>((valor >> bits) & 0xFF));
      bits -= 8;
    }
  }
  if (relleno > 2) return std::nullopt;
  return r;
}

// The image type by its first bytes: PNG, JPEG or WebP.
std::string tipo_de_imagen(const std::string& b) {
  if (b.rfind(std::string("\x89PNG\r\n\x1a\n", 8), 0) == 0) return "image/png";
  // The casts matter where char is signed: 0xFF would be read as -1 and never match.
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return "image/jpeg";
  // Bytes 4 to 7 of a RIFF file hold its size and vary, so the check skips them and looks for
  // "WEBP" at position 8.
  if (b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) return "image/webp";
  return "";
}

// Any session may read the logo. It is answered as a data URL assembled from the stored type and
// base64 text, ready to be used as an image source; the PUT takes only the base64 part.
Respuesta leer_logo(Pedido& p) {
  const Sesion& s = p.sesion();
  return p.servidor.transaccion([&](Bd& bd) {
    auto f = bd.fila("SELECT tipo, datos FROM logos WHERE negocio_id = ?", {s.negocioId});
    if (!f) falla_no_existe("La empresa no tiene logo.");
    return Respuesta::json(Json{{"tipo", f->texto("tipo")}, {"datos", "data:" + f->texto("tipo") + ";base64," + f->texto("datos")}});
  });
}

Respuesta poner_logo(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  const Json& c = p.cuerpo();
  // This limit is on the base64 text, a third longer than the image. An image of exactly 256 KB
  // takes 349,528 characters and fits in the 409,600 allowed; the slack lets a slightly larger one
  // get through to the clearer size message below.
  std::string datos = texto_requerido(c, "datos", 400 * 1024);
  auto bytes = desde_base64(datos);
  if (!bytes) falla_datos("datos", "El logo tiene que ser una imagen PNG, JPG o WebP.");
  std::string tipo = tipo_de_imagen(*bytes);
  // The content decides the type, whatever the name or the declared type say.
  if (tipo.empty()) falla_datos("datos", "El logo tiene que ser una imagen PNG, JPG o WebP.");
  // Measured on the decoded bytes, not on the text. The size in the message is rounded up, so an
  // image one byte over shows 257 KB and not a puzzling 256.
  if (bytes->size() > 256 * 1024)
    falla_datos("datos", "El logo pesa " + std::to_string((bytes->size() + 1023) / 1024) + " KB y el máximo es 256 KB. Exportalo más chico o en PNG.");
  return p.servidor.transaccion([&](Bd& bd) {
    // The bytes are encoded again instead of storing the text received, so what is saved has
    // regular padding even if the upload lacked it. One logo per business: a new one replaces the
    // old.
    bd.ejecutar("INSERT INTO logos (negocio_id, tipo, datos, subido_at) VALUES (?, ?, ?, ?) ON CONFLICT (negocio_id) DO UPDATE SET"
                " tipo = excluded.tipo, datos = excluded.datos, subido_at = excluded.subido_at",
                {s.negocioId, tipo, base64(*bytes), ahora_iso()});
    // The flag on negocios repeats what the logos table knows, so it has to be set here and
    // cleared in quitar_logo, in the same transaction as the row.
    bd.ejecutar("UPDATE negocios SET tiene_logo = 1 WHERE id = ?", {s.negocioId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "LOGO_SUBIDO", .texto = "Subió el logo de la pantalla de bloqueo", .actor = s.actor()});
    return Respuesta::json(negocio_json(bd, s.negocioId));
  });
}

// Can be repeated: without a logo the DELETE touches nothing and the call still succeeds, though
// it does add another log entry.
Respuesta quitar_logo(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  return p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("DELETE FROM logos WHERE negocio_id = ?", {s.negocioId});
    bd.ejecutar("UPDATE negocios SET tiene_logo = 0 WHERE id = ?", {s.negocioId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "LOGO_QUITADO", .texto = "Quitó el logo de la pantalla de bloqueo", .actor = s.actor()});
    return Respuesta::json(negocio_json(bd, s.negocioId));
  });
}

// ---------------------------------------------------------------- rescue accounts

constexpr int kMaximoCuentas = 2;

// Accounts come in the order they were given in the last change, by `orden`. `confirmacion` is
// null until the business has accepted the risk, which the accounts route requires before it
// stores any.
Json ajustes_json(Bd& bd, const std::string& negocioId) {
  Json cuentas = Json::array();
  for (const auto& f : bd.filas("SELECT numero, correo, conectada_el FROM cuentas_rescate WHERE negocio_id = ? ORDER BY orden", {negocioId}))
    cuentas.push_back({{"numero", f.texto("numero")}, {"correo", f.json("correo")}, {"conectadaEl", f.json("conectada_el")}});
  auto c = bd.fila("SELECT confirmado_el FROM confirmaciones_muro WHERE negocio_id = ?", {negocioId});
  return Json{{"cuentasRescate", cuentas},
              {"maximoCuentas", kMaximoCuentas},
              {"confirmacion", c ? Json{{"confirmadoEl", c->texto("confirmado_el")}} : Json(nullptr)}};
}

// Either permission is enough to look; changing the accounts or accepting the risk takes
// "negocio.cuentasRescate".
Respuesta ajustes(Pedido& p) {
  const Sesion& s = p.requiere_alguno({"negocio.editar", "negocio.cuentasRescate"});
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) { return ajustes_json(bd, s.negocioId); }));
}

// Takes the full list, not a change to it: an account that is not in the body is removed. The
// shape of the list is checked first, and the rules that depend on stored data inside the
// transaction.
Respuesta cambiar_cuentas(Pedido& p) {
  const Sesion& s = p.requiere("negocio.cuentasRescate");
  const Json& c = p.cuerpo();
  auto it = c.find("cuentas");
  if (it == c.end() || !it->is_array()) falla_datos("cuentas", "Falta la lista de cuentas.");
  if (it->size() > kMaximoCuentas)
    falla_datos("cuentas", "Vantel guarda hasta " + std::to_string(kMaximoCuentas) + " cuentas. Quitá una para agregar otra.");
  struct Cuenta {
    std::string numero;
    std::optional<std::string> correo, conectadaEl;
  };
  std::vector<Cuenta> cuentas;
  for (const auto& x : *it) {
    if (!x.is_object()) falla_datos("cuentas", "Cada cuenta tiene que ser un objeto.");
    std::string numero = recortar(texto_requerido(x, "numero", 40));
    if (!std::all_of(numero.begin(), numero.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; }))
      falla_datos("cuentas", "El número de la cuenta de Google tiene que ser de dígitos.");
    auto correo = texto_opcional(x, "correo", 254);
    // Two accounts are the same when their number matches, whatever the mail says. Catching it
    // here gives a clear 409 before the table's primary key (business, number) would reject the
    // second insert.
    for (const auto& y : cuentas)
      if (y.numero == numero)
        throw Fallo(409, "cuenta_repetida", "Esa cuenta (" + correo.value_or(numero) +
                                                ") ya está puesta. La segunda tiene que ser una cuenta distinta: si son la misma, no hay repuesto.");
    cuentas.push_back({numero, correo, texto_opcional(x, "conectadaEl", 40)});
  }
  return p.servidor.transaccion([&](Bd& bd) {
    auto antes = bd.filas("SELECT numero FROM cuentas_rescate WHERE negocio_id = ?", {s.negocioId});
    // An empty list is refused only if there are accounts to lose; with none stored it goes
    // through and leaves things as they were.
    if (cuentas.empty() && !antes.empty())
      throw Fallo(409, "unica_cuenta", "No se puede quitar la única cuenta: conectá primero la nueva y recién después quitá la vieja.");
    // Tested for any non-empty list, not just the first one, so no accounts can be saved without a
    // confirmation on record.
    if (!cuentas.empty() && !bd.fila("SELECT confirmado_el FROM confirmaciones_muro WHERE negocio_id = ?", {s.negocioId}))
      throw Fallo(409, "falta_confirmacion", "Antes de la primera cuenta hay que aceptar que, si se pierde, los equipos restablecidos quedan inservibles.");
    // The dates must be read before the DELETE below, since the rows are then rebuilt from the
    // body and the stored date would be gone.
    std::map<std::string, std::string> conectadas;
    for (const auto& f : bd.filas("SELECT numero, conectada_el FROM cuentas_rescate WHERE negocio_id = ?", {s.negocioId}))
      conectadas[f.texto("numero")] = f.texto("conectada_el");
    // Deleting and inserting again drops the removed accounts and renumbers `orden` from 1 in one
    // go.
    bd.ejecutar("DELETE FROM cuentas_rescate WHERE negocio_id = ?", {s.negocioId});
    int orden = 0;
    for (const auto& x : cuentas) {
      // A new account (no date yet) is connected now; a kept one keeps its date.
      std::string cuando = conectadas.count(x.numero) ? conectadas[x.numero] : ahora_iso();
      bd.ejecutar("INSERT INTO cuentas_rescate (negocio_id, numero, correo, conectada_el, orden) VALUES (?, ?, ?, ?, ?)",
                  {s.negocioId, x.numero, x.correo ? Valor(*x.correo) : Valor(nullptr), cuando, ++orden});
    }
    // Counts the phones still managed and, among them, those below Android 11. SQLite's CAST takes
    // the leading digits, so "10.1" counts as 10; a phone with no version recorded falls into the
    // ELSE and is not counted as old.
    auto en_uso = bd.fila("SELECT COUNT(*) AS n, SUM(CASE WHEN CAST(android_version AS INTEGER) < 11 THEN 1 ELSE 0 END) AS viejos"
                          " FROM equipos WHERE negocio_id = ? AND released_at IS NULL",
                          {s.negocioId});
    // `encolados` starts as the total; the old phones are subtracted in the answer. With 12 phones
    // of which 3 are old it reports 9 queued and 3 without support.
    std::int64_t encolados = en_uso ? en_uso->entero("n") : 0, sinSoporte = en_uso ? en_uso->entero("viejos") : 0;
    bitacora(bd, {.negocioId = s.negocioId, .evento = "CUENTAS_RESCATE", .texto = "Cambió las cuentas de rescate (" + std::to_string(cuentas.size()) + ")",
                  .actor = s.actor()});
    Json r = ajustes_json(bd, s.negocioId);
    return Respuesta::json(Json{{"cuentasRescate", r["cuentasRescate"]},
                                {"propagacion", {{"encolados", encolados - sinSoporte}, {"sinSoporte", sinSoporte}}}});
  });
}

// The first acceptance stands: on a repeat, DO NOTHING keeps the original date and account, and
// the answer shows that first date. The log does get an entry each time.
Respuesta confirmar_muro(Pedido& p) {
  const Sesion& s = p.requiere("negocio.cuentasRescate");
  return p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("INSERT INTO confirmaciones_muro (negocio_id, confirmado_el, cuenta_id) VALUES (?, ?, ?) ON CONFLICT (negocio_id) DO NOTHING",
                {s.negocioId, ahora_iso(), s.cuentaId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "CONFIRMACION_MURO", .texto = "Aceptó el riesgo de las cuentas de rescate", .actor = s.actor()});
    return Respuesta::json(Json{{"confirmacion", ajustes_json(bd, s.negocioId)["confirmacion"]}});
  });
}

// ---------------------------------------------------------------- retention and rights

struct Plazo {
  const char* clave;
  // Days used when nothing is stored, then the lowest and highest that cambiar_retencion accepts,
  // both included.
  int fabrica, minimo, maximo;
};
// The keys double as field names in the request, the stored JSON and the answer, so renaming one
// would orphan the values already saved. `bitacoraDias` has its default at its minimum, so it can
// only be lengthened; `bajaDias` admits 0.
constexpr Plazo kPlazos[] = {{"ubicacionDias", 30, 1, 90},
                             {"usoDias", 90, 7, 365},
                             {"intentosDias", 30, 1, 90},
                             {"bitacoraDias", 730, 730, 1825},
                             {"bajaDias", 7, 0, 30}};

// Falls back key by key: a business without a row, or whose stored terms lack one of the keys,
// gets the default for it. The three suspension fields are only read in these settings, never
// changed by them.
Json retencion_json(Bd& bd, const std::string& negocioId) {
  auto f = bd.fila("SELECT * FROM retenciones WHERE negocio_id = ?", {negocioId});
  Json r = Json::object();
  Json guardados = f ? f->json_de("plazos") : Json::object();
  for (const auto& p : kPlazos) r[p.clave] = guardados.is_object() && guardados.contains(p.clave) ? guardados[p.clave] : Json(p.fabrica);
  r["suspendida"] = f && f->booleano("suspendida");
  r["suspendidaMotivo"] = f ? f->json("suspendida_motivo") : Json(nullptr);
  r["suspendidaDesde"] = f ? f->json("suspendida_desde") : Json(nullptr);
  return r;
}

Respuesta retencion(Pedido& p) {
  const Sesion& s = p.requiere_alguno({"negocio.editar", "bitacora.ver"});
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) { return retencion_json(bd, s.negocioId); }));
}

// All the terms must come in each request, unlike the PATCH of the company data; a missing one is
// an error and not "leave as it was". A number with decimals is refused too.
Respuesta cambiar_retencion(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  const Json& c = p.cuerpo();
  Json plazos = Json::object();
  for (const auto& x : kPlazos) {
    auto it = c.find(x.clave);
    if (it == c.end() || !it->is_number_integer()) falla_datos(x.clave, "Escribí la cantidad de días.");
    // Read as 64 bits before comparing, so a large number fails the range check instead of being
    // narrowed into a valid one.
    auto n = it->get<std::int64_t>();
    if (n < x.minimo || n > x.maximo)
      falla_datos(x.clave, "Entre " + std::to_string(x.minimo) + " y " + std::to_string(x.maximo) + " días.");
    plazos[x.clave] = n;
  }
  return p.servidor.transaccion([&](Bd& bd) {
    // On conflict only `plazos` is replaced, so a suspension recorded in the same row survives a
    // change of terms.
    bd.ejecutar("INSERT INTO retenciones (negocio_id, plazos) VALUES (?, ?) ON CONFLICT (negocio_id) DO UPDATE SET plazos = excluded.plazos",
                {s.negocioId, plazos.dump()});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "RETENCION_CAMBIADA", .texto = "Cambió cuánto se guarda cada dato", .actor = s.actor(),
                  .datos = plazos});
    return Respuesta::json(retencion_json(bd, s.negocioId));
  });
}

// Where a request came from: `agente` (the phone) or `panel` ("Mis datos"). Requests stored by
// the "Mis datos" route carry the asker's kind, EMPLEADO, which is the panel.
std::string origen_de(const std::string& guardado) {
  // Both spellings of the phone's origin are accepted; anything else, empty included, counts as
  // the panel.
  if (guardado == "agente" || guardado == "AGENTE") return "agente";
  return "panel";
}

// The row must bring `nombre` from the join with empleados as well as the columns of derechos;
// derechos and responder both select it that way.
Json derecho_json(const Fila& f) {
  return Json{{"id", f.texto("id")},
              {"empleado", {{"id", f.texto("empleado_id")}, {"nombre", f.json("nombre")}}},
              {"tipo", f.texto("tipo")},
              {"texto", f.json("texto")},
              {"origen", origen_de(f.texto("origen"))},
              {"estado", f.texto("estado")},
              {"createdAt", f.texto("created_at")},
              {"venceAt", f.texto("vence_at")},
              {"respuesta", f.json("respuesta")}};
}

Respuesta derechos(Pedido& p) {
  const Sesion& s = p.requiere("derechos.gestionar");
  std::string estado = p.consulta("estado").empty() ? "PENDIENTE" : p.consulta("estado");
  if (estado != "PENDIENTE" && estado != "RESPONDIDA" && estado != "todos") falla_datos("estado", "El filtro no existe.");
  // The cursor is a plain offset in text form. std::atoll gives 0 for text that is not a number
  // and the max stops negatives, so a bad cursor shows the first page.
  std::int64_t desde = p.consulta("cursor").empty() ? 0 : std::max<std::int64_t>(0, std::atoll(p.consulta("cursor").c_str()));
  constexpr std::int64_t kPagina = 20;
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    // LEFT JOIN keeps a request in the list even when its employee has no row any more; the name
    // then comes back null.
    std::string sql = "SELECT d.*, e.nombre FROM derechos d LEFT JOIN empleados e ON e.id = d.empleado_id WHERE d.negocio_id = ?";
    std::vector<Valor> v = {s.negocioId};
    if (estado != "todos") {
      sql += " AND d.estado = ?";
      v.push_back(estado);
    }
    // The id breaks ties between requests created at the same moment; without it their order could
    // change between pages and a row could be repeated or skipped.
    sql += " ORDER BY d.created_at DESC, d.id LIMIT ? OFFSET ?";
    // Asks for one row more than it shows, which tells if there is a next page without a second
    // count: 21 rows give 20 items and `siguiente` "20", exactly 20 rows give null.
    v.push_back(kPagina + 1);
    v.push_back(desde);
    Json items = Json::array();
    auto filas = bd.filas(sql, v);
    for (std::size_t i = 0; i < filas.size() && static_cast<std::int64_t>(i) < kPagina; ++i) items.push_back(derecho_json(filas[i]));
    Json r = {{"items", items}};
    r["siguiente"] = static_cast<std::int64_t>(filas.size()) > kPagina ? Json(std::to_string(desde + kPagina)) : Json(nullptr);
    return r;
  }));
}

// A request is answered once and the answer cannot be edited from here: a second attempt gets a
// 409. Reading the state and writing the answer share one transaction.
Respuesta responder(Pedido& p) {
  const Sesion& s = p.requiere("derechos.gestionar");
  std::string texto = recortar(texto_requerido(p.cuerpo(), "respuesta", 2000));
  if (largo_utf8(texto) < 3) falla_datos("respuesta", "Escribí la respuesta: la persona la lee en «Mis datos».");
  std::string id = p.param("id");
  return p.servidor.transaccion([&](Bd& bd) {
    // The business id in the condition makes a request of another business look nonexistent. The
    // UPDATE below can then go by id alone.
    auto f = bd.fila("SELECT estado, empleado_id FROM derechos WHERE id = ? AND negocio_id = ?", {id, s.negocioId});
    if (!f) falla_no_existe("Ese pedido no existe.");
    if (f->texto("estado") == "RESPONDIDA") throw Fallo(409, "ya_respondido", "Ese pedido ya está contestado.");
    bd.ejecutar("UPDATE derechos SET estado = 'RESPONDIDA', respuesta = ?, respondida_at = ? WHERE id = ?", {texto, ahora_iso(), id});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "DERECHO_RESPONDIDO", .texto = "Contestó un pedido de derechos", .actor = s.actor(),
                  .empleadoId = f->texto("empleado_id")});
    // Read again with the employee's name, which the first query did not fetch, so the answer has
    // the same shape as a row of the list.
    auto r = bd.fila("SELECT d.*, e.nombre FROM derechos d LEFT JOIN empleados e ON e.id = d.empleado_id WHERE d.id = ?", {id});
    return Respuesta::json(derecho_json(*r));
  });
}

// ---------------------------------------------------------------- legal profile (read by /api/negocio/legal)

bool fecha_valida(const std::string& t) {
  // Looks at the first ten characters only, so a full timestamp passes as well; cambiar_legal
  // keeps just those ten when it stores the date.
  if (t.size() < 10 || t[4] != '-' || t[7] != '-') return false;
  int a = std::atoi(t.substr(0, 4).c_str()), m = std::atoi(t.substr(5, 2).c_str()), d = std::atoi(t.substr(8, 2).c_str());
  static const int dias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The order of the tests matters: the month is known to be 1 to 12 before `dias[m - 1]` is read,
  // otherwise month 0 or 13 would index outside the table.
  return a >= 2000 && a <= 2100 && m >= 1 && m <= 12 && d >= 1 && d <= dias[m - 1];
}

// `propio` starts empty and replaces what was stored, so a section missing from the body goes back
// to the country's version. A check that fails throws before the INSERT, which comes after all of
// them.
Respuesta cambiar_legal(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  const Json& c = p.cuerpo();
  return p.servidor.transaccion([&](Bd& bd) {
    auto n = bd.fila("SELECT pais FROM negocios WHERE id = ?", {s.negocioId});
    // Only the first two letters of the stored country are used, the form perfil_de_fabrica
    // compares with; without a row it falls back to "HN".
    std::string pais = n ? n->texto("pais").substr(0, 2) : "HN";
    Json fabrica = perfil_de_fabrica(pais);
    Json propio = Json::object();
    // The notice: the business's own text, or null for the country's.
    if (auto it = c.find("avisoPrivacidad"); it != c.end() && !it->is_null()) {
      if (!it->is_string()) falla_datos("avisoPrivacidad", "El aviso tiene que ser un texto.");
      std::string t = recortar(it->get<std::string>());
      if (largo_utf8(t) < 40) falla_datos("avisoPrivacidad", "El aviso tiene que decir qué se registra y para qué: escribilo completo.");
      if (largo_utf8(t) > 4000) falla_datos("avisoPrivacidad", "El aviso admite hasta 4000 letras.");
      // Saving a text also dates it: `avisoVersion` becomes today even if the words are the same
      // as before. With the country's notice in force neither key is stored.
      propio["avisoPrivacidad"] = t;
      propio["avisoVersion"] = ahora_iso().substr(0, 10);
    }
    // Deadlines: only shorter than the country's.
    Json plazos = fabrica["plazosDerechos"];
    // `plazos` begins as a copy of the country's, so a right that the body does not mention keeps
    // its term, and a key outside that copy is refused.
    if (auto it = c.find("plazosDerechos"); it != c.end() && it->is_object()) {
      for (auto x = it->begin(); x != it->end(); ++x) {
        if (!plazos.contains(x.key())) falla_datos("plazosDerechos", "Ese derecho no existe.");
        if (!x->is_number_integer() || x->get<int>() < 1) falla_datos("plazosDerechos", "Escribí cuántos días hábiles.");
        int max = plazos[x.key()].get<int>();
        // The ceiling is the country's number: 5 days for CR and 10 elsewhere, so a 6 is refused
        // in CR and accepted in HN. Equal is allowed.
        if (x->get<int>() > max) falla_datos("plazosDerechos", "Hasta " + std::to_string(max) + ": la ley del país no deja dar más tiempo.");
        plazos[x.key()] = x->get<int>();
      }
      // The complete set is stored, not just the changed terms, because the merge at the end
      // replaces whole sections.
      propio["plazosDerechos"] = plazos;
    }
    // Consents: every purpose the country requires, plus the business's own.
    static const std::vector<std::string> orden = {"ADMINISTRACION", "USO_APPS", "UBICACION", "ALOJAMIENTO_FUERA"};
    if (auto it = c.find("consentimientosReq"); it != c.end() && it->is_array()) {
      std::set<std::string> pedidos;
      for (const auto& x : *it)
        if (x.is_string()) pedidos.insert(x.get<std::string>());
      // The country's requirements go back in even if the body left them out, so they cannot be
      // switched off: for HN, sending only USO_APPS stores ADMINISTRACION, USO_APPS and UBICACION.
      for (const auto& r : fabrica["consentimientosReq"]) pedidos.insert(r.get<std::string>());
      Json lista = Json::array();
      // Walking the fixed list gives the same order whatever the body's was, and silently drops
      // purposes that are not in it.
      for (const auto& f : orden)
        if (pedidos.count(f)) lista.push_back(f);
      propio["consentimientosReq"] = lista;
    }
    // Filings: the country's, with the date each was sent.
    if (auto it = c.find("avisosAutoridad"); it != c.end() && it->is_array()) {
      Json avisos = fabrica["avisosAutoridad"];
      // Goes over the country's filings and takes nothing but the date from the body, matched by
      // name; a filing the country does not have is ignored. Without a date, `enviadoAt` stays
      // null.
      for (auto& a : avisos) {
        a["enviadoAt"] = nullptr;
        for (const auto& x : *it)
          if (x.is_object() && x.value("nombre", "") == a.value("nombre", "")) {
            auto e = x.find("enviadoAt");
            if (e != x.end() && e->is_string() && !e->get<std::string>().empty()) {
              if (!fecha_valida(e->get<std::string>())) falla_datos("avisosAutoridad", "Revisá la fecha del aviso.");
              a["enviadoAt"] = e->get<std::string>().substr(0, 10);
            }
          }
      }
      propio["avisosAutoridad"] = avisos;
    }
    bd.ejecutar("INSERT INTO perfiles_legales (negocio_id, propio) VALUES (?, ?) ON CONFLICT (negocio_id) DO UPDATE SET propio = excluded.propio",
                {s.negocioId, propio.dump()});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "PERFIL_LEGAL", .texto = "Cambió el perfil legal de la empresa", .actor = s.actor()});
    // The business's sections are laid over the country's by top-level key. The answer carries
    // both sources and the merged result, so the page can show what was changed.
    Json efectivo = fabrica;
    for (auto it = propio.begin(); it != propio.end(); ++it) efectivo[it.key()] = it.value();
    return Respuesta::json(Json{{"pais", pais}, {"fabrica", fabrica}, {"propio", propio}, {"efectivo", efectivo}});
  });
}

}  // namespace

// ---------------------------------------------------------------- users and support
//
// The business's users (memberships of accounts) and the support staff's temporary access.
// The "may act on" rules of the page hold here too: nobody changes themselves from this list,
// only a DUENO or ADMIN manages users, an ADMIN never touches another DUENO or ADMIN, the only
// active DUENO keeps that role and stays active, and nobody here takes over the password or
// second factor of an account that also works for another business.

namespace {

// DUENO appears in neither set, so this list of roles can never create or promote one. Roles other
// than DUENO and ADMIN can grant nothing, and an unknown role name is refused for everyone.
bool puede_otorgar(const std::string& actor, const std::string& rol) {
  static const std::set<std::string> dueno = {"ADMIN", "RRHH", "SUPERVISOR", "AUDITOR", "EMPLEADO"};
  static const std::set<std::string> admin = {"RRHH", "SUPERVISOR", "AUDITOR", "EMPLEADO"};
  if (actor == "DUENO") return dueno.count(rol) > 0;
  if (actor == "ADMIN") return admin.count(rol) > 0;
  return false;
}

// Expects a row from SELECT_USUARIO and runs up to two more queries for it: the groups and the
// linked employee. `empleado` is null both when there is no link and when the linked row is not
// found.
Json usuario_json(Bd& bd, const Fila& f) {
  Json grupos = Json::array();
  for (const auto& g : bd.filas("SELECT g.id, g.nombre FROM membresia_grupos mg JOIN grupos g ON g.id = mg.grupo_id"
                                " WHERE mg.membresia_id = ? ORDER BY g.nombre",
                                {f.texto("id")}))
    grupos.push_back({{"id", g.texto("id")}, {"nombre", g.texto("nombre")}});
  Json empleado = nullptr;
  if (!f.texto("empleado_id").empty()) {
    auto e = bd.fila("SELECT id, nombre FROM empleados WHERE id = ?", {f.texto("empleado_id")});
    if (e) empleado = {{"id", e->texto("id")}, {"nombre", e->texto("nombre")}};
  }
  return Json{{"id", f.texto("id")},
              {"nombre", f.texto("nombre")},
              {"correo", f.texto("correo")},
              {"rol", f.texto("rol")},
              {"activo", f.booleano("activo")},
              {"ultimoIngresoAt", f.json("ultimo_ingreso_at")},
              {"segundoFactor", f.booleano("segundo_factor")},
              {"grupos", grupos},
              {"puedeUbicar", f.booleano("puede_ubicar")},
              {"empleado", empleado}};
}

// Ends without a condition so each caller can add its own WHERE. It includes m.cuenta_id, which is
// not sent to the page but which the permission checks need to recognise the user's account.
const char* SELECT_USUARIO =
    "SELECT m.id, m.cuenta_id, m.rol, m.activo, m.puede_ubicar, m.empleado_id, m.ultimo_ingreso_at,"
    " c.nombre, c.correo, c.segundo_factor FROM membresias m JOIN cuentas c ON c.id = m.cuenta_id";

// Looks up by membership id, not account id, within the session's business. The handlers call it
// again after writing, so the answer shows the stored state.
std::optional<Fila> usuario_de(Bd& bd, const Sesion& s, const std::string& id) {
  return bd.fila(std::string(SELECT_USUARIO) + " WHERE m.id = ? AND m.negocio_id = ?", {id, s.negocioId});
}

Respuesta listar(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Json items = Json::array();
    for (const auto& f : bd.filas(std::string(SELECT_USUARIO) + " WHERE m.negocio_id = ? ORDER BY c.nombre", {s.negocioId}))
      items.push_back(usuario_json(bd, f));
    return Json{{"items", items}};
  }));
}

// Validates the ids without writing. No list or null means no groups; an id that is malformed,
// inactive or from another business gets the same message in all cases.
std::vector<std::string> grupos_del_cuerpo(Bd& bd, const Sesion& s, const Json& c) {
  std::vector<std::string> ids;
  auto it = c.find("grupos");
  if (it == c.end() || it->is_null()) return ids;
  if (!it->is_array() || it->size() > 200) falla_datos("grupos", "Los grupos tienen que ser una lista.");
  for (const auto& g : *it) {
    if (!g.is_string() || !id_valido(g.get<std::string>())) falla_datos("grupos", "Hay un grupo que no existe.");
    std::string id = g.get<std::string>();
    if (!bd.fila("SELECT id FROM grupos WHERE id = ? AND negocio_id = ? AND activo = 1", {id, s.negocioId}))
      falla_datos("grupos", "Hay un grupo que no existe.");
    // A repeated id is skipped, so a group sent twice becomes one link.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

// Replaces the whole set; an empty list just removes them. The ids are inserted unchecked, so they
// must come from grupos_del_cuerpo.
void poner_grupos(Bd& bd, const std::string& membresiaId, const std::vector<std::string>& grupos) {
  bd.ejecutar("DELETE FROM membresia_grupos WHERE membresia_id = ?", {membresiaId});
  for (const auto& g : grupos) bd.ejecutar("INSERT INTO membresia_grupos (membresia_id, grupo_id) VALUES (?, ?)", {membresiaId, g});
}

// The password is not trimmed, unlike names and mails: blanks at its ends are part of it and count
// towards the eight characters.
std::string clave_nueva(const Json& c) {
  std::string clave = texto_requerido(c, "clave", 200);
  if (largo_utf8(clave) < 8) falla_datos("clave", "La clave necesita al menos 8 caracteres.");
  return clave;
}

// Adds a membership and, only when the mail is new, an account for it. The role is checked before
// any lookup, so someone who may not grant it learns nothing about existing mails.
Respuesta crear(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  const Json& c = p.cuerpo();
  std::string nombre = recortar(texto_requerido(c, "nombre", 80));
  std::string correo = minusculas(recortar(texto_requerido(c, "correo", 254)));
  if (!correo_valido(correo)) falla_datos("correo", "Escribí un correo completo.");
  std::string rol = texto_requerido(c, "rol", 30);
  if (!puede_otorgar(s.rol, rol)) throw Fallo(403, "rol_no_permitido", "Tu rol no puede dar ese rol.");
  std::string clave = clave_nueva(c);
  // Only a supervisor keeps this permission; for another role the flag is dropped without an
  // error.
  bool ubicar = rol == "SUPERVISOR" && booleano_opcional(c, "puedeUbicar").value_or(false);
  auto idem = texto_opcional(c, "idempotencia", 100);
  return p.servidor.transaccion([&](Bd& bd) {
    // The creation runs as a block handed to con_idempotencia together with the route and the key
    // the client sent, so the two have to stay inside the same transaction.
    return con_idempotencia(bd, s, "POST /api/usuarios", idem, [&] {
      // For a role other than SUPERVISOR the groups are ignored here, while a later PATCH with
      // groups for such a user is refused.
      std::vector<std::string> grupos = rol == "SUPERVISOR" ? grupos_del_cuerpo(bd, s, c) : std::vector<std::string>{};
      std::optional<std::string> empleadoId;
      // An EMPLOYEE-type user sees one person's data, so it must point to an active employee of
      // this business, and that person can have one user only; a deactivated user still counts.
      if (rol == "EMPLEADO") {
        empleadoId = texto_opcional(c, "empleadoId", 64);
        if (!empleadoId || !bd.fila("SELECT id FROM empleados WHERE id = ? AND negocio_id = ? AND activo = 1", {*empleadoId, s.negocioId}))
          falla_datos("empleadoId", "Elegí de quién son los datos que va a ver.");
        if (bd.fila("SELECT id FROM membresias WHERE negocio_id = ? AND empleado_id = ?", {s.negocioId, *empleadoId}))
          throw Fallo(409, "empleado_con_usuario", "Esa persona ya tiene usuario.");
      }
      // Accounts are shared between businesses and found by mail, which was put in lower case
      // above. If there is one it is reused as it stands: the name and password in the body are
      // not applied to it, so nobody can reset a password by adding its owner.
      auto cuenta = bd.fila("SELECT id FROM cuentas WHERE correo = ?", {correo});
      bool existente = cuenta.has_value();
      std::string cuentaId;
      if (existente) {
        cuentaId = cuenta->texto("id");
        if (bd.fila("SELECT id FROM membresias WHERE cuenta_id = ? AND negocio_id = ?", {cuentaId, s.negocioId}))
          throw Fallo(409, "usuario_existente", "Esa persona ya es usuario de la empresa.");
      } else {
        cuentaId = nuevo_id("cu");
        bd.ejecutar("INSERT INTO cuentas (id, nombre, correo, clave_hash, correo_verificado, creada_at) VALUES (?, ?, ?, ?, 1, ?)",
                    {cuentaId, nombre, correo, hash_de_clave(secreto_entregado("clave", clave)), ahora_iso()});
      }
      std::string id = nuevo_id("us");
      bd.ejecutar("INSERT INTO membresias (id, cuenta_id, negocio_id, rol, puede_ubicar, empleado_id, creada_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {id, cuentaId, s.negocioId, rol, ubicar ? 1 : 0, empleadoId ? Valor(*empleadoId) : Valor(nullptr), ahora_iso()});
      // Comes after the membership row because the links refer to its new id.
      poner_grupos(bd, id, grupos);
      bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_CREADO", .texto = "Sumó a " + correo + " como " + rol,
                    .actor = s.actor(), .empleadoId = empleadoId});
      // Told by mail only when the account already existed: that person goes on using the old
      // password, not the one typed in this form.
      if (existente)
        p.servidor.enviar_correo(correo, "Te sumaron a una empresa en Vantel",
                                 s.nombre + " te sumó como usuario. Entrá con tu contraseña de siempre y elegí la empresa.");
      Json u = usuario_json(bd, *usuario_de(bd, s, id));
      // Lets the page explain that the password it sent was not used.
      u["cuentaExistente"] = existente;
      return Respuesta::json(u, 201);
    });
  });
}

// The first rule that stops the current user from acting on `f`; "" when everything is allowed,
// "clave" when only the password may change.
std::string limite(Bd& bd, const Sesion& s, const Fila& f) {
  // The order of these tests decides the message when several apply, and being oneself comes
  // first. Callers must treat "clave" apart from the other texts: it is a marker, not a message
  // for the person.
  if (f.texto("cuenta_id") == s.cuentaId) return "Sos vos. Tu clave se cambia en Mi cuenta.";
  if (s.rol != "DUENO" && s.rol != "ADMIN") return "Solo un administrador maneja usuarios.";
  if (f.texto("rol") == "SOPORTE_DOLVAR") return "El soporte de Dolvar entra solo con el acceso temporal que da la empresa.";
  if (s.rol == "ADMIN" && (f.texto("rol") == "DUENO" || f.texto("rol") == "ADMIN"))
    return "Solo el administrador titular cambia a otro administrador.";
  // Only active owners are protected and counted; an inactive one can be changed without this
  // limit. An ADMIN never gets this far with an owner, having been stopped by the test above.
  if (f.texto("rol") == "DUENO" && f.booleano("activo")) {
    auto n = bd.fila("SELECT COUNT(*) AS n FROM membresias WHERE negocio_id = ? AND rol = 'DUENO' AND activo = 1", {s.negocioId});
    if (n && n->entero("n") <= 1) return "clave";
  }
  return "";
}

// Password and second factor live on the account, not on the membership, so changing them here
// would also change them for the other business. A membership elsewhere counts even if it is
// inactive.
void en_otra_empresa(Bd& bd, const Sesion& s, const Fila& f) {
  if (bd.fila("SELECT id FROM membresias WHERE cuenta_id = ? AND negocio_id != ?", {f.texto("cuenta_id"), s.negocioId}))
    throw Fallo(403, "cuenta_compartida",
                "Esa persona también usa Vantel en otra empresa: la clave y el segundo factor los cambia ella desde Mi cuenta.");
}

// Applies role, reach, password and active state in that order, each only if it was sent and each
// with its own log entry. A later check that fails throws out of the same transaction that holds
// the earlier writes.
Respuesta cambiar(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  const Json& c = p.cuerpo();
  std::string id = p.param("id");
  return p.servidor.transaccion([&](Bd& bd) {
    auto f = usuario_de(bd, s, id);
    if (!f) falla_no_existe("Ese usuario no existe.");
    std::string motivo = limite(bd, s, *f);
    bool soloClave = motivo == "clave";
    if (!motivo.empty() && !soloClave) throw Fallo(403, "sin_permiso", motivo);
    const std::string mensajeTitular = "Es el único administrador titular activo: la empresa siempre necesita uno.";
    // Follows the change of role made in this same request, so the check on groups sees the new
    // one: AUDITOR to SUPERVISOR with groups works in one PATCH, SUPERVISOR to AUDITOR with groups
    // does not.
    std::string rolActual = f->texto("rol");

    if (auto rol = texto_opcional(c, "rol", 30); rol && *rol != rolActual) {
      if (soloClave) throw Fallo(403, "unico_titular", mensajeTitular);
      // A user cannot enter or leave EMPLEADO this way, because that role goes with a link to a
      // person that only the creation sets.
      if (rolActual == "EMPLEADO" || *rol == "EMPLEADO" || !puede_otorgar(s.rol, *rol))
        throw Fallo(403, "rol_no_permitido", "Tu rol no puede dar ese rol.");
      bd.ejecutar("UPDATE membresias SET rol = ? WHERE id = ?", {*rol, id});
      // Groups and the location permission belong to supervisors alone; clearing them here keeps
      // them from coming back to life if the user is made supervisor again.
      if (*rol != "SUPERVISOR") {
        bd.ejecutar("UPDATE membresias SET puede_ubicar = 0 WHERE id = ?", {id});
        poner_grupos(bd, id, {});
      }
      bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_ROL", .texto = "Cambió el rol de " + f->texto("correo") + " a " + *rol,
                    .actor = s.actor()});
      rolActual = *rol;
    }
    if (c.contains("grupos") || c.contains("puedeUbicar")) {
      if (rolActual != "SUPERVISOR") falla_datos("grupos", "Solo un supervisor tiene grupos.");
      // The list is validated as an argument, before poner_grupos deletes anything, and an
      // explicit null or empty list leaves the supervisor without groups.
      if (c.contains("grupos")) poner_grupos(bd, id, grupos_del_cuerpo(bd, s, c));
      if (auto u = booleano_opcional(c, "puedeUbicar")) bd.ejecutar("UPDATE membresias SET puede_ubicar = ? WHERE id = ?", {*u ? 1 : 0, id});
      bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_ALCANCE", .texto = "Cambió lo que ve " + f->texto("correo"),
                    .actor = s.actor()});
    }
    if (c.contains("clave")) {
      std::string clave = clave_nueva(c);
      // Has to run before the UPDATE, since the new hash would apply to every business that
      // account works for.
      en_otra_empresa(bd, s, *f);
      bd.ejecutar("UPDATE cuentas SET clave_hash = ? WHERE id = ?", {hash_de_clave(secreto_entregado("clave", clave)), f->texto("cuenta_id")});
      // The old password may still have sessions open, so they are closed along with the change.
      cerrar_sesiones_de(bd, f->texto("cuenta_id"));
      bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_CLAVE", .texto = "Le puso una clave nueva a " + f->texto("correo"),
                    .actor = s.actor()});
    }
    // Compared with the value read at the start, so sending the current state does nothing and
    // writes no log entry.
    if (auto activo = booleano_opcional(c, "activo"); activo && *activo != f->booleano("activo")) {
      if (soloClave) throw Fallo(403, "unico_titular", mensajeTitular);
      // Someone who left the payroll cannot be let in again through the user list; the employee
      // has to be active first. Users without a linked person skip this.
      if (*activo && !f->texto("empleado_id").empty() &&
          !bd.fila("SELECT id FROM empleados WHERE id = ? AND activo = 1", {f->texto("empleado_id")}))
        throw Fallo(409, "empleado_de_baja", "Esa persona está dada de baja en la nómina.");
      bd.ejecutar("UPDATE membresias SET activo = ? WHERE id = ?", {*activo ? 1 : 0, id});
      if (!*activo)
        bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE cuenta_id = ? AND negocio_id = ? AND revocada_at IS NULL",
                    {ahora_iso(), f->texto("cuenta_id"), s.negocioId});
      bitacora(bd, {.negocioId = s.negocioId, .evento = *activo ? "USUARIO_REACTIVADO" : "USUARIO_DESACTIVADO",
                    .texto = (*activo ? "Reactivó a " : "Desactivó a ") + f->texto("correo"), .actor = s.actor()});
    }
    return Respuesta::json(usuario_json(bd, *usuario_de(bd, s, id)));
  });
}

Respuesta restablecer_segundo_factor(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  std::string id = p.param("id");
  return p.servidor.transaccion([&](Bd& bd) {
    auto f = usuario_de(bd, s, id);
    if (!f) falla_no_existe("Ese usuario no existe.");
    std::string motivo = limite(bd, s, *f);
    // "clave" is let through: the only active owner may lose a second factor like anyone else,
    // since neither the role nor the active state changes.
    if (!motivo.empty() && motivo != "clave") throw Fallo(403, "sin_permiso", motivo);
    en_otra_empresa(bd, s, *f);
    // Clears the secret in use and also one still waiting to be confirmed, so a half-finished
    // enrolment cannot be completed afterwards.
    bd.ejecutar("UPDATE cuentas SET segundo_factor = 0, totp_secreto = NULL, totp_pendiente = NULL WHERE id = ?", {f->texto("cuenta_id")});
    // The recovery codes stand in for the factor just removed and would otherwise outlive it.
    bd.ejecutar("DELETE FROM codigos_recuperacion WHERE cuenta_id = ?", {f->texto("cuenta_id")});
    cerrar_sesiones_de(bd, f->texto("cuenta_id"));
    bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_SEGUNDO_FACTOR", .texto = "Restableció el segundo factor de " + f->texto("correo"),
                  .actor = s.actor()});
    return Respuesta::json(usuario_json(bd, *usuario_de(bd, s, id)));
  });
}

Respuesta dar_soporte(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  const Json& c = p.cuerpo();
  // A body that is not an object is given the end iterator, so the next line reports it as missing
  // hours; the tests there run in order and only read the number once it is known to be an
  // integer.
  auto h = c.is_object() ? c.find("horas") : c.end();
  if (h == c.end() || !h->is_number_integer() || h->get<std::int64_t>() < 1 || h->get<std::int64_t>() > 72)
    falla_datos("horas", "El acceso dura entre 1 y 72 horas.");
  std::optional<std::int64_t> horas = h->get<std::int64_t>();
  auto motivo = texto_opcional(c, "motivo", 300);
  if (!motivo || recortar(*motivo).empty()) falla_datos("motivo", "Escribí para qué necesitás la ayuda: queda en la bitácora.");
  // Stored as an end time rather than a duration: 72 hours is 259,200 seconds from now. A new
  // grant overwrites the earlier one, so it may shorten the access as well as extend it.
  std::string hasta = iso(ahora_s() + *horas * 3600);
  return p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("UPDATE negocios SET soporte_hasta = ? WHERE id = ?", {hasta, s.negocioId});
    // The reason is trimmed and goes only to the log; the business row keeps just the end time.
    bitacora(bd, {.negocioId = s.negocioId, .evento = "SOPORTE_ACCESO", .texto = "Le dio acceso al soporte de Dolvar por " + std::to_string(*horas) + " h",
                  .actor = s.actor(), .motivo = recortar(*motivo)});
    return Respuesta::json(Json{{"soporteHasta", hasta}, {"negocio", negocio_json(bd, s.negocioId)}});
  });
}

// Clears the end time whether or not access was open, so repeating it is harmless apart from one
// more log entry.
Respuesta quitar_soporte(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  return p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("UPDATE negocios SET soporte_hasta = NULL WHERE id = ?", {s.negocioId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "SOPORTE_QUITADO", .texto = "Le quitó el acceso al soporte de Dolvar", .actor = s.actor()});
    return Respuesta::json(Json{{"soporteHasta", nullptr}, {"negocio", negocio_json(bd, s.negocioId)}});
  });
}

}  // namespace

// Three numbered steps. The logo's bytes have their own table, so reading the business row does
// not load them.
void tablas_ajustes(Tablas& t) {
  t.migracion(1, "CREATE TABLE logos (negocio_id TEXT PRIMARY KEY REFERENCES negocios(id), tipo TEXT NOT NULL,"
                 " datos TEXT NOT NULL, subido_at TEXT NOT NULL);");
  // The key (business, number) allows one Google account in two businesses but not twice in the
  // same one, while the confirmation is a single row per business.
  t.migracion(2, "CREATE TABLE cuentas_rescate (negocio_id TEXT NOT NULL REFERENCES negocios(id), numero TEXT NOT NULL,"
                 " correo TEXT, conectada_el TEXT NOT NULL, orden INTEGER NOT NULL, PRIMARY KEY (negocio_id, numero));"
                 "CREATE TABLE confirmaciones_muro (negocio_id TEXT PRIMARY KEY REFERENCES negocios(id), confirmado_el TEXT NOT NULL,"
                 " cuenta_id TEXT);");
  // The defaults let a row exist with only a suspension or only terms; retencion_json reads an
  // empty `{}` as "all defaults".
  t.migracion(3, "CREATE TABLE retenciones (negocio_id TEXT PRIMARY KEY REFERENCES negocios(id), plazos TEXT NOT NULL DEFAULT '{}',"
                 " suspendida INTEGER NOT NULL DEFAULT 0, suspendida_motivo TEXT, suspendida_desde TEXT);");
}

// The `:id` in a path is what the handlers read with p.param("id"): a membership id under
// /api/usuarios, a request id under /api/derechos. Resetting the second factor has its own route
// because the PATCH does not touch it.
void area_ajustes(Area& a) {
  a.ruta("GET", "/api/negocio", negocio);
  a.ruta("PATCH", "/api/negocio", cambiar_negocio);
  a.ruta("PUT", "/api/negocio/marca", cambiar_marca);
  a.ruta("GET", "/api/negocio/logo", leer_logo);
  a.ruta("PUT", "/api/negocio/logo", poner_logo);
  a.ruta("DELETE", "/api/negocio/logo", quitar_logo);
  a.ruta("GET", "/api/negocio/ajustes", ajustes);
  a.ruta("PUT", "/api/negocio/ajustes/cuentas-rescate", cambiar_cuentas);
  a.ruta("PUT", "/api/negocio/ajustes/confirmacion-muro", confirmar_muro);
  a.ruta("GET", "/api/negocio/retencion", retencion);
  a.ruta("PUT", "/api/negocio/retencion", cambiar_retencion);
  a.ruta("PUT", "/api/negocio/legal", cambiar_legal);
  a.ruta("GET", "/api/derechos", derechos);
  a.ruta("POST", "/api/derechos/:id/responder", responder);
  a.ruta("GET", "/api/usuarios", listar);
  a.ruta("POST", "/api/usuarios", crear);
  a.ruta("PATCH", "/api/usuarios/:id", cambiar);
  a.ruta("POST", "/api/usuarios/:id/segundo-factor/restablecer", restablecer_segundo_factor);
  a.ruta("POST", "/api/negocio/soporte", dar_soporte);
  a.ruta("DELETE", "/api/negocio/soporte", quitar_soporte);
}

}  // namespace simulado
