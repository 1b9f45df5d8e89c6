// The pure pieces of the Google connection: the redirect's query, the answers written to the
// browser, the two addresses, the token answer and the ID token.
#include <gtest/gtest.h>

#include "base/json.h"
#include "google/canal.h"
#include "google/conexion.h"
#include "google/pkce.h"
#include "google/textos.h"

namespace vantel::google {
namespace {

// Tests the functions that the sign-in is made of, without sockets or threads: text goes in, and a
// value or an exact message comes out. They follow the order of an attempt, from the redirect's
// request line and the page sent back, through the authorization address and the token form, to
// the token answer and the account read from its ID token. Most cases sit in tables whose rows
// differ in one detail, so a failure names the rule that broke.
TEST(VueltaDelNavegador, LeeCodeStateYErrorDeLaLineaDePedido) {
  struct Caso {
    std::string linea;
    // Absent and empty are different results: `state=` gives an empty text, a query without
    // `state` gives nullopt.
    std::optional<std::string> codigo, estado, error;
  };
  const Caso casos[] = {
      {"GET /favicon.ico HTTP/1.1\r", {}, {}, {}},
      {"GET /?code=4%2F0Ab-c&state=xyz HTTP/1.1\r", "4/0Ab-c", "xyz", {}},
      // `+` is a blank, but an encoded `+` stays one.
      {"GET /?error=a+b%2Bc&state=s HTTP/1.1", {}, "s", "a b+c"},
      // A `%` without two hex digits stays; invalid UTF-8 is replaced.
      {"GET /?code=50%25%zz%4&state=%ff HTTP/1.1", "50%%zz%4", "\xEF\xBF\xBD", {}},
      // A later repetition wins; other members and names that only look alike are ignored.
      {"GET /?code=uno&scope=x&code=dos&Code=tres&state= HTTP/1.1", "dos", "", {}},
      // Split at the first `=` only; a member without `=` has an empty value.
      {"GET /?code=a=b&state HTTP/1.1", "a=b", "", {}},
      // The path is not examined, and only the target's query counts.
      {"GET /otra/ruta?error=access_denied HTTP/1.1", {}, {}, "access_denied"},
      {"GET /?x=1 HTTP/1.1?code=no", {}, {}, {}},
      {"GET", {}, {}, {}},
      {"", {}, {}, {}},
  };
  for (const auto& c : casos) {
    Vuelta v = leer_vuelta(c.linea);
    EXPECT_EQ(v.codigo, c.codigo) << c.linea;
    EXPECT_EQ(v.estado, c.estado) << c.linea;
    EXPECT_EQ(v.error, c.error) << c.linea;
  }
}

TEST(RespuestasAlNavegador, PaginasYEstadosExactos) {
  // Written out in full, so that a change to the page has to be made here too. The length is
  // computed from it and not typed in.
  const std::string cuerpo_ok =
      "<!doctype html><meta charset=utf-8><title>Cuenta conectada</title><body "
      "style=\"font-family:system-ui;display:grid;place-items:center;height:100vh;margin:0;color:#12161c\"><div "
      "style=\"text-align:center\"><h1 style=\"font-size:20px\">Cuenta conectada</h1><p style=\"color:#7c8695\">Ya "
      "podes cerrar esta pestaña y volver a Vantel.</p></div>";
  // Content-Length counts bytes: the `ñ` is two.
  EXPECT_EQ(respuesta_con_pagina(true), "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                            std::to_string(cuerpo_ok.size()) + "\r\nConnection: close\r\n\r\n" +
                                            cuerpo_ok);
  // The frame is shared with the page above, so only the texts that change are looked for.
  std::string no = respuesta_con_pagina(false);
  EXPECT_NE(no.find("<title>No se conecto la cuenta</title>"), std::string::npos);
  EXPECT_NE(no.find("<h1 style=\"font-size:20px\">No se conecto la cuenta</h1><p style=\"color:#7c8695\">Volve a "
                    "Vantel e intenta de nuevo.</p></div>"),
            std::string::npos);
  // Without a body the length has to be announced as 0, so the browser does not wait for more.
  EXPECT_EQ(respuesta_no_coincide(), "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(respuesta_no_encontrado(), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

TEST(DireccionesDeGoogle, VueltaCodificadaEnLaAutorizacionYLlanaEnElFormulario) {
  EXPECT_EQ(direccion_de_vuelta(51234), "http://127.0.0.1:51234");
  // The same return address appears plain in the line above and encoded here, because inside a
  // query its colon and slashes have to be escaped.
  EXPECT_EQ(direccion_de_autorizacion("https://cuentas.ejemplo/o/oauth2/v2/auth", "123-abc.apps", 51234, "DESAFIO",
                                      "ESTADO"),
            "https://cuentas.ejemplo/o/oauth2/v2/auth?client_id=123-abc.apps&redirect_uri=http%3A%2F%2F127.0.0.1%3A51234"
            "&response_type=code&scope=openid%20email&code_challenge=DESAFIO&code_challenge_method=S256&state=ESTADO"
            "&prompt=select_account");
  // The two addresses are left empty, since the form depends only on the identifier and the
  // secret. The slash and the plus in the secret must come out as `%2F` and `%2B`; a bare plus
  // would be read back as a blank.
  ClienteGoogle cliente{"123-abc.apps", "se/cre+to", "", ""};
  EXPECT_EQ(cuerpo_de_token("4/0Ab c", cliente, "VERIF-_.~", 51234),
            "code=4%2F0Ab%20c&client_id=123-abc.apps&client_secret=se%2Fcre%2Bto&code_verifier=VERIF-_.~"
            "&grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A51234");
}

// The last part is not base64url of anything and no test expects it to be looked at; the account
// is read from the middle part.
std::string id_token_con(const Json& carga) {
  return base64url(R"({"alg":"RS256","typ":"JWT"})") + "." + base64url(carga.dump()) + ".firma-que-no-se-mira";
}

TEST(RespuestaDeToken, SeDecideEnElOrdenErrorEstadoIdToken) {
  struct Caso {
    long estado;
    std::string cuerpo;
    // One column serves both outcomes, and `bien` says which of them it is.
    std::string esperado;  // the ID token, or the failure text
    bool bien;
  };
  const Caso casos[] = {
      {200, R"({"access_token":"ya29.x","id_token":"a.b.c"})", "a.b.c", true},
      {201, R"({"id_token":"a.b.c"})", "a.b.c", true},
      // `error` first, whatever the status.
      {400, R"({"error":"invalid_grant"})", "Google rechazo el inicio de sesion: invalid_grant (sin detalle)", false},
      {200, R"({"error":"invalid_grant","id_token":"a.b.c"})",
       "Google rechazo el inicio de sesion: invalid_grant (sin detalle)", false},
      {400, R"({"error":"invalid_grant","error_description":"Bad Request"})",
       "Google rechazo el inicio de sesion: invalid_grant (Bad Request)", false},
      {400, R"({"error":"invalid_grant","error_description":7})",
       "Google rechazo el inicio de sesion: invalid_grant (sin detalle)", false},
      // An `error` that is not a string does not count as one.
      {500, R"({"error":{"code":500}})", "Google contesto con el codigo 500.", false},
      {302, R"([])", "Google contesto con el codigo 302.", false},
      {200, R"({"access_token":"ya29.x"})", std::string(textos::sin_identidad), false},
      {200, R"({"id_token":17})", std::string(textos::sin_identidad), false},
      {200, R"(["id_token"])", std::string(textos::sin_identidad), false},
  };
  for (const auto& c : casos) {
    auto r = id_token_de_respuesta(c.estado, c.cuerpo);
    // An ASSERT, because the next line reads either the value or the error, and reading the one
    // that is not there would be undefined.
    ASSERT_EQ(r.has_value(), c.bien) << c.cuerpo;
    EXPECT_EQ(c.bien ? *r : r.error(), c.esperado) << c.cuerpo;
  }
}

TEST(RespuestaDeToken, LoQueNoEsJsonNoSeRepiteEnElMensaje) {
  // Cut off in the middle of a text, as when the connection drops. A parser's message may quote
  // what it was reading, and here that would be part of a token.
  auto r = id_token_de_respuesta(502, R"({"access_token":"ya29.secreto-cortado)");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Google contesto algo que no se entiende: ")) << r.error();
  EXPECT_EQ(r.error().find("ya29"), std::string::npos) << r.error();
  // The status is what remains to tell what went wrong once the body is kept out of the message.
  EXPECT_NE(r.error().find("502"), std::string::npos) << r.error();
}

TEST(IdToken, LaCuentaSaleDeLaCargaSinRelleno) {
  // Payloads of every length modulo 3, so the padding added back is 0, 1 and 2 characters.
  for (std::string relleno : {"", "x", "xy"}) {
    auto c = cuenta_de_id_token(
        id_token_con(Json{{"iss", "https://cuentas"}, {"sub", "110248495921238986420"}, {"email", "ana@ejemplo.com"},
                          {"r", relleno}}));
    ASSERT_TRUE(c) << relleno;
    EXPECT_EQ(c->numero, "110248495921238986420");
    EXPECT_EQ(c->correo, "ana@ejemplo.com");
  }
  auto sin_correo = cuenta_de_id_token(id_token_con(Json{{"sub", "42"}}));
  ASSERT_TRUE(sin_correo);
  EXPECT_EQ(sin_correo->numero, "42");
  EXPECT_EQ(sin_correo->correo, "");
  // An email of another type counts as missing; only `sub` decides whether there is an account.
  auto correo_raro = cuenta_de_id_token(id_token_con(Json{{"sub", "42"}, {"email", true}}));
  ASSERT_TRUE(correo_raro);
  EXPECT_EQ(correo_raro->correo, "");
}

TEST(IdToken, SinIdentificadorLegible) {
  // This payload is good on its own, so the tokens that carry it fail for their shape alone: a
  // missing dot, a part out of place or a stray `=`.
  std::string carga = base64url(R"({"sub":"42"})");
  const std::string tokens[] = {
      "",
      "sin-puntos",
      "cabecera." + carga,  // no second `.`
      "cabecera.." + carga,
      "cabecera." + carga + "=." + "firma",  // not base64url once padded
      "cabecera." + base64url("no es json") + ".f",
      "cabecera." + base64url(R"(["sub"])") + ".f",
      "cabecera." + base64url(R"({"email":"a@b.c"})") + ".f",
      "cabecera." + base64url(R"({"sub":42})") + ".f",
      "cabecera." + base64url("{\"sub\":\"\xff\"}") + ".f",
  };
  for (const auto& t : tokens) {
    // Each way of failing gives the same message, which does not say where the reading stopped.
    auto c = cuenta_de_id_token(t);
    ASSERT_FALSE(c) << t;
    EXPECT_EQ(c.error(), textos::sin_identificador);
  }
}

TEST(TextosDeGoogle, ConLlenaLosHuecosEnOrden) {
  // A `{}` inside an inserted text is not a gap: the first argument keeps its braces and `b` goes
  // to the second gap of the template.
  EXPECT_EQ(con(textos::rechazado_con_detalle, "a{}", "b"), "Google rechazo el inicio de sesion: a{} (b)");
  EXPECT_EQ(con(textos::codigo_inesperado, "503"), "Google contesto con el codigo 503.");
}

}  // namespace
}  // namespace vantel::google
