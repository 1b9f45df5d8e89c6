// Signature checks of update packages against the build's public key.
#include <gtest/gtest.h>

#include <fstream>

#include "actualizacion/actualizacion_apoyo.h"
#include "actualizacion/firma.h"

namespace vantel::actualizacion {
namespace {

namespace fs = std::filesystem;

// Checks how the build's public key is read and how a package file is verified against it. Keys
// and signatures come from ParDeClaves, whose files are taken as they are or altered in one
// respect. Each package is written to disk, because verificar_firma() takes a path. The rejection
// tests also look for a part of the error text, which shows that the intended check did the
// rejecting.
std::string paquete_de_prueba() {
  std::string p;
  // A repeatable pattern of the values 0 to 250: i = 35 gives 245, and i = 36 gives 252 % 251 = 1.
  for (int i = 0; i < 200000; ++i) p.push_back(static_cast<char>(i * 7 % 251));
  return p;
}

fs::path escribir(const prueba::CarpetaTemporal& carpeta, const std::string& datos) {
  fs::path ruta = fs::path(carpeta.ruta()) / "paquete";
  // The temporary stream closes at the end of this statement, so the data is on disk before the
  // path is returned. A second call replaces the file.
  std::ofstream(ruta, std::ios::binary) << datos;
  return ruta;
}

std::string base64(const std::string& texto) { return codificar_base64(texto); }

TEST(ClavePublicaDeActualizacion, ElArchivoDeDosLineasSeLeeConSuId) {
  prueba::ParDeClaves par;
  std::string publica = par.publica();
  EXPECT_EQ(publica.size(), 152u);  // the build setting's shape
  auto clave = leer_clave_publica(publica);
  ASSERT_TRUE(clave) << clave.error();
  EXPECT_EQ(clave->id, par.id());
}

TEST(ClavePublicaDeActualizacion, LoQueNoEsUnaClaveEd25519SeRechaza) {
  std::string linea_buena = prueba::ParDeClaves().archivo_publico();
  std::string segunda = linea_buena.substr(linea_buena.find('\n') + 1);
  // 2 + 8 + 31 = 41 bytes, one short of a full key line.
  std::string corta = base64(std::string("Ed") + std::string(8, 'i') + std::string(31, 'k'));
  // The length is right at 42 bytes, so only the algorithm letters can cause the rejection.
  std::string otro_algoritmo = base64(std::string("Xy") + std::string(8, 'i') + std::string(32, 'k'));
  struct Caso {
    const char* nombre;
    std::string valor;
  };
  const Caso casos[] = {
      {"vacia", ""},
      {"no Base64", "no es base64!"},
      {"solo la linea de la clave", base64(segunda)},
      {"sin comentario", base64("comentario: x\n" + segunda)},
      {"clave corta", base64("untrusted comment: x\n" + corta + "\n")},
      {"otro algoritmo", base64("untrusted comment: x\n" + otro_algoritmo + "\n")},
  };
  for (const Caso& c : casos) EXPECT_FALSE(leer_clave_publica(c.valor)) << c.nombre;
}

class FirmaDePaquete : public ::testing::Test {
 protected:
  // Dereferences the result unchecked, relying on the fixture's own key being readable.
  ClavePublica clave() const { return *leer_clave_publica(par_.publica()); }
  prueba::ParDeClaves par_;
  prueba::CarpetaTemporal carpeta_;
};

TEST_F(FirmaDePaquete, LaFirmaDeLaClaveVerificaConYSinResumenPrevio) {
  std::string datos = paquete_de_prueba();
  fs::path ruta = escribir(carpeta_, datos);
  for (bool prehash : {true, false}) {
    auto r = verificar_firma(clave(), par_.firma(datos, prehash), ruta);
    EXPECT_TRUE(r) << (prehash ? "ED: " : "Ed: ") << r.error();
  }
}

TEST_F(FirmaDePaquete, UnPaqueteOUnaFirmaAlteradosSeRechazan) {
  std::string datos = paquete_de_prueba();
  std::string cambiado = datos;
  // Flips a single bit in the middle and keeps the length, so only the signature can reveal the
  // change.
  cambiado[123456] ^= 1;
  prueba::ParDeClaves falsificador;
  // With the id copied, the comparison of ids passes and only the signature check can refuse this
  // key. `ajeno` keeps its own random id and is refused with a different text.
  falsificador.usar_id(par_.id());
  prueba::ParDeClaves ajeno;
  std::string archivo = par_.archivo_de_firma(datos);
  std::string comentario_cambiado = archivo;
  // Both texts have 11 characters. The signature over the package stays valid, so it is the one
  // over the comment that must fail.
  comentario_cambiado.replace(comentario_cambiado.find("file:vantel"), 11, "file:otro!!");

  struct Caso {
    const char* nombre;
    std::string contenido;  // the file on disk
    std::string firma;
    const char* error;
  };
  const Caso casos[] = {
      {"un byte cambiado (ED)", cambiado, par_.firma(datos, true), "no verifica"},
      {"un byte cambiado (Ed)", cambiado, par_.firma(datos, false), "no verifica"},
      {"otra clave con el mismo id", datos, falsificador.firma(datos), "no verifica"},
      {"otra clave", datos, ajeno.firma(datos), "otra clave"},
      {"comentario firmado cambiado", datos, base64(comentario_cambiado), "comentario firmado"},
      {"firma que no es Base64", datos, "%%%", "Base64"},
      {"firma de dos lineas", datos, base64(archivo.substr(0, archivo.find("trusted comment:"))), "formato"},
  };
  for (const Caso& c : casos) {
    // Written anew for each case, because all of them share the same path.
    fs::path ruta = escribir(carpeta_, c.contenido);
    auto r = verificar_firma(clave(), c.firma, ruta);
    ASSERT_FALSE(r) << c.nombre;
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.nombre << ": " << r.error();
  }
}

}  // namespace
}  // namespace vantel::actualizacion
