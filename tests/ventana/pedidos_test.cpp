// What every window shell does with the page, run without a web engine: the page's address and
// policy, the navigation filter, the answers to the page's requests (commands, window calls and
// refusals, without the page's address or the run's seal), the message envelope of the WebView2
// bridge and the reloads after the engine fell.
#include "ventana/pedidos.h"

#include <gtest/gtest.h>

#include <future>

#include "base/estado.h"
#include "ventana/pagina.h"

namespace vantel::ventana {
namespace {

// The address requests come from unless a test says otherwise; it is the one origin here whose
// requests are expected to reach the program.
const std::string pagina = std::string(prefijo_de_la_pagina) + "index.html";

// The refused rows include near misses as well as foreign sites: about:blank fails although
// about:srcdoc passes, and so does a longer host that merely begins like an application address.
// An empty address is refused too.
TEST(PaginaDeLaVentana, SoloLaPaginaYSusMarcosQuedanEnLaVentana) {
  struct Caso {
    std::string uri;
    bool permitida;
  } casos[] = {
      {pagina, true},
      {std::string(prefijo_de_la_pagina) + "assets/index.js?v=1", true},
      {"about:srcdoc", true},
      {"about:blank", false},
      {"https://vantel.example/", false},
      {"https://app.vantel.invalid.example.com/index.html", false},
      {"vantel://otra/index.html", false},
      {"file:///C:/Windows/win.ini", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(navegacion_permitida(c.uri), c.permitida) << c.uri;
}

// The query and the fragment are cut and the leading slash stays, so "assets/a.js?x=1#y" becomes
// "/assets/a.js". An address outside the page gives an empty string, which cannot be mistaken for
// a path.
TEST(PaginaDeLaVentana, LaRutaPedidaSinConsultaNiFragmento) {
  EXPECT_EQ(ruta_de_la_pagina(pagina), "/index.html");
  EXPECT_EQ(ruta_de_la_pagina(std::string(prefijo_de_la_pagina) + "assets/a.js?x=1#y"), "/assets/a.js");
  EXPECT_EQ(ruta_de_la_pagina("https://vantel.example/index.html"), "");
}

TEST(PaginaDeLaVentana, CadaRespuestaLlevaLaPoliticaYNoSeAdivinaElTipo) {
  std::string c = cabeceras_de_la_pagina("text/html; charset=utf-8");
  EXPECT_NE(c.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos) << c;
  // Compares with the whole policy text, so what is checked below on `politica_de_contenido` also
  // holds for the header that is sent.
  EXPECT_NE(c.find("Content-Security-Policy: " + politica_de_contenido()), std::string::npos) << c;
  EXPECT_NE(c.find("X-Content-Type-Options: nosniff"), std::string::npos) << c;
  EXPECT_NE(politica_de_contenido().find("frame-ancestors 'none'"), std::string::npos);
  // The origin drops the path, puts the host in lower case and omits port 443, the default for
  // https; 8443 has to stay. Without a host there is no origin and the result is empty.
  EXPECT_EQ(origen_https("https://Api.Ejemplo.com:443/v1"), "https://api.ejemplo.com");
  EXPECT_EQ(origen_https("https://api.ejemplo.com:8443"), "https://api.ejemplo.com:8443");
  EXPECT_EQ(origen_https("https:///sin-host"), "");
}

// GoogleTest builds a new object for each test, so every test starts with an empty `llamadas_`,
// its own dispatcher and a fresh seal.
class PedidosDeLaPagina : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two commands cover both ways of answering: `eco` returns its argument on the main thread,
    // and `en_tarea` fails from a worker, so its reply can arrive after the request call has
    // returned.
    despachador_.registrar({"eco", Hilo::principal, {{"texto", Tipo::texto}},
                            [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                              return Json(a.texto("texto"));
                            }});
    despachador_.registrar({"en_tarea", Hilo::tarea, {},
                            [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                              return unexpected(std::string("no se pudo"));
                            }});
    // Each call leaves its name in `llamadas_`, so a test can tell that a refused request ran
    // nothing. `cerrar` is left unset on purpose of the table below, whose row for it expects the
    // failure that names it.
    controles_.minimizar = [this] { llamadas_ += "minimizar;"; };
    controles_.imprimir = [this] { llamadas_ += "imprimir;"; };
    controles_.maximizada = [] { return true; };
  }

  // The one reply to `texto` sent from `origen`, with the run's seal as the bridge script adds it
  // (`sellar`), waited for when it comes from a worker.
  std::string pedir(std::string_view texto, std::string_view origen = pagina, bool sellar = true) {
    std::string enviado(texto);
    // Only a JSON object can carry the seal. A list or an empty text goes out as it came, which
    // lets the malformed rows reach the format failure.
    if (auto o = leer_json(texto); sellar && o && o->is_object()) {
      (*o)["sello"] = sello_;
      enviado = escribir_json(*o);
    }
    // Shared with the callback, because a late worker may still answer after the wait below has
    // given up and this function has returned.
    auto promesa = std::make_shared<std::promise<std::string>>();
    auto veces = std::make_shared<std::atomic<int>>(0);
    auto futuro = promesa->get_future();
    atender_pedido(despachador_, controles_, origen, sello_, enviado, [promesa, veces](std::string r) {
      // Only the first reply is kept; setting the promise a second time would throw inside the
      // callback.
      if (veces->fetch_add(1) == 0) promesa->set_value(std::move(r));
    });
    // A reply that does not come within 30 seconds turns into a text no row expects, so the test
    // fails with a message and does not hang.
    if (futuro.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return "(sin respuesta)";
    return futuro.get();
  }

  // Declared before `despachador_`, which is built from it: members are initialized in the order
  // of their declaration.
  ManejadorAplicacion app_ = std::make_shared<Aplicacion>(nullptr);
  Despachador despachador_{app_};
  ControlesDeVentana controles_;
  std::string llamadas_;
  const std::string sello_ = sello_nuevo();
};

TEST_F(PedidosDeLaPagina, ComandosLlamadasDeVentanaYRechazos) {
  struct Caso {
    const char* pedido;
    std::string respuesta;
  } casos[] = {
      {R"({"comando":"eco","argumentos":{"texto":"hola"}})", R"({"resultado":"hola"})"},
      {R"({"comando":"en_tarea"})", R"({"fallo":"no se pudo"})"},
      {R"({"comando":"no_existe"})", como_fallo(comando_desconocido("no_existe"))},
      {R"({"argumentos":{}})", R"({"fallo":"al pedido le falta el texto `comando`"})"},
      {R"([1,2])", R"({"fallo":"el pedido al programa no es un objeto JSON"})"},
      {"", R"({"fallo":"el pedido al programa no es un objeto JSON"})"},
      {R"({"ventana":"minimizar"})", R"({"resultado":null})"},
      {R"({"ventana":"imprimir"})", R"({"resultado":null})"},
      {R"({"ventana":"maximizada"})", R"({"resultado":true})"},
      {R"({"ventana":"cerrar"})", R"({"fallo":"la ventana no sabe hacer `cerrar`"})"},
  };
  for (const auto& c : casos) EXPECT_EQ(pedir(c.pedido), c.respuesta) << c.pedido;
  // The exact text proves both the order and that each call ran once. Asking whether the window is
  // maximized leaves no trace in it.
  EXPECT_EQ(llamadas_, "minimizar;imprimir;");
}

// `pedir` adds the right seal here, so the origin alone causes the refusal. about:srcdoc may be
// shown in the window, as the navigation test expects, but may not send requests.
TEST_F(PedidosDeLaPagina, NadieMasQueLaPaginaLlegaAlPrograma) {
  for (const char* origen : {"https://vantel.example/", "about:srcdoc", ""}) {
    EXPECT_EQ(pedir(R"({"ventana":"minimizar"})", origen), como_fallo(fallo_ajeno)) << origen;
  }
  EXPECT_EQ(llamadas_, "");
}

// The page's address is not enough: another frame or view of it does not know the seal.
TEST_F(PedidosDeLaPagina, SinElSelloDeEstaEjecucionNoSeLlegaAlPrograma) {
  // A seal with the right form but the wrong value; the assertion makes sure the row that uses it
  // is not accidentally sending the good one.
  std::string otro = sello_nuevo();
  ASSERT_NE(otro, sello_);
  for (const std::string& pedido : {std::string(R"({"ventana":"minimizar"})"),
                                    R"({"ventana":"minimizar","sello":")" + otro + "\"}",
                                    std::string(R"({"ventana":"minimizar","sello":""})"),
                                    std::string(R"({"ventana":"minimizar","sello":7})"),
                                    std::string(R"({"comando":"eco","argumentos":{"texto":"hola"},"sello":null})")}) {
    // Sent with `sellar` false, as otherwise `pedir` would overwrite the faulty seal with the
    // right one. Missing, foreign, empty, numeric and null seals must all get the same answer.
    EXPECT_EQ(pedir(pedido, pagina, false), como_fallo(fallo_ajeno)) << pedido;
  }
  EXPECT_EQ(llamadas_, "");
  EXPECT_EQ(sello_.size(), 32u);
  EXPECT_EQ(sello_.find_first_not_of("0123456789abcdef"), std::string::npos) << sello_;
}

// The WebView2 shell's way: the envelope read once, its request answered as it was read.
TEST_F(PedidosDeLaPagina, ElPedidoDelSobreSeAtiendeComoElTexto) {
  // These requests are sealed by hand because they do not go through `pedir`, which adds the seal
  // for the other tests.
  const std::string sellado = R"({"comando":"eco","argumentos":{"texto":"hola"},"sello":")" + sello_ + "\"}";
  const std::string ventana = R"({"ventana":"maximizada","sello":")" + sello_ + "\"}";
  const std::string sin_comando = R"({"sello":")" + sello_ + "\"}";
  struct Caso {
    std::string pedido;  // the envelope's member `pedido`, as JSON
    std::string respuesta;
  } casos[] = {
      {sellado, R"({"resultado":"hola"})"},
      {ventana, R"({"resultado":true})"},
      {sin_comando, R"({"fallo":"al pedido le falta el texto `comando`"})"},
      {R"({"comando":"eco","argumentos":{"texto":"hola"}})", como_fallo(fallo_ajeno)},
      {"null", R"({"fallo":"el pedido al programa no es un objeto JSON"})"},
      {"[1]", R"({"fallo":"el pedido al programa no es un objeto JSON"})"},
  };
  for (const auto& c : casos) {
    auto sobre = leer_pedido_con_id(R"({"id":5,"pedido":)" + c.pedido + "}");
    ASSERT_TRUE(sobre) << c.pedido;
    // A plain local captured by reference is enough: none of these rows uses the worker command,
    // so the reply is expected before the call returns. If it does not come, this text stays and
    // the comparison fails.
    std::string r = "(sin respuesta)";
    atender_pedido_leido(despachador_, controles_, pagina, sello_, std::move(sobre->pedido),
                         [&r](std::string x) { r = std::move(x); });
    EXPECT_EQ(r, c.respuesta) << c.pedido;
    // The same request as a text gets the same reply.
    std::string t = "(sin respuesta)";
    atender_pedido(despachador_, controles_, pagina, sello_, c.pedido, [&t](std::string x) { t = std::move(x); });
    EXPECT_EQ(t, r) << c.pedido;
  }
}

// An envelope needs a non-negative numeric id and a `pedido` member. {"id":1} is rejected whole,
// while {"id":3,"pedido":null} keeps its id, so the page can still be told which request failed.
TEST(SobreDeWebView2, PedidosRespuestasYEventos) {
  auto p = leer_pedido_con_id(R"({"id":7,"pedido":{"comando":"eco"}})");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->id, 7u);
  ASSERT_TRUE(p->pedido);
  EXPECT_EQ(p->pedido->objeto, Json::parse(R"({"comando":"eco"})"));
  ASSERT_TRUE(p->pedido->llamada);
  EXPECT_EQ(p->pedido->llamada->comando, "eco");
  for (const char* malo : {R"({"pedido":{}})", R"({"id":-1,"pedido":{}})", R"({"id":"7","pedido":{}})",
                           R"({"id":1})", "no es json"}) {
    EXPECT_FALSE(leer_pedido_con_id(malo)) << malo;
  }
  // A number but no request object: the reply finds its way back with the page's failure.
  for (const char* sin_objeto : {R"({"id":3,"pedido":null})", R"({"id":3,"pedido":[1]})", R"({"id":3,"pedido":"x"})"}) {
    auto q = leer_pedido_con_id(sin_objeto);
    ASSERT_TRUE(q) << sin_objeto;
    EXPECT_EQ(q->id, 3u);
    EXPECT_FALSE(q->pedido) << sin_objeto;
  }
  // Both sides are parsed before comparing, so the order of the members in the text does not
  // matter.
  EXPECT_EQ(leer_json(con_id(7, como_resultado(Json("ok")))), leer_json(R"({"id":7,"resultado":"ok"})"));
  EXPECT_EQ(leer_json(con_id(8, como_fallo("mal"))), leer_json(R"({"id":8,"fallo":"mal"})"));
  EXPECT_EQ(leer_json(mensaje_de_evento("telefonos", Json{{"n", 2}})),
            leer_json(R"({"evento":"telefonos","datos":{"n":2}})"));
}

// The times are passed in, so nothing waits. Loads at 0, 10 and 20 seconds use up the three
// allowed and the one at 30 is refused. At 85 those three are 85, 75 and 65 seconds old, all past
// the minute, and loading is allowed again.
TEST(CaidasDelMotor, TresRecargasPorMinutoComoMucho) {
  CaidasDelMotor c;
  auto t = CaidasDelMotor::Reloj::time_point{} + std::chrono::hours(1);
  EXPECT_TRUE(c.volver_a_cargar(t));
  EXPECT_TRUE(c.volver_a_cargar(t + std::chrono::seconds(10)));
  EXPECT_TRUE(c.volver_a_cargar(t + std::chrono::seconds(20)));
  EXPECT_FALSE(c.volver_a_cargar(t + std::chrono::seconds(30)));
  // A minute after the first ones, the page is drawn again.
  EXPECT_TRUE(c.volver_a_cargar(t + std::chrono::seconds(85)));
}

}  // namespace
}  // namespace vantel::ventana
