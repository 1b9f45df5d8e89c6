// The shared JSON reader: what it refuses before parsing.
#include "base/json.h"

#include <gtest/gtest.h>

#include <string>

namespace vantel {
namespace {

std::string anidado(int niveles, char abre = '[', char cierra = ']') {
  return std::string(niveles, abre) + std::string(niveles, cierra);
}

TEST(LeerJson, LimitaLaProfundidad) {
  EXPECT_TRUE(leer_json(anidado(512)));
  EXPECT_FALSE(leer_json(anidado(513)));
  // A peer's answer nested a million deep is refused, not written out until the stack runs out.
  EXPECT_FALSE(leer_json(anidado(1000000)));

  std::string objetos;
  for (int i = 0; i < 513; ++i) objetos += "{\"a\":";
  objetos += "1" + std::string(513, '}');
  EXPECT_FALSE(leer_json(objetos));
}

TEST(LeerJson, LosCorchetesDentroDeTextosNoCuentan) {
  const std::string muchos(2000, '[');
  auto j = leer_json("{\"t\":\"" + muchos + "\"}");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["t"], muchos);
  // An escaped quote does not end the text early.
  j = leer_json("[\"a\\\"" + muchos + "\"]");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)[0], "a\"" + muchos);
  // Nor does an escaped backslash hide the real end.
  j = leer_json("[\"a\\\\\", " + anidado(511) + "]");
  ASSERT_TRUE(j);
}

TEST(LeerJson, TextoQueNoEsJson) {
  EXPECT_FALSE(leer_json(""));
  EXPECT_FALSE(leer_json("{\"a\":"));
  EXPECT_FALSE(leer_json("]]]]"));
  EXPECT_TRUE(leer_json("  {\"a\":[1,2,{\"b\":null}]}  "));
}

}  // namespace
}  // namespace vantel
