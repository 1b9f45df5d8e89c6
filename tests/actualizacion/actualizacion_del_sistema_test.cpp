// A program the system's package manager installed: the check still tells of the new version and
// says how it is installed, and an install downloads nothing, leaves every file as it is and
// answers with that same explanation.
#include <gtest/gtest.h>

#include <fstream>

#include "actualizacion/actualizacion_apoyo.h"

namespace vantel {
namespace {

using prueba::PruebaDeActualizacion;
namespace fs = std::filesystem;

const std::string explicacion =
    "Este Vantel se instaló con el instalador de programas de la computadora, así que la versión nueva llega por el "
    "mismo camino: el paquete nuevo se instala encima de este.\n\nDescargalo con «Descargar desde la página» y "
    "abrilo con el instalador de programas, o pedíselo a quien administra esta computadora. Tus datos y tu sesión "
    "quedan como están.";

class ActualizacionDelSistema : public PruebaDeActualizacion {
 protected:
  void SetUp() override {
    PruebaDeActualizacion::SetUp();
    std::ofstream(instalacion_ / "instalado-por-el-sistema") << "vantel\n";
    std::lock_guard l(mutex_);
    al_servir_paquete_ = [this] { ++paquetes_servidos_; };
  }
  // Every file of the installation with its content.
  std::map<std::string, std::string> archivos() {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(instalacion_)) r[e.path().filename().string()] = leer(e.path());
    return r;
  }
  int paquetes_servidos_ = 0;
};

TEST_F(ActualizacionDelSistema, LaBusquedaAvisaLaVersionYDiceComoSeInstala) {
  ofrecer("1.1.0", prueba::paquete_de("#!/bin/sh\n"), nullptr, Json{{"obligatoria", true}});
  auto r = buscar();
  ASSERT_TRUE(r) << r.error();
  std::vector<std::string> miembros;
  for (const auto& [k, v] : r->items()) miembros.push_back(k);
  EXPECT_EQ(miembros, (std::vector<std::string>{"version", "obligatoria", "novedades", "comoSeInstala"}));
  EXPECT_EQ((*r)["version"], "1.1.0");
  EXPECT_EQ((*r)["obligatoria"], true);
  EXPECT_EQ((*r)["comoSeInstala"], explicacion);
}

TEST_F(ActualizacionDelSistema, InstalarNoDescargaNadaYDejaLaInstalacionComoEstaba) {
  ofrecer("1.1.0", prueba::paquete_de("#!/bin/sh\necho version nueva\n"));
  ASSERT_TRUE(buscar());
  const auto antes = archivos();
  for (int vez = 0; vez < 2; ++vez) {
    auto r = instalar();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), Json({{"error", "actualizacion_del_sistema"}, {"mensaje", explicacion}}).dump());
  }
  EXPECT_EQ(archivos(), antes);
  EXPECT_EQ(paquetes_servidos_, 0);
  EXPECT_TRUE(reinicios_.empty());
  EXPECT_FALSE(instalando_actualizacion.load());
  for (const Json& e : registros()) EXPECT_NE(e["evento"], "actualizacion.instalar") << e.dump();
}

// The same program without the package's file beside it updates itself as always.
TEST_F(ActualizacionDelSistema, SinElArchivoDelPaqueteSeInstalaComoSiempre) {
  fs::remove(instalacion_ / "instalado-por-el-sistema");
  ofrecer("1.1.0", prueba::paquete_de("#!/bin/sh\necho version nueva\n"));
  auto r = buscar();
  ASSERT_TRUE(r) << r.error();
  EXPECT_FALSE(r->contains("comoSeInstala"));
  auto instalada = instalar();
  ASSERT_TRUE(instalada) << instalada.error();
  EXPECT_EQ(paquetes_servidos_, 1);
  EXPECT_EQ(leer(instalado_), "#!/bin/sh\necho version nueva\n");
}

}  // namespace
}  // namespace vantel
