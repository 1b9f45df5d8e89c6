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
