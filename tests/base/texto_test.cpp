#include "base/texto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantel::texto {
namespace {

TEST(Texto, RecortaBlancosUnicode) {
  struct Caso {
    std::string entrada, esperado;
  } casos[] = {
      {"  hola \t\n", "hola"},
      {"\u00a0\u2003hola\u3000", "hola"},      // no-break space, em space, ideographic space
      {"\u0085x\u2028", "x"},                   // next line, line separator
      {"a b", "a b"},                            // inner blanks stay
      {"\u200bx\u200b", "\u200bx\u200b"},      // zero-width space is not White_Space
      {"   ", ""},
      {"", ""},
      {"x\xff ", "x\xff"},                      // invalid bytes are not blanks
  };
  for (const auto& c : casos) EXPECT_EQ(recortar(c.entrada), c.esperado) << c.entrada;
}

TEST(Texto, PalabrasEntreBlancosUnicode) {
  struct Caso {
    std::string entrada;
    std::vector<std::string_view> esperado;
  } casos[] = {
      {"  uno\tdos\n\ntres ", {"uno", "dos", "tres"}},
      {"a\u00a0b\u3000c\u2028d", {"a", "b", "c", "d"}},  // no-break, ideographic, line separator
      {"\u200bx", {"\u200bx"}},                          // zero-width space is not White_Space
      {"x\xff y", {"x\xff", "y"}},                       // invalid bytes belong to their word
      {" \t ", {}},
      {"", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(palabras(c.entrada), c.esperado) << c.entrada;
}

TEST(Texto, SinFinales) {
  EXPECT_EQ(sin_finales("https://a.b///", '/'), "https://a.b");
  EXPECT_EQ(sin_finales("a.b.", '.'), "a.b");
  EXPECT_EQ(sin_finales("///", '/'), "");
  EXPECT_EQ(sin_finales("/a/b", '/'), "/a/b");
}

TEST(Texto, MinusculasSoloAscii) {
  EXPECT_EQ(minusculas("TEL: ÁÉ Ñ"), "tel: ÁÉ Ñ");
  EXPECT_EQ(mayusculas("abc-ñ"), "ABC-ñ");
}

TEST(Texto, Controles) {
  EXPECT_TRUE(tiene_control("a\tb"));
  EXPECT_TRUE(tiene_control("a\x7f"));
  EXPECT_TRUE(tiene_control("a\u0085"));  // C1 control 133
  EXPECT_TRUE(tiene_control("\u009f"));
  EXPECT_FALSE(tiene_control("\u00a0ñ"));  // 160 is not a control
  EXPECT_FALSE(tiene_control("a\xc2"));    // a lone lead byte is invalid, not a control
}

TEST(Texto, Utf8ConReemplazo) {
  struct Caso {
    std::string entrada, esperado;
  } casos[] = {
      {"ñandú", "ñandú"},
      {"a\xffz", "a\uFFFDz"},
      {"\xe2\x82", "\uFFFD"},              // truncated sequence: one replacement
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate: each byte replaced
      {"\xc0\xaf", "\uFFFD\uFFFD"},        // overlong
      {"\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\uFFFD", "\uFFFD"},
  };
  for (const auto& c : casos) EXPECT_EQ(utf8_con_reemplazo(c.entrada), c.esperado);
  EXPECT_TRUE(es_utf8_valido("ñ€😀"));
  EXPECT_FALSE(es_utf8_valido("\xe2\x82"));
}

}  // namespace
}  // namespace vantel::texto
