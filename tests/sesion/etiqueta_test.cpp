// The device label sent with sign-in and registration.
#include <gtest/gtest.h>

#include "sesion/etiqueta.h"

namespace vantel {
namespace {

TEST(EtiquetaDelEquipo, DeUnNombreCrudo) {
  struct Caso {
    std::string nombre;
    std::string etiqueta;
  } casos[] = {
      {"  caja-1.local \n", "caja-1"},
      {"Oficina de  Ventas\u3000PC", "Oficina de Ventas PC"},  // runs of blanks, ideographic space too
      {"mostra\tdor\x7f\xc2\x9f", "mostrador"},                 // controls dropped before splitting
      {"equipo.local.local", "equipo.local"},                   // only one trailing .local
      {"equipo.LOCAL", "equipo.LOCAL"},
      {std::string(80, 'a'), std::string(60, 'a')},
      {std::string(59, 'a') + "ññ", std::string(59, 'a') + "ñ"},  // characters, not bytes
      {"", "Computadora"},
      {" \t ", "Computadora"},
      {".local", "Computadora"},
      {"\x01\x02", "Computadora"},
      {"caja\xff", "caja\xEF\xBF\xBD"},
  };
  for (const auto& c : casos) EXPECT_EQ(etiqueta_de_nombre(c.nombre), c.etiqueta) << c.nombre;
}

}  // namespace
}  // namespace vantel
