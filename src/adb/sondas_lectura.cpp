/*
 * Turns what the phone's commands print into answers, reading line by line or word by word and
 * keeping no state. Text that does not have the expected form yields nothing or false instead of
 * an error. The helpers pass around views into the caller's text, while the results handed out are
 * owned strings or plain values. The owner search feeds the decision on the agent's state, and the
 * usage-stats functions work as a pair: one collects the modes, the other judges them.
 */
#include "adb/sondas_lectura.h"

#include <charconv>
#include <limits>
#include <vector>

#include "adb/agente.h"
#include "base/texto.h"

namespace vantel::adb::lectura {

namespace {

// Empty pieces are kept: "a\n\nb" gives "a", "", "b", and an empty text gives one empty line.
// Carriage returns stay in the pieces, so callers trim. The views are valid only while the text
// behind `s` lives.
std::vector<std::string_view> lineas(std::string_view s) {
  std::vector<std::string_view> r;
  while (true) {
    auto lf = s.find('\n');
    r.push_back(s.substr(0, lf));
    if (lf == std::string_view::npos) break;
    s.remove_prefix(lf + 1);
  }
  return r;
}

// Decimal digits with an optional leading "+", up to `tope`.
std::optional<std::uint64_t> numero_sin_signo(std::string_view s, std::uint64_t tope) {
  // `std::from_chars` does not accept a plus sign, so one is removed first; "+7" gives 7 and "++7"
  // gives nothing.
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [fin, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  // Rejects overflow, trailing characters and values above the limit: "85%" stops at the percent
  // sign, and "300" fails with a limit of 255.
  if (error != std::errc() || fin != s.data() + s.size() || n > tope) return std::nullopt;
  return n;
}

// The first word of `s`: it ends at white space or ";".
std::string_view primera_palabra(std::string_view s) {
  s = texto::recortar_inicio(s);
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Remembers where the current character starts, so the separator stays out of the word:
    // "allow; time=+5m" gives "allow". Going by code points lets a blank outside ASCII end the
    // word too.
    std::size_t antes = pos;
    char32_t c = texto::siguiente_punto(s, pos);
    if (c == U';' || texto::es_blanco(c)) return s.substr(0, antes);
  }
  return s;
}

// A header line that opens the device owner's block; the owner type line and profile owners
// are other sections.
bool abre_bloque_de_dueno(std::string_view linea) {
  std::string l = texto::minusculas(texto::recortar(linea));
  return l.starts_with("device owner") && !l.starts_with("device owner type") && !texto::contiene(l, "profile") &&
         l.ends_with(':');
}

constexpr std::string_view kMarcaAdmin = "admin=ComponentInfo{";
// Keeps the search near its header, so an admin listed further down under another section is not
// taken for the owner.
constexpr std::size_t kLineasDelBloque = 8;

}  // namespace

bool dice_ok(std::string_view salida) { return texto::contiene(salida, "ok"); }

std::string primera_linea_con_texto(std::string_view salida) {
  for (auto l : lineas(salida)) {
    auto t = texto::recortar(l);
    if (!t.empty()) return std::string(t);
  }
  return {};
}

bool lista_con_agente(std::string_view salida) {
  std::string buscada = "package:" + std::string(agente::paquete);
  for (auto l : lineas(salida)) {
    // The argument of `pm list packages` is a substring filter, so a longer package name
    // containing the agent's can be listed too; only a whole-line match counts.
    if (texto::recortar(l) == buscada) return true;
  }
  return false;
}

std::optional<std::string> dueno_del_equipo(std::string_view volcado) {
  // A block that names nobody does not end the search: the outer loop moves on, and a later owner
  // header gets its turn.
  auto ls = lineas(volcado);
  for (std::size_t i = 0; i < ls.size(); ++i) {
    if (!abre_bloque_de_dueno(ls[i])) continue;
    for (std::size_t j = i + 1; j < ls.size() && j <= i + kLineasDelBloque; ++j) {
      std::string_view t = texto::recortar(ls[j]);
      if (auto m = t.find(kMarcaAdmin); m != std::string_view::npos) {
        // From "admin=ComponentInfo{com.a.b/com.a.b.Receptor}" this leaves "com.a.b", the part
        // before the slash.
        std::string_view resto = t.substr(m + kMarcaAdmin.size());
        std::string_view paquete = texto::recortar(resto.substr(0, resto.find('/')));
        if (!paquete.empty()) return std::string(paquete);
      } else if (texto::contiene(texto::minusculas(t), "owner") && t.ends_with(':')) {
        break;  // the next section began: this block named no owner
      }
    }
  }
  return std::nullopt;
}

// An owner in the dump outweighs `instalado`, which matters only when no owner is known. Not
// installed is Limpio with a readable dump, but Desconocido without one, as some other package
// might own the phone.
EstadoAgente estado_segun(bool instalado, std::optional<std::string_view> volcado) {
  if (!volcado) return instalado ? EstadoAgente(Suelto{}) : EstadoAgente(Desconocido{});
  if (auto dueno = dueno_del_equipo(*volcado)) {
    if (*dueno == agente::paquete) return Nuestro{};
    return Ajeno{std::move(*dueno)};
  }
  return instalado ? EstadoAgente(Suelto{}) : EstadoAgente(Limpio{});
}

std::optional<std::uint64_t> version_en_volcado(std::string_view volcado) {
  constexpr std::string_view marca = "versionCode=";
  for (auto palabra : texto::palabras(volcado)) {
    if (palabra.size() < marca.size() || !palabra.starts_with(marca)) continue;
    std::string_view resto = palabra.substr(marca.size());
    // Anything from a colon on is cut, so "versionCode=120:7" reads as 120. A token that still is
    // not a number is passed over for the next one.
    resto = resto.substr(0, resto.find(':'));
    if (auto n = numero_sin_signo(resto, std::numeric_limits<std::uint64_t>::max())) return n;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> nivel_de_bateria(std::string_view volcado) {
  for (auto l : lineas(volcado)) {
    std::string_view t = texto::recortar(l);
    if (!t.starts_with("level:")) continue;
    // "level: 85" gives 85, while "level: 300" exceeds the limit and ends the search with nothing.
    auto n = numero_sin_signo(texto::recortar(t.substr(6)), 255);
    if (!n) return std::nullopt;
    return static_cast<std::uint8_t>(*n);
  }
  return std::nullopt;
}

bool oem_permitido(std::string_view salida) { return texto::recortar(salida) == "1"; }

ModosDeUso modos_de_uso(std::string_view salida) {
  ModosDeUso modos;
  for (auto l : lineas(salida)) {
    std::string_view t = texto::recortar(l);
    bool de_uid = t.starts_with("Uid mode:");
    // Removed before the colon search, or the name would read as "uid mode". "Uid mode:
    // GET_USAGE_STATS: allow" becomes "GET_USAGE_STATS: allow" and is stored as the uid's mode.
    if (de_uid) t = texto::recortar(t.substr(9));
    // The prefix has a colon of its own, which would cut "android:get_usage_stats: allow" at
    // "android".
    if (t.starts_with("android:")) t.remove_prefix(8);
    auto dos_puntos = t.find(':');
    if (dos_puntos == std::string_view::npos) continue;
    if (texto::minusculas(t.substr(0, dos_puntos)) != "get_usage_stats") continue;
    std::string modo = texto::minusculas(primera_palabra(t.substr(dos_puntos + 1)));
    (de_uid ? modos.uid : modos.paquete) = std::move(modo);
  }
  return modos;
}

bool uso_concedido(const ModosDeUso& modos) {
  // A missing package line is not made up for by an allowed uid, and a mode such as "default" does
  // not count as granted.
  if (!modos.paquete || *modos.paquete != "allow") return false;
  return !modos.uid || *modos.uid == "allow";
}

bool operacion_desconocida(std::string_view texto) {
  return texto::contiene(texto::minusculas(texto), "unknown operation");
}

bool en_lista_de_usuario(std::string_view salida) {
  for (auto l : lineas(salida)) {
    std::string_view t = texto::recortar(l);
    if (!t.starts_with("user,")) continue;
    std::string_view segundo = t.substr(5);
    // In "user,com.a.b,10123" the second field is "com.a.b". Comparing the whole field keeps a
    // longer package name with the same beginning from matching.
    if (segundo.substr(0, segundo.find(',')) == agente::paquete) return true;
  }
  return false;
}

}  // namespace vantel::adb::lectura
