#include "backend/cliente.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "apoyo/secretos.h"
#include "apoyo/servidor_http.h"
#include "backend/carpeta_de_configuracion.h"
#include "backend/configuracion.h"
#include "base/json.h"
#include "base/texto.h"
#include "diario/diario.h"
#include "diario/diario_apoyo.h"
#include "vantel/ajustes.h"

namespace vantel {
namespace {

using namespace std::chrono_literals;
using prueba::ServidorHttp;

std::string minus(std::string s) { return texto::minusculas(s); }

// The request as the server saw it: method, path with query, headers (names in lower case), body.
Json eco(const httplib::Request& r) {
  Json cabeceras = Json::object();
  for (const auto& [nombre, valor] : r.headers) cabeceras[minus(nombre)] = valor;
  return Json{{"metodo", r.method}, {"destino", r.target}, {"cabeceras", cabeceras}, {"cuerpo", r.body}};
}

class ClienteHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = &servidor_;
    auto responder_eco = [](const httplib::Request& r, httplib::Response& res) {
      ++pedidos;
      res.set_content(escribir_json(eco(r)), "application/json");
    };
    s->rutas().Get("/api/eco", responder_eco);
    s->rutas().Post("/api/eco", responder_eco);
    s->rutas().Put("/api/eco", responder_eco);
    s->rutas().Patch("/api/eco", responder_eco);
    s->rutas().Delete("/api/eco", responder_eco);
    // A body of N bytes, with its length announced.
    s->rutas().Get(R"(/api/bytes/(\d+))", [](const httplib::Request& r, httplib::Response& res) {
      res.set_content(std::string(std::stoull(r.matches[1]), 'x'), "application/octet-stream");
    });
    // The same streamed in chunks without a length: the cap must hold while reading.
    s->rutas().Get(R"(/api/trozos/(\d+))", [](const httplib::Request& r, httplib::Response& res) {
      auto total = std::make_shared<std::size_t>(std::stoull(r.matches[1]));
      res.set_chunked_content_provider("application/octet-stream", [total](std::size_t hecho, httplib::DataSink& sink) {
        if (hecho >= *total) {
          sink.done();
          return true;
        }
        std::string trozo(std::min<std::size_t>(65536, *total - hecho), 'y');
        return sink.write(trozo.data(), trozo.size());
      });
    });
    s->rutas().Get("/api/mudado", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/api/eco");
      res.set_content("se mudo", "text/plain");
    });
    s->rutas().Get("/api/lento", [s](const httplib::Request&, httplib::Response& res) {
      s->demorar(5s);
      res.set_content("tarde", "text/plain");
    });
    // Announces 1000 bytes and hangs up after 10.
    s->rutas().Get("/api/cortado", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write("0123456789", 10);
        return false;
      });
    });
    s->rutas().Get("/api/estado/(\\d+)", [](const httplib::Request& r, httplib::Response& res) {
      res.status = std::stoi(r.matches[1]);
      res.set_content("{\"mensaje\":\"no\"}", "application/json");
    });
    s->iniciar();
    pedidos = 0;
  }

  PeticionBackend peticion(const std::string& ruta) {
    PeticionBackend p;
    p.direccion = servidor_.base() + ruta;
    return p;
  }

  static inline std::atomic<int> pedidos{0};
  ServidorHttp servidor_;
};

const RespuestaBackend& respuesta(const ResultadoBackend& r) {
  static const RespuestaBackend vacia;
  if (auto* a = std::get_if<RespuestaBackend>(&r)) return *a;
  ADD_FAILURE() << "no hubo respuesta: "
                << (std::holds_alternative<FalloLocal>(r) ? "local: " + std::get<FalloLocal>(r).descripcion
                                                          : "conexion: " + std::get<FalloDeConexion>(r).descripcion);
  return vacia;
}

TEST_F(ClienteHttp, SendsTheFixedHeadersAndTheTokenOnlyWhenGiven) {
  auto p = peticion("/api/eco");
  p.token = "tok-123";
  auto con = respuesta(enviar(p));
  ASSERT_EQ(con.estado, 200);
  Json c = leer_json(con.cuerpo).value()["cabeceras"];
  EXPECT_EQ(c["user-agent"], "Vantel-Escritorio/1.0.0");
  EXPECT_EQ(c["x-vantel"], "1");
  EXPECT_EQ(c["x-vantel-version"], "1.0.0");
  EXPECT_EQ(c["authorization"], "Bearer tok-123");
  EXPECT_FALSE(c.contains("content-type"));

  auto sin = respuesta(enviar(peticion("/api/eco")));
  Json c2 = leer_json(sin.cuerpo).value()["cabeceras"];
  EXPECT_FALSE(c2.contains("authorization"));
  EXPECT_EQ(c2["x-vantel"], "1");
}

TEST_F(ClienteHttp, EachMethodReachesTheServerWithItsBody) {
  for (std::string metodo : {"GET", "PUT", "POST", "PATCH", "DELETE"}) {
    SCOPED_TRACE(metodo);
    auto p = peticion("/api/eco?a=1");
    p.metodo = metodo;
    p.cuerpo = R"({"n":1})";
    Json e = leer_json(respuesta(enviar(p)).cuerpo).value();
    EXPECT_EQ(e["metodo"], metodo);
    EXPECT_EQ(e["destino"], "/api/eco?a=1");
    // The test server reads no body of a GET; its length shows it was sent.
    if (metodo != "GET") {
      EXPECT_EQ(e["cuerpo"], R"({"n":1})");
    }
    EXPECT_EQ(e["cabeceras"]["content-length"], "7");
    EXPECT_EQ(e["cabeceras"]["content-type"], "application/json");
    EXPECT_FALSE(e["cabeceras"].contains("expect"));
  }
}

TEST_F(ClienteHttp, PostWithoutBodyAnnouncesNoType) {
  auto p = peticion("/api/eco");
  p.metodo = "POST";
  Json e = leer_json(respuesta(enviar(p)).cuerpo).value();
  EXPECT_EQ(e["metodo"], "POST");
  EXPECT_EQ(e["cuerpo"], "");
  EXPECT_FALSE(e["cabeceras"].contains("content-type"));
  EXPECT_EQ(e["cabeceras"]["content-length"], "0");
}

TEST_F(ClienteHttp, TheJournalUploadSendsNoUserAgent) {
  auto p = peticion("/api/eco");
  p.con_agente_de_usuario = false;
  Json e = leer_json(respuesta(enviar(p)).cuerpo).value();
  EXPECT_FALSE(e["cabeceras"].contains("user-agent"));
  EXPECT_EQ(e["cabeceras"]["x-vantel-version"], "1.0.0");
}

TEST_F(ClienteHttp, OnlyTheFiveUpperCaseMethodsAreSent) {
  for (std::string metodo : {"get", "Post", "TRACE", "HEAD", "OPTIONS", ""}) {
    SCOPED_TRACE(metodo);
    auto p = peticion("/api/eco");
    p.metodo = metodo;
    auto r = enviar(p);
    ASSERT_TRUE(std::holds_alternative<FalloLocal>(r));
    EXPECT_EQ(std::get<FalloLocal>(r).descripcion, "metodo HTTP no soportado: " + metodo);
  }
  EXPECT_EQ(pedidos.load(), 0);
}

TEST_F(ClienteHttp, TheAnswerCapIsExactAndHoldsWithoutAnnouncedLength) {
  for (std::string ruta : {"/api/bytes/", "/api/trozos/"}) {
    SCOPED_TRACE(ruta);
    auto justo = respuesta(enviar(peticion(ruta + std::to_string(2 * MiB))));
    EXPECT_EQ(justo.estado, 200);
    EXPECT_EQ(justo.cuerpo.size(), 2 * MiB);

    auto r = enviar(peticion(ruta + std::to_string(2 * MiB + 1)));
    ASSERT_TRUE(std::holds_alternative<FalloLocal>(r));
    EXPECT_EQ(std::get<FalloLocal>(r).descripcion, "la respuesta del servidor es demasiado grande");
  }
  // A larger cap lets the same answer through; the uncapped journal call takes anything.
  auto p = peticion("/api/bytes/" + std::to_string(2 * MiB + 1));
  p.tope_respuesta = 20 * MiB;
  EXPECT_EQ(respuesta(enviar(p)).cuerpo.size(), 2 * MiB + 1);
  p.tope_respuesta = sin_tope;
  EXPECT_EQ(respuesta(enviar(p)).cuerpo.size(), 2 * MiB + 1);
}

TEST_F(ClienteHttp, ARedirectIsReturnedAsItIs) {
  auto r = respuesta(enviar(peticion("/api/mudado")));
  EXPECT_EQ(r.estado, 302);
  EXPECT_EQ(r.cuerpo, "se mudo");
  EXPECT_EQ(pedidos.load(), 0);  // /api/eco was never asked for
}

TEST_F(ClienteHttp, AnyStatusIsAnAnswer) {
  for (int estado : {201, 401, 404, 500, 503}) {
    auto r = respuesta(enviar(peticion("/api/estado/" + std::to_string(estado))));
    EXPECT_EQ(r.estado, estado);
    EXPECT_EQ(r.cuerpo, R"({"mensaje":"no"})");
  }
}

TEST_F(ClienteHttp, ConnectionFailures) {
  auto lento = peticion("/api/lento");
  lento.tiempo_limite = 300ms;
  auto r = enviar(lento);
  ASSERT_TRUE(std::holds_alternative<FalloDeConexion>(r)) << r.index();
  EXPECT_NE(std::get<FalloDeConexion>(r).descripcion.find("timed out"), std::string::npos)
      << std::get<FalloDeConexion>(r).descripcion;

  EXPECT_TRUE(std::holds_alternative<FalloDeConexion>(enviar(peticion("/api/cortado"))));

  // Nothing listens on a port that was just closed.
  int cerrado;
  {
    ServidorHttp otro;
    otro.iniciar();
    cerrado = otro.puerto();
  }
  PeticionBackend p;
  p.direccion = "http://127.0.0.1:" + std::to_string(cerrado) + "/api/eco";
  EXPECT_TRUE(std::holds_alternative<FalloDeConexion>(enviar(p)));
}

TEST_F(ClienteHttp, ManyRequestsAtOnce) {
  std::vector<std::thread> hilos;
  std::atomic<int> bien{0};
  for (int h = 0; h < 8; ++h) {
    hilos.emplace_back([&, h] {
      for (int i = 0; i < 20; ++i) {
        auto p = peticion("/api/eco?h=" + std::to_string(h) + "&i=" + std::to_string(i));
        p.token = "t" + std::to_string(h);
        auto r = enviar(p);
        auto* a = std::get_if<RespuestaBackend>(&r);
        if (!a) continue;
        auto e = leer_json(a->cuerpo);
        if (e && (*e)["destino"] == p.direccion.substr(servidor_.base().size()) &&
            (*e)["cabeceras"]["authorization"] == "Bearer " + *p.token) {
          ++bien;
        }
      }
    });
  }
  for (auto& h : hilos) h.join();
  EXPECT_EQ(bien.load(), 160);
}

TEST_F(ClienteHttp, RefusesAddressesAndTokensThatCouldLeadElsewhere) {
  PeticionBackend claro;
  claro.direccion = "http://ejemplo.com/api/eco";
  auto r = enviar(claro);
  ASSERT_TRUE(std::holds_alternative<FalloLocal>(r));
  EXPECT_TRUE(std::get<FalloLocal>(r).descripcion.starts_with("no se pudo preparar el cliente HTTP: "));

  PeticionBackend otro;
  otro.direccion = "ftp://127.0.0.1/api/x";
  EXPECT_TRUE(std::holds_alternative<FalloLocal>(enviar(otro)));

  // A line break in the token would add a header of its own.
  auto p = peticion("/api/eco");
  p.token = "tok\r\nX-Otra: 1";
  EXPECT_TRUE(std::holds_alternative<FalloLocal>(enviar(p)));
  EXPECT_EQ(pedidos.load(), 0);
}

TEST(ClienteHttps, AnUntrustedCertificateIsRefused) {
  prueba::ServidorTlsAutofirmado servidor;
  for (std::string host : {"127.0.0.1", "localhost"}) {
    PeticionBackend p;
    p.direccion = "https://" + host + ":" + std::to_string(servidor.puerto()) + "/api/eco";
    p.tiempo_limite = 10s;
    auto r = enviar(p);
    ASSERT_TRUE(std::holds_alternative<FalloDeConexion>(r)) << r.index();
    EXPECT_NE(minus(std::get<FalloDeConexion>(r).descripcion).find("certificate"), std::string::npos)
        << std::get<FalloDeConexion>(r).descripcion;
  }
  EXPECT_GE(servidor.conexiones(), 1);  // the handshake was reached, and refused by us
  EXPECT_EQ(servidor.respondidas(), 0);
}

// ---- address building ----

struct CasoRuta {
  std::string base;
  std::string ruta;
  std::string esperado;  // the address, or "!" + the error
};

TEST(UrlDeRuta, Rules) {
  const std::string b = "https://otro.ejemplo.com";
  const std::vector<CasoRuta> casos = {
      {b, "/api/auth/yo", "https://otro.ejemplo.com/api/auth/yo"},
      {b, "/api/x?desde=1&hasta=2", "https://otro.ejemplo.com/api/x?desde=1&hasta=2"},
      {b, "/api/", "https://otro.ejemplo.com/api/"},
      {b, "/api/./a/../b", "https://otro.ejemplo.com/api/b"},
      {"https://otro.ejemplo.com/base", "/api/x", "https://otro.ejemplo.com/api/x"},
      {"  https://otro.ejemplo.com/base//  ", "/api/x", "https://otro.ejemplo.com/api/x"},
      {"http://localhost:8080", "/api/x", "http://localhost:8080/api/x"},
      {"http://[::1]:8080", "/api/x", "http://[::1]:8080/api/x"},
      // The route's own characters.
      {b, "", "!ruta invalida"},
      {b, "api/x", "!ruta invalida"},
      {b, "//malo.com/api/x", "!ruta invalida"},
      {b, "/api\\x", "!ruta invalida"},
      {b, "/api/a b", "!ruta invalida"},
      {b, "/api/a\tb", "!ruta invalida"},
      {b, "/api/a\xc2\xa0" "b", "!ruta invalida"},  // no-break space
      {b, "/api/a\xe2\x80\xa8", "!ruta invalida"},  // line separator
      {b, "/api/a\x7f", "!ruta invalida"},
      {b, "/api/a\xc2\x90", "!ruta invalida"},  // C1 control
      // Where it leads.
      {b, "/otra/cosa", "!ruta invalida"},
      {b, "/api", "!ruta invalida"},
      {b, "/api/../otra", "!ruta invalida"},
      {b, "/api/x/../../otra", "!ruta invalida"},
      {b, "/API/x", "!ruta invalida"},
      {b, "/Api/x", "!ruta invalida"},
      // The base is checked by the address rules.
      {"http://otro.ejemplo.com", "/api/x", "!La direccion del servidor tiene que empezar con https://"},
      {"https://u:c@otro.ejemplo.com", "/api/x", "!La direccion del servidor no puede llevar usuario ni clave"},
      {"file:///etc/passwd", "/api/x", "!La direccion del servidor no nombra ningun servidor"},
      {"no es una direccion", "/api/x", "!La direccion del servidor no es valida"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.base + " + " + c.ruta);
    prueba::comprobar_texto_o_error(url_de_ruta(c.base, c.ruta), c.esperado);
  }
}

TEST(UrlDeRuta, ProductDomainRuleAppliesToTheBase) {
  std::string dominio(ajustes::dominio_producto);
  auto r = url_de_ruta("https://otro." + dominio, "/api/x");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "La direccion del servidor no es la de Vantel");
  EXPECT_EQ(url_de_ruta(ajustes::url_backend, "/api/x").value(), std::string(ajustes::url_backend) + "/api/x");
}

// ---- reply shapes ----

TEST(Respuestas, ErrorAndStatusReplies) {
  EXPECT_EQ(respuesta_de_error("sin_sesion", "Tu sesión se cerró."),
            R"({"error":"sin_sesion","mensaje":"Tu sesión se cerró."})");
  EXPECT_EQ(respuesta_de_estado(404, R"({"mensaje":"no está"})"),
            R"({"cuerpo":"{\"mensaje\":\"no está\"}","estado":404})");
  // Bytes that are not UTF-8 become U+FFFD rather than breaking the reply.
  EXPECT_EQ(respuesta_de_estado(500, "a\xff" "b"), "{\"cuerpo\":\"a\xef\xbf\xbd" "b\",\"estado\":500}");
  EXPECT_EQ(error_configuracion.respuesta(),
            R"({"error":"configuracion","mensaje":"No se pudo preparar la conexión con el servidor. Cerrá Vantel y volvé a abrirlo."})");
}

// ---- expired session ----

class Grabador : public Emisor {
 public:
  void emitir(std::string_view evento, const Json& datos) noexcept override {
    std::lock_guard l(m);
    eventos.emplace_back(std::string(evento), datos);
  }
  std::mutex m;
  std::vector<std::pair<std::string, Json>> eventos;
};

using SesionVencida = prueba::ConCarpetaDeConfiguracion;

TEST_F(SesionVencida, ForgetsOnlyTheRefusedTokenAndAlwaysTellsThePage) {
  auto ruta = ubicar_configuracion().value();
  Configuracion c{"https://otro.ejemplo.com", SesionGuardada{"tok-nuevo", "u1", "n1", "a@b.c"}};
  ASSERT_TRUE(guardar_configuracion(ruta, c));
  std::string antes = prueba::contenido_de(ruta);

  auto grabador = std::make_shared<Grabador>();
  auto app = std::make_shared<Aplicacion>(grabador);
  diario::ConfiguracionDiario cd;
  cd.credencial = prueba::secreto("credencial-diario", "credencial-de-prueba");
  cd.carpeta = raiz() / "logs";
  auto diario = std::make_shared<diario::Diario>(std::move(cd));
  usar_diario_del_proceso(diario);

  sesion_vencida(app, std::string("tok-viejo"));
  EXPECT_EQ(prueba::contenido_de(ruta), antes);
  sesion_vencida(app, std::nullopt);
  EXPECT_EQ(prueba::contenido_de(ruta), antes);
  sesion_vencida(app, std::string("tok-nuevo"));
  auto despues = leer_configuracion(ruta);
  EXPECT_FALSE(despues.sesion.has_value());
  EXPECT_EQ(despues.urlBackend, "https://otro.ejemplo.com");

  ASSERT_EQ(grabador->eventos.size(), 3u);
  for (const auto& [nombre, datos] : grabador->eventos) {
    EXPECT_EQ(nombre, "sesion-vencida");
    EXPECT_TRUE(datos.is_null());
  }
  usar_diario_del_proceso(nullptr);
  auto registros = prueba::registros_de(diario->ruta_pendiente());
  ASSERT_EQ(registros.size(), 3u);
  for (const Json& r : registros) {
    EXPECT_EQ(r["evento"], "sesion.vencida");
    EXPECT_EQ(r["nivel"], "warn");
    EXPECT_TRUE(r["datos"].is_null());
  }
  sesion_vencida(nullptr, std::nullopt);  // no page to tell: nothing breaks
}

}  // namespace
}  // namespace vantel
