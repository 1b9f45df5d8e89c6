// A state machine that follows the URL Standard's basic URL parser step by step (without a base
// URL and without state overrides), so that its answers match a browser's for odd input:
// backslashes, stray slashes, tabs and newlines inside, percent-encoded hosts, dot segments.
#include "base/url.h"

#include <idn2.h>

#include <algorithm>
#include <array>

#include "base/texto.h"

namespace vantel::url {

namespace {

// Lies above U+10FFFF, so it equals no decoded code point and the parsers can test for the end as
// they test for a character.
constexpr char32_t kFin = 0xFFFFFFFF;  // the end of the input

bool es_alfa(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool es_digito(char32_t c) { return c >= '0' && c <= '9'; }
bool es_hex(char32_t c) { return es_digito(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller must have checked es_hex first; any other character falls into the last branch and
// gives a meaningless number.
int valor_hex(char32_t c) {
  if (es_digito(c)) return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  return static_cast<int>(c - 'A' + 10);
}
char32_t minuscula(char32_t c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// This table also decides which schemes are special, so a scheme added here changes how its
// slashes, host, path and query are parsed, not only its port.
std::optional<std::uint16_t> puerto_predeterminado(std::string_view esquema) {
  if (esquema == "http" || esquema == "ws") return 80;
  if (esquema == "https" || esquema == "wss") return 443;
  if (esquema == "ftp") return 21;
  return std::nullopt;
}

bool es_esquema_especial(std::string_view esquema) {
  return esquema == "file" || puerto_predeterminado(esquema).has_value();
}

// The percent-encode sets. Each holds the C0 controls and every byte above 0x7E (so all of a
// non-ASCII code point is encoded), and some printable ASCII besides.
enum class Conjunto { control, fragmento, consulta, consulta_especial, ruta, usuario };

bool en_conjunto(unsigned char b, Conjunto conjunto) {
  auto uno_de = [b](std::string_view s) { return s.find(static_cast<char>(b)) != std::string_view::npos; };
  if (b < 0x20 || b > 0x7E) return true;
  switch (conjunto) {
    case Conjunto::control: return false;
    case Conjunto::fragmento: return uno_de(" \"<>`");
    case Conjunto::consulta: return uno_de(" \"#<>");
    case Conjunto::consulta_especial: return uno_de(" \"#<>'");
    case Conjunto::ruta: return uno_de(" \"#<>?^`{}");
    case Conjunto::usuario: return uno_de(" \"#<>?^`{}/:;=@[\\]|");
  }
  return true;
}

void agregar_byte_codificado(std::string& destino, unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  destino += '%';
  destino += kHex[b >> 4];
  destino += kHex[b & 0xF];
}

// UTF-8 percent-encodes one code point with `conjunto`.
void codificar(std::string& destino, char32_t c, Conjunto conjunto) {
  std::string bytes;
  texto::agregar_utf8(bytes, c);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (en_conjunto(b, conjunto)) {
      agregar_byte_codificado(destino, b);
    } else {
      destino += ch;
    }
  }
}

std::string a_utf8(std::u32string_view s) {
  std::string r;
  for (char32_t c : s) texto::agregar_utf8(r, c);
  return r;
}

bool es_punto_de_host_prohibido(char32_t c) {
  switch (c) {
    case 0x00: case 0x09: case 0x0A: case 0x0D: case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool es_punto_de_dominio_prohibido(char32_t c) {
  return es_punto_de_host_prohibido(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// --- IPv4 ---------------------------------------------------------------------------------------

// One part of an IPv4 address: decimal, octal ("0" prefix) or hexadecimal ("0x" prefix). Large
// values saturate; any of them is refused later anyway.
std::optional<std::uint64_t> numero_ipv4(std::string_view s) {
  // An empty part is refused here, but a bare "0x" is not: with its prefix gone the loop has
  // nothing to read and the value is 0.
  if (s.empty()) return std::nullopt;
  int base = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    base = 8;
  }
  std::uint64_t valor = 0;
  // 2^40 lies above the largest limit analizar_ipv4 sets, 2^32, and is low enough that one more
  // multiplication by 16 fits in 64 bits.
  constexpr std::uint64_t kTope = std::uint64_t{1} << 40;
  for (char ch : s) {
    int d = 0;
    if (base == 16 && es_hex(static_cast<unsigned char>(ch))) {
      d = valor_hex(static_cast<unsigned char>(ch));
    } else if (ch >= '0' && ch <= '9' && ch - '0' < base) {
      d = ch - '0';
    } else {
      return std::nullopt;
    }
    valor = std::min(kTope, valor * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d));
  }
  return valor;
}


// Decides whether a host must be an IPv4 address, looking only at the last label and ignoring one
// trailing dot. Both "1.2.3.4." and "a.0x1" count.
bool termina_en_numero(std::string_view dominio) {
  auto partes = partir(dominio, '.');
  if (partes.back().empty()) {
    if (partes.size() == 1) return false;
    partes.pop_back();
  }
  std::string_view ultima = partes.back();
  // Tested apart from numero_ipv4 because "08" is all digits but not valid octal. Such a host is
  // sent on to analizar_ipv4 and refused there instead of passing as a domain.
  if (!ultima.empty() && std::all_of(ultima.begin(), ultima.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  return numero_ipv4(ultima).has_value();
}

Resultado<std::string> analizar_ipv4(std::string_view dominio) {
  auto partes = partir(dominio, '.');
  if (partes.back().empty() && partes.size() > 1) partes.pop_back();
  if (partes.size() > 4) return unexpected(std::string("dirección IPv4 con demasiadas partes"));
  std::vector<std::uint64_t> numeros;
  for (auto parte : partes) {
    auto n = numero_ipv4(parte);
    if (!n) return unexpected(std::string("dirección IPv4 inválida"));
    numeros.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numeros.size(); ++i)
    if (numeros[i] > 255) return unexpected(std::string("dirección IPv4 fuera de rango"));
  // The last part fills all the bytes the earlier parts leave. "127.1" has two parts, so the last
  // may use 8 * (5 - 2) = 24 bits.
  std::uint64_t limite = std::uint64_t{1} << (8 * (5 - numeros.size()));
  if (numeros.back() >= limite) return unexpected(std::string("dirección IPv4 fuera de rango"));
  std::uint64_t ip = numeros.back();
  // Earlier parts take the high bytes from the left: in "127.1" the 127 is shifted by 24 bits and
  // added to 1, which gives 127.0.0.1.
  for (std::size_t i = 0; i + 1 < numeros.size(); ++i) ip += numeros[i] << (8 * (3 - i));
  std::string r;
  for (int i = 3; i >= 0; --i) {
    r += std::to_string((ip >> (8 * i)) & 0xFF);
    if (i > 0) r += '.';
  }
  return r;
}

// --- IPv6 ---------------------------------------------------------------------------------------

Resultado<std::array<std::uint16_t, 8>> analizar_ipv6(std::u32string_view e) {
  std::array<std::uint16_t, 8> dir{};
  // The index of the next piece to fill. `compresion`, once set, is the index just after the "::",
  // which takes one zero piece for itself.
  int pieza = 0;
  std::optional<int> compresion;
  std::size_t p = 0;
  auto c = [&](std::size_t i) { return i < e.size() ? e[i] : kFin; };
  auto fallo = [] { return unexpected(std::string("dirección IPv6 inválida")); };

  if (c(p) == ':') {
    if (c(p + 1) != ':') return fallo();
    p += 2;
    compresion = ++pieza;
  }
  while (c(p) != kFin) {
    if (pieza == 8) return fallo();
    if (c(p) == ':') {
      // A second "::" would leave it open how many zeros each one stands for.
      if (compresion) return fallo();
      ++p;
      compresion = ++pieza;
      continue;
    }
    unsigned valor = 0;
    std::size_t largo = 0;
    while (largo < 4 && es_hex(c(p))) {
      valor = valor * 16 + static_cast<unsigned>(valor_hex(c(p)));
      ++p;
      ++largo;
    }
    if (c(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (largo == 0) return fallo();
      // These digits were read as hexadecimal; stepping back lets the loop below read them again
      // as the first decimal part.
      p -= largo;
      // The IPv4 form fills two pieces, so it can start at piece 6 at the latest.
      if (pieza > 6) return fallo();
      int vistos = 0;
      while (c(p) != kFin) {
        std::optional<unsigned> parte;
        if (vistos > 0) {
          if (c(p) == '.' && vistos < 4) {
            ++p;
          } else {
            return fallo();
          }
        }
        if (!es_digito(c(p))) return fallo();
        while (es_digito(c(p))) {
          unsigned n = static_cast<unsigned>(c(p) - '0');
          if (!parte) {
            parte = n;
          } else if (*parte == 0) {
            return fallo();
          } else {
            parte = *parte * 10 + n;
          }
          if (*parte > 255) return fallo();
          ++p;
        }
        // Two decimal parts share one piece: 192 and then 168 give 192 * 256 + 168, which is C0A8.
        // `pieza` therefore moves on only after the second and fourth part.
        dir[static_cast<std::size_t>(pieza)] = static_cast<std::uint16_t>(dir[static_cast<std::size_t>(pieza)] * 0x100 + *parte);
        ++vistos;
        if (vistos == 2 || vistos == 4) ++pieza;
      }
      if (vistos != 4) return fallo();
      break;
    }
    if (c(p) == ':') {
      ++p;
      // A single ":" promises another piece, so "1:" is refused. A final "::" does not end here,
      // as its second colon is still to be read.
      if (c(p) == kFin) return fallo();
    } else if (c(p) != kFin) {
      return fallo();
    }
    dir[static_cast<std::size_t>(pieza)] = static_cast<std::uint16_t>(valor);
    ++pieza;
  }
  // Moves the pieces written after "::" to the end and leaves zeros between. For "1::2" they are
  // 1, 0, 2 with compresion at 2 and pieza at 3, so one swap carries the 2 from index 2 to index
  // 7.
  if (compresion) {
    int cambios = pieza - *compresion;
    pieza = 7;
    while (pieza != 0 && cambios > 0) {
      std::swap(dir[static_cast<std::size_t>(pieza)], dir[static_cast<std::size_t>(*compresion + cambios - 1)]);
      --pieza;
      --cambios;
    }
  } else if (pieza != 8) {
    return fallo();
  }
  return dir;
}

std::string serializar_ipv6(const std::array<std::uint16_t, 8>& dir) {
  // The first longest run of two or more zero pieces is written as "::".
  int comprimir = -1, mejor = 1;
  for (int i = 0; i < 8;) {
    if (dir[static_cast<std::size_t>(i)] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && dir[static_cast<std::size_t>(j)] == 0) ++j;
    if (j - i > mejor) {
      mejor = j - i;
      comprimir = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string r;
  bool saltando_ceros = false;
  for (int i = 0; i < 8; ++i) {
    auto pieza = dir[static_cast<std::size_t>(i)];
    if (saltando_ceros && pieza == 0) continue;
    saltando_ceros = false;
    if (comprimir == i) {
      // Past the start, the piece before has already written its own ":", so one more completes
      // the "::".
      r += i == 0 ? "::" : ":";
      saltando_ceros = true;
      continue;
    }
    std::string h;
    // The body runs at least once, so that a zero piece outside the compressed run is written as
    // "0" and not as nothing.
    do {
      h.insert(h.begin(), kHex[pieza & 0xF]);
      pieza = static_cast<std::uint16_t>(pieza >> 4);
    } while (pieza != 0);
    r += h;
    if (i != 7) r += ':';
  }
  return r;
}

// --- Host ---------------------------------------------------------------------------------------

// Domain to ASCII: for ASCII input without punycode labels it is ASCII lower-casing; anything
// else goes through UTS #46 processing (non-transitional, no STD3 rules), as the standard asks.
Resultado<std::string> dominio_a_ascii(std::string dominio) {
  bool ascii = std::none_of(dominio.begin(), dominio.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (ascii) {
    // Lower-casing comes before the label check so that "XN--" is recognised as well.
    dominio = texto::minusculas(dominio);
    bool punycode = false;
    // A punycode label is ASCII already, but it still has to go through the library, which can
    // refuse a malformed one.
    for (auto etiqueta : partir(dominio, '.')) punycode = punycode || etiqueta.starts_with("xn--");
    if (!punycode) return dominio;
  }
  char* salida = nullptr;
  int r = idn2_to_ascii_8z(dominio.c_str(), &salida, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  if (r != IDN2_OK) return unexpected(std::string("el host no es un nombre de dominio válido"));
  std::string resultado(salida);
  // The library allocated this text, so it goes back through the library's own release function
  // once it has been copied.
  idn2_free(salida);
  return texto::minusculas(resultado);
}

Resultado<std::string> analizar_host(std::u32string_view e, bool opaco) {
  if (!e.empty() && e.front() == '[') {
    // Past this check `e` has at least two characters, because a lone "[" does not end in "]". The
    // length passed to substr therefore cannot wrap around.
    if (e.back() != ']') return unexpected(std::string("dirección IPv6 sin cerrar"));
    auto dir = analizar_ipv6(e.substr(1, e.size() - 2));
    if (!dir) return unexpected(dir.error());
    return "[" + serializar_ipv6(*dir) + "]";
  }
  // Hosts of schemes that are not special keep their case and their escapes and are not read as
  // IPv4. An empty one is accepted and gives an empty text.
  if (opaco) {
    std::string r;
    for (char32_t c : e) {
      if (es_punto_de_host_prohibido(c)) return unexpected(std::string("el host tiene un carácter prohibido"));
      codificar(r, c, Conjunto::control);
    }
    return r;
  }
  // Escapes are decoded before the domain is processed, so "%41.com" and "a.com" give the same
  // host. The decoded bytes may not be UTF-8, hence the replacement in between.
  auto ascii = dominio_a_ascii(texto::utf8_con_reemplazo(decodificar_porcentajes(a_utf8(e))));
  if (!ascii) return unexpected(ascii.error());
  std::string dominio = std::move(*ascii);
  if (dominio.empty()) return unexpected(std::string("host vacío"));
  // Runs on the decoded name, so "a%2Fb" is caught by its slash. A "%" that survived decoding is
  // refused too.
  for (char c : dominio)
    if (es_punto_de_dominio_prohibido(static_cast<unsigned char>(c)))
      return unexpected(std::string("el host tiene un carácter prohibido"));
  if (termina_en_numero(dominio)) return analizar_ipv4(dominio);
  return dominio;
}

// Path segments reach these two tests already encoded, but the encoder leaves "%2e" alone, so the
// escaped spellings of the dots have to be matched as well.
bool es_punto(std::string_view s) { return s == "." || texto::minusculas(s) == "%2e"; }
bool es_doble_punto(std::string_view s) {
  std::string m = texto::minusculas(s);
  return m == ".." || m == ".%2e" || m == "%2e." || m == "%2e%2e";
}

enum class Estado {
  inicio_esquema,
  esquema,
  barras_autoridad_especial,
  ignorar_barras_autoridad,
  ruta_o_autoridad,
  autoridad,
  host,
  puerto,
  inicio_ruta,
  ruta,
  ruta_opaca,
  consulta,
  fragmento,
};

}  // namespace

// Returns at least one part, even for an empty text, and the IPv4 code relies on that when it
// calls back(). Neighbouring separators give empty parts: "a..b" has three.
std::vector<std::string_view> partir(std::string_view s, char separador) {
  std::vector<std::string_view> partes;
  std::size_t inicio = 0;
  while (true) {
    std::size_t fin = s.find(separador, inicio);
    if (fin == std::string_view::npos) {
      partes.push_back(s.substr(inicio));
      return partes;
    }
    partes.push_back(s.substr(inicio, fin - inicio));
    inicio = fin + 1;
  }
}

bool Url::especial() const { return es_esquema_especial(esquema); }

// Every segment brings its own leading slash, so a trailing slash is an empty last segment: "a"
// and "" give "/a/".
std::string Url::ruta() const {
  if (ruta_opaca) return opaca;
  std::string r;
  for (const auto& s : segmentos) {
    r += '/';
    r += s;
  }
  return r;
}

std::string Url::serializar() const {
  std::string r = esquema + ":";
  if (host) {
    r += "//";
    if (!usuario.empty() || !clave.empty()) {
      r += usuario;
      if (!clave.empty()) r += ":" + clave;
      r += '@';
    }
    r += *host;
    if (puerto) r += ":" + std::to_string(*puerto);
  } else if (!ruta_opaca && segmentos.size() > 1 && segmentos[0].empty()) {
    // Keeps "//" at the start of the path from reading as an authority.
    r += "/.";
  }
  r += ruta();
  // An empty query differs from no query: "?" with nothing after it is kept. The same holds for
  // the fragment below.
  if (consulta) r += "?" + *consulta;
  if (fragmento) r += "#" + *fragmento;
  return r;
}

// Makes a single pass and does not decode its own output: "%2541" gives "%41". An incomplete or
// non-hexadecimal escape stays as written, and the result can hold any byte values.
std::string decodificar_porcentajes(std::string_view e) {
  std::string r;
  r.reserve(e.size());
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (e[i] == '%' && i + 2 < e.size() && es_hex(static_cast<unsigned char>(e[i + 1])) &&
        es_hex(static_cast<unsigned char>(e[i + 2]))) {
      r += static_cast<char>(valor_hex(static_cast<unsigned char>(e[i + 1])) * 16 +
                             valor_hex(static_cast<unsigned char>(e[i + 2])));
      i += 2;
    } else {
      r += e[i];
    }
  }
  return r;
}

Resultado<Url> analizar_url(std::string_view texto_entrada) {
  std::u32string e;
  for (std::size_t pos = 0; pos < texto_entrada.size();) e.push_back(texto::siguiente_punto(texto_entrada, pos));

  // Leading and trailing C0 controls and spaces go; tabs and newlines go from everywhere.
  auto c0_o_espacio = [](char32_t c) { return c <= 0x20; };
  while (!e.empty() && c0_o_espacio(e.back())) e.pop_back();
  std::size_t primero = 0;
  while (primero < e.size() && c0_o_espacio(e[primero])) ++primero;
  e.erase(0, primero);
  // Done before the states run, so that a line break inside the scheme or host splits nothing. All
  // later positions refer to this cleaned text.
  std::erase_if(e, [](char32_t c) { return c == 0x09 || c == 0x0A || c == 0x0D; });

  const auto n = static_cast<std::ptrdiff_t>(e.size());
  // Answers kFin for any index outside the text, so the states can look one character ahead
  // without checking bounds.
  auto en = [&](std::ptrdiff_t i) { return i >= 0 && i < n ? e[static_cast<std::size_t>(i)] : kFin; };
  auto fallo = [](const char* motivo) { return unexpected(std::string(motivo)); };

  Url url;
  Estado estado = Estado::inicio_esquema;
  std::string buffer;    // scheme and path segment, already encoded
  std::u32string bloque;  // authority, host and port, as code points
  // While entre_corchetes is set, a ":" belongs to an IPv6 address and does not start the port.
  bool arroba_vista = false, clave_vista = false, entre_corchetes = false;
  bool especial = false;
  // '?' starts the query and '#' the fragment; true when `c` was one of them.
  auto empieza_consulta_o_fragmento = [&](char32_t c) {
    if (c == '?') {
      url.consulta.emplace();
      estado = Estado::consulta;
      return true;
    }
    if (c == '#') {
      url.fragmento.emplace();
      estado = Estado::fragmento;
      return true;
    }
    return false;
  };

  // Handles one character per turn, plus a turn with kFin so that the open state can finish its
  // part. A state that leaves `c` to the next one steps p back, which cancels the ++p here.
  for (std::ptrdiff_t p = 0;; ++p) {
    const char32_t c = en(p);
    switch (estado) {
      case Estado::inicio_esquema:
        if (!es_alfa(c)) return fallo("no empieza con un esquema");
        buffer += static_cast<char>(minuscula(c));
        estado = Estado::esquema;
        break;

      case Estado::esquema:
        if (es_alfa(c) || es_digito(c) || c == '+' || c == '-' || c == '.') {
          buffer += static_cast<char>(minuscula(c));
        } else if (c == ':') {
          url.esquema = buffer;
          buffer.clear();
          if (url.esquema == "file") return fallo("las direcciones file: no se admiten");
          especial = url.especial();
          if (especial) {
            estado = Estado::barras_autoridad_especial;
          } else if (en(p + 1) == '/') {
            estado = Estado::ruta_o_autoridad;
            ++p;
          } else {
            url.ruta_opaca = true;
            estado = Estado::ruta_opaca;
          }
        } else {
          return fallo("no empieza con un esquema");
        }
        break;

      case Estado::barras_autoridad_especial:
        estado = Estado::ignorar_barras_autoridad;
        if (c == '/' && en(p + 1) == '/') {
          ++p;
        } else {
          // Missing slashes are tolerated for special schemes: "http:h" steps back here and still
          // reaches the authority with "h" unread.
          --p;
        }
        break;

      case Estado::ignorar_barras_autoridad:
        if (c != '/' && c != '\\') {
          estado = Estado::autoridad;
          --p;
        }
        break;

      case Estado::ruta_o_autoridad:
        if (c == '/') {
          estado = Estado::autoridad;
        } else {
          estado = Estado::ruta;
          --p;
        }
        break;

      case Estado::autoridad:
        if (c == '@') {
          // Only the last "@" ends the credentials. In "a@b@h" the first one stores "a"; at the
          // second, the block becomes "%40b", so the user is "a%40b" and the host is "h".
          if (arroba_vista) bloque.insert(0, U"%40");
          arroba_vista = true;
          for (char32_t x : bloque) {
            // Only the first ":" separates user and password; later ones belong to the password
            // and are encoded.
            if (x == ':' && !clave_vista) {
              clave_vista = true;
              continue;
            }
            codificar(clave_vista ? url.clave : url.usuario, x, Conjunto::usuario);
          }
          bloque.clear();
        } else if (c == kFin || c == '/' || c == '?' || c == '#' || (especial && c == '\\')) {
          if (arroba_vista && bloque.empty()) return fallo("falta el host");
          p -= static_cast<std::ptrdiff_t>(bloque.size()) + 1;
          bloque.clear();
          estado = Estado::host;
        } else {
          bloque += c;
        }
        break;

      case Estado::host:
        if (c == ':' && !entre_corchetes) {
          if (bloque.empty()) return fallo("falta el host");
          auto host = analizar_host(bloque, !especial);
          if (!host) return unexpected(host.error());
          url.host = *host;
          bloque.clear();
          estado = Estado::puerto;
        } else if (c == kFin || c == '/' || c == '?' || c == '#' || (especial && c == '\\')) {
          --p;
          if (especial && bloque.empty()) return fallo("falta el host");
          auto host = analizar_host(bloque, !especial);
          if (!host) return unexpected(host.error());
          url.host = *host;
          bloque.clear();
          estado = Estado::inicio_ruta;
        } else {
          if (c == '[') entre_corchetes = true;
          if (c == ']') entre_corchetes = false;
          bloque += c;
        }
        break;

      case Estado::puerto:
        if (es_digito(c)) {
          bloque += c;
        } else if (c == kFin || c == '/' || c == '?' || c == '#' || (especial && c == '\\')) {
          // A ":" with no digits after it is accepted and leaves the port unset.
          if (!bloque.empty()) {
            std::uint32_t valor = 0;
            for (char32_t d : bloque) {
              valor = valor * 10 + (d - '0');
              // Checked after each digit, so a long run of digits is refused before the sum can
              // overflow. Leading zeros do no harm: "0080" is 80.
              if (valor > 65535) return fallo("puerto fuera de rango");
            }
            auto predeterminado = puerto_predeterminado(url.esquema);
            if (predeterminado && *predeterminado == valor) {
              url.puerto.reset();
            } else {
              url.puerto = static_cast<std::uint16_t>(valor);
            }
            bloque.clear();
          }
          estado = Estado::inicio_ruta;
          --p;
        } else {
          return fallo("puerto inválido");
        }
        break;

      case Estado::inicio_ruta:
        if (especial) {
          estado = Estado::ruta;
          if (c != '/' && c != '\\') --p;
        } else if (empieza_consulta_o_fragmento(c)) {
        } else if (c != kFin) {
          estado = Estado::ruta;
          if (c != '/') --p;
        }
        break;

      case Estado::ruta:
        if (c == kFin || c == '/' || (especial && c == '\\') || c == '?' || c == '#') {
          const bool barra = c == '/' || (especial && c == '\\');
          if (es_doble_punto(buffer)) {
            // At the root there is nothing to remove, so extra ".." segments have no effect.
            if (!url.segmentos.empty()) url.segmentos.pop_back();
            // A dot segment that ends the path leaves a trailing slash: "/a/b/.." becomes "/a/".
            // If a slash follows, the next segment supplies it, and "/a/../b" becomes "/b".
            if (!barra) url.segmentos.emplace_back();
          } else if (es_punto(buffer)) {
            if (!barra) url.segmentos.emplace_back();
          } else {
            // Empty segments are stored too, so doubled slashes inside a path are kept.
            url.segmentos.push_back(buffer);
          }
          buffer.clear();
          empieza_consulta_o_fragmento(c);
        } else {
          codificar(buffer, c, Conjunto::ruta);
        }
        break;

      case Estado::ruta_opaca:
        if (empieza_consulta_o_fragmento(c)) {
        } else if (c == ' ') {
          // A space right before the query or fragment is encoded so that it survives.
          char32_t siguiente = en(p + 1);
          url.opaca += (siguiente == '?' || siguiente == '#') ? "%20" : " ";
        } else if (c != kFin) {
          codificar(url.opaca, c, Conjunto::control);
        }
        break;

      case Estado::consulta:
        if (c == '#') {
          url.fragmento.emplace();
          estado = Estado::fragmento;
        } else if (c != kFin) {
          // The sets differ in the apostrophe, which becomes "%27" for special schemes only. The
          // query exists by now, because the step that enters this state creates it.
          codificar(*url.consulta, c, especial ? Conjunto::consulta_especial : Conjunto::consulta);
        }
        break;

      case Estado::fragmento:
        // "#" is not in this set, so a second one stays in the fragment as it is.
        if (c != kFin) codificar(*url.fragmento, c, Conjunto::fragmento);
        break;
    }
    // A state that stepped back at the end leaves p below n, so the loop goes on and the next
    // state still sees kFin. The loop ends once a state has consumed it.
    if (p >= n) break;
  }

  // Input that ended inside the scheme never had its ':'.
  if (estado == Estado::inicio_esquema || estado == Estado::esquema) return fallo("no empieza con un esquema");
  return url;
}

}  // namespace vantel::url
