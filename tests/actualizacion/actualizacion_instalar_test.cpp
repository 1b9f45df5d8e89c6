// `instalar_actualizacion`: the guards, the download with its progress, the signature check and
// the replacement of a test installation, and the restart into the new program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "actualizacion/actualizacion_apoyo.h"
#include "base/estado.h"
#include "plataforma/actualizacion.h"

namespace vantel {
namespace {

using prueba::PruebaDeActualizacion;
namespace fs = std::filesystem;

const std::string sin_actualizacion =
    R"({"error":"sin_actualizacion","mensaje":"No encontramos la versión nueva. Cerrá Vantel y volvé a abrirlo."})";
const std::string alta_en_curso_respuesta =
    R"({"error":"alta_en_curso","mensaje":"Hay un teléfono dándose de alta. Cuando termine, actualizá Vantel."})";
const std::string instalando_respuesta = R"({"error":"instalando","mensaje":"La versión nueva ya se está instalando."})";
const std::string fallo_respuesta =
    R"({"error":"actualizacion_fallo","mensaje":"No se pudo instalar la versión nueva. Revisá el internet y volvé a intentar."})";

// 1 MiB that is clearly not the installed program.
std::string paquete_de_un_mib() {
  std::string p = "#!/bin/sh\necho version nueva\nexit 0\n";
  while (p.size() < 1048576) p.push_back(static_cast<char>('a' + p.size() % 26));
  return p;
}

class InstalarActualizacion : public PruebaDeActualizacion {
 protected:
  void TearDown() override {
    instalando_actualizacion.store(false);
    PruebaDeActualizacion::TearDown();
  }
  void encontrar(const std::string& paquete, const prueba::ParDeClaves* firmante = nullptr) {
    ofrecer("1.1.0", paquete, firmante);
    auto r = buscar();
    ASSERT_TRUE(r && r->is_object()) << (r ? r->dump() : r.error());
  }
  const std::string viejo_ = "#!/bin/sh\necho version vieja\n";
};

TEST(ContadorDeProgreso, AvisaCadaCuartoDeMibYAlLlegarAlTotal) {
  struct Caso {
    const char* nombre;
    std::size_t trozo;
    std::size_t bytes;
    std::optional<std::uint64_t> total;
    std::vector<std::uint64_t> avisos;
  };
  const Caso casos[] = {
      {"1 MiB en trozos de 16 KiB", 16384, 1048576, 1048576, {262144, 524288, 786432, 1048576}},
      {"trozos que no caen en el paso", 100000, 1048576, 1048576, {300000, 600000, 900000, 1048576}},
      {"sin tamaño anunciado", 100000, 1048576, std::nullopt, {300000, 600000, 900000}},
      {"menos de un paso con total", 1000, 5000, 5000, {5000}},
  };
  for (const Caso& c : casos) {
    ContadorDeProgreso contador;
    std::vector<std::uint64_t> avisos;
    for (std::size_t hecho = 0; hecho < c.bytes;) {
      std::size_t n = std::min(c.trozo, c.bytes - hecho);
      hecho += n;
      if (auto e = contador.recibir(n, c.total)) {
        avisos.push_back((*e)["bajado"].get<std::uint64_t>());
        EXPECT_EQ((*e)["total"], c.total ? Json(*c.total) : Json(nullptr)) << c.nombre;
        EXPECT_EQ(e->dump().find("bajado"), 2u) << "bajado first";
      }
    }
    EXPECT_EQ(avisos, c.avisos) << c.nombre;
  }
}

TEST_F(InstalarActualizacion, SinBusquedaPreviaNoHayActualizacion) {
  auto r = instalar();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), sin_actualizacion);
}

TEST_F(InstalarActualizacion, DuranteUnAltaSeNiegaYLaOfertaQueda) {
  encontrar(paquete_de_un_mib());
  {
    AltaEnCurso alta;
    auto r = instalar();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), alta_en_curso_respuesta);
    EXPECT_EQ(version_pendiente(), "1.1.0");
  }
  EXPECT_EQ(leer(instalado_), viejo_);
  EXPECT_TRUE(instalar());
}

// An enrollment that starts while the package downloads: no restart, the installed program as it
// was, and the offer kept for when the enrollment ends.
TEST_F(InstalarActualizacion, UnAltaQueEmpiezaDuranteLaDescargaFrenaElReinicio) {
  const std::string paquete = paquete_de_un_mib();
  encontrar(paquete);
  std::optional<AltaEnCurso> alta;
  {
    std::lock_guard l(mutex_);
    al_servir_paquete_ = [&alta] { alta.emplace(); };
  }
  auto r = instalar();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), alta_en_curso_respuesta);
  EXPECT_EQ(leer(instalado_), viejo_);
  EXPECT_EQ(fs::status(instalado_).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(archivos_de_la_instalacion(), std::vector<std::string>{"vantel"});
  EXPECT_TRUE(reinicios_.empty());
  EXPECT_FALSE(instalando_actualizacion.load());
  EXPECT_EQ(version_pendiente(), "1.1.0");

  {
    std::lock_guard l(mutex_);
    al_servir_paquete_ = nullptr;
  }
  alta.reset();
  ASSERT_TRUE(instalar());
  EXPECT_EQ(leer(instalado_), paquete);
  EXPECT_EQ(reinicios_, std::vector<fs::path>{instalado_});
}

TEST_F(InstalarActualizacion, UnaSegundaInstalacionSeNiegaYDescartaLaOferta) {
  encontrar(paquete_de_un_mib());
  instalando_actualizacion.store(true);
  auto r = instalar();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), instalando_respuesta);
  EXPECT_TRUE(instalando_actualizacion.load());  // the running one keeps its flag
  instalando_actualizacion.store(false);
  auto otra = instalar();
  ASSERT_FALSE(otra);
  EXPECT_EQ(otra.error(), sin_actualizacion);
}

TEST_F(InstalarActualizacion, DescargaConProgresoReemplazaLaInstalacionYReinicia) {
  const std::string paquete = paquete_de_un_mib();
  encontrar(paquete);
  auto r = instalar();
  ASSERT_TRUE(r) << r.error();

  auto progreso = eventos_->de("actualizacion-progreso");
  ASSERT_EQ(progreso.size(), 4u);
  std::uint64_t anterior = 0;
  for (const Json& e : progreso) {
    EXPECT_EQ(e["total"], 1048576) << e.dump();
    std::uint64_t bajado = e["bajado"].get<std::uint64_t>();
    EXPECT_TRUE(bajado - anterior >= 262144 || bajado == 1048576) << e.dump();
    anterior = bajado;
  }
  EXPECT_EQ(progreso.back()["bajado"], 1048576);

  EXPECT_EQ(leer(instalado_), paquete);
  EXPECT_EQ(fs::status(instalado_).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(archivos_de_la_instalacion(), std::vector<std::string>{"vantel"});
  EXPECT_EQ(reinicios_, std::vector<fs::path>{instalado_});
  EXPECT_FALSE(instalando_actualizacion.load());
  EXPECT_EQ(version_pendiente(), std::nullopt);
  auto r2 = registros();
  ASSERT_EQ(r2.size(), 2u);
  EXPECT_EQ(r2[1], (Json{{"nivel", "info"}, {"evento", "actualizacion.instalar"}, {"datos", {{"actual", "1.0.0"}, {"nueva", "1.1.0"}}}}));
}

TEST_F(InstalarActualizacion, UnPaqueteQueNoVerificaODaOtroEstadoDejaLaInstalacionIntacta) {
  const std::string paquete = paquete_de_un_mib();
  std::string cambiado = paquete;
  cambiado[700000] ^= 0x20;
  prueba::ParDeClaves ajeno;
  struct Caso {
    const char* nombre;
    const prueba::ParDeClaves* firmante;
    std::string servido;  // what the server sends instead of the signed package
    int estado;
    std::string error;    // the journal's text, or a part of it
  };
  const Caso casos[] = {
      {"firmado por otra clave", &ajeno, paquete, 200, "otra clave"},
      {"un byte cambiado", nullptr, cambiado, 200, "no verifica"},
      {"404", nullptr, paquete, 404, "Download request failed with status: 404"},
      {"503", nullptr, paquete, 503, "Download request failed with status: 503"},
  };
  for (const Caso& c : casos) {
    encontrar(paquete, c.firmante);
    {
      std::lock_guard l(mutex_);
      paquete_servido_ = c.servido;
      estado_paquete_ = c.estado;
    }
    std::size_t antes = registros().size();
    std::size_t avisos_antes = eventos_->de("actualizacion-progreso").size();
    auto r = instalar();
    ASSERT_FALSE(r) << c.nombre;
    EXPECT_EQ(r.error(), fallo_respuesta) << c.nombre;
    EXPECT_EQ(leer(instalado_), viejo_) << c.nombre;
    EXPECT_EQ(fs::status(instalado_).permissions() & fs::perms::all, fs::perms(0755)) << c.nombre;
    EXPECT_EQ(archivos_de_la_instalacion(), std::vector<std::string>{"vantel"}) << c.nombre;
    EXPECT_TRUE(reinicios_.empty()) << c.nombre;
    EXPECT_FALSE(instalando_actualizacion.load()) << c.nombre;
    auto despues = registros();
    ASSERT_EQ(despues.size(), antes + 2) << c.nombre;  // instalar, fallo
    EXPECT_EQ(despues.back()["nivel"], "error") << c.nombre;
    EXPECT_EQ(despues.back()["evento"], "actualizacion.fallo") << c.nombre;
    std::string error = despues.back()["datos"]["error"].get<std::string>();
    if (c.estado != 200) {
      EXPECT_EQ(error, c.error) << c.nombre;
      EXPECT_EQ(eventos_->de("actualizacion-progreso").size(), avisos_antes) << c.nombre;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << c.nombre << ": " << error;
    }
    // Only a fresh check offers the update again.
    auto otra = instalar();
    ASSERT_FALSE(otra);
    EXPECT_EQ(otra.error(), sin_actualizacion) << c.nombre;
    std::lock_guard l(mutex_);
    estado_paquete_ = 200;
  }
}

// A package that verifies but cannot be started (no executable format): the real restart fails
// and the program that was installed is put back as it was, so the reported failure is true.
TEST_F(InstalarActualizacion, UnReinicioQueFallaVuelveALaVersionAnterior) {
  std::string no_ejecutable(300000, 'x');
  encontrar(no_ejecutable);
  EntornoDeActualizacion e = entorno();
  e.reiniciar = nullptr;  // the real restart: execv refuses this file
  auto r = instalar_actualizacion(app_, e);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), fallo_respuesta);
  EXPECT_EQ(leer(instalado_), viejo_);
  EXPECT_EQ(fs::status(instalado_).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(archivos_de_la_instalacion(), std::vector<std::string>{"vantel"});
  EXPECT_FALSE(instalando_actualizacion.load());
  auto despues = registros();
  ASSERT_FALSE(despues.empty());
  EXPECT_EQ(despues.back()["evento"], "actualizacion.fallo");
  std::string error = despues.back()["datos"]["error"].get<std::string>();
  EXPECT_NE(error.find("no se pudo reiniciar el programa"), std::string::npos) << error;
  EXPECT_EQ(error.find("versión anterior"), std::string::npos) << error;
}

// The installed program is really replaced and the restart starts it, in a child process, with
// this process's own arguments: the new program writes what it was given into a marker file.
TEST_F(InstalarActualizacion, ElReinicioArrancaElProgramaNuevoConLosMismosArgumentos) {
  fs::path marca = fs::path(carpeta_.ruta()) / "marca";
  fs::path descriptores = fs::path(carpeta_.ruta()) / "descriptores";
  const std::string nuevo = "#!/bin/sh\nls /proc/$$/fd > '" + descriptores.string() + "'\nprintf 'version nueva' > '" +
                            marca.string() + "'\nfor a in \"$@\"; do printf '\\n%s' \"$a\" >> '" + marca.string() +
                            "'; done\n";
  encontrar(nuevo);
  ASSERT_TRUE(instalar());
  ASSERT_EQ(reinicios_, std::vector<fs::path>{instalado_});

  pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // A descriptor left without close-on-exec (as libraries leave some) is not the new program's.
    ::dup2(::open("/dev/null", O_RDONLY), 201);
    (void)actualizacion::reiniciar_programa(instalado_);
    ::_exit(97);  // only when the restart failed
  }
  int estado = 0;
  for (int i = 0; i < 2000 && ::waitpid(hijo, &estado, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (i == 1999) {
      ::kill(hijo, SIGKILL);
      ::waitpid(hijo, &estado, 0);
    }
  }
  ASSERT_TRUE(WIFEXITED(estado));
  EXPECT_EQ(WEXITSTATUS(estado), 0);
  std::string esperado = "version nueva";
  auto argumentos = plataforma::argumentos_del_proceso();
  for (std::size_t i = 1; i < argumentos.size(); ++i) esperado += "\n" + argumentos[i];
  EXPECT_EQ(leer(marca), esperado);
  std::string abiertos = "\n" + leer(descriptores);
  EXPECT_NE(abiertos.find("\n0\n"), std::string::npos) << abiertos;
  EXPECT_EQ(abiertos.find("\n201\n"), std::string::npos) << abiertos;
}

}  // namespace
}  // namespace vantel
