// The business's settings: its identity (name, phone, address, tax id), the lock-screen brand
// and its logo.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "servidor.h"

namespace simulado {
namespace {

// Serves the settings of the session's business: its details, the brand shown on the lock screen
// and the logo. Each write handler asks for the permission, checks the whole body first and only
// then opens a transaction that updates the row, adds an audit entry and answers with the business
// as it now stands. The details are changed field by field, while the brand is replaced as a whole
// and kept as JSON text in negocios. The logo sits in its own table, and the flag tiene_logo in
// negocios has to change together with it.
std::string colapsar_espacios(const std::string& s) {
  std::string r;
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

Respuesta negocio(Pedido& p) {
  const Sesion& s = p.sesion();
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) { return negocio_json(bd, s.negocioId); }));
}

// A field of the PATCH: absent (nothing), null or empty (cleared) or a text within its limit.
struct Cambio {
  // With presente true and no valor the column is set to NULL; with presente false it is left
  // alone.
  bool presente = false;
  std::optional<std::string> valor;
};

// A body that is not an object counts as having no fields, so the PATCH then changes nothing. The
// length is measured after recortar, and a text left empty by it is the same as null.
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

Respuesta cambiar_negocio(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  const Json& c = p.cuerpo();
  // The first limit is loose, 400, because runs of blanks are collapsed afterwards; the real
  // range, 2 to 80, is checked on the collapsed name. "La   Esquina" is stored as "La Esquina".
  // The name may be left out but not cleared: null becomes an empty text and fails the minimum.
  Cambio nombre = campo_de_texto(c, "nombre", 400, "Hasta 80 letras.");
  if (nombre.presente) {
    std::string n = colapsar_espacios(nombre.valor.value_or(""));
    if (largo_utf8(n) < 2) falla_datos("nombre", "La empresa necesita un nombre.");
    if (largo_utf8(n) > 80) falla_datos("nombre", "Hasta 80 letras.");
    nombre.valor = n;
  }
  Cambio telefono = campo_de_texto(c, "telefono", 30, "Hasta 30 caracteres.");
  Cambio direccion = campo_de_texto(c, "direccion", 200, "Hasta 200 caracteres.");
  Cambio documento = campo_de_texto(c, "documentoFiscal", 40, "Hasta 40 caracteres.");

  return p.servidor.transaccion([&](Bd& bd) {
    std::vector<std::string> cambiados;
    // The column name is joined into the SQL because a placeholder can bind a value but not a
    // name; the calls below pass literals. `campo` is the name the client used, which is what the
    // audit entry lists.
    auto poner = [&](const Cambio& cambio, const char* columna, const char* campo) {
      if (!cambio.presente) return;
      bd.ejecutar(std::string("UPDATE negocios SET ") + columna + " = ? WHERE id = ?",
                  {cambio.valor ? Valor(*cambio.valor) : Valor(nullptr), s.negocioId});
      cambiados.push_back(campo);
    };
    poner(nombre, "nombre_comercial", "nombre");
    poner(telefono, "telefono", "telefono");
    poner(direccion, "direccion", "direccion");
    poner(documento, "documento_fiscal", "documentoFiscal");
    // A PATCH without known fields leaves no audit entry. A field sent with its old value is still
    // listed, since nothing compares the two.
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
  // Answers the colour as upper-case #RRGGBB, or nothing when it is missing, not a string or
  // malformed; the caller treats these cases alike. luminancia relies on this form.
  auto it = c.find(campo);
  if (it == c.end() || !it->is_string()) return std::nullopt;
  std::string t = recortar(it->get<std::string>());
  auto hex = [](const std::string& x) { return std::all_of(x.begin(), x.end(), [](unsigned char ch) { return std::isxdigit(ch) != 0; }); };
  // The short form doubles each digit: "#2af" becomes "#22aaff" here and "#22AAFF" after the loop
  // below.
  if (t.size() == 4 && t[0] == '#' && hex(t.substr(1))) t = std::string("#") + t[1] + t[1] + t[2] + t[2] + t[3] + t[3];
  if (t.size() != 7 || t[0] != '#' || !hex(t.substr(1))) return std::nullopt;
  for (auto& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return t;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The argument must
// already have passed through color, as the digit pairs are read at fixed positions 1, 3 and 5.
double luminancia(const std::string& c) {
  double r[3];
  for (int i = 0; i < 3; ++i) {
    double s = std::stoi(c.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
    r[i] = s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * r[0] + 0.7152 * r[1] + 0.0722 * r[2];
}

// Accepts an optional +, then a digit, then 5 to 22 digits, spaces, parentheses or hyphens. "+54
// 11 5555" has 9 characters after its first digit and passes; "(011) 4444" fails because it starts
// with a parenthesis.
bool numero_valido(const std::string& n) {
  if (n.empty() || largo_utf8(n) > 24) return false;
  std::size_t i = n[0] == '+' ? 1 : 0;
  if (i >= n.size() || !std::isdigit(static_cast<unsigned char>(n[i]))) return false;
  std::size_t resto = n.size() - i - 1;
  if (resto < 5 || resto > 22) return false;
  for (std::size_t j = i + 1; j < n.size(); ++j) {
    char ch = n[j];
    if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != ' ' && ch != '(' && ch != ')' && ch != '-') return false;
  }
  return true;
}

// Absent, null and blank all come back as an empty text, so callers test empty() and decide
// whether that means missing or null.
std::string texto_de_marca(const Json& c, const std::string& campo, std::size_t maximo, const std::string& demasiado) {
  auto it = c.find(campo);
  if (it == c.end() || it->is_null()) return "";
  if (!it->is_string()) falla_datos(campo, "El dato «" + campo + "» tiene que ser un texto.");
  std::string t = recortar(it->get<std::string>());
  if (largo_utf8(t) > maximo) falla_datos(campo, demasiado);
  return t;
}

// Replaces the whole brand: an optional field left out is stored empty or null instead of keeping
// its old value, and unknown keys are dropped because `marca` is built from scratch.
Respuesta cambiar_marca(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  const Json& c = p.cuerpo();
  Json marca = Json::object();
  marca["nombreVisible"] = texto_de_marca(c, "nombreVisible", 40, "El nombre que se ve va hasta 40 letras.");
  auto primario = color(c, "colorPrimario"), acento = color(c, "colorAcento"), fondo = color(c, "colorFondo");
  // All three colours are required, and a problem in any of them is reported under colorPrimario.
  if (!primario || !acento || !fondo) falla_datos("colorPrimario", "Escribí los colores como #RRGGBB, por ejemplo #2E3646.");
  double a = luminancia(*primario), b = luminancia(*fondo);
  // WCAG contrast ratio, from 1 for equal colours to 21 for black on white; max and min make the
  // order of the two irrelevant. #2E3646 on white gives about 12.1. The accent colour is not
  // compared.
  double r = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
  if (r < 3) {
    char texto[16];
    // Rounded down so that a refused ratio never reads as the minimum: 2.96 shows as 2,9, where
    // plain rounding would show 3,0.
    std::snprintf(texto, sizeof texto, "%.1f", std::floor(r * 10) / 10);
    std::string razon = texto;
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
    int n = 0;
    for (const auto& t : *it) {
      // Counts from 1, because the messages name the phone by its position in the list.
      ++n;
      if (!t.is_object()) falla_datos("telefonos", "Los teléfonos tienen que ser una lista.");
      std::string numero = texto_de_marca(t, "numero", 24, "Revisá el número del teléfono " + std::to_string(n) + ": solo dígitos, espacios o guiones.");
      std::string etiqueta = texto_de_marca(t, "etiqueta", 24, "La etiqueta del teléfono " + std::to_string(n) + " va hasta 24 letras.");
      if (numero.empty()) falla_datos("telefonos", "Al teléfono " + std::to_string(n) + " le falta el número.");
      if (!numero_valido(numero)) falla_datos("telefonos", "Revisá el número del teléfono " + std::to_string(n) + ": solo dígitos, espacios o guiones.");
      Json fila = {{"numero", numero}};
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

// Strict decoder: characters outside the alphabet, blanks included, give nullopt. The ':' of a
// data URL fails too, so the text that leer_logo answers cannot be sent back unchanged.
std::optional<std::string> desde_base64(const std::string& t) {
  static const std::string alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  // `bits` is the number of collected bits beyond a full byte, hence the start at -8. For "TWFu"
  // it reaches 4 after two characters, and (19·64 + 22) >> 4 = 77 yields 'M'; the other two
  // complete "Man".
  int valor = 0, bits = -8;
  std::size_t relleno = 0;
  for (char ch : t) {
    if (ch == '=') {
      ++relleno;
      continue;
    }
    // Padding may only stand at the end; a character after '=' makes the text invalid.
    if (relleno) return std::nullopt;
    auto i = alfabeto.find(ch);
    if (i == std::string::npos) return std::nullopt;
    valor = (valor << 6) + static_cast<int>(i);
    bits += 6;
    if (bits >= 0) {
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
  if (b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
      static_cast<unsigned char>(b[2]) == 0xFF)
    return "image/jpeg";
  // A WebP file is a RIFF container: bytes 4 to 7 hold its size and vary, so they are skipped.
  if (b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0) return "image/webp";
  return "";
}

// Needs a session but no named permission, unlike the two handlers that change the logo.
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
  // The limit applies to the base64 text, which is a third longer than the image: 256 KB becomes
  // 349,528 characters and fits in 409,600, so an image slightly too big still reaches the clearer
  // size message below.
  std::string datos = texto_requerido(c, "datos", 400 * 1024);
  auto bytes = desde_base64(datos);
  if (!bytes) falla_datos("datos", "El logo tiene que ser una imagen PNG, JPG o WebP.");
  std::string tipo = tipo_de_imagen(*bytes);
  // The content decides the type, whatever the name or the declared type say.
  if (tipo.empty()) falla_datos("datos", "El logo tiene que ser una imagen PNG, JPG o WebP.");
  // The size in the message is rounded up: 262,145 bytes reads as 257 KB, not as the permitted
  // 256.
  if (bytes->size() > 256 * 1024)
    falla_datos("datos", "El logo pesa " + std::to_string((bytes->size() + 1023) / 1024) + " KB y el máximo es 256 KB. Exportalo más chico o en PNG.");
  return p.servidor.transaccion([&](Bd& bd) {
    // negocio_id is the primary key, so a second upload overwrites the first. The bytes are
    // encoded again instead of storing the text received.
    bd.ejecutar("INSERT INTO logos (negocio_id, tipo, datos, subido_at) VALUES (?, ?, ?, ?) ON CONFLICT (negocio_id) DO UPDATE SET"
                " tipo = excluded.tipo, datos = excluded.datos, subido_at = excluded.subido_at",
                {s.negocioId, tipo, base64(*bytes), ahora_iso()});
    bd.ejecutar("UPDATE negocios SET tiene_logo = 1 WHERE id = ?", {s.negocioId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "LOGO_SUBIDO", .texto = "Subió el logo de la pantalla de bloqueo", .actor = s.actor()});
    return Respuesta::json(negocio_json(bd, s.negocioId));
  });
}

// Removing a logo that does not exist also succeeds: the DELETE matches no row, yet the flag is
// written and the audit entry added.
Respuesta quitar_logo(Pedido& p) {
  const Sesion& s = p.requiere("negocio.editar");
  return p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("DELETE FROM logos WHERE negocio_id = ?", {s.negocioId});
    bd.ejecutar("UPDATE negocios SET tiene_logo = 0 WHERE id = ?", {s.negocioId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "LOGO_QUITADO", .texto = "Quitó el logo de la pantalla de bloqueo", .actor = s.actor()});
    return Respuesta::json(negocio_json(bd, s.negocioId));
  });
}

}  // namespace

// The handlers have internal linkage, so they are reached through the routes registered here, next
// to the table the logo handlers need.
void area_ajustes(Area& a) {
  a.migracion(1, "CREATE TABLE logos (negocio_id TEXT PRIMARY KEY REFERENCES negocios(id), tipo TEXT NOT NULL,"
                 " datos TEXT NOT NULL, subido_at TEXT NOT NULL);");
  a.ruta("GET", "/api/negocio", negocio);
  a.ruta("PATCH", "/api/negocio", cambiar_negocio);
  a.ruta("PUT", "/api/negocio/marca", cambiar_marca);
  a.ruta("GET", "/api/negocio/logo", leer_logo);
  a.ruta("PUT", "/api/negocio/logo", poner_logo);
  a.ruta("DELETE", "/api/negocio/logo", quitar_logo);
}

}  // namespace simulado
