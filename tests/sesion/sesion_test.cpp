// The session commands, through the headless program against the loopback stand-in backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "apoyo/backend_simulado.h"
#include "apoyo/sin_ventana.h"

namespace vantel {
namespace {

using namespace std::chrono_literals;
using prueba::BackendSimulado;
using prueba::EntornoDePrueba;
using prueba::ProcesoSinVentana;
using prueba::RespuestaSimulada;

// The error code of a failure that is an error reply, else "".
std::string codigo_de_fallo(const Json& respuesta) {
  // A failure travels as a string, which may hold JSON or a bare word such as "sin-conexion"; the
  // bare word does not parse and gives "". A relayed backend refusal also gives "", since its code
  // sits inside the `cuerpo` text and not at the top level.
  if (!respuesta.contains("fallo")) return "";
  auto j = leer_json(respuesta["fallo"].get<std::string>());
  if (!j || !j->is_object() || !j->contains("error")) return "";
  return (*j)["error"].get<std::string>();
}

RespuestaSimulada respuesta(int estado, std::string cuerpo) {
  RespuestaSimulada r;
  r.estado = estado;
  r.cuerpo = std::move(cuerpo);
  return r;
}

// A stand-in backend, a configuration pointing at it, and the program.
struct Escena {
  // The declaration order matters: the program is destroyed first, while its configuration and the
  // backend still exist.
  BackendSimulado backend;
  EntornoDePrueba entorno;
  std::unique_ptr<ProcesoSinVentana> programa;

  // Without a token the configuration holds the address but no session. The file is written before
  // the program starts, so the program finds it from its first command.
  explicit Escena(std::optional<std::string> token = std::nullopt) {
    entorno.configurar(backend.url(), token);
    arrancar();
  }
  void arrancar() {
    // The padded host name lets the tests see the label being cleaned: requests must carry
    // "caja-1", without the blanks or the ".local".
    programa = std::make_unique<ProcesoSinVentana>(
        std::vector<std::string>{"--sin-vigilante"}, entorno.variables({{"HOSTNAME", "  caja-1.local "}}));
  }
  Json llamar(const std::string& comando, const Json& argumentos = Json::object(),
              std::chrono::milliseconds espera = 20s) {
    return programa->llamar(comando, argumentos, espera);
  }
  // Reads the file afresh on each call. A configuration that cannot be read and one without a
  // session both come back as nullopt.
  std::optional<Json> sesion_del_archivo() const {
    auto c = entorno.leer_configuracion();
    if (!c || !c->contains("sesion")) return std::nullopt;
    return (*c)["sesion"];
  }
};

TEST(Sesion, EntrarGuardaLaSesionYNuncaDevuelveElToken) {
  Escena e;
  // The blanks around the address must be trimmed, and a business made up of blanks must count as
  // not given; the exact body checked below has no `negocioId`.
  auto r = e.llamar("iniciar_sesion", {{"correo", "  ana@ejemplo.com "}, {"clave", "clave-ana"}, {"negocioId", "  "}});
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  const Json& resultado = r["resultado"];
  EXPECT_FALSE(resultado.contains("token"));
  EXPECT_EQ(resultado["usuario"]["id"], "u-ana");
  EXPECT_EQ(resultado["negocio"]["id"], "n-ana");
  EXPECT_EQ(resultado["rol"], "DUENO");  // other members pass through

  auto pedido = e.backend.esperar_pedido("POST", "/api/auth/entrar");
  ASSERT_TRUE(pedido);
  // Signing in is done without credentials in the headers, since there is no session yet.
  EXPECT_FALSE(pedido->token());
  Json cuerpo = pedido->json();
  EXPECT_EQ(cuerpo, Json::parse(R"({"correo":"ana@ejemplo.com","clave":"clave-ana","tipo":"escritorio","etiqueta":"caja-1"})"));
  EXPECT_EQ(pedido->cabecera("content-type"), "application/json");

  auto sesion = e.sesion_del_archivo();
  ASSERT_TRUE(sesion);
  // The reply hides the token, so the file is the one place to get it from; the backend then
  // confirms that it issued it.
  std::string token = (*sesion)["token"];
  EXPECT_TRUE(e.backend.sesion_valida(token));
  // Comparing the whole object also shows that nothing beyond these four members is saved, such as
  // the role.
  EXPECT_EQ(*sesion, (Json{{"token", token}, {"usuarioId", "u-ana"}, {"negocioId", "n-ana"}, {"correo", "ana@ejemplo.com"}}));

  auto actual = e.llamar("sesion_actual");
  ASSERT_TRUE(actual.contains("resultado")) << actual.dump();
  EXPECT_EQ(actual["resultado"]["estado"], "activa");
  EXPECT_EQ(actual["resultado"]["sesion"]["usuario"]["id"], "u-ana");
  EXPECT_EQ(e.backend.pedidos_a("GET", "/api/auth/yo").at(0).token(), token);

  // A current session answered with a token: taken out as well.
  e.backend.fijar("GET", "/api/auth/yo",
                  respuesta(200, R"({"token":"tok-otro","usuario":{"id":"u-ana"},"negocio":{"id":"n-ana"},"extra":1})"));
  actual = e.llamar("sesion_actual");
  EXPECT_EQ(actual["resultado"], Json::parse(R"({"estado":"activa","sesion":{"usuario":{"id":"u-ana"},"negocio":{"id":"n-ana"},"extra":1}})"));

  // Nor does it reach a diagnostic.
  e.programa->cerrar();
  // Read after the program has closed, so that whatever it writes while shutting down is searched
  // too.
  EXPECT_EQ(e.programa->error_estandar().find(token), std::string::npos);
}

TEST(Sesion, ClaveSeMandaTalCualYLosOpcionalesRecortados) {
  Escena e;
  e.backend.fijar("POST", "/api/auth/entrar", respuesta(401, R"({"error":"credenciales","mensaje":"No."})"));
  auto r = e.llamar("iniciar_sesion", {{"correo", "beto@ejemplo.com"},
                                       {"clave", "  con blancos "},
                                       {"negocioId", " n-beto-2 "},
                                       {"codigo", "123456"},
                                       {"pase", nullptr}});
  // The backend's body is passed on as text inside the failure, hence the escaped quotes; it is
  // not merged into the outer object.
  EXPECT_EQ(r["fallo"], R"({"cuerpo":"{\"error\":\"credenciales\",\"mensaje\":\"No.\"}","estado":401})");
  Json cuerpo = e.backend.pedidos_a("POST", "/api/auth/entrar").at(0).json();
  // The password is the one text that must not be trimmed, because blanks may be part of it. The
  // business next to it loses its blanks.
  EXPECT_EQ(cuerpo["clave"], "  con blancos ");
  EXPECT_EQ(cuerpo["negocioId"], "n-beto-2");
  EXPECT_EQ(cuerpo["codigo"], "123456");
  // An optional argument given as null is left out of the request, not sent as null.
  EXPECT_FALSE(cuerpo.contains("pase"));
  EXPECT_FALSE(e.sesion_del_archivo());
}

TEST(Sesion, EleccionDeNegocioVuelveIntactaYNoSeEscribeNada) {
  Escena e;
  // Keeps the text of the file and not its parsed value, so that even a rewrite with other spacing
  // would show.
  const auto antes = e.entorno.texto_configuracion();
  auto r = e.llamar("iniciar_sesion", {{"correo", "beto@ejemplo.com"}, {"clave", "clave-beto"}});
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  // Beto has two businesses and named none, so the backend asks for a choice. Comparing serialized
  // text checks the order of the members as well as their values.
  EXPECT_EQ(escribir_json(r["resultado"]),
            R"({"elegirNegocio":true,"negocios":[{"id":"n-beto-1","nombre":"Ferretería Beto"},)"
            R"({"id":"n-beto-2","nombre":"Kiosco Beto"}],"pase":"pase-u-beto"})");
  EXPECT_EQ(e.entorno.texto_configuracion(), antes);

  // The choice is sent back with the pass and signs in.
  r = e.llamar("iniciar_sesion",
               {{"correo", "beto@ejemplo.com"}, {"clave", "clave-beto"}, {"negocioId", "n-beto-2"}, {"pase", "pase-u-beto"}});
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  // Index 1 is the second sign-in; the first one, at 0, had no pass.
  EXPECT_EQ(e.backend.pedidos_a("POST", "/api/auth/entrar").at(1).json()["pase"], "pase-u-beto");
  ASSERT_TRUE(e.sesion_del_archivo());
  EXPECT_EQ((*e.sesion_del_archivo())["negocioId"], "n-beto-2");
}

// Answers of 2xx that are not a usable session: the file stays byte for byte as it was.
TEST(Sesion, RespuestasDeSesionInvalidasNoTocanElArchivo) {
  struct Caso {
    const char* nombre;
    const char* cuerpo;
  } casos[] = {
      {"usuario.id en blanco", R"({"token":"t-1","usuario":{"id":"  "},"negocio":{"id":"n"}})"},
      {"token en blanco", R"({"token":" ","usuario":{"id":"u"},"negocio":{"id":"n"}})"},
      {"sin negocio", R"({"token":"t-1","usuario":{"id":"u"}})"},
      {"negocio.id no es texto", R"({"token":"t-1","usuario":{"id":"u"},"negocio":{"id":7}})"},
      {"elegirNegocio que no es true", R"({"elegirNegocio":"si","negocios":[]})"},
      {"no es JSON", "<html>hola</html>"},
      {"una lista", "[]"},
  };
  BackendSimulado backend;
  EntornoDePrueba entorno;
  // The test starts from a good saved session, so a bad answer that overwrote or removed it would
  // be noticed. One program serves all the cases, and the file must be unchanged after each.
  std::string token = backend.abrir_sesion("u-ana", "n-ana");
  entorno.configurar(backend.url(), token);
  const auto antes = entorno.texto_configuracion();
  ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());
  for (const auto& c : casos) {
    backend.fijar("POST", "/api/auth/entrar", respuesta(200, c.cuerpo));
    auto r = programa.llamar("iniciar_sesion", {{"correo", "ana@ejemplo.com"}, {"clave", "clave-ana"}});
    // The case name goes with the result, since all the cases expect the same code and the same
    // message.
    EXPECT_EQ(codigo_de_fallo(r), "respuesta_invalida") << c.nombre << ": " << r.dump();
    EXPECT_EQ(r["fallo"], R"({"error":"respuesta_invalida","mensaje":"El servidor contestó algo que no entendemos. Volvé a intentar en un momento."})");
    EXPECT_EQ(entorno.texto_configuracion(), antes) << c.nombre;
  }
  // Nothing was replaced, so nothing was closed.
  EXPECT_TRUE(backend.pedidos_a("POST", "/api/auth/salir").empty());
}

// A token takes precedence over `elegirNegocio`: this answer is saved as a session even though it
// also asks for a choice.
TEST(Sesion, EleccionConTokenSeLeeComoSesion) {
  Escena e;
  e.backend.fijar("POST", "/api/auth/entrar",
                  respuesta(200, R"({"elegirNegocio":true,"negocios":[],"token":" t-9 ","usuario":{"id":" u-9 ","correo":7},"negocio":{"id":"n-9"}})"));
  auto r = e.llamar("iniciar_sesion", {{"correo", "x@ejemplo.com"}, {"clave", "c"}});
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  // The caller gets the members as the backend sent them, blanks and odd types included; only the
  // token is removed.
  EXPECT_EQ(escribir_json(r["resultado"]), R"({"elegirNegocio":true,"negocios":[],"usuario":{"id":" u-9 ","correo":7},"negocio":{"id":"n-9"}})");
  // What is saved is trimmed, so " t-9 " becomes "t-9". An address that is not text is saved as ""
  // and not replaced by the one typed at sign-in.
  EXPECT_EQ(e.sesion_del_archivo(), (Json{{"token", "t-9"}, {"usuarioId", "u-9"}, {"negocioId", "n-9"}, {"correo", ""}}));
}

TEST(Sesion, LaSesionReemplazadaSeCierraEnSegundoPlano) {
  BackendSimulado backend;
  EntornoDePrueba entorno;
  std::string viejo = backend.abrir_sesion("u-beto", "n-beto-1");
  entorno.configurar(backend.url(), viejo, "u-beto", "n-beto-1", "beto@ejemplo.com");
  // The backend sits on the close; the sign-in must not wait for it.
  RespuestaSimulada retenida;
  retenida.estado = 204;
  // A held answer is kept back until soltar(), which makes the order of events certain without
  // relying on timing.
  retenida.retener = true;
  backend.fijar("POST", "/api/auth/salir", retenida);
  ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());

  auto r = programa.llamar("iniciar_sesion", {{"correo", "ana@ejemplo.com"}, {"clave", "clave-ana"}});
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  // The close may leave after the sign-in has replied, so the test waits for it instead of looking
  // just once.
  auto cierre = backend.esperar_pedido("POST", "/api/auth/salir");
  ASSERT_TRUE(cierre);
  // The close must carry the replaced token. By now the file holds the new one, and sending that
  // would end the session just opened.
  EXPECT_EQ(cierre->token(), viejo);
  EXPECT_TRUE(cierre->cuerpo.empty());
  // With a wait of zero this looks at the present moment: the sign-in has finished while the close
  // is still unanswered.
  EXPECT_FALSE(backend.esperar_respondido("POST", "/api/auth/salir", 0ms));  // still held: the reply did not wait
  auto sesion = (*entorno.leer_configuracion())["sesion"];
  EXPECT_EQ(sesion["usuarioId"], "u-ana");
  EXPECT_NE(sesion["token"], viejo);
  backend.soltar();
}

TEST(Sesion, SinSesionPreviaNoSeCierraNada) {
  Escena e;
  ASSERT_TRUE(e.llamar("iniciar_sesion", {{"correo", "ana@ejemplo.com"}, {"clave", "clave-ana"}}).contains("resultado"));
  // An absence cannot be waited for, so the test gives a background close time to show up before
  // checking that there was none.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(e.backend.pedidos_a("POST", "/api/auth/salir").empty());
}

TEST(Sesion, SesionActualSegunLoQueContestaElBackend) {
  struct Caso {
    const char* nombre;
    int estado;
    const char* cuerpo;
    // A case sets either this or `fallo`, and `fallo` decides which one is checked.
    // `queda_la_sesion` is checked in both kinds.
    Json resultado;  // null: a failure is expected
    const char* fallo;
    bool queda_la_sesion;
  } casos[] = {
      {"503", 503, R"({"error":"mantenimiento"})", {{"estado", "sin-conexion"}, {"sesionGuardada", true}}, nullptr, true},
      {"429", 429, "despacio", {{"estado", "sin-conexion"}, {"sesionGuardada", true}}, nullptr, true},
      {"500", 500, "", {{"estado", "sin-conexion"}, {"sesionGuardada", true}}, nullptr, true},
      {"200 sin negocio", 200, R"({"usuario":{"id":"u"}})", {{"estado", "sin-conexion"}, {"sesionGuardada", true}}, nullptr, true},
      {"200 que no es JSON", 200, "ok", {{"estado", "sin-conexion"}, {"sesionGuardada", true}}, nullptr, true},
      {"404", 404, R"({"error":"no_encontrado"})", nullptr, R"({"cuerpo":"{\"error\":\"no_encontrado\"}","estado":404})", true},
      {"403", 403, "prohibido", nullptr, R"({"cuerpo":"prohibido","estado":403})", true},
      {"401", 401, "{}", {{"estado", "sin-sesion"}}, nullptr, false},
  };
  for (const auto& c : casos) {
    // Each case gets its own scene, because the 401 removes the saved session and the request is
    // looked up at index 0.
    Escena e(std::string("tok-guardado"));
    e.backend.fijar("GET", "/api/auth/yo", respuesta(c.estado, c.cuerpo));
    auto r = e.llamar("sesion_actual");
    if (c.fallo) {
      EXPECT_EQ(r["fallo"], c.fallo) << c.nombre << ": " << r.dump();
    } else {
      EXPECT_EQ(r["resultado"], c.resultado) << c.nombre << ": " << r.dump();
    }
    // Of these answers, just the 401 drops the session. Server errors, 429 and an unusable 200
    // count as being offline, while 403 and 404 are failures; in all of those the session stays.
    EXPECT_EQ(e.sesion_del_archivo().has_value(), c.queda_la_sesion) << c.nombre;
    EXPECT_EQ(e.backend.pedidos_a("GET", "/api/auth/yo").at(0).token(), "tok-guardado") << c.nombre;
  }
}

TEST(Sesion, SesionActualSinSesionOSinBackend) {
  {
    Escena e;
    EXPECT_EQ(e.llamar("sesion_actual")["resultado"], (Json{{"estado", "sin-sesion"}}));
    // With nothing saved the answer is known locally, so the backend must not be asked.
    EXPECT_TRUE(e.backend.pedidos().empty());
  }
  // Nobody listens on the port any more.
  EntornoDePrueba entorno;
  {
    // Exists just long enough to supply an address; the configuration outlives it.
    BackendSimulado apagado;
    entorno.configurar(apagado.url(), std::string("tok-guardado"));
  }
  ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());
  EXPECT_EQ(programa.llamar("sesion_actual")["resultado"], (Json{{"estado", "sin-conexion"}, {"sesionGuardada", true}}));
  EXPECT_TRUE(entorno.leer_configuracion()->contains("sesion"));
}

// A 401 only forgets the token that was refused: a session saved in the meantime stays.
TEST(Sesion, UnRechazoNoBorraUnaSesionMasNueva) {
  Escena e(std::string("tok-viejo"));
  RespuestaSimulada rechazo = respuesta(401, "{}");
  rechazo.retener = true;
  e.backend.fijar("GET", "/api/auth/yo", rechazo);
  // Sends the command without waiting for its reply, so the file can be changed while the request
  // is under way.
  int id = e.programa->pedir("sesion_actual");
  // Makes sure the request has left with the old token before the file gets the new one; otherwise
  // the command could read "tok-nuevo" and the test would prove nothing.
  ASSERT_TRUE(e.backend.esperar_pedido("GET", "/api/auth/yo"));
  e.entorno.configurar(e.backend.url(), std::string("tok-nuevo"));
  e.backend.soltar();
  auto r = e.programa->respuesta(id);
  ASSERT_TRUE(r);
  // The reply speaks of the token that was refused, so it says there is no session even though the
  // file now holds another.
  EXPECT_EQ((*r)["resultado"], (Json{{"estado", "sin-sesion"}}));
  EXPECT_EQ((*e.sesion_del_archivo())["token"], "tok-nuevo");
}

TEST(Sesion, CambiarNegocio) {
  // Without a session: exactly the backend's refusal.
  {
    Escena e;
    auto r = e.llamar("cambiar_negocio", {{"negocioId", "n-beto-2"}});
    // The refusal is made up locally in the same form as a relayed 401, so a caller needs no
    // separate case for it; the backend gets no request.
    EXPECT_EQ(r["fallo"], R"({"cuerpo":"{\"error\":\"sin_sesion\"}","estado":401})");
    EXPECT_TRUE(e.backend.pedidos().empty());
  }
  // With one: the new session replaces it, nothing is closed in the background.
  {
    BackendSimulado backend;
    EntornoDePrueba entorno;
    std::string viejo = backend.abrir_sesion("u-beto", "n-beto-1");
    entorno.configurar(backend.url(), viejo, "u-beto", "n-beto-1", "beto@ejemplo.com");
    ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());
    auto r = programa.llamar("cambiar_negocio", {{"negocioId", " n-beto-2 "}});
    ASSERT_TRUE(r.contains("resultado")) << r.dump();
    EXPECT_FALSE(r["resultado"].contains("token"));
    EXPECT_EQ(r["resultado"]["negocio"]["id"], "n-beto-2");
    auto pedido = backend.pedidos_a("POST", "/api/auth/cambiar-negocio").at(0);
    // The switch is made with the old token, and the blanks around the business are trimmed before
    // sending.
    EXPECT_EQ(pedido.token(), viejo);
    EXPECT_EQ(pedido.cuerpo, R"({"negocioId":"n-beto-2"})");
    auto sesion = (*entorno.leer_configuracion())["sesion"];
    EXPECT_EQ(sesion["negocioId"], "n-beto-2");
    EXPECT_NE(sesion["token"], viejo);
    EXPECT_TRUE(backend.sesion_valida(sesion["token"]));
    // Unlike a new sign-in, a switch must not send a close for the old token. The pause leaves
    // time for a wrong one to arrive.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(backend.pedidos_a("POST", "/api/auth/salir").empty());

    // A refused session is forgotten and the refusal handed on.
    backend.fijar("POST", "/api/auth/cambiar-negocio", respuesta(401, R"({"error":"sin_sesion"})"));
    r = programa.llamar("cambiar_negocio", {{"negocioId", "n-beto-1"}});
    EXPECT_EQ(r["fallo"], R"({"cuerpo":"{\"error\":\"sin_sesion\"}","estado":401})");
    // The session forgotten here is the one saved by the successful switch above.
    EXPECT_FALSE(entorno.leer_configuracion()->contains("sesion"));
  }
}

// A sign-out while the switch is under way wins: its answer is not saved, and the session the
// backend opened for it is closed.
TEST(Sesion, UnaSalidaDuranteElCambioDeNegocioNoSeDeshace) {
  BackendSimulado backend;
  EntornoDePrueba entorno;
  std::string viejo = backend.abrir_sesion("u-beto", "n-beto-1");
  entorno.configurar(backend.url(), viejo, "u-beto", "n-beto-1", "beto@ejemplo.com");
  // The held answer is a complete session that would be saved if nothing else happened, so its
  // absence later is due to the sign-out.
  RespuestaSimulada tarde = respuesta(
      200, R"({"token":"tok-tarde","usuario":{"id":"u-beto","correo":"beto@ejemplo.com"},"negocio":{"id":"n-beto-2"}})");
  tarde.retener = true;
  backend.fijar("POST", "/api/auth/cambiar-negocio", tarde);
  ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());

  int id = programa.pedir("cambiar_negocio", {{"negocioId", "n-beto-2"}});
  // The switch has to be at the backend before the sign-out starts; the other way round it would
  // find no session and never send a request.
  ASSERT_TRUE(backend.esperar_pedido("POST", "/api/auth/cambiar-negocio"));
  auto salida = programa.llamar("cerrar_sesion");
  ASSERT_TRUE(salida.contains("resultado")) << salida.dump();
  backend.soltar();
  auto r = programa.respuesta(id);
  ASSERT_TRUE(r);
  // The backend answered 200, but the caller is told there is no session, because the one the
  // switch started from is gone.
  EXPECT_EQ((*r)["fallo"], R"({"cuerpo":"{\"error\":\"sin_sesion\"}","estado":401})");
  EXPECT_FALSE(entorno.leer_configuracion()->contains("sesion"));
  ASSERT_TRUE(backend.esperar_pedido("POST", "/api/auth/salir"));
  // Two closes are expected, the old token from the sign-out and "tok-tarde" from the discarded
  // answer. They need not arrive together, so this polls for up to 100 times 20 ms, about 2
  // seconds.
  for (int i = 0; i < 100 && backend.tokens_cerrados().size() < 2; ++i) std::this_thread::sleep_for(20ms);
  auto cerrados = backend.tokens_cerrados();
  EXPECT_NE(std::find(cerrados.begin(), cerrados.end(), "tok-tarde"), cerrados.end());
}

TEST(Sesion, SinConexionEsLaPalabraSola) {
  EntornoDePrueba entorno;
  {
    BackendSimulado apagado;
    // A saved session is needed for the switch below: without one it would fail with 401 before
    // trying to connect.
    entorno.configurar(apagado.url(), std::string("tok-guardado"));
  }
  const auto antes = entorno.texto_configuracion();
  ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());
  // This failure is a bare word and not JSON, so callers must compare it before trying to parse
  // it.
  EXPECT_EQ(programa.llamar("iniciar_sesion", {{"correo", "a@b.c"}, {"clave", "x"}})["fallo"], "sin-conexion");
  EXPECT_EQ(programa.llamar("registrar_negocio", {{"datos", {{"correo", "a@b.c"}}}})["fallo"], "sin-conexion");
  EXPECT_EQ(programa.llamar("cambiar_negocio", {{"negocioId", "n"}})["fallo"], "sin-conexion");
  EXPECT_EQ(entorno.texto_configuracion(), antes);
}

TEST(Sesion, CerrarSesionConElBackendQueNoContesta) {
  Escena e(std::string("tok-guardado"));
  RespuestaSimulada colgada;
  colgada.retener = true;
  e.backend.fijar("POST", "/api/auth/salir", colgada);
  // The close waits at most its 5 s time-out; well before the 12 s given here.
  auto r = e.llamar("cerrar_sesion", Json::object(), 12s);
  // The whole reply is compared, so a `fallo` next to the null result would not go unnoticed.
  EXPECT_EQ(r, (Json{{"id", r["id"]}, {"resultado", nullptr}}));
  // The session is forgotten locally even though the backend never confirmed the close.
  EXPECT_FALSE(e.sesion_del_archivo());
  EXPECT_EQ(e.backend.pedidos_a("POST", "/api/auth/salir").at(0).token(), "tok-guardado");
  // Signing out takes out the session alone; the address must survive for the next sign-in.
  EXPECT_TRUE(e.entorno.leer_configuracion()->contains("urlBackend"));
  e.backend.soltar();
}

TEST(Sesion, CerrarSesionSinBackendOSinSesion) {
  EntornoDePrueba entorno;
  {
    BackendSimulado apagado;
    entorno.configurar(apagado.url(), std::string("tok-guardado"));
  }
  ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());
  // An unreachable backend does not make signing out fail, and the saved session still goes.
  EXPECT_EQ(programa.llamar("cerrar_sesion")["resultado"], nullptr);
  EXPECT_FALSE(entorno.leer_configuracion()->contains("sesion"));
  // Nothing left to close: still null, no request.
  EXPECT_EQ(programa.llamar("cerrar_sesion")["resultado"], nullptr);

  // A second scene with a live backend, where a needless request would be recorded.
  Escena e;
  EXPECT_EQ(e.llamar("cerrar_sesion")["resultado"], nullptr);
  EXPECT_TRUE(e.backend.pedidos().empty());
}

TEST(Sesion, RegistrarNegocio) {
  Escena e;
  // Null, a text and a list all reach the command as `datos` but are not objects, so they are
  // refused before anything is sent.
  for (Json datos : {Json(nullptr), Json("texto"), Json::array({1})}) {
    auto r = e.llamar("registrar_negocio", {{"datos", datos}});
    EXPECT_EQ(r["fallo"], R"({"error":"datos_invalidos","mensaje":"Faltan datos para registrar tu empresa. Revisalos y volvé a intentar."})")
        << datos.dump();
  }
  EXPECT_TRUE(e.backend.pedidos().empty());
  EXPECT_TRUE(e.llamar("registrar_negocio", Json::object()).contains("fallo"));  // `datos` is required

  auto r = e.llamar("registrar_negocio",
                    {{"datos", {{"empresa", "Verdulería Sol"}, {"correo", "sol@ejemplo.com"}, {"tipo", "web"}, {"etiqueta", "otra"}}}});
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  EXPECT_FALSE(r["resultado"].contains("token"));
  // The program's own `tipo` and `etiqueta` replace those of the caller: "web" becomes
  // "escritorio" and "otra" becomes "caja-1". The other members go through unchanged.
  EXPECT_EQ(e.backend.pedidos_a("POST", "/api/registro").at(0).json(),
            Json::parse(R"({"empresa":"Verdulería Sol","correo":"sol@ejemplo.com","tipo":"escritorio","etiqueta":"caja-1"})"));
  EXPECT_EQ((*e.sesion_del_archivo())["correo"], "sol@ejemplo.com");
}

// The configuration folder cannot be made (its parent is a file): every backend command says so.
TEST(Sesion, SinCarpetaDeConfiguracion) {
  EntornoDePrueba entorno;
  std::string archivo = (entorno.carpeta() / "no-es-carpeta").string();
  { std::ofstream(archivo) << "x"; }
  // Overrides the configuration folder with a path to a regular file, so no folder can be created
  // at it or below it.
  ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables({{"XDG_CONFIG_HOME", archivo}}));
  const char* configuracion =
      R"({"error":"configuracion","mensaje":"No se pudo preparar la conexión con el servidor. Cerrá Vantel y volvé a abrirlo."})";
  struct Caso {
    const char* comando;
    Json argumentos;
  } casos[] = {
      {"sesion_actual", Json::object()},
      {"iniciar_sesion", {{"correo", "a"}, {"clave", "b"}}},
      {"registrar_negocio", {{"datos", Json::object()}}},
      {"cambiar_negocio", {{"negocioId", "n"}}},
      {"cerrar_sesion", Json::object()},
      {"peticion_api", {{"ruta", "/api/eco"}}},
      {"exportar_a_descargas", {{"ruta", "/api/archivo"}, {"nombre", "a.pdf"}}},
  };
  // Even signing out fails here, although elsewhere it replies null with no backend and with no
  // session.
  for (const auto& c : casos) EXPECT_EQ(programa.llamar(c.comando, c.argumentos)["fallo"], configuracion) << c.comando;
}

// Two sign-ins and a sign-out at once, many times: the file always ends with no session or with
// one whole session, never pieces of two.
TEST(Sesion, EntradasYSalidaALaVezNuncaMezclanSesiones) {
  Escena e;
  // The two users differ in identifier, address, business and token, so any mixture of their
  // sessions can be recognised.
  e.backend.agregar_usuario({"u-caro", "caro@ejemplo.com", "clave-caro", {{"n-caro", "Librería Caro"}}});

  // Every state of the file, while the commands run and after each round, is either no session
  // or one whole session as the backend issued it.
  std::atomic<int> mezclas{0}, ilegibles{0}, lecturas{0};
  auto revisar = [&](const std::optional<std::string>& texto) {
    // A file that is not there is not counted as a fault or as a reading.
    if (!texto) return;
    auto c = leer_json(*texto);
    if (!c) {
      // Text that does not parse would mean the reader caught a file half written.
      ++ilegibles;
      return;
    }
    ++lecturas;
    if (!c->contains("sesion")) return;
    const Json& s = (*c)["sesion"];
    auto duenio = e.backend.duenio_del_token(s.value("token", ""));
    // The backend says whom the token belongs to, and the other members must agree with it. Ana's
    // token next to "n-caro", for example, counts as a mixture.
    bool entera = duenio && s["usuarioId"] == duenio->first && s["negocioId"] == duenio->second &&
                  s["correo"] == (duenio->first == "u-ana" ? "ana@ejemplo.com" : "caro@ejemplo.com");
    if (!entera) ++mezclas;
  };
  std::atomic<bool> fin{false};
  // Reads without pause while the commands run, to catch states that last too briefly to be seen
  // between rounds. It uses the scene by reference, so it must be joined before the scene goes
  // away.
  std::thread lector([&] {
    while (!fin) revisar(e.entorno.texto_configuracion());
  });

  for (int vuelta = 0; vuelta < 10; ++vuelta) {
    // All three commands are sent before any reply is awaited, so that they can overlap in the
    // program.
    int a = e.programa->pedir("iniciar_sesion", {{"correo", "ana@ejemplo.com"}, {"clave", "clave-ana"}});
    int c = e.programa->pedir("iniciar_sesion", {{"correo", "caro@ejemplo.com"}, {"clave", "clave-caro"}});
    int s = e.programa->pedir("cerrar_sesion");
    for (int id : {a, c, s}) {
      // Replies are fetched by identifier, so it does not matter which command finishes first. The
      // check does not leave the test early, which would destroy the reader thread without joining
      // it and end the process.
      auto r = e.programa->respuesta(id);
      EXPECT_TRUE(r && r->contains("resultado")) << (r ? r->dump() : "sin respuesta");
    }
    revisar(e.entorno.texto_configuracion());
  }
  // Must come before the join, or the reader would loop for ever. The counters are read after it,
  // when nothing changes them any more.
  fin = true;
  lector.join();
  EXPECT_EQ(mezclas.load(), 0);
  EXPECT_EQ(ilegibles.load(), 0);
  // Without at least one good reading, the two zeros above would prove nothing.
  EXPECT_GT(lecturas.load(), 0);
}

}  // namespace
}  // namespace vantel
