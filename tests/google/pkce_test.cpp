// The per-attempt secrets: base64url, the S256 challenge and fresh values.
#include <gtest/gtest.h>

#include <set>

#include "google/pkce.h"

namespace vantel::google {
namespace {

// Checks the values that protect one sign-in attempt, from the encoding up. The base64url tests go
// both ways: encoding leaves the padding out, while decoding is given it back. The challenge is
// held against the published RFC 7636 example, and fresh secrets are then checked against that
// same function.
TEST(Base64Url, VectoresDelEstandarSinRelleno) {
  struct Caso {
    std::string bytes, texto;
  };
  const Caso casos[] = {
      {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
      // The two characters that differ from plain base64.
      {std::string("\xfb\xff\xbf", 3), "-_-_"},
      {std::string("\x00\x00", 2), "AAA"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(base64url(c.bytes), c.texto) << c.texto;
    // Decoding wants whole groups of four, so `Zg` goes back as `Zg==`.
    std::string con_relleno = c.texto;
    while (con_relleno.size() % 4 != 0) con_relleno += '=';
    auto vuelta = desde_base64url(con_relleno);
    ASSERT_TRUE(vuelta) << con_relleno;
    EXPECT_EQ(*vuelta, c.bytes) << con_relleno;
  }
}

TEST(Base64Url, RechazaLoQueNoEsBase64Url) {
  // Covers the plain base64 alphabet, missing or misplaced padding, a blank inside and a trailing
  // line end.
  for (std::string texto : {"Zm9v+mE=", "Zm9v/mE=", "Zm9", "Z===", "Zm=v", "Zm9v YmE=", "Zg=\n"}) {
    EXPECT_FALSE(desde_base64url(texto)) << texto;
  }
}

TEST(Pkce, DesafioS256DelEjemploDelRfc7636) {
  auto d = desafio_s256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, SecretosNuevosEnCadaIntento) {
  std::set<std::string> vistos;
  for (int i = 0; i < 3; ++i) {
    auto s = nuevos_secretos();
    ASSERT_TRUE(s);
    for (const std::string* t : {&s->verificador, &s->desafio, &s->estado}) {
      EXPECT_EQ(t->size(), 43u);
      EXPECT_EQ(t->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                std::string::npos)
          << *t;
      // The set outlives the loop, so all nine values of the three rounds must differ.
      EXPECT_TRUE(vistos.insert(*t).second) << "repetido: " << *t;
    }
    EXPECT_EQ(s->desafio, *desafio_s256(s->verificador));
  }
}

}  // namespace
}  // namespace vantel::google
