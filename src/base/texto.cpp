/*
 * Decodes, encodes and inspects UTF-8 text held as plain bytes. largo_valido judges whether a
 * sequence is well formed; siguiente_punto turns its verdict into a code point and a step forward,
 * and the trimming, splitting and scanning loops are built on that step. The step is at least one
 * byte, so those loops end on any input, broken text included. Functions that return views point
 * into the caller's bytes, which must outlive them. No state is kept between calls.
 */
#include "base/texto.h"

#include <algorithm>

namespace vantel::texto {

namespace {
constexpr char32_t kReemplazo = 0xFFFD;

// Length of the valid UTF-8 sequence starting at s[pos], or 0 when the bytes there are invalid;
// `invalidos` receives how many bytes the invalid prefix spans (the maximal subpart).
std::size_t largo_valido(std::string_view s, std::size_t pos, char32_t& punto, std::size_t& invalidos) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c0 = b(pos);
  invalidos = 1;
  if (c0 < 0x80) {
    punto = c0;
    return 1;
  }
  std::size_t n;
  // Only the second byte can have a narrower range. After E0 it starts at A0 and after F0 at 90,
  // which rules out overlong forms; after ED it stops at 9F, which keeps out surrogates, and after
  // F4 at 8F, which keeps out values above U+10FFFF.
  unsigned char bajo = 0x80, alto = 0xBF;
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    n = 2;
    punto = c0 & 0x1F;
  } else if (c0 >= 0xE0 && c0 <= 0xEF) {
    n = 3;
    punto = c0 & 0x0F;
    if (c0 == 0xE0) bajo = 0xA0;
    if (c0 == 0xED) alto = 0x9F;
  } else if (c0 >= 0xF0 && c0 <= 0xF4) {
    n = 4;
    punto = c0 & 0x07;
    if (c0 == 0xF0) bajo = 0x90;
    if (c0 == 0xF4) alto = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < n; ++i) {
    if (pos + i >= s.size()) return 0;
    unsigned char c = b(pos + i);
    unsigned char lo = (i == 1) ? bajo : 0x80;
    unsigned char hi = (i == 1) ? alto : 0xBF;
    if (c < lo || c > hi) return 0;
    punto = (punto << 6) | (c & 0x3F);
    // Counts only the bytes that fitted: E2 82 41 leaves 2 here, so siguiente_punto skips two
    // bytes and 41 is still read as "A".
    invalidos = i + 1;
  }
  return n;
}
}  // namespace

// `pos` must be below s.size(), because the first byte is read without a check.
char32_t siguiente_punto(std::string_view s, std::size_t& pos) {
  char32_t punto = 0;
  std::size_t invalidos = 1;
  std::size_t n = largo_valido(s, pos, punto, invalidos);
  if (n == 0) {
    pos += std::max<std::size_t>(1, std::min(invalidos, s.size() - pos));
    return kReemplazo;
  }
  pos += n;
  return punto;
}

// The lead byte carries the length and the high bits, each later byte six more: U+00E9 becomes C3
// A9. The range of `c` is not checked.
void agregar_utf8(std::string& d, char32_t c) {
  if (c < 0x80) {
    d.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    d.push_back(static_cast<char>(0xC0 | (c >> 6)));
    d.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    d.push_back(static_cast<char>(0xE0 | (c >> 12)));
    d.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    d.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    d.push_back(static_cast<char>(0xF0 | (c >> 18)));
    d.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    d.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    d.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_con_reemplazo(std::string_view bytes) {
  std::string salida;
  // Only a starting size: one invalid byte becomes three, so the result can outgrow the input.
  salida.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t inicio = pos;
    char32_t c = siguiente_punto(bytes, pos);
    if (c == kReemplazo && !(pos - inicio == 3 && bytes.substr(inicio, 3) == "\xEF\xBF\xBD")) {
      agregar_utf8(salida, kReemplazo);
    } else {
      salida.append(bytes.substr(inicio, pos - inicio));
    }
  }
  return salida;
}

bool es_utf8_valido(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t punto;
    std::size_t invalidos;
    std::size_t n = largo_valido(bytes, pos, punto, invalidos);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

bool es_blanco(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view recortar_inicio(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t siguiente = pos;
    char32_t c = siguiente_punto(s, siguiente);
    if (!es_blanco(c)) break;
    pos = siguiente;
  }
  return s.substr(pos);
}

std::string_view recortar_final(std::string_view s) {
  std::size_t fin = s.size();
  while (fin > 0) {
    // Step back to the start of the last code point (at most 4 bytes).
    std::size_t inicio = fin - 1;
    while (inicio > 0 && fin - inicio < 4 && (static_cast<unsigned char>(s[inicio]) & 0xC0) == 0x80) --inicio;
    std::size_t pos = inicio;
    char32_t c = siguiente_punto(s, pos);
    // A decode that stops short of `fin` means stray bytes follow the code point, and they count
    // as text. For the bytes 20 80 the step back reaches the space, but pos is 1 and fin is 2, so
    // nothing is trimmed.
    if (pos != fin || !es_blanco(c)) break;
    fin = inicio;
  }
  return s.substr(0, fin);
}

std::string_view recortar(std::string_view s) { return recortar_final(recortar_inicio(s)); }

std::string minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string mayusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::vector<std::string_view> palabras(std::string_view s) {
  std::vector<std::string_view> r;
  // npos means that no word is open, so a run of blanks, or blanks at either end, yields no empty
  // word.
  std::size_t pos = 0, inicio = std::string_view::npos;
  while (pos < s.size()) {
    std::size_t antes = pos;
    char32_t c = siguiente_punto(s, pos);
    if (es_blanco(c)) {
      if (inicio != std::string_view::npos) r.push_back(s.substr(inicio, antes - inicio));
      inicio = std::string_view::npos;
    } else if (inicio == std::string_view::npos) {
      inicio = antes;
    }
  }
  if (inicio != std::string_view::npos) r.push_back(s.substr(inicio));
  return r;
}

bool es_control(char32_t c) { return c <= 31 || (c >= 127 && c <= 159); }

bool tiene_control(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t inicio = pos;
    char32_t c = siguiente_punto(s, pos);
    if (c == kReemplazo && pos - inicio != 3) continue;  // invalid bytes are not controls
    if (es_control(c)) return true;
  }
  return false;
}

std::string_view sin_finales(std::string_view s, char c) {
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

bool empieza_con(std::string_view s, std::string_view p) { return s.starts_with(p); }
bool termina_con(std::string_view s, std::string_view p) { return s.ends_with(p); }
bool contiene(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

}  // namespace vantel::texto
