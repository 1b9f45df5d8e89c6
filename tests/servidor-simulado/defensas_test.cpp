// The stand-in backend under attack and load: every route asks for the session first, then the
// permission, and only then reads its input; an app code serves once; sign-in takes as long for
// an unknown e-mail and its wait is not outrun by guesses sent at once; a hundred clients at
// once (directly, and as page calls through the program's relay) are all answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "apoyo/backend_simulado.h"
#include "servidor-simulado/suite_de_demo.h"

namespace vantel::prueba {
namespace {

using namespace std::chrono_literals;

const char kSecretoDosPasos[] = "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP";

class DefensasSimuladas : public SuiteDeDemo<DefensasSimuladas> {
 protected:
  // A business and account of the test's own, so its failed sign-ins block nobody else's.
  static std::string cuenta_nueva(const std::string& correo) {
    Json c{{"empresa", {{"razonSocial", "Prueba de Defensas S.A."}, {"pais", "SV"}, {"documentoFiscal", "0614-12345"}}},
           {"administrador", {{"nombre", "Eva Prueba"}, {"correo", correo}, {"clave", "clave-de-eva-1"}}},
           {"aceptaTerminos", {{"version", "2026-10-18"}}},
           {"declaraTelefonosDeLaEmpresa", true}};
    auto r = s().pedir("POST", "/api/registro", c);
    EXPECT_EQ(r.estado, 200) << r.texto;
    return correo;
  }
};

// The routes that need no session (sign-in, registration, password reset, the program's update
// check, the journal's own credential) and those any signed-in user may call (their own
// session, password and second factor, the business's brand).
const std::set<std::string> kPublicas = {
    "POST /api/auth/entrar",           "POST /api/auth/salir",           "POST /api/registro",
    "POST /api/auth/restablecer/pedir", "POST /api/auth/restablecer/confirmar", "GET /api/escritorio/version",
    "GET /api/escritorio/actualizacion", "GET /api/escritorio/paquete/:version", "POST /api/diario"};
const std::set<std::string> kDeCualquierSesion = {
    "GET /api/auth/yo",
    "GET /api/auth/sesiones",
    "DELETE /api/auth/sesiones/:id",
    "POST /api/auth/cambiar-negocio",
    "POST /api/auth/verificar-correo",
    "POST /api/auth/verificar-correo/reenviar",
    "POST /api/auth/segundo-factor/iniciar",
    "POST /api/auth/segundo-factor/confirmar",
    "POST /api/auth/segundo-factor/codigos",
    "DELETE /api/auth/segundo-factor",
    "POST /api/auth/clave",
    "GET /api/negocio",  // the business's name and brand, which every screen shows
    "GET /api/negocio/logo",
    "GET /api/negocio/legal"};  // the privacy notice, which every person may read

TEST_F(DefensasSimuladas, CadaRutaPideSesionLuegoPermisoYRecienDespuesLosDatos) {
  auto tabla = s().pedir("GET", "/simulado/rutas").json();
  ASSERT_TRUE(tabla.is_array());
  ASSERT_GT(tabla.size(), 50u);
  // The two roles with the fewest permissions, which share none: a route that one of them may
  // use is refused to the other with 403 before its (bad) input is even read.
  const std::string empleado = token("empleado"), auditor = token("auditor");
  ASSERT_FALSE(empleado.empty());
  ASSERT_FALSE(auditor.empty());
  int revisadas = 0;
  for (const auto& r : tabla) {
    const std::string metodo = r["metodo"], patron = r["ruta"];
    const std::string nombre = metodo + " " + patron;
    if (patron.starts_with("/simulado/") || kPublicas.count(nombre)) continue;
    SCOPED_TRACE(nombre);
    // Bad input everywhere: a body that is not JSON, no query, a path id of nobody's.
    std::string ruta;
    for (std::size_t i = 0; i < patron.size();) {
      if (patron[i] == ':') {
        ruta += "x";
        while (i < patron.size() && patron[i] != '/') ++i;
      } else {
        ruta += patron[i++];
      }
    }
    const std::optional<std::string> malo = metodo == "GET" ? std::nullopt : std::optional<std::string>("{no es json");
    auto sin = s().pedir(metodo, ruta, malo);
    EXPECT_EQ(sin.estado, 401) << sin.texto;
    EXPECT_EQ(sin.json()["error"], "sin_sesion");
    if (!kDeCualquierSesion.count(nombre)) {
      int e = s().pedir(metodo, ruta, malo, empleado).estado, a = s().pedir(metodo, ruta, malo, auditor).estado;
      EXPECT_TRUE(e == 403 || a == 403) << "empleado " << e << ", auditor " << a;
    }
    ++revisadas;
  }
  EXPECT_GT(revisadas, 60);
}

TEST_F(DefensasSimuladas, UnCodigoDeLaAppSirveUnaSolaVez) {
  const Json cuerpo{{"correo", "dos-pasos@vantel-demo.test"}, {"clave", "vantel-demo"}};
  auto con = [&](const std::string& codigo) {
    Json c = cuerpo;
    c["codigo"] = codigo;
    return s().pedir("POST", "/api/auth/entrar", c);
  };
  const std::string ahora = codigo_totp(kSecretoDosPasos);
  ASSERT_EQ(con(ahora).estado, 200);
  // The same code again, and the one of the step before, within their 30 s: refused.
  for (const std::string& codigo : {ahora, codigo_totp(kSecretoDosPasos, std::time(nullptr) - 30)}) {
    auto r = con(codigo);
    EXPECT_EQ(r.estado, 401) << r.texto;
    EXPECT_EQ(r.json()["error"], "segundo_factor_invalido");
  }
  // The next step's code still serves.
  EXPECT_EQ(con(codigo_totp(kSecretoDosPasos, std::time(nullptr) + 30)).estado, 200);
}

TEST_F(DefensasSimuladas, CuarentaClavesALaVezNoPasanDeCinco) {
  const std::string correo = cuenta_nueva("adivinada@defensas.test");
  std::atomic<int> revisadas{0}, esperas{0}, otras{0};
  std::vector<std::thread> hilos;
  for (int i = 0; i < 40; ++i)
    hilos.emplace_back([&, i] {
      auto r = s().pedir("POST", "/api/auth/entrar", Json{{"correo", correo}, {"clave", "intento-" + std::to_string(i)}});
      if (r.estado == 401) ++revisadas;
      else if (r.estado == 429) ++esperas;
      else ++otras;
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(revisadas, 5);
  EXPECT_EQ(esperas, 35);
  EXPECT_EQ(otras, 0);
}

TEST_F(DefensasSimuladas, UnCorreoSinCuentaTardaLoMismoQueUnaClaveMala) {
  const std::string correo = cuenta_nueva("medida@defensas.test");
  auto duracion = [&](const std::string& quien) {
    auto antes = std::chrono::steady_clock::now();
    auto r = s().pedir("POST", "/api/auth/entrar", Json{{"correo", quien}, {"clave", "no-es-esta"}});
    EXPECT_EQ(r.json()["error"], "credenciales");
    return std::chrono::steady_clock::now() - antes;
  };
  // The cheapest of a few of each: an unknown e-mail is checked against a hash as costly as a
  // real one, so it never answers in a fraction of the time (without it: under 1 ms against 30).
  std::chrono::nanoseconds conocida = std::chrono::hours(1), desconocida = std::chrono::hours(1);
  for (int i = 0; i < 4; ++i) {
    conocida = std::min<std::chrono::nanoseconds>(conocida, duracion(correo));
    desconocida = std::min<std::chrono::nanoseconds>(desconocida, duracion("nadie-" + std::to_string(i) + "@defensas.test"));
  }
  EXPECT_GT(desconocida * 3, conocida) << "desconocida " << desconocida.count() << " ns, conocida " << conocida.count() << " ns";
}

TEST_F(DefensasSimuladas, CienClientesALaVezConSuConexionAbiertaSonAtendidos) {
  // Each client keeps its connection busy until all hundred were answered once, each request
  // with the client library's usual 5 s to connect and to answer: a server that holds a worker
  // per kept-alive connection and has fewer workers than clients, or a short queue of
  // connections, leaves the rest waiting past it.
  const std::string t = token("dueno");
  ASSERT_FALSE(t.empty());
  constexpr int kClientes = 100;
  std::atomic<int> atendidos{0}, errores{0};
  auto fin = std::chrono::steady_clock::now() + 30s;
  std::vector<std::thread> hilos;
  for (int i = 0; i < kClientes; ++i)
    hilos.emplace_back([&] {
      httplib::Client c(s().url());
      c.set_keep_alive(true);
      c.set_connection_timeout(5);
      c.set_read_timeout(5);
      httplib::Headers h{{"Authorization", "Bearer " + t}};
      bool atendido = false;
      while (std::chrono::steady_clock::now() < fin) {
        auto r = c.Get("/api/auth/yo", h);
        if (!r || r->status != 200) {
          ++errores;
          return;
        }
        if (!atendido) {
          atendido = true;
          ++atendidos;
        }
        if (atendidos == kClientes) return;
      }
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(atendidos, kClientes);
  EXPECT_EQ(errores, 0);
}

TEST_F(DefensasSimuladas, CienLlamadasDeLaPaginaALaVezPorElRelevoTienenRespuesta) {
  const std::string t = s().entrar("dueno@vantel-demo.test");
  ASSERT_FALSE(t.empty());
  EntornoDePrueba entorno;
  entorno.configurar(s().url(), t);
  ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());
  std::vector<int> ids;
  for (int i = 0; i < 100; ++i)
    ids.push_back(programa.pedir("peticion_api", {{"ruta", i % 2 ? "/api/devices" : "/api/auth/yo"}, {"metodo", "GET"}}));
  int atendidas = 0;
  for (int id : ids) {
    auto r = programa.respuesta(id, 60s);
    ASSERT_TRUE(r) << "sin respuesta a la llamada " << id;
    EXPECT_EQ((*r)["resultado"]["estado"], 200) << r->dump().substr(0, 300);
    atendidas += (*r)["resultado"]["estado"] == 200;
  }
  EXPECT_EQ(atendidas, 100);
}

}  // namespace
}  // namespace vantel::prueba
