// The whole Google sign-in against stand-ins for Google's two endpoints on loopback HTTP, with a
// test browser that gets the authorization address, follows Google's redirect back to the
// program's listener as a browser would, and keeps what it was answered. The journal is one of
// the test's own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "apoyo/secretos.h"
#include "apoyo/servidor_http.h"
#include "apoyo/sin_ventana.h"
#include "diario/diario.h"
#include "diario/diario_apoyo.h"
#include "diario/nucleo.h"
#include "google/conexion.h"
#include "google/pkce.h"
#include "google/textos.h"
#include "lib/enlaces.h"

namespace vantel::google {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the whole sign-in in one process, with real sockets on loopback. The fixture hands
// conectar_cuenta_google an opener. That opener starts a browser thread, which asks the simulated
// Google for the address, takes its redirect and plays the test's steps against the program's
// listener, while the flow waits on the test's own thread and then posts the code to the simulated
// token endpoint. What the endpoints record is shared between threads under a mutex; what the
// browser records has no lock and may be read only once its thread is joined. A journal installed
// for the whole process gives the tests the listener's port and the outcome of an attempt.
constexpr std::string_view id_de_prueba = "vantel-prueba.apps.googleusercontent.com";
constexpr std::string_view secreto_de_prueba = "GOCSPX-secreto-del-cliente";
// The slash makes the encoding visible: the code travels in addresses and forms as `4%2F0Ab...`
// and must be back to `4/0Ab...` once decoded.
constexpr std::string_view codigo_de_prueba = "4/0AbCodigoDeAutorizacion";
constexpr std::string_view acceso_de_prueba = "ya29.token-de-acceso";

// Joins three parts with dots, as an ID token has them. Only the middle one varies, with the
// claims in base64url; the last is a fixed text and not a signature over the rest, so the accounts
// the tests expect come from the payload alone.
std::string id_token_con(const Json& carga) {
  return base64url(R"({"alg":"RS256","kid":"k1","typ":"JWT"})") + "." + base64url(carga.dump()) + ".ZmlybWE";
}

// A plain TCP connection to the program's listener; -1 when refused.
int conectar(std::uint16_t puerto) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in d{};
  d.sin_family = AF_INET;
  d.sin_port = htons(puerto);
  // INADDR_LOOPBACK is defined in host byte order, so it needs the same swap as the port.
  d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&d), sizeof d) != 0) {
    ::close(fd);
    // The tests also use this to see that a listener is gone: they connect again and again until
    // they get -1.
    return -1;
  }
  // The caller owns the descriptor and has to close it.
  return fd;
}

// Everything the peer sends until it closes (or `espera` passes); nullopt when it reset.
std::optional<std::string> leer_hasta_el_cierre(int fd, std::chrono::milliseconds espera) {
  std::string r;
  char b[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The wait starts afresh for each piece, so a peer that keeps sending may take longer than
    // `espera` in total. A timeout returns what has arrived so far, just as a close does.
    if (::poll(&p, 1, static_cast<int>(espera.count())) <= 0) return r;
    ssize_t n = ::recv(fd, b, sizeof b, 0);
    // A reset has to differ from an empty answer: a browser shows an error page for the first,
    // even when some bytes came before it.
    if (n < 0) return std::nullopt;
    if (n == 0) return r;
    r.append(b, static_cast<std::size_t>(n));
  }
}

// As built it means that nothing usable was answered. The texts are filled in only after a status
// line and the end of the headers were found.
struct Contestado {
  int estado = -1;  // -1: no answer; -2: a body of another length than announced
  std::string cuerpo;
  std::string tipo;
  std::string ubicacion;  // Location, as sent
};

// A GET on 127.0.0.1 as a browser writes it: the target as written, the usual headers, then the answer read
// until the listener closes.
Contestado pedir(std::uint16_t puerto, const std::string& destino) {
  Contestado r;
  int fd = conectar(puerto);
  if (fd < 0) return r;
  std::string pedido = "GET " + destino + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(puerto) +
                       "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64) Prueba/1.0\r\n"
                       "Accept: text/html,application/xhtml+xml,*/*;q=0.8\r\nAccept-Language: es-AR,es;q=0.9\r\n"
                       "Accept-Encoding: gzip, deflate, br\r\nConnection: keep-alive\r\n"
                       "Upgrade-Insecure-Requests: 1\r\nSec-Fetch-Dest: document\r\n\r\n";
  // MSG_NOSIGNAL turns a peer that has already closed into a failed send; without it SIGPIPE would
  // end the whole test program. A short send counts as a failure too.
  bool enviado = ::send(fd, pedido.data(), pedido.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(pedido.size());
  auto respuesta = enviado ? leer_hasta_el_cierre(fd, 15s) : std::nullopt;
  ::close(fd);
  if (!respuesta) return r;  // reset: the browser would show an error, not the page
  std::size_t fin_cabeceras = respuesta->find("\r\n\r\n");
  if (!respuesta->starts_with("HTTP/1.1 ") || fin_cabeceras == std::string::npos) return r;
  // The status follows the nine characters of `HTTP/1.1 `, so `HTTP/1.1 404 Not Found` gives 404.
  r.estado = std::stoi(respuesta->substr(9, 3));
  // The two extra characters keep the line end of the last header, so the lookup below finds an
  // end for that one as well.
  std::string cabeceras = respuesta->substr(0, fin_cabeceras + 2);
  r.cuerpo = respuesta->substr(fin_cabeceras + 4);
  auto cabecera = [&](const std::string& nombre) -> std::optional<std::string> {
    // Starting the search at a line end keeps a name from matching inside another header's value.
    // The name must be written exactly as the listener writes it.
    std::size_t i = cabeceras.find("\r\n" + nombre + ": ");
    if (i == std::string::npos) return std::nullopt;
    // The 4 stands for the line end before the name and the `: ` after it. For `Location`, of 8
    // letters, the value starts 12 characters past the match.
    std::size_t desde = i + nombre.size() + 4;
    return cabeceras.substr(desde, cabeceras.find("\r\n", desde) - desde);
  };
  // The answer was read up to the close, so a truncated page or stray bytes after it show up as a
  // different length. An answer without the header keeps its status.
  if (auto largo = cabecera("Content-Length"); largo && std::stoul(*largo) != r.cuerpo.size()) r.estado = -2;
  r.tipo = cabecera("Content-Type").value_or("");
  r.ubicacion = cabecera("Location").value_or("");
  return r;
}

// Google's authorization and token endpoints. The authorization endpoint answers as Google does
// once the user is done: a redirect to the `redirect_uri` it was given, with the query of the
// test's choice (by default a code and the `state` it was sent).
class GoogleSimulado {
 public:
  // The request is kept both raw and decoded: the raw body shows how a value was encoded, the
  // decoded fields show what it was.
  struct PedidoDeToken {
    std::string cuerpo;
    httplib::Params campos;
    httplib::Headers cabeceras;
  };

  // The routes are set before the server starts, and both handlers take the mutex because they run
  // on the server's threads while the test's thread changes the answers or reads the records.
  GoogleSimulado() {
    servidor_.rutas().Get("/o/oauth2/v2/auth", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard l(mutex_);
      // The target is kept as it was written, still encoded, so a test can compare it letter by
      // letter with the address given to the browser.
      destino_autorizacion_ = q.target;
      campos_autorizacion_ = q.params;
      r.status = 302;
      r.set_header("Location", q.get_param_value("redirect_uri") + "/?" + vuelta_(q.get_param_value("state")));
    });
    servidor_.rutas().Post("/token", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard l(mutex_);
      // Recorded before the answer is chosen, so refused exchanges count too and an empty list
      // proves that no token was asked for.
      tokens_.push_back({q.body, q.params, q.headers});
      r.status = estado_token_;
      r.set_content(cuerpo_token_, "application/json; charset=utf-8");
    });
    servidor_.iniciar();
    // A server stopped before it got to listen would never stop.
    EXPECT_TRUE(prueba::hasta_que([&] { return servidor_.rutas().is_running(); }));
  }

  std::string base() const { return servidor_.base(); }

  // Holds for the redirects from now on, until it is replaced; a test that loops over cases sets
  // it before each attempt.
  void con_vuelta(std::function<std::string(const std::string& estado)> f) {
    std::lock_guard l(mutex_);
    vuelta_ = std::move(f);
  }
  void con_token(int estado, std::string cuerpo) {
    std::lock_guard l(mutex_);
    estado_token_ = estado;
    cuerpo_token_ = std::move(cuerpo);
  }
  std::string destino_autorizacion() const {
    std::lock_guard l(mutex_);
    return destino_autorizacion_;
  }
  // A missing field reads as an empty text, the same as a field sent empty.
  std::string campo_autorizacion(const std::string& nombre) const {
    std::lock_guard l(mutex_);
    auto i = campos_autorizacion_.find(nombre);
    return i == campos_autorizacion_.end() ? std::string() : i->second;
  }
  // Hands out a copy made under the lock, so the caller can go through it while the server may
  // still be adding requests.
  std::vector<PedidoDeToken> tokens() const {
    std::lock_guard l(mutex_);
    return tokens_;
  }

 private:
  prueba::ServidorHttp servidor_;
  mutable std::mutex mutex_;
  // The extra members around `code` and `state` make the ordinary path show that the listener
  // ignores what it does not need. The state is put in as it is: the tests expect it in the
  // base64url alphabet, which needs no encoding.
  std::function<std::string(const std::string&)> vuelta_ = [](const std::string& estado) {
    return "code=" + httplib::detail::encode_query_param(std::string(codigo_de_prueba)) +
           "&scope=email%20openid&authuser=0&prompt=consent&state=" + estado;
  };
  int estado_token_ = 200;
  std::string cuerpo_token_;
  std::string destino_autorizacion_;
  httplib::Params campos_autorizacion_;
  std::vector<PedidoDeToken> tokens_;
};

// The system browser as the flow sees it: opened with an address, it goes on by itself. It asks
// Google for the address, takes the redirect and then runs the test's steps against the
// program's listener (by default: the redirect itself).
class Navegador {
 public:
  // `puerto`: of the redirect; `vuelta`: its path and query.
  using Pasos = std::function<void(Navegador&, std::uint16_t puerto, const std::string& vuelta)>;

  // The default steps store their answer in `pagina`. A test that passes its own steps has to fill
  // `pagina` or `anteriores` itself.
  explicit Navegador(std::string base_google, Pasos pasos = {}) : base_(std::move(base_google)), pasos_(std::move(pasos)) {
    if (!pasos_) pasos_ = [](Navegador& n, std::uint16_t p, const std::string& v) { n.pagina = pedir(p, v); };
  }
  // Destroying a std::thread that is still joinable ends the program, so the join must also happen
  // when an assertion leaves the test early.
  ~Navegador() { terminar(); }

  // The opener returns success at once, as launching a real browser does, and the browsing goes on
  // beside the flow. It holds a pointer to this object, which therefore has to stay in place until
  // the attempt is over.
  AbrirNavegador abridor() {
    return [this](std::string_view direccion) -> Hecho {
      ++aperturas;
      // Written before the thread starts, which is what lets the thread read it without a lock.
      direccion_ = std::string(direccion);
      // Assigning to a thread that is still joinable would end the program, so one Navegador
      // serves one opening between calls to terminar.
      hilo_ = std::thread([this] { navegar(); });
      return {};
    };
  }
  void terminar() {
    // The check makes a second call harmless: conectar_con joins first and the destructor comes
    // here again.
    if (hilo_.joinable()) hilo_.join();
  }
  const std::string& direccion() const { return direccion_; }

  std::atomic<int> aperturas{0};
  int estado_google = -1;
  Contestado pagina;                 // what the default steps got
  std::vector<Contestado> anteriores;  // what the test's steps note

 private:
  // A failed ASSERT only leaves this function, on its own thread. The flow then gets no redirect
  // and carries on until its own wait runs out.
  void navegar() {
    ASSERT_TRUE(direccion_.starts_with(base_)) << direccion_;
    // The base ends in its port, so the digits after the last colon are the port, and what follows
    // the base in the address is the target to ask for.
    auto puerto_google = static_cast<std::uint16_t>(std::stoi(base_.substr(base_.rfind(':') + 1)));
    Contestado g = pedir(puerto_google, direccion_.substr(base_.size()));
    estado_google = g.estado;
    std::string ubicacion = g.ubicacion;
    const std::string prefijo = "http://127.0.0.1:";
    ASSERT_TRUE(ubicacion.starts_with(prefijo)) << ubicacion;
    std::size_t barra = ubicacion.find('/', prefijo.size());
    auto puerto = static_cast<std::uint16_t>(std::stoi(ubicacion.substr(prefijo.size(), barra - prefijo.size())));
    pasos_(*this, puerto, ubicacion.substr(barra));
  }

  std::string base_;
  Pasos pasos_;
  std::string direccion_;
  std::thread hilo_;
};

// GoogleTest builds a new fixture for each test, so the journal, its folder and the simulated
// Google start out empty every time. Attempts made within one test do share them, and their
// records and token requests add up.
class ConexionGoogle : public ::testing::Test {
 protected:
  void SetUp() override {
    diario::ConfiguracionDiario c;
    c.credencial = prueba::secreto("credencial-diario", "credencial-de-prueba-del-diario");
    c.carpeta = fs::path(registros_.ruta()) / "logs";
    diario_ = std::make_shared<diario::Diario>(std::move(c));
    // The flow is given no journal as an argument, so it has to be installed for the process
    // before the first attempt.
    usar_diario_del_proceso(diario_);
    // The answer of a sign-in that works. Tests about refusals or odd answers replace it before
    // they connect.
    google_.con_token(200, Json{{"access_token", acceso_de_prueba},
                                {"expires_in", 3599},
                                {"scope", "openid https://www.googleapis.com/auth/userinfo.email"},
                                {"token_type", "Bearer"},
                                {"id_token", id_token_de_ana()}}
                               .dump());
  }
  // Takes the journal away from the process so that a later test cannot write into this one's
  // folder.
  void TearDown() override { usar_diario_del_proceso(nullptr); }

  // Gives the same text on each call, which lets the journal check look for the very token that
  // the endpoint sent.
  static std::string id_token_de_ana() {
    return id_token_con(Json{{"iss", "https://accounts.google.com"},
                             {"aud", id_de_prueba},
                             {"sub", "110248495921238986420"},
                             {"email", "ana@ejemplo.com"},
                             {"email_verified", true}});
  }

  // Returns a new value each time, so a test can change the identifier or the token address of its
  // own copy.
  ClienteGoogle cliente() const {
    return {std::string(id_de_prueba), std::string(secreto_de_prueba), google_.base() + "/o/oauth2/v2/auth",
            google_.base() + "/token"};
  }

  Resultado<CuentaGoogle> conectar_con(Navegador& n, const PlazosDelCanal& plazos = {}) {
    auto r = conectar_cuenta_google(cliente(), n.abridor(), plazos);
    // Joined before returning, whatever the outcome, so the tests can read the browser's fields
    // and reuse what its steps captured without a lock.
    n.terminar();
    return r;
  }

  std::string texto_del_diario() const { return prueba::leer_archivo(diario_->ruta_pendiente()); }

  // The records so far without `seq` and `t`; `ms` checked to be a number and taken out.
  std::vector<Json> registros() const {
    std::vector<Json> r;
    // A journal without its file yet counts as one without records.
    if (fs::exists(diario_->ruta_pendiente())) r = prueba::registros_de(diario_->ruta_pendiente());
    for (Json& j : r) {
      j.erase("seq");
      j.erase("t");
      // The duration differs from run to run, so only its type and sign are checked; with it
      // removed the record can be compared exactly. A `datos` that held nothing else is left as
      // `{}`, not as null.
      if (j["datos"].is_object() && j["datos"].contains("ms")) {
        EXPECT_TRUE(j["datos"]["ms"].is_number_integer()) << j.dump();
        EXPECT_GE(j["datos"]["ms"].get<long>(), 0);
        j["datos"].erase("ms");
      }
    }
    return r;
  }

  // The journal of a failed attempt that had opened its listener.
  void esperar_diario_de_fallo(std::uint16_t puerto, std::string_view motivo) {
    // Compared as whole lists, so an extra record, a missing one or another order fails. That also
    // limits this check to tests whose journal holds a single attempt.
    std::vector<Json> esperado = {
        Json{{"nivel", "info"}, {"evento", "google.conectar.inicio"}, {"datos", nullptr}},
        Json{{"nivel", "info"}, {"evento", "google.canal_abierto"}, {"datos", {{"puerto", puerto}}}},
        Json{{"nivel", "warn"}, {"evento", "google.conectar.fallo"}, {"datos", {{"motivo", motivo}}}},
    };
    EXPECT_EQ(Json(registros()), Json(esperado));
  }

  // Nothing secret of the attempt reached the journal.
  void sin_secretos_en_el_diario() {
    std::string t = texto_del_diario();
    // The last text is the start of the code in its encoded form, which a search for the plain
    // code would miss if an address or a form were written out.
    for (std::string_view s : {secreto_de_prueba, codigo_de_prueba, acceso_de_prueba, std::string_view("4%2F0Ab")}) {
      EXPECT_EQ(t.find(s), std::string::npos) << s;
    }
    EXPECT_EQ(t.find(id_token_de_ana()), std::string::npos);
    for (const auto& pedido : google_.tokens()) {
      auto verificador = pedido.campos.find("code_verifier");
      // The verifier is new in each attempt, so it is known only from the recorded request. An
      // empty one is skipped because an empty text is found in any journal.
      if (verificador != pedido.campos.end() && !verificador->second.empty()) {
        EXPECT_EQ(t.find(verificador->second), std::string::npos);
      }
    }
  }

  // The listener's port is learned from the journal. The first record wins, so after several
  // attempts this is the port of the earliest one; 0 comes with a test failure.
  std::uint16_t puerto_abierto() {
    for (const Json& r : registros()) {
      if (r["evento"] == "google.canal_abierto") return r["datos"]["puerto"].get<std::uint16_t>();
    }
    ADD_FAILURE() << "sin google.canal_abierto";
    return 0;
  }

  // Declared before the journal and so destroyed after it: the folder is still there when the
  // fixture lets go of the journal.
  prueba::CarpetaTemporal registros_;
  std::shared_ptr<diario::Diario> diario_;
  GoogleSimulado google_;
};

TEST_F(ConexionGoogle, ElIconoRecibe404YLaVueltaConectaLaCuenta) {
  Navegador n(google_.base(), [](Navegador& n, std::uint16_t p, const std::string& v) {
    // Browsers ask for the icon on their own and may do so before the redirect arrives. The
    // request brings neither code nor error, and the listener has to go on waiting after it.
    n.anteriores.push_back(pedir(p, "/favicon.ico"));
    n.pagina = pedir(p, v);
  });
  auto r = conectar_con(n);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(json_de_cuenta(*r), (Json{{"numero", "110248495921238986420"}, {"correo", "ana@ejemplo.com"}}));

  // The browser: a 404 without body for the icon, then the page, whole, after the redirect.
  ASSERT_EQ(n.anteriores.size(), 1u);
  EXPECT_EQ(n.anteriores[0].estado, 404);
  EXPECT_EQ(n.anteriores[0].cuerpo, "");
  EXPECT_EQ(n.estado_google, 302);
  EXPECT_EQ(n.pagina.estado, 200);
  EXPECT_EQ(n.pagina.tipo, "text/html; charset=utf-8");
  std::string pagina = respuesta_con_pagina(true);
  // Only the body is compared, from past the blank line that ends the headers; the status and the
  // type were checked above.
  EXPECT_EQ(n.pagina.cuerpo, pagina.substr(pagina.find("\r\n\r\n") + 4));

  // The authorization address: the redirect encoded, the challenge of the verifier sent later.
  std::uint16_t puerto = puerto_abierto();
  std::string puerto_texto = std::to_string(puerto);
  std::string destino = google_.destino_autorizacion();
  EXPECT_EQ(n.direccion(), google_.base() + destino);
  EXPECT_TRUE(destino.starts_with("/o/oauth2/v2/auth?client_id=vantel-prueba.apps.googleusercontent.com&redirect_uri="
                                  "http%3A%2F%2F127.0.0.1%3A" +
                                  puerto_texto + "&response_type=code&scope=openid%20email&code_challenge="))
      << destino;
  EXPECT_EQ(google_.campo_autorizacion("code_challenge_method"), "S256");
  EXPECT_EQ(google_.campo_autorizacion("prompt"), "select_account");
  // 43 characters is what 32 bytes take in base64url without padding: 256 bits in groups of 6.
  EXPECT_EQ(google_.campo_autorizacion("state").size(), 43u);

  // The token request: form-encoded, the redirect plain once decoded, nothing of the program's.
  auto tokens = google_.tokens();
  ASSERT_EQ(tokens.size(), 1u);
  const auto& t = tokens[0];
  auto campo = [&](const std::string& n) {
    // The fields are a multimap, and a repeated one would hide behind the first value found, so
    // each must appear exactly once.
    EXPECT_EQ(t.campos.count(n), 1u) << n;
    auto i = t.campos.find(n);
    return i == t.campos.end() ? std::string() : i->second;
  };
  EXPECT_EQ(campo("code"), codigo_de_prueba);
  EXPECT_EQ(campo("client_id"), id_de_prueba);
  EXPECT_EQ(campo("client_secret"), secreto_de_prueba);
  EXPECT_EQ(campo("grant_type"), "authorization_code");
  EXPECT_EQ(campo("redirect_uri"), "http://127.0.0.1:" + puerto_texto);
  // With the six fields above each present once, this total leaves no room for another.
  EXPECT_EQ(t.campos.size(), 6u);
  std::string verificador = campo("code_verifier");
  EXPECT_EQ(verificador.size(), 43u);
  // Hashing the verifier from the token request must give the challenge sent earlier with the
  // authorization; this ties both requests to the same attempt.
  EXPECT_EQ(desafio_s256(verificador).value_or(""), google_.campo_autorizacion("code_challenge"));
  // Looked up in the raw body, since the decoded fields no longer show whether the address was
  // encoded.
  EXPECT_NE(t.cuerpo.find("&redirect_uri=http%3A%2F%2F127.0.0.1%3A" + puerto_texto), std::string::npos) << t.cuerpo;
  auto cabecera = [&](const std::string& n) {
    auto i = t.cabeceras.find(n);
    return i == t.cabeceras.end() ? std::string() : i->second;
  };
  EXPECT_EQ(cabecera("Content-Type"), "application/x-www-form-urlencoded");
  for (const char* propia : {"User-Agent", "X-Vantel", "X-Vantel-Version", "Authorization"}) {
    EXPECT_EQ(t.cabeceras.count(propia), 0u) << propia;
  }

  EXPECT_EQ(Json(registros()),
            Json::parse(R"([{"nivel":"info","evento":"google.conectar.inicio","datos":null},
                            {"nivel":"info","evento":"google.canal_abierto","datos":{"puerto":)" +
                        puerto_texto + R"(}},
                            {"nivel":"info","evento":"google.conectar.ok","datos":{}}])"));
  sin_secretos_en_el_diario();
  // One attempt, one listener: it is gone once the attempt is over.
  EXPECT_TRUE(prueba::hasta_que([&] {
    int fd = conectar(puerto);
    if (fd >= 0) ::close(fd);
    return fd < 0;
  }));
}

TEST_F(ConexionGoogle, DosIntentosALaVezNoSeMezclan) {
  // B's browser only tells B's port; A's browser takes A's redirect to B's listener first.
  std::promise<std::uint16_t> puerto_b;
  std::future<std::uint16_t> futuro_b = puerto_b.get_future();
  // Empty until B's thread stores its outcome, and read only after that thread is joined.
  std::optional<Resultado<CuentaGoogle>> resultado_b;
  std::thread b([&] {
    resultado_b = conectar_cuenta_google(cliente(), [&](std::string_view d) -> Hecho {
      const std::string marca = "redirect_uri=http%3A%2F%2F127.0.0.1%3A";
      std::string_view resto = d.substr(d.find(marca) + marca.size());
      // The text after the mark is like `51234&response_type=...`, so the port ends at the first
      // `&`.
      puerto_b.set_value(static_cast<std::uint16_t>(std::stoi(std::string(resto.substr(0, resto.find('&'))))));
      return {};
    });
  });
  Navegador a(google_.base(), [&](Navegador& n, std::uint16_t p, const std::string& v) {
    // Blocks until B's opener has run. By then B's listener is open, so A's redirect cannot reach
    // it too early.
    std::uint16_t pb = futuro_b.get();
    EXPECT_NE(pb, p);
    // A's code is valid but its state belongs to another attempt: B must answer 400 and end, and A
    // must still be able to finish with the same redirect.
    n.anteriores.push_back(pedir(pb, v));
    n.pagina = pedir(p, v);
  });
  auto resultado_a = conectar_con(a);
  b.join();
  ASSERT_TRUE(resultado_a) << resultado_a.error();
  EXPECT_EQ(resultado_a->numero, "110248495921238986420");
  ASSERT_TRUE(resultado_b);
  ASSERT_FALSE(*resultado_b);
  EXPECT_EQ(resultado_b->error(), textos::no_coincide);
  ASSERT_EQ(a.anteriores.size(), 1u);
  EXPECT_EQ(a.anteriores[0].estado, 400);
  // The one request is A's; B gave up before exchanging the code that was not its own.
  EXPECT_EQ(google_.tokens().size(), 1u);
}

TEST_F(ConexionGoogle, EstadoAjenoOAusenteRecibe400YNoPideToken) {
  // Another state, the right one short of its first character, and none at all. The second shows
  // that a partial match is not enough.
  const std::function<std::string(const std::string&)> vueltas[] = {
      [](const std::string&) { return std::string("code=4%2F0Ab&state=otro-estado"); },
      [](const std::string& e) { return "code=4%2F0Ab&state=" + e.substr(1); },
      [](const std::string&) { return std::string("code=4%2F0Ab"); },
  };
  for (const auto& vuelta : vueltas) {
    google_.con_vuelta(vuelta);
    Navegador n(google_.base());
    auto r = conectar_con(n);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), textos::no_coincide);
    EXPECT_EQ(n.pagina.estado, 400);
    EXPECT_EQ(n.pagina.cuerpo, "");
  }
  // Checked once after the loop, as the requests of all three attempts would have added up here.
  EXPECT_TRUE(google_.tokens().empty());
}

TEST_F(ConexionGoogle, ErrorEnLaVueltaMuestraLaPaginaDeNoConectadaYNoPideToken) {
  struct Caso {
    // Written as it goes in the query, already encoded: `a+b%2Fc` must reach the message as `a
    // b/c`.
    std::string error;
    std::string mensaje;
  };
  const Caso casos[] = {
      {"access_denied", std::string(textos::cancelado)},
      {"interaction_required", "Google rechazo el inicio de sesion: interaction_required"},
      {"a+b%2Fc", "Google rechazo el inicio de sesion: a b/c"},
  };
  for (const auto& c : casos) {
    google_.con_vuelta([&](const std::string& e) { return "error=" + c.error + "&state=" + e; });
    Navegador n(google_.base());
    auto r = conectar_con(n);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.mensaje);
    // The status stays 200 when the sign-in was refused: the state matched, so the person gets a
    // page to read. An empty 400 is for a state that does not match.
    EXPECT_EQ(n.pagina.estado, 200);
    std::string pagina = respuesta_con_pagina(false);
    EXPECT_EQ(n.pagina.cuerpo, pagina.substr(pagina.find("\r\n\r\n") + 4));
    // Makes sure the page just compared is the one for a failure, since both sides of that
    // comparison come from the same function.
    EXPECT_NE(n.pagina.cuerpo.find("No se conecto la cuenta"), std::string::npos);
  }
  EXPECT_TRUE(google_.tokens().empty());
}

TEST_F(ConexionGoogle, CodigoRechazadoSinDescripcion) {
  google_.con_token(400, R"({"error":"invalid_grant"})");
  Navegador n(google_.base());
  auto r = conectar_con(n);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Google rechazo el inicio de sesion: invalid_grant (sin detalle)");
  // The browser was told the account is connected: it had brought a code.
  EXPECT_NE(n.pagina.cuerpo.find("Cuenta conectada"), std::string::npos);
  EXPECT_EQ(google_.tokens().size(), 1u);
  esperar_diario_de_fallo(puerto_abierto(), r.error());
  sin_secretos_en_el_diario();
}

TEST_F(ConexionGoogle, RespuestasDeTokenQueNoDanCuenta) {
  struct Caso {
    int estado;
    std::string cuerpo;
    // Empty when the message ends in a detail that is not fixed here; then only its beginning is
    // checked.
    std::string mensaje;
  };
  const Caso casos[] = {
      {503, "<html>Servicio no disponible</html>", ""},
      {500, R"({"mensaje":"no"})", "Google contesto con el codigo 500."},
      {200, R"({"access_token":"ya29.token-de-acceso","token_type":"Bearer"})", std::string(textos::sin_identidad)},
      {200, Json{{"id_token", id_token_con(Json{{"email", "ana@ejemplo.com"}})}}.dump(),
       std::string(textos::sin_identificador)},
  };
  for (const auto& c : casos) {
    google_.con_token(c.estado, c.cuerpo);
    Navegador n(google_.base());
    auto r = conectar_con(n);
    ASSERT_FALSE(r) << c.cuerpo;
    if (c.mensaje.empty()) {
      EXPECT_TRUE(r.error().starts_with("Google contesto algo que no se entiende: ")) << r.error();
      // The body must not be repeated in the message, because a broken answer could carry a token.
      EXPECT_EQ(r.error().find("Servicio"), std::string::npos) << r.error();
    } else {
      EXPECT_EQ(r.error(), c.mensaje);
    }
  }
  sin_secretos_en_el_diario();
}

// An answer far larger than any token answer is cut off rather than held in memory.
TEST_F(ConexionGoogle, UnaRespuestaDeTokenEnormeSeCorta) {
  // The JSON is well formed and the status is 200, so size is the only reason left to refuse it.
  // The cut is reported with the same text as a failed connection.
  google_.con_token(200, "{\"id_token\":\"" + std::string(2 * 1024 * 1024, 'a') + "\"}");
  Navegador n(google_.base());
  auto r = conectar_con(n);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), textos::sin_conexion);
  sin_secretos_en_el_diario();
}

TEST_F(ConexionGoogle, IdTokenSinCorreo) {
  google_.con_token(200, Json{{"id_token", id_token_con(Json{{"sub", "987654321"}, {"aud", id_de_prueba}})}}.dump());
  Navegador n(google_.base());
  auto r = conectar_con(n);
  ASSERT_TRUE(r) << r.error();
  // The address is optional and the account is known by `sub`, so a missing email gives an empty
  // `correo` and not a failure.
  EXPECT_EQ(json_de_cuenta(*r), (Json{{"numero", "987654321"}, {"correo", ""}}));
}

TEST_F(ConexionGoogle, VeinteConexionesSinResultadoYLaVigesimoprimeraSeCierra) {
  std::optional<std::string> vigesimoprimera;
  Navegador n(google_.base(), [&](Navegador& n, std::uint16_t p, const std::string&) {
    // Each request waits for its 404 before the next one starts, so the listener has handled
    // exactly twenty when the following connection comes.
    for (int i = 0; i < 20; ++i) n.anteriores.push_back(pedir(p, "/favicon.ico"));
    int fd = conectar(p);
    ASSERT_GE(fd, 0);
    // This connection sends nothing: it has to be closed without being read, so a request would
    // play no part.
    vigesimoprimera = leer_hasta_el_cierre(fd, 10s);
    ::close(fd);
  });
  auto r = conectar_con(n);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), textos::sin_resultado);
  ASSERT_EQ(n.anteriores.size(), 20u);
  for (const auto& a : n.anteriores) EXPECT_EQ(a.estado, 404);
  // Closed at once, nothing written.
  EXPECT_EQ(vigesimoprimera.value_or("(reset)"), "");
  EXPECT_TRUE(google_.tokens().empty());
  esperar_diario_de_fallo(puerto_abierto(), textos::sin_resultado);
}

TEST_F(ConexionGoogle, SinIdentificadorDeClienteNoAbreNada) {
  // Blank identifiers count as missing, and the no-break space is among them: a check for ASCII
  // blanks alone would let it through.
  for (std::string id : {"", " \t\n", "\u00a0"}) {
    ClienteGoogle c = cliente();
    c.id = id;
    std::atomic<int> aperturas{0};
    auto r = conectar_cuenta_google(c, [&](std::string_view) -> Hecho {
      ++aperturas;
      return {};
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), textos::sin_credenciales);
    EXPECT_EQ(aperturas.load(), 0);
  }
  std::vector<Json> r = registros();
  // Three attempts with two records each. There is no `google.canal_abierto` between them because
  // the refusal comes before the listener is opened.
  ASSERT_EQ(r.size(), 6u);
  for (std::size_t i = 0; i < r.size(); i += 2) {
    EXPECT_EQ(r[i], (Json{{"nivel", "info"}, {"evento", "google.conectar.inicio"}, {"datos", nullptr}}));
    EXPECT_EQ(r[i + 1], (Json{{"nivel", "warn"},
                              {"evento", "google.conectar.fallo"},
                              {"datos", {{"motivo", textos::sin_credenciales}}}}));
  }
}

TEST_F(ConexionGoogle, ElNavegadorNoVuelveYElCanalSeCierra) {
  PlazosDelCanal plazos;
  // Shortened so that the test takes well under a second; the opener says it worked, but nobody
  // ever connects.
  plazos.espera = 400ms;
  auto r = conectar_cuenta_google(cliente(), [](std::string_view) -> Hecho { return {}; }, plazos);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), textos::sin_tiempo);
  std::uint16_t puerto = puerto_abierto();
  esperar_diario_de_fallo(puerto, textos::sin_tiempo);
  EXPECT_TRUE(prueba::hasta_que([&] {
    int fd = conectar(puerto);
    if (fd >= 0) ::close(fd);
    return fd < 0;
  }));
}

TEST_F(ConexionGoogle, UnaConexionQueNoMandaNadaTerminaElIntento) {
  PlazosDelCanal plazos;
  // Applies to a connection already made, unlike `espera`, which the test above shortens to end
  // the wait for one.
  plazos.lectura = 300ms;
  int callada = -1;
  Navegador n(google_.base(), [&](Navegador&, std::uint16_t p, const std::string&) { callada = conectar(p); });
  auto r = conectar_con(n, plazos);
  // Held open until the attempt is over; closed any sooner, the flow would read an end of data and
  // not a silence. The browser's thread is joined by now, so the variable can be read.
  if (callada >= 0) ::close(callada);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("no se pudo leer la respuesta del navegador: ")) << r.error();
  // Something must follow the fixed beginning, namely the reason of the failed read, whose wording
  // is left open.
  EXPECT_GT(r.error().size(), std::string_view("no se pudo leer la respuesta del navegador: ").size());
}

TEST_F(ConexionGoogle, DireccionQueElNavegadorNoPuedeAbrir) {
  // The real opener refuses a quote before it starts anything.
  ClienteGoogle c = cliente();
  c.id = "id\"con-comillas";
  auto r = conectar_cuenta_google(c, [](std::string_view d) { return abrir_url(d); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "La dirección tiene caracteres que no se pueden abrir");
  // The port is on record although no browser opened: the listener comes first, as its port is
  // part of the address. This has to run before the second attempt adds its own records.
  esperar_diario_de_fallo(puerto_abierto(), r.error());

  auto sin_navegador = conectar_cuenta_google(cliente(), [](std::string_view) -> Hecho {
    // The opener's own words must come out as the error of the whole attempt, unchanged.
    return unexpected(std::string("No se pudo abrir el navegador: No such file or directory"));
  });
  ASSERT_FALSE(sin_navegador);
  EXPECT_EQ(sin_navegador.error(), "No se pudo abrir el navegador: No such file or directory");
}

TEST_F(ConexionGoogle, SinHablarConGoogle) {
  prueba::ServidorTlsAutofirmado autofirmado;
  int cerrado = 0;
  {
    prueba::ServidorHttp efimero;
    cerrado = efimero.puerto();
  }  // bound and closed: nobody listens there now
  // A refused connection, a certificate that fails the check and an unencrypted address outside
  // this machine must all end in the same text. The last one lies in a range reserved for
  // documentation.
  const std::string tokens[] = {
      "http://127.0.0.1:" + std::to_string(cerrado) + "/token",
      // A certificate nobody vouches for.
      "https://127.0.0.1:" + std::to_string(autofirmado.puerto()) + "/token",
      // Plain http across the network would carry the secret in the clear.
      "http://192.0.2.1:9/token",
  };
  for (const auto& url : tokens) {
    ClienteGoogle c = cliente();
    c.url_token = url;
    Navegador n(google_.base());
    auto r = conectar_cuenta_google(c, n.abridor());
    // conectar_con always uses the fixture's client, so with a changed one the join has to be done
    // here.
    n.terminar();
    ASSERT_FALSE(r) << url;
    EXPECT_EQ(r.error(), textos::sin_conexion) << url;
  }
  // No request was answered over TLS, so the exchange stopped at the certificate, before the form
  // with the secret was handled.
  EXPECT_EQ(autofirmado.respondidas(), 0);
  sin_secretos_en_el_diario();
}

TEST(ConexionGoogleSinVentana, LaCompilacionSinIdentificadorLoDiceEnSeguida) {
  // A build that carries an identifier would open the real browser.
  if (!cliente_de_la_compilacion().id.empty()) GTEST_SKIP() << "compilado con identificador de cliente";
  // Runs the program itself as a separate process, so this covers the call by name and the
  // identifier that was compiled in, without the fixture's journal or simulated Google.
  prueba::ProcesoSinVentana p;
  Json r = p.llamar("conectar_cuenta_google", Json::object());
  EXPECT_EQ(r["fallo"], textos::sin_credenciales) << r.dump();
  EXPECT_EQ(p.cerrar(), 0);
}

}  // namespace
}  // namespace vantel::google
