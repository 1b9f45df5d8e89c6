// The stand-in backend's session contract: start and stop, sign-in steps, second factor and
// recovery codes, business choice, wait errors, sessions, the browser cookie, registration,
// e-mail codes and password reset.
#include <gtest/gtest.h>

#include <thread>

#include "servidor-simulado/suite_de_demo.h"

namespace vantel::prueba {
namespace {

// Secret handed to codigo_totp for the dos-pasos account. It has to be the one the demo data holds
// for that account, since the row that sends the resulting code expects a 200.
const char kSecreto[] = "JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI";

class SesionSimulada : public SuiteDeDemo<SesionSimulada> {};

TEST(ServidorSimuladoArranque, PrimeraLineaParadaYDatosQueSobrevivenAlReinicio) {
  CarpetaTemporal c;
  std::string datos = c.ruta() + "/datos";
  {
    // Started without demo accounts, so the account registered below is the one thing that can be
    // looked for after the restart.
    ServidorSimulado s(datos, {"--sembrar", "vacio"});
    EXPECT_TRUE(s.url().starts_with("http://127.0.0.1:"));
    Json registro{{"empresa", {{"razonSocial", "Zapatería Prueba S.A."}, {"pais", "SV"}, {"documentoFiscal", "0614-1"}}},
                  {"administrador", {{"nombre", "Ana Prueba"}, {"correo", "ana@prueba.test"}, {"clave", "clave-larga-1"}}},
                  {"aceptaTerminos", {{"version", "2026-10-18"}}},
                  {"declaraTelefonosDeLaEmpresa", true}};
    // An assertion that ends the test: without the registered account, the sign-in after the
    // restart would prove nothing about surviving data.
    ASSERT_EQ(s.pedir("POST", "/api/registro", registro).estado, 200);
    // This run is stopped by a signal and the second one by closing its standard input; both ways
    // have to end with status 0.
    EXPECT_EQ(s.parar(SIGTERM), 0);
  }
  {
    // Seeding an existing database adds nothing; the account is still there.
    ServidorSimulado s(datos, {"--sembrar", "demo"});
    EXPECT_FALSE(s.entrar("ana@prueba.test", "clave-larga-1").empty());
    // `entrar` gives an empty string when there is no token. The suite's tests sign in with this
    // same account on fresh demo data, so its absence here shows that the second start seeded
    // nothing.
    EXPECT_TRUE(s.entrar("dueno@vantel-demo.test").empty());
    EXPECT_EQ(s.parar(), 0);  // end of standard input
  }
}

TEST_F(SesionSimulada, EntrarDevuelveLaSesionConPermisosYNegocio) {
  // The e-mail goes out with blanks around it and mixed capitals, and must still find the account.
  // The later `yo` check expects it back trimmed and in lower case.
  auto r = s().pedir("POST", "/api/auth/entrar", Json{{"correo", " Dueno@Vantel-Demo.test "}, {"clave", "vantel-demo"}});
  ASSERT_EQ(r.estado, 200) << r.texto;
  Json j = r.json();
  // The made-up token in the sign-out test has this same length, so there it is refused for its
  // content and not for its size.
  EXPECT_EQ(j["token"].get<std::string>().size(), 43u);
  EXPECT_EQ(j["usuario"]["rol"], "DUENO");
  EXPECT_EQ(j["negocio"]["pais"], "HN");
  EXPECT_EQ(j["negocio"]["puedeDarDeAlta"], true);
  EXPECT_EQ(j["alcance"]["tipo"], "empresa");
  EXPECT_EQ(j["requiereSegundoFactor"], true);  // an owner without a second factor is sent to set it up
  // One permission has to be present and another absent. With the first check alone, a reply that
  // gave each role the full list would pass.
  auto permisos = j["permisos"];
  EXPECT_NE(std::find(permisos.begin(), permisos.end(), "negocio.cuentasRescate"), permisos.end());
  EXPECT_EQ(std::find(permisos.begin(), permisos.end(), "misdatos.ver"), permisos.end());

  // yo: the same session without token; a wrong password is 401 credenciales, never a session.
  auto yo = s().pedir("GET", "/api/auth/yo", std::nullopt, j["token"].get<std::string>());
  ASSERT_EQ(yo.estado, 200);
  EXPECT_FALSE(yo.json().contains("token"));
  EXPECT_EQ(yo.json()["usuario"]["correo"], "dueno@vantel-demo.test");
  auto mal = s().pedir("POST", "/api/auth/entrar", Json{{"correo", "dueno@vantel-demo.test"}, {"clave", "otra"}});
  EXPECT_EQ(mal.estado, 401);
  EXPECT_EQ(mal.json()["error"], "credenciales");
}

TEST_F(SesionSimulada, SegundoFactorConCodigoDeLaAppYCodigosDeRecuperacionDeUnSoloUso) {
  const std::string correo = "dos-pasos@vantel-demo.test";
  // One sign-in attempt: `extra` is added to the e-mail and password, and a null `error` marks an
  // attempt that must succeed.
  struct Caso {
    Json extra;
    int estado;
    const char* error;
  };
  // The rows depend on their order: the fourth spends the recovery code that the fifth tries again
  // in its canonical spelling. The app code is computed while the table is built, just before the
  // loop sends it. Three rows expect 401, which stays below the five failures that would turn the
  // next answer into a 429.
  const Caso casos[] = {
      {Json::object(), 401, "segundo_factor"},
      {{{"codigo", "000000"}}, 401, "segundo_factor_invalido"},
      {{{"codigo", codigo_totp(kSecreto)}}, 200, nullptr},
      {{{"codigo", "demo 0001"}}, 200, nullptr},  // recovery code, typed loosely
      {{{"codigo", "DEMO-0001"}}, 401, "segundo_factor_invalido"},  // used up
  };
  for (const auto& c : casos) {
    Json cuerpo{{"correo", correo}, {"clave", "vantel-demo"}};
    // Copies the row's fields over the base body. The first row's empty object adds nothing, so
    // that attempt carries only the e-mail and password and is told that a second factor is
    // needed.
    for (auto it = c.extra.begin(); it != c.extra.end(); ++it) cuerpo[it.key()] = it.value();
    auto r = s().pedir("POST", "/api/auth/entrar", cuerpo);
    EXPECT_EQ(r.estado, c.estado) << cuerpo.dump() << " " << r.texto;
    // A refused attempt has an error to compare and an accepted one has a user, so the row decides
    // which part of the body is read.
    if (c.error) EXPECT_EQ(r.json()["error"], c.error);
    else EXPECT_EQ(r.json()["usuario"]["segundoFactor"], true);
  }
}

// An account with two businesses signs in twice: the first answer carries only the choice and a
// pass, and the second request repeats the password with the chosen business and that pass to get
// the token.
TEST_F(SesionSimulada, EleccionDeNegocioConPaseYCambioDeNegocio) {
  auto r = s().pedir("POST", "/api/auth/entrar", Json{{"correo", "dos-empresas@vantel-demo.test"}, {"clave", "vantel-demo"}});
  ASSERT_EQ(r.estado, 200);
  Json eleccion = r.json();
  ASSERT_EQ(eleccion["elegirNegocio"], true);
  EXPECT_FALSE(eleccion.contains("token"));
  ASSERT_EQ(eleccion["negocios"].size(), 2u);
  // Entry 0 is used to sign in and entry 1 for the later change, so the change really moves to a
  // different business.
  std::string otro = eleccion["negocios"][0]["id"];
  std::string token = s().entrar("dos-empresas@vantel-demo.test", "vantel-demo",
                                 {{"negocioId", otro}, {"pase", eleccion["pase"]}});
  ASSERT_FALSE(token.empty());
  auto yo = s().pedir("GET", "/api/auth/yo", std::nullopt, token).json();
  EXPECT_EQ(yo["negocio"]["id"], otro);
  EXPECT_EQ(yo["negocios"].size(), 2u);

  // A business the account does not belong to.
  auto ajeno = s().pedir("POST", "/api/auth/cambiar-negocio", Json{{"negocioId", "ngdemo0000000003"}}, token);
  // The refusal must leave the session open: the next request changes business with this same
  // token and expects a 200.
  EXPECT_EQ(ajeno.estado, 403);
  // A change gives a new token and closes the old one.
  std::string destino = eleccion["negocios"][1]["id"];
  auto cambio = s().pedir("POST", "/api/auth/cambiar-negocio", Json{{"negocioId", destino}}, token);
  ASSERT_EQ(cambio.estado, 200) << cambio.texto;
  std::string nuevo = cambio.json()["token"];
  EXPECT_NE(nuevo, token);
  EXPECT_EQ(cambio.json()["negocio"]["id"], destino);
  // Both tokens are tried after the change. A new token alone would not show that the old session
  // had ended on the server.
  EXPECT_EQ(s().pedir("GET", "/api/auth/yo", std::nullopt, token).estado, 401);
  EXPECT_EQ(s().pedir("GET", "/api/auth/yo", std::nullopt, nuevo).estado, 200);
}

TEST_F(SesionSimulada, CincoFallosEnDiezMinutosHacenEsperar) {
  const std::string correo = "rrhh@vantel-demo.test";
  // The fifth failure is still answered with 401; the wait begins with the sixth request, the one
  // below that has the right password.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(s().pedir("POST", "/api/auth/entrar", Json{{"correo", correo}, {"clave", "mala"}}).estado, 401);
  // Now even the right password waits; the wait is at the top level of the error body.
  auto r = s().pedir("POST", "/api/auth/entrar", Json{{"correo", correo}, {"clave", "vantel-demo"}});
  EXPECT_EQ(r.estado, 429);
  EXPECT_EQ(r.json()["error"], "demasiados_intentos");
  // Ten minutes are 600 seconds, so the remaining wait cannot exceed that. The lower limit of 500
  // leaves a slow run well over a minute between the last failure and this answer.
  int segundos = r.json()["segundos"];
  EXPECT_GT(segundos, 500);
  EXPECT_LE(segundos, 600);
  EXPECT_NE(r.json()["mensaje"].get<std::string>().find("minutos"), std::string::npos);
}

// Opens two sessions for one account and uses the first to list and close the second, then signs
// itself out. The labels tell them apart, because `entrar` returns just the token and not the
// session's id.
TEST_F(SesionSimulada, SalirListaDeSesionesYCerrarUnaSesion) {
  std::string a = s().entrar("auditor@vantel-demo.test", "vantel-demo", {{"etiqueta", "PC de caja"}});
  std::string b = s().entrar("auditor@vantel-demo.test", "vantel-demo", {{"etiqueta", "PC de oficina"}});
  auto lista = s().pedir("GET", "/api/auth/sesiones", std::nullopt, a).json();
  ASSERT_GE(lista.size(), 2u);
  std::string idDeB;
  // Counted over the full list, since the mark has to be on exactly one session, however many the
  // account has.
  int actuales = 0;
  for (const auto& x : lista) {
    if (x["actual"] == true) ++actuales;
    if (x["etiqueta"] == "PC de oficina") idDeB = x["id"];
    // The list identifies sessions by id only. With tokens in it, one session could act as
    // another.
    EXPECT_FALSE(x.contains("token"));
  }
  EXPECT_EQ(actuales, 1);
  ASSERT_FALSE(idDeB.empty());
  // Closing by id ends `b` and leaves `a` alone: `b` gets a 401 next, while `a` can still sign out
  // with a 204.
  EXPECT_EQ(s().pedir("DELETE", "/api/auth/sesiones/" + idDeB, std::nullopt, a).estado, 204);
  EXPECT_EQ(s().pedir("GET", "/api/auth/yo", std::nullopt, b).estado, 401);
  EXPECT_EQ(s().pedir("POST", "/api/auth/salir", std::nullopt, a).estado, 204);
  EXPECT_EQ(s().pedir("GET", "/api/auth/yo", std::nullopt, a).estado, 401);
  // Without a token, or with a made-up one.
  EXPECT_EQ(s().pedir("GET", "/api/auth/yo").estado, 401);
  EXPECT_EQ(s().pedir("GET", "/api/auth/yo", std::nullopt, std::string(43, 'A')).json()["error"], "sin_sesion");
}

// With `tipo` set to web the token leaves the JSON body and travels in a cookie. HttpOnly keeps
// page scripts from reading it, and the cookie counts only together with the X-Vantel header.
TEST_F(SesionSimulada, ElNavegadorUsaUnaCookieQueExigeLaCabeceraDeLaPagina) {
  auto r = s().pedir("POST", "/api/auth/entrar",
                     Json{{"correo", "supervisor@vantel-demo.test"}, {"clave", "vantel-demo"}, {"tipo", "web"}});
  ASSERT_EQ(r.estado, 200);
  EXPECT_FALSE(r.json().contains("token"));
  auto galleta = r.cabeceras.find("Set-Cookie");
  // Stops here if the header is missing, because the lines below read through the iterator.
  ASSERT_NE(galleta, r.cabeceras.end());
  EXPECT_NE(galleta->second.find("HttpOnly"), std::string::npos);
  EXPECT_NE(galleta->second.find("SameSite=Lax"), std::string::npos);
  // Keeps the name and value and drops the attributes, as a browser does when it sends a cookie
  // back: from "n=abc; HttpOnly" it takes "n=abc".
  std::string par = galleta->second.substr(0, galleta->second.find(';'));

  httplib::Client c(s().url());
  auto con = c.Get("/api/auth/yo", {{"Cookie", par}, {"X-Vantel", "1"}});
  ASSERT_TRUE(con);
  EXPECT_EQ(con->status, 200);
  // The cookie alone is not enough. A browser attaches cookies by itself, even to some requests
  // started by other sites, whereas a custom header has to be set by a script.
  auto sin = c.Get("/api/auth/yo", {{"Cookie", par}});
  ASSERT_TRUE(sin);
  EXPECT_EQ(sin->status, 401);
  auto fuera = c.Post("/api/auth/salir", {{"Cookie", par}, {"X-Vantel", "1"}}, "{}", "application/json");
  ASSERT_TRUE(fuera);
  EXPECT_EQ(fuera->status, 204);
  // The client still sends the same cookie, so this 401 shows that signing out closed the session
  // on the server and did not merely clear it in the browser.
  EXPECT_EQ(c.Get("/api/auth/yo", {{"Cookie", par}, {"X-Vantel", "1"}})->status, 401);
}

// Registration, e-mail verification, second-factor set-up, a second business in the same account
// with the pass expiring, and the password reset, all through the routes on an empty stand-in.
TEST(ServidorSimuladoCuenta, RegistroVerificacionSegundoFactorPaseYRestablecer) {
  CarpetaTemporal carpeta;
  ServidorSimulado s(carpeta.ruta() + "/datos", {"--sembrar", "vacio"});
  const std::string correo = "lucia@ferreteria.test";
  // Registers a business for the same person and e-mail each time; the name, the password and the
  // extra fields vary. The fiscal document repeats too, and the second business is accepted with
  // it.
  auto registro = [&](const std::string& razon, const std::string& clave, const Json& extra) {
    Json c{{"empresa", {{"razonSocial", razon}, {"pais", "HN"}, {"documentoFiscal", "08011999123456"}}},
           {"administrador", {{"nombre", "Lucía Paz"}, {"correo", correo}, {"clave", clave}}},
           {"aceptaTerminos", {{"version", "2026-10-18"}}},
           {"declaraTelefonosDeLaEmpresa", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
    return s.pedir("POST", "/api/registro", c);
  };
  auto r = registro("Ferretería La Llave", "clave-de-lucia", Json::object());
  ASSERT_EQ(r.estado, 200) << r.texto;
  std::string token = r.json()["token"];
  EXPECT_EQ(r.json()["negocio"]["verificacion"], "PENDIENTE");
  EXPECT_EQ(r.json()["negocio"]["correoVerificado"], false);

  // The verification code from the outbox; a wrong one is 422 (never 401); resending waits.
  std::string codigo = s.ultimo_codigo(correo);
  ASSERT_EQ(codigo.size(), 8u);
  EXPECT_EQ(s.pedir("POST", "/api/auth/verificar-correo", Json{{"codigo", "00000000"}}, token).estado, 422);
  auto espera = s.pedir("POST", "/api/auth/verificar-correo/reenviar", Json::object(), token);
  EXPECT_EQ(espera.estado, 429);
  EXPECT_EQ(espera.json()["error"], "espera");
  // The code is sent in two halves with a blank between them, as a person might type it: 12345678
  // goes out as "1234 5678" and must be accepted.
  auto v = s.pedir("POST", "/api/auth/verificar-correo", Json{{"codigo", codigo.substr(0, 4) + " " + codigo.substr(4)}}, token);
  ASSERT_EQ(v.estado, 200) << v.texto;
  EXPECT_EQ(v.json()["negocio"]["correoVerificado"], true);
  // Verifying changes the business but not the session, so no new token comes back and the one
  // from registration goes on being used.
  EXPECT_FALSE(v.json().contains("token"));

  // Second factor: QR secret and mail code, then recovery codes.
  auto ini = s.pedir("POST", "/api/auth/segundo-factor/iniciar", Json::object(), token);
  ASSERT_EQ(ini.estado, 200);
  std::string secreto = ini.json()["secreto"];
  EXPECT_TRUE(ini.json()["uri"].get<std::string>().starts_with("otpauth://totp/"));
  // Read after `iniciar`, which mails a new code; before that call the last code in the outbox was
  // the one for verifying the address.
  std::string codigoCorreo = s.ultimo_codigo(correo);
  // The mail code is right and only the app code is wrong. The failure must not spend the mail
  // code, because the next request sends it again and succeeds.
  EXPECT_EQ(s.pedir("POST", "/api/auth/segundo-factor/confirmar", Json{{"codigo", "000000"}, {"codigoCorreo", codigoCorreo}}, token).estado,
            422);
  auto conf = s.pedir("POST", "/api/auth/segundo-factor/confirmar",
                      Json{{"codigo", codigo_totp(secreto)}, {"codigoCorreo", codigoCorreo}}, token);
  ASSERT_EQ(conf.estado, 200) << conf.texto;
  ASSERT_EQ(conf.json()["codigosRecuperacion"].size(), 10u);
  // Each app code serves once: the next one is that of the next step, half a minute later on
  // the stand-in's clock.
  std::int64_t adelanto = 0;
  auto codigo_nuevo = [&] {
    EXPECT_EQ(s.pedir("POST", "/simulado/reloj", Json{{"segundos", 30}}).estado, 200);
    adelanto += 30;
    return codigo_totp(secreto, std::time(nullptr) + adelanto);
  };
  // The session opened at registration sees the change at once, without signing in again.
  EXPECT_EQ(s.pedir("GET", "/api/auth/yo", std::nullopt, token).json()["requiereSegundoFactor"], false);

  // The same e-mail registers a second business: its password and code are asked for.
  EXPECT_EQ(registro("Ferretería Dos", "otra-clave-123", Json::object()).json()["error"], "credenciales");
  EXPECT_EQ(registro("Ferretería Dos", "clave-de-lucia", Json::object()).json()["error"], "segundo_factor");
  // Kept in a variable because it is sent twice: the second business spends it, and the third must
  // be refused for repeating it.
  std::string usado = codigo_nuevo();
  ASSERT_EQ(registro("Ferretería Dos", "clave-de-lucia", {{"codigo", usado}}).estado, 200);
  EXPECT_EQ(registro("Ferretería Tres", "clave-de-lucia", {{"codigo", usado}}).json()["error"], "segundo_factor_invalido");

  // Two businesses: the choice carries a pass that skips the code once, for five minutes.
  auto eleccion = s.pedir("POST", "/api/auth/entrar", Json{{"correo", correo}, {"clave", "clave-de-lucia"}, {"codigo", codigo_nuevo()}}).json();
  ASSERT_EQ(eleccion["elegirNegocio"], true);
  std::string negocio = eleccion["negocios"][0]["id"];
  EXPECT_FALSE(s.entrar(correo, "clave-de-lucia", {{"negocioId", negocio}, {"pase", eleccion["pase"]}}).empty());
  // This second choice is made just for its pass, which is left unused so that the clock can run
  // past its life.
  auto otra = s.pedir("POST", "/api/auth/entrar", Json{{"correo", correo}, {"clave", "clave-de-lucia"}, {"codigo", codigo_nuevo()}}).json();
  // Five minutes are 300 seconds; one more puts the pass beyond its limit.
  ASSERT_EQ(s.pedir("POST", "/simulado/reloj", Json{{"segundos", 301}}).estado, 200);
  // Keeps the difference in step with the clock: 90 + 301 = 391 seconds. The sign-in after the
  // reset uses it as it stands, since that time falls in a later step than any code already spent.
  adelanto += 301;
  auto vencido = s.pedir("POST", "/api/auth/entrar", Json{{"correo", correo}, {"clave", "clave-de-lucia"}, {"negocioId", negocio}, {"pase", otra["pase"]}});
  EXPECT_EQ(vencido.estado, 401);
  // The password was right, so the answer asks for the second factor again and does not report
  // wrong credentials.
  EXPECT_EQ(vencido.json()["error"], "segundo_factor");
  // A recovery code takes the place of the app code and does not depend on the time, so the clock
  // stays where it is.
  std::string recuperacion = conf.json()["codigosRecuperacion"][0];
  EXPECT_FALSE(s.entrar(correo, "clave-de-lucia", {{"negocioId", negocio}, {"codigo", recuperacion}}).empty());

  // Password reset: the same answer for an unknown e-mail; the new password closes the sessions.
  EXPECT_EQ(s.pedir("POST", "/api/auth/restablecer/pedir", Json{{"correo", "nadie@ferreteria.test"}}).estado, 204);
  EXPECT_EQ(s.pedir("POST", "/api/auth/restablecer/pedir", Json{{"correo", correo}}).estado, 204);
  std::string reset = s.ultimo_codigo(correo);
  // A wrong code fails without spending the real one, which the next request uses.
  EXPECT_EQ(s.pedir("POST", "/api/auth/restablecer/confirmar", Json{{"correo", correo}, {"codigo", "12345678"}, {"claveNueva", "nueva-clave-1"}}).estado,
            422);
  EXPECT_EQ(s.pedir("POST", "/api/auth/restablecer/confirmar", Json{{"correo", correo}, {"codigo", reset}, {"claveNueva", "nueva-clave-1"}}).estado,
            204);
  EXPECT_EQ(s.pedir("GET", "/api/auth/yo", std::nullopt, token).estado, 401);
  // No second factor is sent, yet the error is about the credentials: the password is checked
  // before the code is asked for.
  EXPECT_EQ(s.pedir("POST", "/api/auth/entrar", Json{{"correo", correo}, {"clave", "clave-de-lucia"}}).json()["error"], "credenciales");
  // The clock moved five minutes: the app's code is computed for the stand-in's time.
  auto nueva = s.pedir("POST", "/api/auth/entrar",
                       Json{{"correo", correo}, {"clave", "nueva-clave-1"}, {"negocioId", negocio},
                            {"codigo", codigo_totp(secreto, std::time(nullptr) + adelanto)}});
  EXPECT_EQ(nueva.estado, 200) << nueva.texto;
  // The reset code was used up.
  EXPECT_EQ(s.pedir("POST", "/api/auth/restablecer/confirmar", Json{{"correo", correo}, {"codigo", reset}, {"claveNueva", "otra-clave-2"}}).estado,
            422);
}

}  // namespace
}  // namespace vantel::prueba
