// The headless protocol, against the real program.
#include <gtest/gtest.h>

#include "apoyo/sin_ventana.h"

namespace vantel {
namespace {

using prueba::ProcesoSinVentana;

TEST(SinVentana, RitmoVigilanteYErrores) {
  ProcesoSinVentana p;
  // The request is written by hand with its own id, and the answer is fetched by that id.
  // Comparing the serialised text pins the whole reply: a null result and no extra keys.
  p.enviar_linea(R"({"id":1,"comando":"ritmo_vigilante","argumentos":{"activa":true}})");
  auto r = p.respuesta(1);
  ASSERT_TRUE(r);
  EXPECT_EQ(escribir_json(*r), R"({"id":1,"resultado":null})");

  // Missing, text instead of a boolean, and null must each be refused, with an error that names
  // the argument in backticks.
  for (const char* args : {R"({})", R"({"activa":"true"})", R"({"activa":null})"}) {
    auto f = p.llamar("ritmo_vigilante", Json::parse(args));
    ASSERT_TRUE(f.contains("fallo")) << args;
    EXPECT_NE(f["fallo"].get<std::string>().find("`activa`"), std::string::npos);
  }

  auto desconocido = p.llamar("no_es_un_comando");
  ASSERT_TRUE(desconocido.contains("fallo"));
  EXPECT_NE(desconocido["fallo"].get<std::string>().find("no_es_un_comando"), std::string::npos);
}

TEST(SinVentana, LineasQueNoSonPedidosNoDetienenElProceso) {
  ProcesoSinVentana p;
  constexpr const char* no_es_objeto = "la línea no es un objeto JSON";
  constexpr const char* sin_comando = "al pedido le falta el texto `comando`";
  // `id` is what the answer must carry: text and numbers come back as sent, while a line that is
  // no object, or an id that is an array such as [8], gives null.
  struct Caso {
    const char* linea;
    Json id;
    const char* fallo;
  } casos[] = {
      {"esto no es json", nullptr, no_es_objeto},
      {"[1,2]", nullptr, no_es_objeto},
      {R"({"id":"x7"})", "x7", sin_comando},
      {R"({"id":8,"comando":3})", 8, sin_comando},
      {R"({"id":[8],"comando":"ritmo_vigilante"})", nullptr, "argumento inválido `activa` para el comando "
                                                              "`ritmo_vigilante`: falta el argumento obligatorio"},
      {R"({"id":9,"comando":"no_es_un_comando"})", 9, "el comando `no_es_un_comando` no existe"},
  };
  // One process serves the whole table, so each answer also shows that the bad line before it did
  // not stop the program. The next answer is read in order because several cases share a null id.
  for (const auto& c : casos) {
    p.enviar_linea(c.linea);
    auto r = p.siguiente();
    ASSERT_TRUE(r) << c.linea;
    EXPECT_EQ((*r)["id"], c.id) << c.linea;
    EXPECT_EQ((*r)["fallo"], c.fallo) << c.linea;
  }
  // Absent `argumentos` means {}; an id of text is echoed as text.
  p.enviar_linea(R"({"id":"a","comando":"ritmo_vigilante"})");
  auto r = p.respuesta("a");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->contains("fallo"));
  EXPECT_EQ(p.cerrar(), 0);
}

}  // namespace
}  // namespace vantel
