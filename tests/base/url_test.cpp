// The URL parser against the answers a browser gives, above all where RFC 3986 parsers answer
// otherwise (backslashes, stray slashes, tabs and newlines, percent-encoded hosts, dot segments).
#include "base/url.h"

#include <gtest/gtest.h>

namespace vantel::url {
namespace {

struct Caso {
  std::string entrada;
  std::string esperado;  // the serialisation; empty: the input does not parse
};

void revisar(const std::vector<Caso>& casos) {
  for (const auto& c : casos) {
    auto u = analizar_url(c.entrada);
    if (c.esperado.empty()) {
      EXPECT_FALSE(u.has_value()) << "«" << c.entrada << "» parsed as «" << u->serializar() << "»";
    } else {
      ASSERT_TRUE(u.has_value()) << "«" << c.entrada << "»: " << u.error();
      EXPECT_EQ(u->serializar(), c.esperado) << "«" << c.entrada << "»";
    }
  }
}

TEST(Url, EsquemaYBarrasDeEsquemasEspeciales) {
  revisar({
      {"HTTPS://WA.ME/Ruta", "https://wa.me/Ruta"},  // scheme and host lower case, path kept
      {"https://wa.me", "https://wa.me/"},          // a special URL always has a path
      {"https:\\\\wa.me\\a\\b", "https://wa.me/a/b"},  // backslash is a slash
      {"https:wa.me/x", "https://wa.me/x"},
      {"https:/wa.me/x", "https://wa.me/x"},
      {"https:////\\wa.me/x", "https://wa.me/x"},
      {"https://wa.me\\@evil.com/", "https://wa.me/@evil.com/"},  // '\' ends the authority
      {"https://evil.com\\@wa.me/", "https://evil.com/@wa.me/"},
      {"hTtP://x.org", "http://x.org/"},
      {"https:", ""},
      {"https://", ""},
      {"https:///", ""},
      {"1https://x.org/", ""},
      {"://x.org/", ""},
      {"wa.me/x", ""},
      {"", ""},
      {"file:///etc/passwd", ""},  // not handled here
  });
}

TEST(Url, BlancosYControlesDeLaEntrada) {
  revisar({
      {"  https://wa.me/  ", "https://wa.me/"},
      {std::string("\x01\x1f https://wa.me/x\x00 \x1f", 21), "https://wa.me/x"},
      {"ht\ttps://w\na.me/a\rb?c\td#e\nf", "https://wa.me/ab?cd#ef"},  // removed even inside
      {"https://wa.me/a\x01" "b", "https://wa.me/a%01b"},            // other controls are encoded
  });
}

TEST(Url, Host) {
  revisar({
      {"https://w%61.ME/", "https://wa.me/"},  // percent-decoded, then lower case
      {"https://wa%2Eme/", "https://wa.me/"},
      {"https://WA.ME./", "https://wa.me./"},  // the trailing dot stays
      {"https://a%2Fb/", ""},                  // decodes to a forbidden code point
      {"https://a%00b/", ""},
      {"https://a%zzb/", ""},  // a bare '%' is forbidden in a domain
      {"https://a b/", ""},
      {"https://a<b/", ""},
      {"https://a^b/", ""},
      {"https://a|b/", ""},
  });
}

// Hosts beyond ASCII go through IDNA mapping, as a browser's address bar does.
TEST(Url, HostInternacional) {
  revisar({
      {"https://ñ.com/", "https://xn--ida.com/"},
      {"https://%C3%B1.com/", "https://xn--ida.com/"},
      {"https://XN--IDA.com/", "https://xn--ida.com/"},
      {"https://faß.ExAmPlE/", "https://xn--fa-hia.example/"},  // non-transitional: ß stays
      {"https://\xEF\xBD\x97\xEF\xBD\x81.\xEF\xBD\x8D\xEF\xBD\x85/", "https://wa.me/"},  // full width
      {"https://wa\xE3\x80\x82me/", "https://wa.me/"},            // ideographic full stop
      {"https://w\xC2\xAD" "a.me/", "https://wa.me/"},                // soft hyphen maps to nothing
      {"https://\xC2\xAD/", ""},                                   // ... and leaves no host
      {"https://a.b.c.xn--pokxncvks/", ""},                          // broken punycode
      {"https://\xEF\xBC\x85\xEF\xBC\x94\xEF\xBC\x91.com/", ""},  // full-width "%41": a '%' after mapping
  });
}

TEST(Url, HostIPv4EIPv6) {
  revisar({
      {"https://192.168.0.1/", "https://192.168.0.1/"},
      {"https://0x7f.1/", "https://127.0.0.1/"},
      {"https://0300.0250.0.1/", "https://192.168.0.1/"},
      {"https://4294967295/", "https://255.255.255.255/"},
      {"https://1.2.3.4./", "https://1.2.3.4/"},
      {"https://4294967296/", ""},
      {"https://1.2.3.256/", ""},
      {"https://1.2.3.4.5/", ""},
      {"https://foo.1/", ""},   // ends in a number, so it must be an address
      {"https://foo.0x/", ""},
      {"https://1.foo/", "https://1.foo/"},
      {"https://[::1]/", "https://[::1]/"},
      {"https://[0:0:0:0:0:0:0:1]:443/", "https://[::1]/"},
      {"https://[1:0:0:2:0:0:0:3]/", "https://[1:0:0:2::3]/"},
      {"https://[1:0:2:0:3:0:4:0]/", "https://[1:0:2:0:3:0:4:0]/"},  // single zeros are not compressed
      {"https://[::FFFF:192.168.0.1]/", "https://[::ffff:c0a8:1]/"},
      {"https://[1::2::3]/", ""},
      {"https://[::1/", ""},
      {"https://[1:2:3:4:5:6:7:8:9]/", ""},
      {"https://[::1.2.3]/", ""},
  });
}

TEST(Url, UsuarioYPuerto) {
  revisar({
      {"https://wa.me:443/", "https://wa.me/"},  // the default port is dropped
      {"https://wa.me:0443/", "https://wa.me/"},
      {"https://wa.me:/", "https://wa.me/"},
      {"https://wa.me:80/", "https://wa.me:80/"},
      {"http://wa.me:80/", "http://wa.me/"},
      {"https://wa.me:65535", "https://wa.me:65535/"},
      {"https://wa.me:65536/", ""},
      {"https://wa.me:12a/", ""},
      {"https://user:pa:ss@wa.me/", "https://user:pa%3Ass@wa.me/"},
      {"https://a@b@wa.me/", "https://a%40b@wa.me/"},
      {"https://@wa.me/", "https://wa.me/"},
      {"https://:@wa.me/", "https://wa.me/"},
      {"https://us er@wa.me/", "https://us%20er@wa.me/"},
      {"https://user@/", ""},
      {"https://user@:443/", ""},
  });
  auto u = analizar_url("https://juan:clave@WA.me:8443/x");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->usuario, "juan");
  EXPECT_EQ(u->clave, "clave");
  EXPECT_EQ(u->host, "wa.me");
  EXPECT_EQ(u->puerto, 8443);
}

TEST(Url, SegmentosDePunto) {
  revisar({
      {"https://wa.me/a/./b/../c", "https://wa.me/a/c"},
      {"https://wa.me/a/%2e%2E/b", "https://wa.me/b"},
      {"https://wa.me/a/.%2e/b", "https://wa.me/b"},
      {"https://wa.me/../../x", "https://wa.me/x"},  // never above the root
      {"https://wa.me/a/..", "https://wa.me/"},
      {"https://wa.me/a/.", "https://wa.me/a/"},
      {"https://wa.me/a\\..\\b", "https://wa.me/b"},
      {"https://wa.me/...", "https://wa.me/..."},
      {"https://wa.me/a//b", "https://wa.me/a//b"},
  });
}

TEST(Url, ConjuntosDeCodificacion) {
  revisar({
      {"https://wa.me/a b?c d#e f", "https://wa.me/a%20b?c%20d#e%20f"},
      {"https://wa.me/{}^`|<>\"", "https://wa.me/%7B%7D%5E%60|%3C%3E%22"},
      {"https://wa.me/?{}^`|<>\"'", "https://wa.me/?{}^`|%3C%3E%22%27"},  // ' only in special URLs
      {"https://wa.me/#{}`<>\"'#", "https://wa.me/#{}%60%3C%3E%22'#"},
      {"https://wa.me/ñ?ñ#ñ", "https://wa.me/%C3%B1?%C3%B1#%C3%B1"},
      {"https://wa.me/%41%zz", "https://wa.me/%41%zz"},  // existing escapes are not touched
      {"https://wa.me/a?b?c", "https://wa.me/a?b?c"},
  });
}

TEST(Url, EsquemasNoEspeciales) {
  revisar({
      {"MAILTO:Juan@Ejemplo.com", "mailto:Juan@Ejemplo.com"},  // only the scheme changes case
      {"mailto:a@b.co?subject=Hola mundo&body='x'", "mailto:a@b.co?subject=Hola%20mundo&body='x'"},
      {"mailto:peña@b.co", "mailto:pe%C3%B1a@b.co"},
      {"mailto:a b@c", "mailto:a b@c"},        // spaces inside an opaque path stay
      {"mailto:a@b.co  ?x", "mailto:a@b.co %20?x"},  // the one before the query is encoded
      {"mailto:a\\b{}", "mailto:a\\b{}"},
      {"tel:+1 (23) 4", "tel:+1 (23) 4"},
      {"foo://Host:99/a/../b", "foo://Host:99/b"},  // an opaque host keeps its case
      {"foo://h/a\\..\\b", "foo://h/a\\..\\b"},      // '\' is no slash here
      {"foo:/.//a", "foo:/.//a"},
      {"foo://h%20ost/", "foo://h%20ost/"},
      {"foo://h ost/", ""},
  });
  auto u = analizar_url("mailto:a@b.co?subject=x#f");
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->ruta_opaca);
  EXPECT_FALSE(u->host.has_value());
  EXPECT_EQ(u->ruta(), "a@b.co");
  EXPECT_EQ(u->consulta, "subject=x");
  EXPECT_EQ(u->fragmento, "f");
}

TEST(Url, DecodificarPorcentajes) {
  EXPECT_EQ(decodificar_porcentajes("%73ubject%3d%zz%4"), "subject=%zz%4");
  EXPECT_EQ(decodificar_porcentajes("%C3%B1%"), "ñ%");
}

}  // namespace
}  // namespace vantel::url
