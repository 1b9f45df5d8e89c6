#include "lib/arranque.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "apoyo/sin_ventana.h"
#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"

namespace vantel {
namespace {

TEST(Arranque, MensajeDeFallo) {
  const std::string base = "Vantel no pudo abrir su ventana.\n\n";
  EXPECT_EQ(mensaje_de_fallo_de_arranque("no display"), base + "no display");
  for (const char* error : {"webview failed", "WebView2 missing", "WebKit web process crashed"}) {
    std::string m = mensaje_de_fallo_de_arranque(error);
    EXPECT_TRUE(m.starts_with(base + error + "\n\nFalta WebKitGTK")) << m;
    EXPECT_TRUE(m.ends_with(std::string("Se instala desde:\n") + std::string(ajustes::url_webview))) << m;
  }
  // Only those letter cases count.
  EXPECT_EQ(mensaje_de_fallo_de_arranque("WEBVIEW"), base + "WEBVIEW");
}

// One program per user and folders: a second headless start for the same folders ends at once
// with the reason on standard error, and the first one goes on; other folders, another program.
TEST(Arranque, UnSoloProgramaPorCarpetas) {
  using namespace std::chrono_literals;
  prueba::CarpetaTemporal propias;
  auto carpetas = [&](const std::string& sub) {
    return std::map<std::string, std::string>{{"XDG_CONFIG_HOME", propias.ruta() + "/" + sub + "/config"},
                                              {"XDG_DATA_HOME", propias.ruta() + "/" + sub + "/datos"}};
  };
  prueba::ProcesoSinVentana primero({"--sin-vigilante"}, carpetas("a"));
  ASSERT_TRUE(primero.llamar("ritmo_vigilante", {{"activa", true}}).contains("resultado"));

  struct Caso {
    const char* nombre;
    std::map<std::string, std::string> entorno;
    std::string carpeta;  // the folder named in the refusal
  };
  std::map<std::string, std::string> mismo_diario = carpetas("b");
  mismo_diario["XDG_DATA_HOME"] = propias.ruta() + "/a/datos";
  const std::vector<Caso> casos = {
      {"las mismas carpetas", carpetas("a"), propias.ruta() + "/a/config/work.dolvar.vantel"},
      {"otra configuracion y el mismo diario", mismo_diario, propias.ruta() + "/a/datos/work.dolvar.vantel/logs"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::ProcesoSinVentana segundo({"--sin-vigilante"}, c.entorno);
    EXPECT_EQ(segundo.cerrar(5s), 1);
    EXPECT_EQ(segundo.error_estandar(),
              "Ya hay otro Vantel abierto que usa la carpeta " + c.carpeta +
                  ".\n\nCerralo antes de abrir otro: dos a la vez se pisarían la configuración y el diario.\n");
  }

  prueba::ProcesoSinVentana otro({"--sin-vigilante"}, carpetas("c"));
  EXPECT_TRUE(otro.llamar("ritmo_vigilante", {{"activa", true}}).contains("resultado"));
  EXPECT_TRUE(primero.llamar("ritmo_vigilante", {{"activa", false}}).contains("resultado"));
  EXPECT_EQ(otro.cerrar(), 0);
  EXPECT_EQ(primero.cerrar(), 0);

  // Once the first has ended, its folders are free again.
  prueba::ProcesoSinVentana despues({"--sin-vigilante"}, carpetas("a"));
  EXPECT_TRUE(despues.llamar("ritmo_vigilante", {{"activa", true}}).contains("resultado"));
  EXPECT_EQ(despues.cerrar(), 0);
}

// A headless start loads neither the window shell nor what only a window needs (GTK, the web
// engine), nor libcurl before a request goes out, nor libcrypto and libidn2 before a digest, a
// signature or a host outside ASCII needs them.
TEST(Arranque, SinVentanaNoCargaLaVentanaNiElMotor) {
  prueba::ProcesoSinVentana programa;
  ASSERT_TRUE(programa.llamar("ritmo_vigilante", {{"activa", true}}).contains("resultado"));
  std::ifstream f("/proc/" + std::to_string(programa.pid()) + "/maps");
  std::stringstream mapas;
  mapas << f.rdbuf();
  ASSERT_NE(mapas.str().find("vantel"), std::string::npos) << "no se leyó el mapa del proceso";
  for (const char* biblioteca : {"vantel-ventana.so", "libgtk-3", "libwebkit2gtk", "libjavascriptcoregtk", "libcurl",
                                  "libcrypto", "libidn2", "libunistring"})
    EXPECT_EQ(mapas.str().find(biblioteca), std::string::npos) << biblioteca;
  EXPECT_EQ(programa.cerrar(), 0);
}

// A program whose window shell is not beside it says so when a window is asked for.
TEST(Arranque, SinElModuloDeLaVentanaLoDice) {
  prueba::CarpetaTemporal instalacion;
  std::filesystem::path copia = std::filesystem::path(instalacion.ruta()) / "vantel";
  std::error_code ec;
  std::filesystem::create_hard_link(VANTEL_BINARIO, copia, ec);
  if (ec) std::filesystem::copy_file(VANTEL_BINARIO, copia);
  auto r = plataforma::ejecutar_proceso(copia.string(), {"--sin-vigilante"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                                        std::chrono::seconds(20), std::chrono::seconds(2));
  ASSERT_TRUE(r && std::holds_alternative<plataforma::SalidaProceso>(*r));
  const auto& fin = std::get<plataforma::SalidaProceso>(*r);
  EXPECT_EQ(fin.codigo, 1);
  const std::string& error = fin.errores;
  EXPECT_TRUE(error.starts_with("Vantel no pudo abrir su ventana.\n\nNo se pudo cargar la ventana de Vantel: " +
                                copia.parent_path().string() + "/vantel-ventana.so"))
      << error;
}

}  // namespace
}  // namespace vantel
