// `instalar_actualizacion`: the guards, the download with its progress, the signature check, the
// package's unpacking and the replacement of a test installation (all its files or none), and the
// restart into the new program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "actualizacion/actualizacion_apoyo.h"
#include "actualizacion/paquete.h"
#include "base/estado.h"
#include "plataforma/actualizacion.h"
#include "plataforma/archivos.h"
#include "plataforma/plataforma.h"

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

// A program of 1 MiB that is clearly not the installed one.
std::string programa_de_un_mib() {
  std::string p = "#!/bin/sh\necho version nueva\nexit 0\n";
  while (p.size() < 1048576) p.push_back(static_cast<char>('a' + p.size() % 26));
  return p;
}
std::string paquete_de_un_mib() { return prueba::paquete_de(programa_de_un_mib()); }

using Instalacion = std::map<std::string, std::pair<std::string, fs::perms>>;

// Every path under `carpeta`.
std::vector<std::string> archivos_de(const fs::path& carpeta) {
  std::vector<std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(carpeta)) r.push_back(e.path().string());
  std::sort(r.begin(), r.end());
  return r;
}

// The installation a package made of `version_completa(programa)` leaves.
Instalacion instalacion_nueva(const std::string& programa) {
  Instalacion r;
  for (const auto& m : prueba::version_completa(programa)) r[m.nombre] = {m.contenido, fs::perms(m.modo)};
  return r;
}

// Where a kill cuts an update short: before the given move (1-4: the new version's four; 5-8:
// the old version's four put back after a restart that failed) or after the last one.
struct Corte {
  int movida;         // the move the kill comes before; 0: after the last one
  bool reinicio_falla;
};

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
  // Offers `paquete` and installs it in a child process that is killed at `corte`, as a power cut
  // would.
  void instalar_y_cortar(const std::string& paquete, Corte corte) {
    int movidas = 0;
    const int ultima = corte.reinicio_falla ? 8 : 4;
    reemplazo_ = [&movidas, corte, ultima](const fs::path& desde, const fs::path& hacia) -> Hecho {
      if (++movidas == corte.movida) ::kill(::getpid(), SIGKILL);
      auto m = plataforma::reemplazar_archivo(desde, hacia);
      if (corte.movida == 0 && movidas == ultima) ::kill(::getpid(), SIGKILL);
      return m;
    };
    encontrar(paquete);
    reemplazo_ = nullptr;
    EntornoDeActualizacion e = entorno();
    if (corte.reinicio_falla) e.reiniciar = [](const fs::path&) -> Hecho { return unexpected(std::string("no arranca")); };
    pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      (void)instalar_actualizacion(app_, e);
      ::_exit(97);  // the kill never came
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "estado " << estado;
  }
  const std::string viejo_ = "#!/bin/sh\necho version vieja\n";
  const std::vector<std::string> cuatro_ = {"agente-version.json", "agente.apk", "vantel", "vantel-ventana.so"};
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
  const Instalacion antes = instalacion();
  encontrar(paquete_de_un_mib());
  std::optional<AltaEnCurso> alta;
  {
    std::lock_guard l(mutex_);
    al_servir_paquete_ = [&alta] { alta.emplace(); };
  }
  auto r = instalar();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), alta_en_curso_respuesta);
  EXPECT_EQ(instalacion(), antes);
  EXPECT_TRUE(reinicios_.empty());
  EXPECT_FALSE(instalando_actualizacion.load());
  EXPECT_EQ(version_pendiente(), "1.1.0");

  {
    std::lock_guard l(mutex_);
    al_servir_paquete_ = nullptr;
  }
  alta.reset();
  ASSERT_TRUE(instalar());
  EXPECT_EQ(instalacion(), instalacion_nueva(programa_de_un_mib()));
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

TEST_F(InstalarActualizacion, DescargaConProgresoReemplazaLosCuatroArchivosYReinicia) {
  const std::string paquete = paquete_de_un_mib();
  encontrar(paquete);
  auto r = instalar();
  ASSERT_TRUE(r) << r.error();

  auto progreso = eventos_->de("actualizacion-progreso");
  const std::uint64_t total = paquete.size();
  ASSERT_EQ(progreso.size(), total / 262144 + (total % 262144 ? 1 : 0));
  std::uint64_t anterior = 0;
  for (const Json& e : progreso) {
    EXPECT_EQ(e["total"], total) << e.dump();
    std::uint64_t bajado = e["bajado"].get<std::uint64_t>();
    EXPECT_TRUE(bajado - anterior >= 262144 || bajado == total) << e.dump();
    anterior = bajado;
  }
  EXPECT_EQ(progreso.back()["bajado"], total);

  // Every file of the new version, the executables executable, and no staging folder left.
  EXPECT_EQ(instalacion(), instalacion_nueva(programa_de_un_mib()));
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
  cambiado[700000] ^= 0x20;  // inside the program's member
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
  const Instalacion instalada = instalacion();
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
    EXPECT_EQ(instalacion(), instalada) << c.nombre;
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
  const Instalacion antes = instalacion();
  encontrar(prueba::paquete_de(std::string(300000, 'x')));
  EntornoDeActualizacion e = entorno();
  e.reiniciar = nullptr;  // the real restart: execv refuses this file
  auto r = instalar_actualizacion(app_, e);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), fallo_respuesta);
  EXPECT_EQ(instalacion(), antes);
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
  encontrar(prueba::paquete_de(nuevo));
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

TEST_F(InstalarActualizacion, UnPaqueteComprimidoConGzipTambienSeInstala) {
  const std::string programa = "#!/bin/sh\necho version nueva comprimida\n";
  const std::string paquete = prueba::archivo_tar(prueba::version_completa(programa), true);
  ASSERT_EQ(paquete.substr(0, 2), "\x1f\x8b");
  encontrar(paquete);
  auto r = instalar();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(instalacion(), instalacion_nueva(programa));
  EXPECT_EQ(reinicios_, std::vector<fs::path>{instalado_});
}

// Packages that verify but are not a whole version in the known form: nothing of them reaches the
// installation or any other path, and the staging folder goes.
TEST_F(InstalarActualizacion, UnPaqueteMalFormadoDejaLaInstalacionIntacta) {
  using prueba::Miembro;
  auto con = [](std::vector<Miembro> extra, const char* quitar = nullptr) {
    std::vector<Miembro> m;
    for (Miembro& x : prueba::version_completa("#!/bin/sh\necho version nueva\n")) {
      if (quitar == nullptr || x.nombre != quitar) m.push_back(std::move(x));
    }
    for (Miembro& x : extra) m.push_back(std::move(x));
    return prueba::archivo_tar(m);
  };
  auto renombrado = [](const char* de, const char* a) {
    auto m = prueba::version_completa("#!/bin/sh\necho version nueva\n");
    for (Miembro& x : m) if (x.nombre == de) x.nombre = a;
    return prueba::archivo_tar(m);
  };
  const std::string bueno = prueba::paquete_de(programa_de_un_mib());
  struct Caso {
    const char* nombre;
    std::string paquete;
    std::string error;  // a part of the journal's text
  };
  const Caso casos[] = {
      {"un miembro con carpeta", renombrado("agente.apk", "sub/agente.apk"), "desconocido: sub/agente.apk"},
      {"un miembro que sube", renombrado("agente.apk", "../agente.apk"), "desconocido: ../agente.apk"},
      {"un miembro con ruta absoluta", renombrado("vantel", "/tmp/vantel"), "desconocido: /tmp/vantel"},
      {"un miembro con ./", renombrado("vantel", "./vantel"), "desconocido: ./vantel"},
      {"un miembro desconocido", con({{"leeme.txt", "hola", AE_IFREG, "", 0644}}), "desconocido: leeme.txt"},
      {"un miembro repetido", con({{"agente.apk", "otro agente", AE_IFREG, "", 0644}}), "dos veces agente.apk"},
      {"un miembro que falta", con({}, "vantel-ventana.so"), "no trae vantel-ventana.so"},
      {"un enlace simbolico", con({{"agente.apk", "", AE_IFLNK, "/etc/passwd", 0644}}, "agente.apk"), "no es un archivo comun"},
      {"un enlace duro", con({{"agente.apk", "", AE_IFREG, "vantel", 0644}}, "agente.apk"), "no es un archivo comun"},
      {"una carpeta", con({{"agente.apk", "", AE_IFDIR, "", 0755}}, "agente.apk"), "desconocido: agente.apk/"},
      {"un archivo cortado", bueno.substr(0, 600000), "dañado"},
      {"no es un tar", std::string(5000, 'x'), "paquete"},
  };
  const Instalacion antes = instalacion();
  const auto afuera = archivos_de(fs::path(carpeta_.ruta()));
  for (const Caso& c : casos) {
    encontrar(c.paquete);  // signed as it is: only its form is wrong
    auto r = instalar();
    ASSERT_FALSE(r) << c.nombre;
    EXPECT_EQ(r.error(), fallo_respuesta) << c.nombre;
    EXPECT_EQ(instalacion(), antes) << c.nombre;
    EXPECT_EQ(archivos_de(fs::path(carpeta_.ruta())), afuera) << c.nombre;
    EXPECT_FALSE(fs::exists("/tmp/vantel") && leer("/tmp/vantel").starts_with("#!/bin/sh\necho version nueva")) << c.nombre;
    EXPECT_TRUE(reinicios_.empty()) << c.nombre;
    auto despues = registros();
    ASSERT_FALSE(despues.empty()) << c.nombre;
    EXPECT_EQ(despues.back()["evento"], "actualizacion.fallo") << c.nombre;
    std::string error = despues.back()["datos"]["error"].get<std::string>();
    EXPECT_NE(error.find(c.error), std::string::npos) << c.nombre << ": " << error;
  }
}

// A rename that fails part way: the files already moved go back (a file the installation did not
// have is removed again), so the installation is the old version whole, never a mix.
TEST_F(InstalarActualizacion, UnFalloEntreLosReemplazosDejaLaVersionAnterior) {
  struct Caso {
    const char* nombre;
    int falla;             // which rename fails (1 = the first)
    const char* faltaba;   // a file the installation did not have, or null
  };
  const Caso casos[] = {
      {"falla el segundo", 2, nullptr},
      {"falla el del programa, el ultimo", 4, nullptr},
      {"falla el tercero sin version del agente instalada", 3, "agente-version.json"},
  };
  for (const Caso& c : casos) {
    if (c.faltaba) fs::remove(instalacion_ / c.faltaba);
    const Instalacion antes = instalacion();
    int llamadas = 0;
    reemplazo_ = [&](const fs::path& desde, const fs::path& hacia) -> Hecho {
      // The backups put back go the same way; only the new version's moves are counted.
      if (desde.filename().string().ends_with(".anterior")) return plataforma::reemplazar_archivo(desde, hacia);
      if (++llamadas == c.falla) return unexpected(std::string("sin lugar en el disco"));
      return plataforma::reemplazar_archivo(desde, hacia);
    };
    encontrar(paquete_de_un_mib());
    auto r = instalar();
    ASSERT_FALSE(r) << c.nombre;
    EXPECT_EQ(r.error(), fallo_respuesta) << c.nombre;
    EXPECT_EQ(llamadas, c.falla) << c.nombre;
    EXPECT_EQ(instalacion(), antes) << c.nombre;
    EXPECT_TRUE(reinicios_.empty()) << c.nombre;
    auto despues = registros();
    ASSERT_FALSE(despues.empty()) << c.nombre;
    std::string error = despues.back()["datos"]["error"].get<std::string>();
    EXPECT_NE(error.find("sin lugar en el disco"), std::string::npos) << c.nombre << ": " << error;
    EXPECT_EQ(error.find("no se pudo volver a poner"), std::string::npos) << c.nombre << ": " << error;
  }
  // Once the renames work, the same offer installs the whole new version.
  reemplazo_ = nullptr;
  encontrar(paquete_de_un_mib());
  ASSERT_TRUE(instalar());
  EXPECT_EQ(instalacion(), instalacion_nueva(programa_de_un_mib()));
}


// A kill at any move of an update, then a start: exactly one whole version is installed (the new
// one only when all its moves were made and none was being undone) and no staging folder is left.
TEST_F(InstalarActualizacion, UnKillEnCualquierMovidaDejaUnaSolaVersionEnteraAlArrancar) {
  const std::string programa = programa_de_un_mib();
  const Instalacion vieja = instalacion(), nueva = instalacion_nueva(programa);
  struct Caso {
    Corte corte;
    bool queda_la_nueva;
    bool programa_devuelto;  // the start must restart into the program put back
  };
  const Caso casos[] = {
      {{1, false}, false, false}, {{2, false}, false, false}, {{3, false}, false, false},
      {{4, false}, false, false}, {{0, false}, true, false},
      // Undoing after a restart that failed: the program's own file goes back first.
      {{5, true}, false, true},   {{6, true}, false, false},  {{7, true}, false, false},
      {{8, true}, false, false},  {{0, true}, false, false},
  };
  for (const Caso& c : casos) {
    const std::string nombre = "antes de la movida " + std::to_string(c.corte.movida) +
                               (c.corte.reinicio_falla ? ", reinicio que falla" : "");
    instalar_y_cortar(paquete_de_un_mib(), c.corte);
    ASSERT_FALSE(HasFatalFailure()) << nombre;
    EXPECT_NE(instalacion(), vieja) << nombre << ": the staging folder is there before the start";

    auto r = actualizacion::terminar_actualizacion_interrumpida(instalado_);
    ASSERT_TRUE(r) << nombre << ": " << r.error();
    EXPECT_EQ(*r, c.programa_devuelto) << nombre;
    EXPECT_EQ(instalacion(), c.queda_la_nueva ? nueva : vieja) << nombre;
    // A second start finds nothing to do.
    auto otra = actualizacion::terminar_actualizacion_interrumpida(instalado_);
    EXPECT_TRUE(otra && !*otra) << nombre;
    if (c.queda_la_nueva) {
      for (const auto& [archivo, contenido] : vieja) {
        std::ofstream(instalacion_ / archivo, std::ios::binary | std::ios::trunc) << contenido.first;
        fs::permissions(instalacion_ / archivo, contenido.second);
      }
      ASSERT_EQ(instalacion(), vieja);
    }
  }
}

// A staging folder another running program still holds (it is installing) is left to it.
TEST_F(InstalarActualizacion, LaCarpetaDeUnaInstalacionEnCursoNoSeToca) {
  const Instalacion antes = instalacion();
  {
    auto en_curso = plataforma::CarpetaEnCurso::crear(instalacion_, ".vantel.nueva-");
    ASSERT_TRUE(en_curso) << en_curso.error();
    std::ofstream(en_curso->ruta() / "vantel") << "a medio bajar";
    auto r = actualizacion::terminar_actualizacion_interrumpida(instalado_);
    EXPECT_TRUE(r && !*r);
    EXPECT_TRUE(fs::exists(en_curso->ruta() / "vantel"));
  }
  EXPECT_EQ(instalacion(), antes);
}

// The real program's start does the same: killed before the first move back, the installed
// program is the new one; its start puts the old version back whole and restarts into it. Both
// programs are copies of the real one (the new one marked at its end, which does not change what
// runs), the new one put in place of the package's after the kill, so no large package is made.
TEST_F(InstalarActualizacion, ElProgramaAlArrancarTerminaLaVueltaYSeReiniciaEnLaVersionVieja) {
  fs::remove(instalado_);
  fs::copy_file(VANTEL_BINARIO, instalado_);
  const Instalacion vieja = instalacion();
  instalar_y_cortar(prueba::paquete_de(viejo_ + "echo nueva\n"), Corte{5, true});
  ASSERT_FALSE(HasFatalFailure());
  const fs::path nuevo = instalacion_ / "vantel.prueba";
  fs::copy_file(VANTEL_BINARIO, nuevo);
  std::ofstream(nuevo, std::ios::binary | std::ios::app) << "\nversion nueva\n";
  ASSERT_TRUE(plataforma::reemplazar_archivo(nuevo, instalado_));

  prueba::ProcesoSinVentana programa({"--sin-vigilante"}, {}, instalado_.string());
  Json r = programa.llamar("version_del_programa");
  EXPECT_TRUE(r.contains("resultado")) << r.dump();
  // The process that answers runs the installed file, not the one that was replaced under it.
  std::error_code ec;
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(programa.pid()) + "/exe", ec), instalado_);
  EXPECT_EQ(programa.cerrar(), 0) << programa.error_estandar();
  EXPECT_EQ(instalacion(), vieja);
}

}  // namespace
}  // namespace vantel
