#include "base/comandos.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "base/estado.h"

namespace vantel {
namespace {

Comando de_prueba(std::vector<Parametro> parametros) {
  return {"de_prueba", Hilo::principal, std::move(parametros),
          [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta { return Json("corrió"); }};
}

TEST(Argumentos, RevisaPresenciaYTipo) {
  Comando c = de_prueba({{"serial", Tipo::texto},
                         {"permitirVarios", Tipo::booleano},
                         {"lineas", Tipo::entero_no_negativo, false},
                         {"lat", Tipo::numero, false}});
  struct Caso {
    const char* argumentos;
    const char* falla_en;  // nullptr: accepted
  } casos[] = {
      {R"({"serial":"A","permitirVarios":false})", nullptr},
      {R"({"serial":"A","permitirVarios":true,"lineas":null,"lat":-3.5})", nullptr},
      {R"({"serial":"A","permitirVarios":true,"lineas":0})", nullptr},
      {R"({"permitirVarios":false})", "serial"},
      {R"({"serial":null,"permitirVarios":false})", "serial"},
      {R"({"serial":5,"permitirVarios":false})", "serial"},
      {R"({"serial":"A","permitirVarios":"true"})", "permitirVarios"},
      {R"({"serial":"A","permitirVarios":true,"lineas":-1})", "lineas"},
      {R"({"serial":"A","permitirVarios":true,"lineas":2.5})", "lineas"},
      {R"({"serial":"A","permitirVarios":true,"lat":"1"})", "lat"},
  };
  for (const auto& caso : casos) {
    auto error = revisar_argumentos(c, Json::parse(caso.argumentos));
    if (caso.falla_en == nullptr) {
      EXPECT_FALSE(error) << caso.argumentos << ": " << error.value_or("");
    } else {
      ASSERT_TRUE(error) << caso.argumentos;
      EXPECT_NE(error->find(std::string("`") + caso.falla_en + "`"), std::string::npos) << *error;
      EXPECT_NE(error->find("`de_prueba`"), std::string::npos) << *error;
    }
  }
}

// A mistyped secret (a password sent as a number, a ticket as a list) is never quoted back.
TEST(Argumentos, ElErrorNoRepiteElValor) {
  Comando c = de_prueba({{"clave", Tipo::texto}, {"recordar", Tipo::booleano, false}});
  const std::pair<const char*, const char*> casos[] = {
      {R"({"clave":987654321})", "987654321"},
      {R"({"clave":["Xy7secreto"]})", "Xy7secreto"},
      {R"({"clave":{"v":"Xy7secreto"}})", "Xy7secreto"},
      {R"({"clave":"a","recordar":"Xy7secreto"})", "Xy7secreto"},
  };
  for (const auto& [argumentos, secreto] : casos) {
    auto error = revisar_argumentos(c, Json::parse(argumentos));
    ASSERT_TRUE(error) << argumentos;
    EXPECT_EQ(error->find(secreto), std::string::npos) << *error;
  }
}

TEST(Argumentos, CualquierValorObligatorioAdmiteNullPeroNoAusencia) {
  Comando c = de_prueba({{"datos", Tipo::cualquiera}});
  EXPECT_FALSE(revisar_argumentos(c, Json::parse(R"({"datos":null})")));
  EXPECT_FALSE(revisar_argumentos(c, Json::parse(R"({"datos":[1]})")));
  EXPECT_TRUE(revisar_argumentos(c, Json::object()));
}

// The one reader of the page's and the headless mode's requests.
TEST(Pedidos, LecturaDeUnPedido) {
  constexpr const char* falta = "al pedido le falta el texto `comando`";
  struct Caso {
    std::string texto;
    bool objeto;                // false: not a JSON object (each carrier words that itself)
    const char* comando;        // nullptr: the call fails with `falta`
    const char* argumentos;     // the call's arguments, as JSON
  } casos[] = {
      {R"({"id":1,"comando":"eco","argumentos":{"texto":"hola"}})", true, "eco", R"({"texto":"hola"})"},
      {R"({"comando":"eco"})", true, "eco", "{}"},  // absent arguments are {}
      {R"({"comando":"","argumentos":{}})", true, "", "{}"},
      // Arguments go on as sent: the command's check refuses what is not an object.
      {R"({"comando":"eco","argumentos":null})", true, "eco", "null"},
      {R"({"comando":"eco","argumentos":[1]})", true, "eco", "[1]"},
      {R"({"comando":"eco","argumentos":"x"})", true, "eco", R"("x")"},
      {R"({"argumentos":{}})", true, nullptr, nullptr},
      {"{}", true, nullptr, nullptr},
      {R"({"comando":3})", true, nullptr, nullptr},
      {R"({"comando":null})", true, nullptr, nullptr},
      {R"({"comando":["eco"]})", true, nullptr, nullptr},
      {R"({"comando":{"nombre":"eco"}})", true, nullptr, nullptr},
      {R"({"Comando":"eco"})", true, nullptr, nullptr},
      {"", false, nullptr, nullptr},
      {"   ", false, nullptr, nullptr},
      {"esto no es json", false, nullptr, nullptr},
      {R"({"comando":"eco")", false, nullptr, nullptr},
      {R"({"comando":"eco"} {"comando":"eco"})", false, nullptr, nullptr},
      {"[1,2]", false, nullptr, nullptr},
      {R"("comando")", false, nullptr, nullptr},
      {"7", false, nullptr, nullptr},
      {"null", false, nullptr, nullptr},
      {std::string(600, '[') + std::string(600, ']'), false, nullptr, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    auto p = leer_pedido(std::string_view(c.texto));
    ASSERT_EQ(p.has_value(), c.objeto);
    if (!p) continue;
    EXPECT_EQ(p->objeto, Json::parse(c.texto));
    if (c.comando == nullptr) {
      ASSERT_FALSE(p->llamada);
      EXPECT_EQ(p->llamada.error(), falta);
      continue;
    }
    ASSERT_TRUE(p->llamada) << p->llamada.error();
    EXPECT_EQ(p->llamada->comando, c.comando);
    EXPECT_EQ(p->llamada->argumentos, Json::parse(c.argumentos));
  }
}

// What the carrier adds stays in the request for it to read; a value already parsed reads alike.
TEST(Pedidos, LoDelPortadorQuedaEnElPedido) {
  auto p = leer_pedido(Json::parse(R"({"id":"x7","sello":"abc","ventana":"minimizar","comando":"eco"})"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->objeto["id"], "x7");
  EXPECT_EQ(p->objeto["sello"], "abc");
  EXPECT_EQ(p->objeto["ventana"], "minimizar");
  ASSERT_TRUE(p->llamada);
  EXPECT_EQ(p->llamada->comando, "eco");
  EXPECT_FALSE(leer_pedido(Json::array()));
  EXPECT_FALSE(leer_pedido(Json()));
}

TEST(Despachador, AtenderUnaLlamadaResponde) {
  auto app = std::make_shared<Aplicacion>(nullptr);
  Despachador d(app);
  d.registrar(de_prueba({{"serial", Tipo::texto}}));
  struct Caso {
    Llamada llamada;
    Respuesta esperada;
  } casos[] = {
      {{"de_prueba", Json{{"serial", "A"}}}, Json("corrió")},
      {{"de_prueba", Json::object()},
       unexpected(error_de_argumento("de_prueba", "serial", "falta el argumento obligatorio"))},
      {{"no_existe", Json::object()}, unexpected(comando_desconocido("no_existe"))},
  };
  for (auto& c : casos) {
    std::vector<Respuesta> r;
    d.atender(c.llamada, [&](Respuesta x) { r.push_back(std::move(x)); });
    ASSERT_EQ(r.size(), 1u) << c.llamada.comando;
    EXPECT_EQ(r[0], c.esperada) << c.llamada.comando;
  }
  EXPECT_EQ(comando_desconocido("no_existe"), "el comando `no_existe` no existe");
}

TEST(Despachador, ElManejadorNoCorreConArgumentosMalos) {
  auto app = std::make_shared<Aplicacion>(nullptr);
  Despachador d(app);
  std::atomic<int> corridas{0};
  d.registrar({"tocar", Hilo::principal, {{"serial", Tipo::texto}},
               [&](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                 ++corridas;
                 return Json(nullptr);
               }});
  std::optional<Respuesta> r;
  ASSERT_TRUE(d.despachar("tocar", Json::object(), [&](Respuesta x) { r = x; }));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->has_value());
  EXPECT_EQ(corridas, 0);
}

TEST(Despachador, NombreDesconocidoNoSeAtiende) {
  auto app = std::make_shared<Aplicacion>(nullptr);
  Despachador d(app);
  d.registrar(de_prueba({}));
  bool respondio = false;
  EXPECT_FALSE(d.despachar("no_existe", Json::object(), [&](Respuesta) { respondio = true; }));
  EXPECT_FALSE(respondio);
}

TEST(Despachador, UnaTareaLargaNoDemoraAOtra) {
  auto app = std::make_shared<Aplicacion>(nullptr);
  Despachador d(app);
  std::promise<void> soltar;
  auto soltada = soltar.get_future().share();
  d.registrar({"lenta", Hilo::tarea, {}, [soltada](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                 soltada.wait();
                 return Json("lenta");
               }});
  d.registrar({"rapida", Hilo::tarea, {}, [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                 return Json("rapida");
               }});
  std::promise<std::string> primera;
  std::atomic<bool> ya{false};
  std::atomic<int> respondidas{0};
  auto anotar = [&](Respuesta r) {
    if (!ya.exchange(true)) primera.set_value(r->get<std::string>());
    ++respondidas;
  };
  // Several slow tasks hold workers; the fast one issued after them still answers first.
  for (int i = 0; i < 4; ++i) d.despachar("lenta", Json::object(), anotar);
  d.despachar("rapida", Json::object(), anotar);
  auto f = primera.get_future();
  ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(f.get(), "rapida");
  soltar.set_value();
  // The slow ones answer into this test's locals: wait for them before leaving.
  for (int i = 0; i < 1000 && respondidas < 5; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(respondidas, 5);
}

TEST(Despachador, UnaExcepcionSeVuelveFallo) {
  auto app = std::make_shared<Aplicacion>(nullptr);
  Despachador d(app);
  d.registrar({"rompe", Hilo::principal, {}, [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                 throw std::runtime_error("adentro");
               }});
  std::optional<Respuesta> r;
  d.despachar("rompe", Json::object(), [&](Respuesta x) { r = x; });
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->has_value());
}

}  // namespace
}  // namespace vantel
