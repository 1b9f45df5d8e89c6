#include "backend/configuracion.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>
#include <vector>

#include "backend/carpeta_de_configuracion.h"
#include "vantel/ajustes.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using prueba::contenido_de;
using prueba::escribir_en;

const std::string defecto(ajustes::url_backend);
const std::string dominio(ajustes::dominio_producto);

// ---- address rules ----

struct CasoDireccion {
  std::string direccion;
  std::string esperado;  // the normalised address, or "!" + the message
};

TEST(ValidarUrlBackend, Rules) {
  const std::string no_valida = "!La direccion del servidor no es valida";
  const std::string sin_host = "!La direccion del servidor no nombra ningun servidor";
  const std::string https = "!La direccion del servidor tiene que empezar con https://";
  const std::string credenciales = "!La direccion del servidor no puede llevar usuario ni clave";
  const std::string ajena = "!La direccion del servidor no es la de Vantel";
  const std::vector<CasoDireccion> casos = {
      {"https://Otro.Ejemplo.com", "https://Otro.Ejemplo.com"},
      {" \t https://Otro.Ejemplo.com// \n", "https://Otro.Ejemplo.com"},
      {"https://otro.ejemplo.com:8443/base", "https://otro.ejemplo.com:8443/base"},
      {"http://localhost:8080", "http://localhost:8080"},
      {"http://LOCALHOST:8080", "http://LOCALHOST:8080"},
      {"http://127.0.0.1:1", "http://127.0.0.1:1"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"http://otro.ejemplo.com", https},
      {"http://127.0.0.2", https},
      {"ftp://otro.ejemplo.com", https},
      {"https://ana:secreta@otro.ejemplo.com", credenciales},
      {"https://ana@otro.ejemplo.com", credenciales},
      {"https://:secreta@otro.ejemplo.com", credenciales},
      {"", no_valida},
      {"otro.ejemplo.com", no_valida},
      {"https://otro ejemplo.com", no_valida},
      {"https://", no_valida},
      {"file:///etc/passwd", sin_host},
      // The product domain: only the default backend host inside it.
      {defecto, defecto},
      {defecto + "/", defecto},
      {"https://" + dominio, ajena},
      {"https://" + dominio + ".", ajena},
      {"https://web." + dominio, ajena},
      {"https://WEB." + dominio + "..", ajena},
      {"https://otro" + dominio, "https://otro" + dominio},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE("[" + c.direccion + "]");
    prueba::comprobar_texto_o_error(validar_url_backend(c.direccion), c.esperado);
  }
}

// ---- reading and repairing ----

class Configuraciones : public prueba::ConCarpetaDeConfiguracion {
 protected:
  fs::path archivo() const { return raiz() / "work.dolvar.vantel" / "configuracion.json"; }
  Configuracion leer_texto(const std::string& texto) {
    escribir_en(archivo(), texto);
    return leer_configuracion(archivo());
  }
};

TEST_F(Configuraciones, LocatingCreatesTheFolder) {
  auto ruta = ubicar_configuracion();
  ASSERT_TRUE(ruta.has_value()) << ruta.error();
  EXPECT_EQ(*ruta, archivo());
  EXPECT_TRUE(fs::is_directory(archivo().parent_path()));
  EXPECT_FALSE(fs::exists(archivo()));

  // A file where the folder should be.
  escribir_en(raiz() / "ocupado", "x");
  ::setenv("XDG_CONFIG_HOME", (raiz() / "ocupado").c_str(), 1);
  auto fallo = ubicar_configuracion();
  ASSERT_FALSE(fallo.has_value());
  EXPECT_TRUE(fallo.error().starts_with("no se pudo crear " + (raiz() / "ocupado" / "work.dolvar.vantel").string() + ": "))
      << fallo.error();
  auto junto = ubicar_y_leer_configuracion();
  ASSERT_FALSE(junto.has_value());
  EXPECT_EQ(junto.error(), fallo.error());
}

TEST_F(Configuraciones, NoFileGivesTheDefaultsAndWritesNothing) {
  auto c = ubicar_y_leer_configuracion();
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->configuracion.urlBackend, defecto);
  EXPECT_FALSE(c->configuracion.sesion.has_value());
  EXPECT_FALSE(fs::exists(archivo()));
}

struct CasoArchivo {
  std::string nombre;
  std::string texto;
  std::string url;
  std::optional<std::string> token;  // the session's token when one is kept
};

TEST_F(Configuraciones, ReadingRepairsWhatItCannotUse) {
  const std::string sesion = R"("sesion":{"token":"t1","usuarioId":"u","negocioId":"n","correo":"a@b.c"})";
  const std::vector<CasoArchivo> casos = {
      {"completo", R"({"urlBackend":"https://otro.ejemplo.com",)" + sesion + "}", "https://otro.ejemplo.com", "t1"},
      {"espacios y barras", R"({"urlBackend":"  https://Otro.Ejemplo.com//  "})", "https://Otro.Ejemplo.com", {}},
      {"localhost por http", R"({"urlBackend":"http://localhost:8080"})", "http://localhost:8080", {}},
      {"http ajeno", R"({"urlBackend":"http://otro.ejemplo.com",)" + sesion + "}", defecto, "t1"},
      {"con usuario y clave", R"({"urlBackend":"https://ana:x@otro.ejemplo.com"})", defecto, {}},
      {"el dominio mismo", R"({"urlBackend":"https://)" + dominio + R"("})", defecto, {}},
      {"otro host del dominio", R"({"urlBackend":"https://web.)" + dominio + R"("})", defecto, {}},
      {"direccion vacia", R"({"urlBackend":"",)" + sesion + "}", defecto, "t1"},
      {"sin claves", "{}", defecto, {}},
      {"claves desconocidas", R"({"ventana":{"x":1},"urlBackend":"https://otro.ejemplo.com",)" + sesion + "}",
       "https://otro.ejemplo.com", "t1"},
      {"token en blanco", R"({"sesion":{"token":"   ","usuarioId":"u","negocioId":"n","correo":""}})", defecto, {}},
      {"token con blancos se guarda tal cual", R"({"sesion":{"token":" t2 ","usuarioId":"u","negocioId":"n","correo":""}})",
       defecto, " t2 "},
      {"sesion null", R"({"urlBackend":"https://otro.ejemplo.com","sesion":null})", "https://otro.ejemplo.com", {}},
      // Unreadable as a whole: nothing of it is used.
      {"clave repetida", R"({"urlBackend":"https://otro.ejemplo.com","urlBackend":"https://b.ejemplo.com",)" + sesion + "}",
       defecto, {}},
      {"token repetido", R"({"urlBackend":"https://otro.ejemplo.com","sesion":{"token":"t1","token":"t2","usuarioId":"u","negocioId":"n","correo":""}})",
       defecto, {}},
      {"sesion incompleta", R"({"urlBackend":"https://otro.ejemplo.com","sesion":{"token":"t1","usuarioId":"u"}})", defecto, {}},
      {"tipo equivocado", R"({"urlBackend":"https://otro.ejemplo.com","sesion":{"token":5,"usuarioId":"u","negocioId":"n","correo":""}})",
       defecto, {}},
      {"direccion no texto", R"({"urlBackend":7,)" + sesion + "}", defecto, {}},
      {"no es un objeto", R"(["https://otro.ejemplo.com"])", defecto, {}},
      {"cortado", R"({"urlBackend":"https://otro.ejemplo.com",)", defecto, {}},
      {"no UTF-8", "{\"urlBackend\":\"https://otro.ejemplo.com\",\"sesion\":{\"token\":\"t\xff\",\"usuarioId\":\"u\",\"negocioId\":\"n\",\"correo\":\"\"}}",
       defecto, {}},
      {"vacio", "", defecto, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto leida = leer_texto(c.texto);
    EXPECT_EQ(leida.urlBackend, c.url);
    ASSERT_EQ(leida.sesion.has_value(), c.token.has_value());
    if (c.token) {
      EXPECT_EQ(leida.sesion->token, *c.token);
    }
  }
  auto completa = leer_texto(R"({"urlBackend":"https://otro.ejemplo.com",)" + sesion + "}");
  EXPECT_EQ(completa.sesion, (SesionGuardada{"t1", "u", "n", "a@b.c"}));
}

TEST_F(Configuraciones, SavingWritesTheExactLayout) {
  Configuracion c{"https://otro.ejemplo.com", SesionGuardada{"t\"1", "u-1", "n-1", "ana@ejemplo.com"}};
  ASSERT_TRUE(guardar_configuracion(archivo(), c));
  EXPECT_EQ(contenido_de(archivo()),
            "{\n"
            "  \"urlBackend\": \"https://otro.ejemplo.com\",\n"
            "  \"sesion\": {\n"
            "    \"token\": \"t\\\"1\",\n"
            "    \"usuarioId\": \"u-1\",\n"
            "    \"negocioId\": \"n-1\",\n"
            "    \"correo\": \"ana@ejemplo.com\"\n"
            "  }\n"
            "}");
  EXPECT_EQ(leer_configuracion(archivo()), c);
  EXPECT_FALSE(fs::exists(archivo().parent_path() / "configuracion.json.tmp"));
  // Only the user may read the session's token.
  EXPECT_EQ(fs::status(archivo()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST_F(Configuraciones, ANullSessionIsLeftOutOnTheNextSave) {
  auto c = leer_texto(R"({"urlBackend":"http://localhost:9","sesion":null})");
  ASSERT_TRUE(guardar_configuracion(archivo(), c));
  EXPECT_EQ(contenido_de(archivo()), "{\n  \"urlBackend\": \"http://localhost:9\"\n}");
}

TEST_F(Configuraciones, ARepairedAddressIsWhatTheNextChangeWrites) {
  escribir_en(archivo(), R"({"urlBackend":"http://otro.ejemplo.com"})");
  auto antes = cambiar_configuracion(archivo(), [](Configuracion& c) {
    c.sesion = SesionGuardada{"t", "u", "n", ""};
    return true;
  });
  ASSERT_TRUE(antes.has_value());
  EXPECT_EQ(antes->urlBackend, defecto);
  EXPECT_FALSE(antes->sesion.has_value());
  EXPECT_NE(contenido_de(archivo()).find("\"urlBackend\": \"" + defecto + "\""), std::string::npos);
}

TEST_F(Configuraciones, SaveFailuresLeaveTheOldFileAndNoTemporary) {
  fs::path carpeta = archivo().parent_path();
  fs::path temporal = carpeta / "configuracion.json.tmp";
  Configuracion c{"https://otro.ejemplo.com", std::nullopt};

  // The rename keeps failing: something that is not a file holds the name.
  fs::create_directories(archivo() / "ocupado");
  auto r = guardar_configuracion(archivo(), c);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("no se pudo guardar " + archivo().string() + ": ")) << r.error();
  EXPECT_FALSE(fs::exists(temporal));
  EXPECT_TRUE(fs::is_directory(archivo() / "ocupado"));
  fs::remove_all(archivo());

  // The temporary file cannot be written.
  escribir_en(archivo(), "{\"urlBackend\":\"http://localhost:1\"}");
  fs::create_directories(temporal / "ocupado");
  r = guardar_configuracion(archivo(), c);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("no se pudo escribir " + temporal.string() + ": ")) << r.error();
  EXPECT_EQ(contenido_de(archivo()), "{\"urlBackend\":\"http://localhost:1\"}");
  fs::remove_all(temporal);

  // The folder cannot be made.
  escribir_en(raiz() / "archivo", "x");
  r = guardar_configuracion(raiz() / "archivo" / "sub" / "configuracion.json", c);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("no se pudo crear " + (raiz() / "archivo" / "sub").string() + ": ")) << r.error();
}

TEST_F(Configuraciones, ForgettingTheSessionOnlyWhenTheTokenMatches) {
  // Written by hand, with an unknown key: a save would rewrite it, so equal bytes mean no save.
  const std::string a_mano =
      R"({"extra":1,"urlBackend":"https://otro.ejemplo.com","sesion":{"token":"t1","usuarioId":"u","negocioId":"n","correo":""}})";
  escribir_en(archivo(), a_mano);
  for (std::string otro : {"t2", "t1 ", "T1", ""}) olvidar_sesion_si_coincide(archivo(), otro);
  EXPECT_EQ(contenido_de(archivo()), a_mano);

  olvidar_sesion_si_coincide(archivo(), "t1");
  EXPECT_EQ(contenido_de(archivo()), "{\n  \"urlBackend\": \"https://otro.ejemplo.com\"\n}");

  // No file, no session: nothing is created.
  fs::remove(archivo());
  olvidar_sesion_si_coincide(archivo(), "t1");
  EXPECT_FALSE(fs::exists(archivo()));
}

TEST_F(Configuraciones, ChangesFromManyThreadsAreNeverLost) {
  ASSERT_TRUE(guardar_configuracion(archivo(), {"https://otro.ejemplo.com", SesionGuardada{"t", "u", "n", ""}}));
  constexpr int hilos = 8, vueltas = 25;
  std::vector<std::thread> trabajo;
  for (int h = 0; h < hilos; ++h) {
    trabajo.emplace_back([&] {
      for (int i = 0; i < vueltas; ++i) {
        auto r = cambiar_configuracion(archivo(), [](Configuracion& c) {
          c.sesion->correo += "x";
          return true;
        });
        EXPECT_TRUE(r.has_value());
      }
    });
  }
  // Plain readers alongside always see a whole file.
  std::atomic<bool> fin{false};
  std::thread lector([&] {
    while (!fin) {
      auto c = leer_configuracion(archivo());
      EXPECT_TRUE(c.sesion.has_value());
      EXPECT_EQ(c.urlBackend, "https://otro.ejemplo.com");
    }
  });
  for (auto& t : trabajo) t.join();
  fin = true;
  lector.join();
  EXPECT_EQ(leer_configuracion(archivo()).sesion->correo, std::string(hilos * vueltas, 'x'));
}

// A process killed at any moment of a save leaves the old file or the new one, never a mixture.
TEST_F(Configuraciones, KilledWhileSavingLeavesAWholeFile) {
  const Configuracion a{"https://a.ejemplo.com", SesionGuardada{std::string(3000, 'a'), "u-a", "n-a", "a@ejemplo.com"}};
  const Configuracion b{"http://localhost:7000", std::nullopt};
  const std::string texto_a = texto_de_configuracion(a), texto_b = texto_de_configuracion(b);
  ASSERT_TRUE(guardar_configuracion(archivo(), a));

  std::mt19937 azar(std::random_device{}());
  std::uniform_int_distribution<int> microsegundos(0, 3000);
  int con_temporal = 0;
  for (int ronda = 0; ronda < 200; ++ronda) {
    pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      for (int i = 0;; ++i) (void)guardar_configuracion(archivo(), i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(microsegundos(azar)));
    ::kill(hijo, SIGKILL);
    int estado = 0;
    ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado));

    std::string ahora = contenido_de(archivo());
    ASSERT_TRUE(ahora == texto_a || ahora == texto_b) << "ronda " << ronda << ": " << ahora.size() << " bytes";
    auto leida = leer_configuracion(archivo());
    ASSERT_TRUE(leida == a || leida == b) << "ronda " << ronda;
    if (fs::exists(archivo().parent_path() / "configuracion.json.tmp")) ++con_temporal;
  }
  // A temporary file left by a killed save is simply overwritten by the next one.
  ASSERT_TRUE(guardar_configuracion(archivo(), b));
  EXPECT_EQ(contenido_de(archivo()), texto_b);
  EXPECT_FALSE(fs::exists(archivo().parent_path() / "configuracion.json.tmp"));
  RecordProperty("rondas_con_temporal", con_temporal);
}

}  // namespace
}  // namespace vantel
