// Shared text helpers. Every Part that trims, lower-cases or inspects text uses these, so the
// rules (which blanks count, which characters are controls) are the same everywhere.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantel::texto {

// Removes Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view recortar(std::string_view s);
std::string_view recortar_inicio(std::string_view s);
std::string_view recortar_final(std::string_view s);

// True for the code points with the Unicode White_Space property.
bool es_blanco(char32_t c);

// The words of a text, split on any run of Unicode white space; views into `s`.
std::vector<std::string_view> palabras(std::string_view s);

// ASCII letters to lower (upper) case; every other byte stays as it is.
std::string minusculas(std::string_view s);
std::string mayusculas(std::string_view s);

// Control characters: code points 0 to 31 and 127 to 159.
bool es_control(char32_t c);
// True when the UTF-8 text holds a control character. Invalid bytes are not controls.
bool tiene_control(std::string_view s);

// Decodes bytes as UTF-8, replacing every invalid sequence with U+FFFD.
std::string utf8_con_reemplazo(std::string_view bytes);
bool es_utf8_valido(std::string_view bytes);

// Decodes one code point at `pos`, advancing it; an invalid sequence yields U+FFFD and
// advances past its maximal invalid prefix.
char32_t siguiente_punto(std::string_view s, std::size_t& pos);
void agregar_utf8(std::string& destino, char32_t c);

// `s` without the run of `c` at its end ("a//" -> "a" for '/').
std::string_view sin_finales(std::string_view s, char c);

bool empieza_con(std::string_view s, std::string_view prefijo);
bool termina_con(std::string_view s, std::string_view sufijo);
bool contiene(std::string_view s, std::string_view parte);

}  // namespace vantel::texto
