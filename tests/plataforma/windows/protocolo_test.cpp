// The headless protocol of the Windows program as installed: vantel.exe in a folder with a
// non-ASCII name, the simulated adb as adb\adb.exe beside it, the user's folders under APPDATA
// and LOCALAPPDATA, and the stand-in backend (the Linux build, on loopback) that
// scripts/pruebas.d/windows.sh starts and names in VANTEL_SERVIDOR_SIMULADO_URL.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apoyo/sin_ventana.h"
#include "base/json.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path ruta(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8(const fs::path& p) {
  auto u = p.u8string();
  return std::string(u.begin(), u.end());
}

std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The program's files as the installer lays them out, in "<temp>\Peña\Vantel".
struct Instalacion {
  prueba::CarpetaTemporal carpeta;
  fs::path programa, registro_adb, escenario, appdata, localappdata;

  Instalacion() {
    fs::path base = ruta(carpeta.ruta()) / ruta("Peña");
    fs::path dir = base / "Vantel";
    fs::create_directories(dir / "adb");
    fs::path build = ruta(VANTEL_CARPETA_BUILD);
    for (const char* f : {"vantel.exe", "agente.apk", "agente-version.json"}) fs::copy_file(build / f, dir / f);
    fs::copy_file(build / "tools" / "adb-simulado" / "adb-simulado.exe", dir / "adb" / "adb.exe");
    programa = dir / "vantel.exe";
    registro_adb = base / "llamadas.jsonl";
    escenario = base / "escenario.json";
    fs::copy_file(ruta(VANTEL_CARPETA_PRUEBAS) / "fixtures" / "escenarios" / "alta" / "listo.json", escenario);
    appdata = base / "Roaming";
    localappdata = base / "Local";
  }

  void configurar(const std::string& url_backend) const {
    fs::create_directories(appdata / "work.dolvar.vantel");
    std::ofstream(appdata / "work.dolvar.vantel" / "configuracion.json", std::ios::binary)
        << Json{{"urlBackend", url_backend}}.dump(2);
  }

  std::unique_ptr<prueba::ProcesoSinVentana> arrancar() const {
    // PATH without the build machine's adb: only the one beside the program can answer.
    return std::make_unique<prueba::ProcesoSinVentana>(
        std::vector<std::string>{"--sin-vigilante"},
        std::map<std::string, std::string>{{"APPDATA", utf8(appdata)},
                                           {"LOCALAPPDATA", utf8(localappdata)},
                                           {"VANTEL_ADB_ESCENARIO", utf8(escenario)},
                                           {"VANTEL_ADB_LLAMADAS", utf8(registro_adb)},
                                           {"PATH", "C:\\windows\\system32;C:\\windows"}},
        utf8(programa));
  }
};

TEST(ProtocoloWindows, TelefonosPorElAdbJuntoAlPrograma) {
  Instalacion i;
  auto vantel = i.arrancar();
  Json lista = vantel->llamar("listar_telefonos", Json::object(), 60s);
  ASSERT_TRUE(lista.contains("resultado")) << lista.dump();
  ASSERT_EQ(lista["resultado"].size(), 1u) << lista.dump();
  EXPECT_EQ(lista["resultado"][0]["serial"], "R58M1234");
  // The simulated adb was the one in adb\ beside the program, and it was asked for the devices.
  std::string llamadas = leer(i.registro_adb);
  EXPECT_NE(llamadas.find("\"devices\""), std::string::npos) << llamadas;
  EXPECT_EQ(vantel->cerrar(), 0);
  // The program kept its folders under LOCALAPPDATA (the cable log).
  EXPECT_TRUE(fs::exists(i.localappdata / "work.dolvar.vantel" / "logs"));
}

TEST(ProtocoloWindows, UnSoloProgramaPorCarpetas) {
  Instalacion i;
  auto primero = i.arrancar();
  ASSERT_TRUE(primero->llamar("ritmo_vigilante", {{"activa", true}}, 60s).contains("resultado"));
  // The same folders: refused at once, naming the configuration folder, with status 1.
  auto segundo = i.arrancar();
  EXPECT_EQ(segundo->cerrar(30s), 1);
  EXPECT_EQ(segundo->error_estandar(), "Ya hay otro Vantel abierto que usa la carpeta " +
                                           utf8(i.appdata / "work.dolvar.vantel") +
                                           ".\n\nCerralo antes de abrir otro: dos a la vez se pisarían la "
                                           "configuración y el diario.\n");
  EXPECT_EQ(primero->cerrar(), 0);
  // Once the first has ended, its folders are free again.
  auto despues = i.arrancar();
  EXPECT_TRUE(despues->llamar("ritmo_vigilante", {{"activa", true}}, 60s).contains("resultado"));
  EXPECT_EQ(despues->cerrar(), 0);
}

TEST(ProtocoloWindows, SesionContraElServidorSimulado) {
  const char* url = std::getenv("VANTEL_SERVIDOR_SIMULADO_URL");
  if (url == nullptr || *url == '\0')
    GTEST_SKIP() << "sin servidor simulado: scripts/pruebas.d/windows.sh lo arranca y lo nombra en "
                    "VANTEL_SERVIDOR_SIMULADO_URL";
  Instalacion i;
  i.configurar(url);
  auto vantel = i.arrancar();
  Json r = vantel->llamar("iniciar_sesion", {{"correo", "dueno@vantel-demo.test"}, {"clave", "vantel-demo"}}, 60s);
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  Json actual = vantel->llamar("sesion_actual", Json::object(), 60s);
  ASSERT_TRUE(actual.contains("resultado")) << actual.dump();
  EXPECT_EQ(actual["resultado"]["estado"], "activa") << actual.dump();
  EXPECT_EQ(actual["resultado"]["sesion"]["usuario"]["correo"], "dueno@vantel-demo.test") << actual.dump();
  EXPECT_EQ(vantel->cerrar(), 0);
  // The session went to the configuration under APPDATA, in the folder with the "ñ".
  std::string configuracion = leer(i.appdata / "work.dolvar.vantel" / "configuracion.json");
  EXPECT_NE(configuracion.find("\"sesion\""), std::string::npos);
}

}  // namespace
}  // namespace vantel
