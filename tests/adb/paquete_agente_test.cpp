// The shipped agent package: locating the two files, the digest check and the acceptance rules.
#include "adb/paquete_agente.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "adb/adb_simulado_apoyo.h"
#include "apoyo/sin_ventana.h"
#include "base/texto.h"

namespace vantel::adb {
namespace {

namespace fs = std::filesystem;

// Only the bytes matter here: the digest in each record is computed over this string, and the
// tests never install it.
const std::string contenido_apk = "PK\x03\x04 paquete de prueba";

void escribir(const fs::path& ruta, const std::string& texto) {
  // Binary mode keeps the bytes as given, which the digest depends on. Opening truncates, so
  // writing to an existing path replaces its contents, and the file is closed on return, before
  // anyone reads it.
  std::ofstream f(ruta, std::ios::binary);
  f << texto;
}

std::string digesto_de(const std::string& contenido) {
  prueba::CarpetaTemporal c;
  fs::path p = fs::path(c.ruta()) / "x";
  escribir(p, contenido);
  // This uses the same function that the package check relies on, so an error in it would cancel
  // out in the tests that compare digests. The test with known values below is what ties it to
  // real SHA-256.
  return *sha256_de_archivo(p);
}

// The version and the id are inserted as raw JSON, so a caller can pass null or a quoted string,
// and an empty id leaves the member out. The digest is placed between quotes, where a backslash
// and n become a JSON newline escape. The extra member "otro" has to be ignored by the reader.
std::string registro(const std::string& version, const std::string& sha, const std::string& id_json) {
  std::string r = "{\"versionCode\": " + version + ", \"sha256\": \"" + sha + "\"";
  if (!id_json.empty()) r += ", \"applicationId\": " + id_json;
  return r + ", \"otro\": [1, 2]}";
}

const std::string no_es_la_correcta =
    "La aplicación para teléfonos que trae esta versión de Vantel no es la correcta, así que no se instala en "
    "ningún equipo.\n\nVolvé a instalar Vantel desde vantel.dolvar.work. Si sigue igual, avisale a Dolvar.";
const std::string no_coinciden = "El agente incluido y su información de versión no coinciden.";

TEST(PaqueteAgente, DigestoDeUnArchivoConocido) {
  prueba::CarpetaTemporal c;
  escribir(fs::path(c.ruta()) / "abc", "abc");
  EXPECT_EQ(*sha256_de_archivo(fs::path(c.ruta()) / "abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Larger than one 64 KiB block, so the block loop is exercised.
  escribir(fs::path(c.ruta()) / "grande", std::string(1000000, 'a'));
  // One million bytes are 15 full blocks of 65,536 and a last one of 16,960, so the partial block
  // at the end is covered too.
  EXPECT_EQ(*sha256_de_archivo(fs::path(c.ruta()) / "grande"),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_FALSE(sha256_de_archivo(fs::path(c.ruta()) / "no-existe").has_value());
}

struct CasoRegistro {
  const char* nombre;
  std::string apk;       // contents written as agente.apk
  std::string registro;  // contents of agente-version.json
  std::string error;     // expected error text; empty = accepted
  // Only accepted rows set it; for the others there is no version to compare.
  std::uint64_t version = 0;
};

TEST(PaqueteAgente, ReglasDeVerificacion) {
  const std::string sha = digesto_de(contenido_apk);
  std::string otro_apk = contenido_apk;
  // Flipping the lowest bit of the last byte keeps the length the same, so only the digest can
  // tell the two contents apart.
  otro_apk.back() ^= 1;  // one byte different
  // A package is accepted from version 100 up, with an applicationId equal to ours once trimmed.
  // The digest is compared without regard to case or surrounding blanks. One of 63 digits is
  // simply a mismatch, and a missing or null id is treated like a wrong one.
  const std::vector<CasoRegistro> casos = {
      {"aceptado", contenido_apk, registro("100", sha, "\"work.dolvar.vantel\""), "", 100},
      {"digesto en mayusculas con salto final", contenido_apk,
       registro("120", texto::mayusculas(sha) + "\\n", "\"work.dolvar.vantel\""), "", 120},
      {"id con blancos alrededor", contenido_apk, registro("100", "  " + sha, "\" work.dolvar.vantel \\n\""), "", 100},
      {"version 99", contenido_apk, registro("99", sha, "\"work.dolvar.vantel\""), no_es_la_correcta},
      {"sin applicationId", contenido_apk, registro("100", sha, ""), no_es_la_correcta},
      {"applicationId nulo", contenido_apk, registro("100", sha, "null"), no_es_la_correcta},
      {"otro applicationId", contenido_apk, registro("100", sha, "\"work.dolvar.vantel.extra\""), no_es_la_correcta},
      {"un byte distinto", otro_apk, registro("100", sha, "\"work.dolvar.vantel\""), no_coinciden},
      {"digesto corto", contenido_apk, registro("100", sha.substr(0, 63), "\"work.dolvar.vantel\""), no_coinciden},
      // The digest is compared before the acceptance rules.
      {"version 99 y digesto malo", otro_apk, registro("99", sha, ""), no_coinciden},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    prueba::CarpetaTemporal c;
    escribir(fs::path(c.ruta()) / "agente.apk", caso.apk);
    escribir(fs::path(c.ruta()) / "agente-version.json", caso.registro);
    // The second folder is the fallback for files not found in the first. It does not exist, so a
    // package lying in the test's real working folder cannot affect the result.
    auto r = verificar_agente(fs::path(c.ruta()), "/nonexistent-cwd");
    if (caso.error.empty()) {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(r->versionCode, caso.version);
      EXPECT_EQ(r->ruta, fs::path(c.ruta()) / "agente.apk");
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), caso.error);
    }
  }
}

// The reader checks presence and type: versionCode must be a whole number that is not negative,
// sha256 a string, and applicationId, if present, not a number. The exact wording is left open; it
// only has to exist and reach the caller.
TEST(PaqueteAgente, RegistroIlegibleDaElTextoDelLector) {
  const std::vector<std::pair<const char*, std::string>> casos = {
      {"no es JSON", "versionCode=100"},
      {"vacio", ""},
      {"no es objeto", "[100]"},
      {"falta versionCode", "{\"sha256\": \"ab\"}"},
      {"falta sha256", "{\"versionCode\": 100}"},
      {"versionCode texto", "{\"versionCode\": \"100\", \"sha256\": \"ab\"}"},
      {"versionCode negativo", "{\"versionCode\": -100, \"sha256\": \"ab\"}"},
      {"versionCode fraccion", "{\"versionCode\": 100.5, \"sha256\": \"ab\"}"},
      {"sha256 numero", "{\"versionCode\": 100, \"sha256\": 12}"},
      {"applicationId numero", "{\"versionCode\": 100, \"sha256\": \"ab\", \"applicationId\": 7}"},
  };
  for (const auto& [nombre, texto] : casos) {
    SCOPED_TRACE(nombre);
    auto r = leer_meta_agente(texto);
    ASSERT_FALSE(r.has_value());
    EXPECT_FALSE(r.error().empty());
    // Through the whole check the reader's text is what the caller gets.
    prueba::CarpetaTemporal c;
    escribir(fs::path(c.ruta()) / "agente.apk", contenido_apk);
    escribir(fs::path(c.ruta()) / "agente-version.json", texto);
    auto v = verificar_agente(fs::path(c.ruta()), "/nonexistent-cwd");
    ASSERT_FALSE(v.has_value());
    // The digest "ab" in several of these records does not match the package either, so getting
    // the reader's text shows that the record is parsed before the digest is compared.
    EXPECT_EQ(v.error(), r.error());
  }
}

TEST(PaqueteAgente, ArchivosQueFaltanEnOrden) {
  prueba::CarpetaTemporal c;
  fs::path carpeta = c.ruta();
  auto r = verificar_agente(carpeta, carpeta / "vacia");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(),
            "Falta el archivo de la aplicación que se instala en el teléfono.\n\n"
            "Volvé a instalar Vantel. Si el problema sigue, avisale a Dolvar.");
  escribir(carpeta / "agente.apk", contenido_apk);
  r = verificar_agente(carpeta, carpeta / "vacia");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Falta la información de versión del agente incluida en el programa.");
  // A record that exists but cannot be read gives the system's text.
  fs::create_directory(carpeta / "agente-version.json");
  r = verificar_agente(carpeta, carpeta / "vacia");
  ASSERT_FALSE(r.has_value());
  // Linux says "Is a directory"; Windows refuses to open a folder as a file ("Permission denied").
#ifdef _WIN32
  EXPECT_NE(r.error().find("Permission denied"), std::string::npos) << r.error();
#else
  EXPECT_NE(r.error().find("directory"), std::string::npos) << r.error();
#endif
}

TEST(PaqueteAgente, SinArchivosJuntoAlProgramaUsaLaCarpetaActual) {
  prueba::CarpetaTemporal programa, actual;
  const std::string sha = digesto_de(contenido_apk);
  escribir(fs::path(actual.ruta()) / "agente.apk", contenido_apk);
  escribir(fs::path(actual.ruta()) / "agente-version.json", registro("101", sha, "\"work.dolvar.vantel\""));
  auto r = verificar_agente(fs::path(programa.ruta()), actual.ruta());
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->ruta, fs::path(actual.ruta()) / "agente.apk");
  EXPECT_EQ(r->versionCode, 101u);
  // Also when the program's folder cannot be told.
  r = verificar_agente(std::nullopt, actual.ruta());
  ASSERT_TRUE(r.has_value()) << r.error();

  // Beside the program wins over the current folder, file by file.
  escribir(fs::path(programa.ruta()) / "agente.apk", "otro contenido");
  r = verificar_agente(fs::path(programa.ruta()), actual.ruta());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), no_coinciden);
}

TEST(PaqueteAgente, ElResultadoCompartidoEsUnoSolo) {
  std::vector<std::thread> hilos;
  std::vector<Resultado<AgenteIncluido, std::string>> vistos(8);
  // The vector has its final size before the threads start and each one writes only its own slot,
  // so no lock is needed. The joins come before the reading.
  for (std::size_t i = 0; i < vistos.size(); ++i) hilos.emplace_back([&, i] { vistos[i] = meta_agente(); });
  for (auto& h : hilos) h.join();
  for (const auto& v : vistos) {
    // Whether a valid package is found depends on where the tests run, so both outcomes are
    // allowed; what matters is that the eight callers got the same one.
    ASSERT_EQ(v.has_value(), vistos[0].has_value());
    if (v) EXPECT_EQ(v->ruta, vistos[0]->ruta);
    else EXPECT_EQ(v.error(), vistos[0].error());
  }
}

TEST(PaqueteAgente, LaConstruccionDejaUnAgenteValidoJuntoAlPrograma) {
  // The folder comes from the build as a macro, so this checks the files the build really leaves
  // there, through the same rules as the package in the tests above.
  auto r = verificar_agente(fs::path(VANTEL_CARPETA_BUILD), "/nonexistent-cwd");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->versionCode, 100u);
}


// ---- The shipped package as the program sees it (headless, with the simulated adb) ----

// A copy of the program in `carpeta`, so the files beside it are the test's own.
std::string copia_del_programa(const fs::path& carpeta) {
  fs::path destino = carpeta / "vantel";
  std::error_code ec;
  // A hard link avoids copying the binary, but it cannot cross file systems, and the temporary
  // folder may be on another one. The error code form reports that without throwing, and the copy
  // takes over.
  fs::create_hard_link(VANTEL_BINARIO, destino, ec);
  if (ec) fs::copy_file(VANTEL_BINARIO, destino);
  return destino.string();
}

// The phone has version 90, below the lowest accepted package version of 100, so any accepted
// package means a pending update.
const Json telefono_nuestro_90 = {
    {"telefonos",
     {{{"serial", "NUESTRO90"},
       {"propiedades", {{"ro.product.model", "SM-A145M"}}},
       {"agente", {{"instalado", true}, {"version", 90}, {"dueno", true}}}}}}};

// `listar_telefonos` of a program at `programa` started in the folder `carpeta_actual`.
Json listar_con(const std::string& programa, const prueba::AdbSimulado& adb, const fs::path& carpeta_actual) {
  // The child inherits the current folder at its start.
  fs::path antes = fs::current_path();
  // The current folder belongs to the whole process, so it is changed only while the child is
  // started and put back at once.
  fs::current_path(carpeta_actual);
  prueba::ProcesoSinVentana vantel({"--sin-vigilante"}, adb.entorno(), programa);
  fs::current_path(antes);
  Json r = vantel.llamar("listar_telefonos");
  EXPECT_TRUE(r.contains("resultado")) << r.dump();
  vantel.cerrar();
  // If the call failed, an empty array goes back, and the size check in the caller's loop stops
  // there instead of reading a phone that is not in the list.
  return r.value("resultado", Json::array());
}

TEST(PaqueteAgenteEnElPrograma, VersionIncluidaEnLaLista) {
  const std::string sha = digesto_de(contenido_apk);
  std::string otro_apk = contenido_apk;
  otro_apk.back() ^= 1;
  struct Caso {
    const char* nombre;
    std::string apk;
    std::string registro;
    std::optional<std::uint64_t> incluida;
  };
  const std::vector<Caso> casos = {
      {"version 100", contenido_apk, registro("100", sha, "\"work.dolvar.vantel\""), 100},
      {"digesto en mayusculas con salto final", contenido_apk,
       registro("130", texto::mayusculas(sha) + "\\n", "\"work.dolvar.vantel\""), 130},
      {"version 99", contenido_apk, registro("99", sha, "\"work.dolvar.vantel\""), std::nullopt},
      {"sin applicationId", contenido_apk, registro("100", sha, ""), std::nullopt},
      {"un byte distinto", otro_apk, registro("100", sha, "\"work.dolvar.vantel\""), std::nullopt},
      {"version ilegible", contenido_apk, "{\"versionCode\": \"cien\"", std::nullopt},
  };
  prueba::AdbSimulado adb(telefono_nuestro_90);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::CarpetaTemporal carpeta;
    escribir(fs::path(carpeta.ruta()) / "agente.apk", c.apk);
    escribir(fs::path(carpeta.ruta()) / "agente-version.json", c.registro);
    // Each row starts its own copy of the program, because a running one keeps the package it read
    // first. Starting in the root folder leaves the files beside the copy as the ones to be found.
    Json lista = listar_con(copia_del_programa(carpeta.ruta()), adb, "/");
    ASSERT_EQ(lista.size(), 1u);
    // A rejected package shows as null and not as a missing member, so the expected value is built
    // as JSON in both cases.
    EXPECT_EQ(lista[0]["versionAgenteIncluida"], c.incluida ? Json(*c.incluida) : Json(nullptr));
    EXPECT_EQ(lista[0]["versionAgente"], 90);
    // A package that did not pass the check must never be offered as an update, even though the
    // phone's version is old.
    EXPECT_EQ(lista[0]["actualizacionPendiente"], c.incluida.has_value());
  }
}

TEST(PaqueteAgenteEnElPrograma, ArchivosEnLaCarpetaActualYUnaSolaLectura) {
  const std::string sha = digesto_de(contenido_apk);
  prueba::AdbSimulado adb(telefono_nuestro_90);
  prueba::CarpetaTemporal programa, actual;
  escribir(fs::path(actual.ruta()) / "agente.apk", contenido_apk);
  escribir(fs::path(actual.ruta()) / "agente-version.json", registro("140", sha, "\"work.dolvar.vantel\""));
  // The copy has no package beside it, so what it reports comes from the folder it was started in.
  std::string copia = copia_del_programa(programa.ruta());

  fs::path antes = fs::current_path();
  fs::current_path(actual.ruta());
  prueba::ProcesoSinVentana vantel({"--sin-vigilante"}, adb.entorno(), copia);
  fs::current_path(antes);
  Json r = vantel.llamar("listar_telefonos");
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  EXPECT_EQ(r["resultado"][0]["versionAgenteIncluida"], 140);
  // Replaced while the program runs: no effect until the next start.
  escribir(fs::path(actual.ruta()) / "agente-version.json", registro("99", sha, "\"work.dolvar.vantel\""));
  r = vantel.llamar("listar_telefonos");
  // The new record says 99 and would be rejected if it were read again; 140 shows that the first
  // result is kept for the life of the process.
  EXPECT_EQ(r["resultado"][0]["versionAgenteIncluida"], 140);
  vantel.cerrar();

  // Without the files anywhere: null.
  Json lista = listar_con(copia, adb, programa.ruta());
  EXPECT_TRUE(lista[0]["versionAgenteIncluida"].is_null());
}

}  // namespace
}  // namespace vantel::adb
