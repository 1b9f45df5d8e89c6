/*
 * Checks how the installation identifier is made, stored and read back, then the per-run
 * identifier and the system description line. The first tests call the functions directly on
 * temporary folders, where instalacion.txt is the only state carried from one call to the next.
 * The last test starts the real program twice over the same folders and compares its reply with
 * that file.
 */
#include "actualizacion/identidad.h"

#include <gtest/gtest.h>

#include <regex>

#include "apoyo/sin_ventana.h"
#include "backend/carpeta_de_configuracion.h"
#include "vantel/ajustes.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using prueba::contenido_de;
using prueba::escribir_en;

// regex_match must cover the whole string, so a trailing line end or a thirteenth hex digit fails.
bool es_identificador_nuevo(const std::string& s) { return std::regex_match(s, std::regex("van_[0-9a-f]{12}")); }

TEST(IdentificadorDeInstalacion, MadeOnceAndKept) {
  prueba::CarpetaTemporal t;
  fs::path carpeta = fs::path(t.ruta()) / "a" / "b";  // missing parents are made
  std::string primero = identificador_de_instalacion(carpeta);
  EXPECT_TRUE(es_identificador_nuevo(primero)) << primero;
  EXPECT_EQ(contenido_de(carpeta / "instalacion.txt"), primero);  // no line end
  EXPECT_EQ(identificador_de_instalacion(carpeta), primero);
}

TEST(IdentificadorDeInstalacion, WhatTheFileHolds) {
  prueba::CarpetaTemporal t;
  fs::path archivo = fs::path(t.ruta()) / "instalacion.txt";
  // Blanks at both ends go but the inner space stays, and text without the van_ form is accepted
  // as it stands.
  escribir_en(archivo, " \t pc-de-caja 2 \r\n");
  EXPECT_EQ(identificador_de_instalacion(t.ruta()), "pc-de-caja 2");

  // A blank file counts as having no identifier: a new one is made and replaces the blanks on
  // disk.
  for (std::string vacio : {"", " \n\t "}) {
    escribir_en(archivo, vacio);
    std::string nuevo = identificador_de_instalacion(t.ruta());
    EXPECT_TRUE(es_identificador_nuevo(nuevo)) << nuevo;
    EXPECT_EQ(contenido_de(archivo), nuevo);
  }
}

TEST(IdentificadorDeInstalacion, AFolderThatCannotBeWrittenGivesAFreshOneEachTime) {
  prueba::CarpetaTemporal t;
  escribir_en(fs::path(t.ruta()) / "archivo", "x");
  // The parent is a regular file, so the folder cannot be created whatever the user's permissions,
  // root included.
  fs::path imposible = fs::path(t.ruta()) / "archivo" / "carpeta";
  std::string uno = identificador_de_instalacion(imposible), otro = identificador_de_instalacion(imposible);
  EXPECT_TRUE(es_identificador_nuevo(uno));
  EXPECT_TRUE(es_identificador_nuevo(otro));
  EXPECT_NE(uno, otro);
}

TEST(IdentificadorDeEjecucion, RandomEveryTime) {
  std::string a = identificador_de_ejecucion(), b = identificador_de_ejecucion();
  EXPECT_TRUE(std::regex_match(a, std::regex("s_[0-9a-f]{16}"))) << a;
  EXPECT_NE(a, b);
}

TEST(DescripcionDelSistema, Forms) {
  struct Caso {
    std::string sistema, motor, esperado;
  };
  // The system text gives its first non-blank line, trimmed, so "segunda" is dropped. Each half
  // has its own fallback: a blank system gives "linux x86_64", a blank engine gives "webview?".
  const std::vector<Caso> casos = {
      {"Debian GNU/Linux 12 (bookworm)", "2.50.1", "Debian GNU/Linux 12 (bookworm) · WebKitGTK 2.50.1"},
      {"\n  Debian GNU/Linux 12 (bookworm)  \nsegunda", "2.50.1", "Debian GNU/Linux 12 (bookworm) · WebKitGTK 2.50.1"},
      {"Debian", "", "Debian · WebKitGTK webview?"},
      {"Debian", "  ", "Debian · WebKitGTK webview?"},
      {" \n ", "2.50.1", "linux x86_64 · WebKitGTK 2.50.1"},
  };
  for (const auto& c : casos) EXPECT_EQ(descripcion_del_sistema(c.sistema, c.motor), c.esperado);
}

// The command, through the real program: the same identifier across runs, kept in the user's folder.
TEST(VersionDelPrograma, AnswersTheIdentityAndKeepsTheInstallation) {
  // Both folders outlive the loop, so the second process finds the file the first one wrote.
  prueba::CarpetaTemporal config, datos;
  std::map<std::string, std::string> entorno = {{"XDG_CONFIG_HOME", config.ruta()},
                                                {"XDG_DATA_HOME", datos.ruta()},
                                                {"XDG_DOWNLOAD_DIR", datos.ruta()}};
  std::string instalacion;
  for (int corrida = 0; corrida < 2; ++corrida) {
    prueba::ProcesoSinVentana vantel({"--sin-vigilante"}, entorno);
    Json r = vantel.llamar("version_del_programa");
    ASSERT_TRUE(r.contains("resultado")) << r.dump();
    const Json& v = r["resultado"];
    std::vector<std::string> claves;
    for (const auto& [clave, valor] : v.items()) claves.push_back(clave);
    // The comparison is ordered: the same four keys in another sequence fail.
    EXPECT_EQ(claves, (std::vector<std::string>{"version", "build", "instalacion", "so"}));
    EXPECT_EQ(v["version"], "1.0.0");
    EXPECT_EQ(v["build"], std::string(ajustes::build));
    EXPECT_TRUE(es_identificador_nuevo(v["instalacion"])) << v.dump();
    EXPECT_NE(v["so"].get<std::string>().find(" · WebKitGTK "), std::string::npos) << v.dump();
    if (corrida == 0) {
      instalacion = v["instalacion"];
      // The first run ties the reply to the file; the second only has to repeat that value.
      EXPECT_EQ(contenido_de(fs::path(config.ruta()) / "work.dolvar.vantel" / "instalacion.txt"), instalacion);
    } else {
      EXPECT_EQ(v["instalacion"], instalacion);
    }
    // Each run must end with exit code 0 before the next one starts.
    EXPECT_EQ(vantel.cerrar(), 0);
  }
}

}  // namespace
}  // namespace vantel
