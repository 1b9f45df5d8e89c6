// Journal uploads against a loopback backend: batches of at most 200, the envelope and headers,
// the sender's back-off and wake-up, a refused credential, and what a batch file may hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "apoyo/backend_simulado.h"
#include "apoyo/secretos.h"
#include "apoyo/sin_ventana.h"
#include "diario/diario.h"
#include "diario/diario_apoyo.h"
#include "diario/nucleo.h"
#include "lib/envio_diario.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using diario::Diario;
using diario::ResultadoDeIntento;

// The address case expects the upload function to receive exactly this string, the backend case
// expects it after "Bearer ", and revisar_que_no_quedo_la_credencial searches for it.
constexpr const char* credencial = "5e884898da28047151d0e56f8dc6292773603d0d6aabbdd62a11ef721d1542d8";

// The URL gets a trailing slash and the default business id has a space on each side, so the cases
// also cover tidying: the upload address must come out with a single slash before api, and " n-ana
// " must arrive as "n-ana". Pass "" for an envelope without negocioId.
diario::DatosDeEnvio datos_para(const std::string& url, std::string negocio = " n-ana ") {
  return {url + "/", std::move(negocio), "van_0123456789ab", "s_0123456789abcdef", "1.0.0", "abc123", "Debian GNU/Linux 12 · WebKitGTK 2.50"};
}

// Member order matters. The folder path is built from base, and d comes last so that the journal
// is destroyed first, while its temporary folder still exists. Whatever the lambdas capture by
// reference has to be declared before the Envio, as the backend is in these cases.
struct Envio {
  prueba::CarpetaTemporal base;
  fs::path carpeta = fs::path(base.ruta()) / "logs";
  std::shared_ptr<prueba::RelojDePrueba> reloj = std::make_shared<prueba::RelojDePrueba>();
  std::unique_ptr<Diario> d;

  // Without a second argument the journal uses the program's own upload function and needs an
  // address to talk to. A case that passes a lambda decides each answer itself and touches no
  // network.
  Envio(std::function<diario::DatosDeEnvio()> datos, diario::Subir subir = subir_lote_al_backend) {
    diario::ConfiguracionDiario c;
    c.credencial = prueba::secreto("credencial-diario", credencial);
    c.carpeta = carpeta;
    c.reloj = reloj;
    c.datos_de_envio = std::move(datos);
    c.subir = std::move(subir);
    d = std::make_unique<Diario>(std::move(c));
  }
  fs::path pendiente() const { return carpeta / diario::nombre_pendiente; }
  fs::path enviando() const { return carpeta / diario::nombre_enviando; }

  // No file under the test's folder holds the credential.
  void revisar_que_no_quedo_la_credencial() const {
    // The walk starts at the temporary base, not at the logs folder, so a file left beside the
    // logs is searched too.
    for (const auto& e : fs::recursive_directory_iterator(base.ruta())) {
      if (!e.is_regular_file()) continue;
      EXPECT_EQ(prueba::leer_archivo(e.path()).find(credencial), std::string::npos) << e.path();
    }
    // The failure text is held in memory, so the walk over the files cannot cover it.
    EXPECT_EQ(d->ultimo_fallo().find(credencial), std::string::npos);
  }
};

prueba::RespuestaSimulada con_estado(int estado, std::string cuerpo) {
  prueba::RespuestaSimulada r;
  r.estado = estado;
  r.cuerpo = std::move(cuerpo);
  return r;
}

// Keeps the order of the envelope, so a comparison with de_a checks the order as well as the set.
// A missing "lineas" or "seq" throws and fails the case.
std::vector<std::uint64_t> seqs_de(const Json& sobre) {
  std::vector<std::uint64_t> s;
  for (const Json& l : sobre.at("lineas")) s.push_back(l.at("seq").get<std::uint64_t>());
  return s;
}

// The upper end is left out: de_a(250, 450) gives 250 to 449, which is 200 numbers. The result is
// empty when desde is not below hasta.
std::vector<std::uint64_t> de_a(std::uint64_t desde, std::uint64_t hasta) {
  std::vector<std::uint64_t> v;
  for (auto i = desde; i < hasta; ++i) v.push_back(i);
  return v;
}

// Sequence numbers start at 0, so the 450 records are 0 to 449. They leave as 250 to 449, then 50
// to 249, then 0 to 49; record 450, made after the first upload, has to wait for a fourth.
TEST(DiarioEnvio, UnLoteDe450SaleEn200_200Y50ConTreintaSegundosEntreEnvios) {
  prueba::BackendSimulado backend;
  backend.fijar("POST", "/api/diario", con_estado(200, "{}"));
  Envio e([&] { return datos_para(backend.url()); });
  for (int i = 0; i < 450; ++i) e.d->registrar(Nivel::info, "prueba.lote", Json{{"i", i}});
  e.d->iniciar_remitente();

  // Drives upload number n: waits until the sender is in its nth wait, moves the clock by exactly
  // that wait, then waits for the request and for the next wait to begin. A request that has
  // arrived does not mean the batch file is settled, so without that last step the file checks
  // would race with the sender. Call it with 1, 2, 3 and so on, because it takes the latest wait
  // as the current one.
  auto subida = [&](std::size_t n) {
    EXPECT_TRUE(e.reloj->esperar_espera(n));
    e.reloj->avanzar(e.reloj->esperas().back());
    EXPECT_TRUE(prueba::hasta_que([&] { return backend.pedidos_a("POST", "/api/diario").size() >= n; }));
    EXPECT_TRUE(e.reloj->esperar_espera(n + 1));  // the attempt is over
    return backend.pedidos_a("POST", "/api/diario").at(n - 1);
  };

  prueba::PedidoRecibido primero = subida(1);
  Json sobre = primero.json();
  // The newest 200 first, in file order.
  EXPECT_EQ(seqs_de(sobre), de_a(250, 450));
  std::vector<std::string> miembros;
  for (auto it = sobre.begin(); it != sobre.end(); ++it) miembros.push_back(it.key());
  // Comparing whole vectors fixes the order of the members and rules out extra ones.
  EXPECT_EQ(miembros, (std::vector<std::string>{"tEnvio", "origen", "instalacion", "sesion", "version", "build", "so",
                                                "lineas", "negocioId"}));
  // The envelope carries the time of the attempt: the clock's start plus the one 30 s wait, 30,000
  // ms. The records themselves were made before the clock moved.
  EXPECT_EQ(sobre["tEnvio"], prueba::RelojDePrueba::origen_unix + 30000);
  EXPECT_EQ(sobre["origen"], "pc");
  EXPECT_EQ(sobre["instalacion"], "van_0123456789ab");
  EXPECT_EQ(sobre["sesion"], "s_0123456789abcdef");
  EXPECT_EQ(sobre["version"], "1.0.0");
  EXPECT_EQ(sobre["build"], "abc123");
  EXPECT_EQ(sobre["so"], "Debian GNU/Linux 12 · WebKitGTK 2.50");
  EXPECT_EQ(sobre["negocioId"], "n-ana");
  EXPECT_EQ(primero.cabecera("authorization"), std::string("Bearer ") + credencial);
  EXPECT_EQ(primero.cabecera("content-type"), "application/json");
  EXPECT_EQ(primero.cabecera("x-vantel"), "1");
  EXPECT_EQ(primero.cabecera("x-vantel-version"), "1.0.0");
  EXPECT_FALSE(primero.cabecera("user-agent"));
  // The body is compact JSON.
  EXPECT_EQ(primero.cuerpo, escribir_json(sobre));
  // The accepted 200 are cut from the batch file, which leaves 450 - 200 = 250.
  EXPECT_EQ(prueba::registros_de(e.enviando()).size(), 250u);

  // A record made now goes to a fresh pending file and waits for the batch to be done.
  e.d->registrar(Nivel::info, "prueba.nuevo", nullptr);
  EXPECT_EQ(prueba::registros_de(e.pendiente()).size(), 1u);

  // Of the 250 left, 0 to 249, the newest 200 go first again. The last 50 empty the batch, and its
  // file is removed.
  EXPECT_EQ(seqs_de(subida(2).json()), de_a(50, 250));
  EXPECT_EQ(seqs_de(subida(3).json()), de_a(0, 50));
  EXPECT_FALSE(fs::exists(e.enviando()));
  // The pending file becomes a batch only now that the earlier one is used up, so record 450
  // travels alone.
  EXPECT_EQ(seqs_de(subida(4).json()), (std::vector<std::uint64_t>{450}));
  EXPECT_FALSE(fs::exists(e.enviando()));
  EXPECT_FALSE(fs::exists(e.pendiente()));
  for (auto espera : e.reloj->esperas()) EXPECT_EQ(espera, 30s);
  e.revisar_que_no_quedo_la_credencial();
}

// Each failure doubles the wait, from 30 s up to 480 s; the next doubling would give 960 s and is
// held at 900 s. There is one attempt after each of the eight waits: seven fail and the eighth
// succeeds.
TEST(DiarioEnvio, LasFallasAlarganLaEsperaHasta900SegundosYUnEnvioLaVuelveA30) {
  // Both variables are shared between the test's thread and the sender's, which runs the upload
  // lambda, so they are atomic.
  std::atomic<int> intentos{0};
  std::atomic<bool> anda{false};
  Envio e([] { return datos_para("http://127.0.0.1:9"); },
          [&](const std::string&, const std::string&, const std::string&) {
            int n = ++intentos;
            // A 204 has to count as sent, just as the 200 of the other cases does.
            if (anda) return diario::RespuestaDeSubida{204, {}};
            // Odd attempts get an HTTP 500 and even ones no status at all, so the doubling must
            // treat both kinds of failure alike.
            if (n % 2 == 0) return diario::RespuestaDeSubida{std::nullopt, "no se pudo conectar"};
            return diario::RespuestaDeSubida{500, {}};
          });
  e.d->registrar(Nivel::info, "prueba.espera", nullptr);
  e.d->iniciar_remitente();

  std::vector<std::chrono::seconds> esperadas = {30s, 60s, 120s, 240s, 480s, 900s, 900s, 900s};
  std::string lote;
  for (std::size_t i = 0; i < esperadas.size(); ++i) {
    ASSERT_TRUE(e.reloj->esperar_espera(i + 1));
    ASSERT_EQ(e.reloj->esperas().at(i), esperadas[i]) << "espera " << i + 1;
    // At i = 0 no attempt has run and there is no batch file yet. At i = 1 the first attempt has
    // failed and left its batch, whose bytes are the reference for the later rounds.
    if (i == 1) lote = prueba::leer_archivo(e.enviando());
    if (i > 1) {
      EXPECT_EQ(prueba::leer_archivo(e.enviando()), lote) << "the batch stays as it was";
    }
    // Set before the clock moves, since the sender may start the eighth attempt as soon as it
    // does.
    if (i + 1 == esperadas.size()) anda = true;
    e.reloj->avanzar(esperadas[i]);
  }
  ASSERT_TRUE(e.reloj->esperar_espera(esperadas.size() + 1));
  // One success drops the wait from 900 s straight to 30 s, not down step by step.
  EXPECT_EQ(e.reloj->esperas().back(), 30s);
  EXPECT_FALSE(fs::exists(e.enviando()));
  EXPECT_EQ(intentos.load(), static_cast<int>(esperadas.size()));

  // With nothing to send the wait stays at 30 s and nothing is uploaded.
  e.reloj->avanzar(30s);
  ASSERT_TRUE(e.reloj->esperar_espera(esperadas.size() + 2));
  EXPECT_EQ(e.reloj->esperas().back(), 30s);
  EXPECT_EQ(intentos.load(), static_cast<int>(esperadas.size()));
}

TEST(DiarioEnvio, UnaRespuesta500DejaElLoteParaElProximoIntento) {
  prueba::BackendSimulado backend;
  backend.fijar("POST", "/api/diario", con_estado(500, "{\"error\":\"interno\"}"));
  Envio e([&] { return datos_para(backend.url()); });
  e.d->registrar(Nivel::warn, "prueba.a", nullptr);
  // The sender is not started here, so attempts run on this thread and need no clock.
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::fallido);
  EXPECT_EQ(e.d->ultimo_fallo(), "HTTP 500");
  std::string lote = prueba::leer_archivo(e.enviando());
  EXPECT_FALSE(fs::exists(e.pendiente()));

  e.d->registrar(Nivel::warn, "prueba.b", nullptr);
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::fallido);
  EXPECT_EQ(prueba::leer_archivo(e.enviando()), lote);
  // While a batch is unsettled the second attempt sends that batch again. The new record stays in
  // the pending file and is not merged into it.
  EXPECT_EQ(prueba::eventos_de(prueba::registros_de(e.pendiente())), std::vector<std::string>{"prueba.b"});

  // The batch left over goes out first, the pending file after it.
  backend.fijar("POST", "/api/diario", con_estado(200, "{}"));
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::enviado);
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::enviado);
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::nada);
  auto pedidos = backend.pedidos_a("POST", "/api/diario");
  // Two refused requests and two accepted ones; the attempt that returned nada made none. Indices
  // 2 and 3 are therefore the accepted ones.
  ASSERT_EQ(pedidos.size(), 4u);
  EXPECT_EQ(pedidos[2].json()["lineas"][0]["evento"], "prueba.a");
  EXPECT_EQ(pedidos[3].json()["lineas"][0]["evento"], "prueba.b");
}

// Sent, but the batch could not be rewritten without what went: the attempt counts as failed (so
// the sender backs off) and the remainder is kept; the sent part goes again later, nothing is lost.
TEST(DiarioEnvio, UnLoteQueNoSePuedeReescribirCuentaComoFallido) {
  prueba::BackendSimulado backend;
  backend.fijar("POST", "/api/diario", con_estado(200, "{}"));
  Envio e([&] { return datos_para(backend.url()); });
  // More than one upload's worth, so that 50 records remain and the batch file has to be
  // rewritten. With 200 or fewer nothing would remain to write back.
  for (int i = 0; i < 250; ++i) e.d->registrar(Nivel::info, "prueba.resto", Json{{"i", i}});
  fs::path temporal = e.enviando();
  temporal += ".tmp";
  fs::create_directories(temporal);  // where the rewrite would go: it cannot be written
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::fallido);
  EXPECT_EQ(e.d->ultimo_fallo(), "enviado, pero no se pudo reescribir el lote");
  // All 250 are still there, including the 200 the backend has accepted, so the next attempt sends
  // those same 200 again.
  EXPECT_EQ(prueba::registros_de(e.enviando()).size(), 250u);

  fs::remove(temporal);
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::enviado);
  // With the path free again the rewrite succeeds and leaves 250 - 200 = 50.
  EXPECT_EQ(prueba::registros_de(e.enviando()).size(), 50u);
}

TEST(DiarioEnvio, SinRespuestaDelServidorElLoteQueda) {
  Envio e([] { return datos_para("http://127.0.0.1:9"); });  // nothing listens on the discard port
  e.d->registrar(Nivel::info, "prueba.a", nullptr);
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::fallido);
  EXPECT_FALSE(e.d->ultimo_fallo().empty());
  EXPECT_EQ(prueba::registros_de(e.enviando()).size(), 1u);
  // Only a refused credential turns the journal off; a missing answer leaves it on for another
  // try.
  EXPECT_TRUE(e.d->activo());
}

TEST(DiarioEnvio, UnaCredencialRechazadaApagaElDiarioYBorraAmbosArchivos) {
  // A refused journal stays off, so each status gets its own backend and its own journal.
  for (int estado : {401, 403}) {
    prueba::BackendSimulado backend;
    backend.fijar("POST", "/api/diario", con_estado(estado, "{}"));
    Envio e([&] { return datos_para(backend.url()); });
    // The journal makes its folder with its first record, and the leftover batch has to be there
    // before that.
    fs::create_directories(e.carpeta);
    { std::ofstream(e.enviando()) << "{\"seq\":7,\"t\":1,\"nivel\":\"info\",\"evento\":\"viejo\",\"datos\":null}\n"; }
    // This record goes to the pending file while the old batch fills the other one, so both files
    // exist when the refusal comes and both removals are really tested.
    e.d->registrar(Nivel::info, "prueba.a", nullptr);
    e.d->iniciar_remitente();
    ASSERT_TRUE(e.reloj->esperar_espera(1));
    e.reloj->avanzar(30s);

    // The checks that follow do not poll, so the failure text and the removal of both files must
    // already be visible once activo() is seen to be false.
    ASSERT_TRUE(prueba::hasta_que([&] { return !e.d->activo(); })) << estado;
    EXPECT_EQ(e.d->ultimo_fallo(), "credencial del diario rechazada (" + std::to_string(estado) + ")");
    EXPECT_FALSE(fs::exists(e.pendiente()));
    EXPECT_FALSE(fs::exists(e.enviando()));
    // Off for the rest of the run: later records are not written, no upload is tried again.
    e.d->registrar(Nivel::error, "prueba.despues", nullptr);
    e.d->contar_llamada_api({"POST", "/api/x", true, 500, 3, std::nullopt});
    EXPECT_FALSE(fs::exists(e.pendiente()));
    EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::nada);
    EXPECT_EQ(backend.pedidos_a("POST", "/api/diario").size(), 1u);
    e.revisar_que_no_quedo_la_credencial();
  }
}

TEST(DiarioEnvio, UnRegistroDeErrorDespiertaAlRemitente) {
  prueba::BackendSimulado backend;
  backend.fijar("POST", "/api/diario", con_estado(200, "{}"));
  Envio e([&] { return datos_para(backend.url()); });
  // Before the sender starts, an error record only goes to the file.
  e.d->registrar(Nivel::error, "prueba.antes", nullptr);
  e.d->iniciar_remitente();
  ASSERT_TRUE(e.reloj->esperar_espera(1));
  e.d->registrar(Nivel::warn, "prueba.aviso", nullptr);
  // An upload that must not happen gives nothing to wait for, so the case allows a short stretch
  // of real time for a wrong wake-up to show itself.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(backend.pedidos_a("POST", "/api/diario").empty());

  // The clock never moves: only the wake-up can start this upload.
  e.d->registrar(Nivel::error, "prueba.error", nullptr);
  auto pedido = backend.esperar_pedido("POST", "/api/diario");
  ASSERT_TRUE(pedido);
  // The wake-up starts an ordinary attempt, which takes the whole pending file and not just the
  // error record.
  EXPECT_EQ(prueba::eventos_de(pedido->json()["lineas"]),
            (std::vector<std::string>{"prueba.antes", "prueba.aviso", "prueba.error"}));
  ASSERT_TRUE(e.reloj->esperar_espera(2));
  // The clock notes the length asked for, so the wait that was cut short still appears as 30 s,
  // and the one after the upload is 30 s again.
  EXPECT_EQ(e.reloj->esperas(), (std::vector<std::chrono::milliseconds>{30s, 30s}));
}

TEST(DiarioEnvio, UnIntentoQueTerminaTardeNoTocaElLoteQueOtroYaResolvio) {
  // The panic capture may run an attempt while the sender's is still waiting for its answer.
  std::promise<void> entro, seguir;
  std::atomic<int> llamadas{0};
  Envio e([] { return datos_para("http://127.0.0.1:9"); },
          [&](const std::string&, const std::string& cuerpo, const std::string&) {
            // The call number picks the answer: the first is held and then gets 200, the second
            // gets 200 at once, and the third must carry the new record and gets 503.
            int n = ++llamadas;
            if (n == 1) {
              entro.set_value();
              seguir.get_future().wait();
              return diario::RespuestaDeSubida{200, {}};
            }
            if (n == 2) return diario::RespuestaDeSubida{200, {}};
            EXPECT_NE(cuerpo.find("prueba.segundo"), std::string::npos);
            return diario::RespuestaDeSubida{503, {}};
          });
  e.d->registrar(Nivel::info, "prueba.primero", nullptr);
  std::thread lento([&] { EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::enviado); });
  entro.get_future().wait();
  // This call has to get through while the first is still inside its upload. If the journal kept a
  // lock during the upload, the test would hang here.
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::enviado);  // the same batch, settled first
  e.d->registrar(Nivel::info, "prueba.segundo", nullptr);
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::fallido);  // a new batch, left for later
  // The late 200 is released only once the batch file holds prueba.segundo. If the first attempt
  // then cleaned up by path alone, it would delete a record that was never accepted.
  seguir.set_value();
  lento.join();
  ASSERT_TRUE(fs::exists(e.enviando()));
  EXPECT_EQ(prueba::eventos_de(prueba::registros_de(e.enviando())), std::vector<std::string>{"prueba.segundo"});
}

TEST(DiarioEnvio, LasLineasQueNoSonJsonSeDescartan) {
  std::vector<Json> subidos;
  Envio e([] { return datos_para("http://127.0.0.1:9", ""); },
          [&](const std::string& direccion, const std::string& cuerpo, const std::string& cred) {
            EXPECT_EQ(direccion, "http://127.0.0.1:9/api/diario");
            EXPECT_EQ(cred, credencial);
            subidos.push_back(*leer_json(cuerpo));
            return diario::RespuestaDeSubida{200, {}};
          });
  fs::create_directories(e.carpeta);
  {
    std::ofstream f(e.pendiente(), std::ios::binary);
    // Of these lines only 1 and 3 can be read. Plain text, blanks, an empty line and the object
    // without its closing brace are dropped, and they do not stop the lines after them from being
    // sent.
    f << "{\"seq\":1,\"evento\":\"uno\"}\n"
         "no es json\n"
         "   \n"
         "\n"
         "{\"seq\":2,\"evento\":\"cortado\"\n"
         "{\"seq\":3,\"evento\":\"tres\"}";  // the last line without its line feed still counts
  }
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::enviado);
  ASSERT_EQ(subidos.size(), 1u);
  EXPECT_EQ(prueba::eventos_de(subidos[0]["lineas"]), (std::vector<std::string>{"uno", "tres"}));
  EXPECT_FALSE(subidos[0].contains("negocioId"));
  EXPECT_FALSE(fs::exists(e.enviando()));

  // A batch with nothing readable is thrown away without an upload.
  { std::ofstream(e.enviando()) << "basura\n{\n"; }
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::nada);
  EXPECT_FALSE(fs::exists(e.enviando()));
  // An empty pending file is nothing to send, and stays where it is.
  { std::ofstream f(e.pendiente()); }
  EXPECT_EQ(e.d->intentar_envio(), ResultadoDeIntento::nada);
  EXPECT_TRUE(fs::exists(e.pendiente()));
  EXPECT_EQ(subidos.size(), 1u);
}

TEST(DiarioEnvio, ElSobreTomaLaDireccionYElNegocioDeLaConfiguracion) {
  prueba::EntornoDePrueba entorno;
  entorno.configurar("http://127.0.0.1:8080/", std::string("tok-secreto"), "u-1", "  n-42  ");
  const char* anterior = std::getenv("XDG_CONFIG_HOME");
  // The value is copied because the setenv below may invalidate the pointer that getenv returned.
  // An unset variable is kept apart from an empty one, so that it can be unset again.
  std::optional<std::string> guardado = anterior ? std::optional<std::string>(anterior) : std::nullopt;
  // The variable belongs to the whole process, so both readings of the configuration happen
  // between this line and the restore, and the checks wait until after it.
  setenv("XDG_CONFIG_HOME", entorno.variables().at("XDG_CONFIG_HOME").c_str(), 1);
  diario::DatosDeEnvio d = datos_de_envio_del_programa();
  entorno.configurar("http://127.0.0.1:8080");
  diario::DatosDeEnvio sin_sesion = datos_de_envio_del_programa();
  if (guardado) setenv("XDG_CONFIG_HOME", guardado->c_str(), 1); else unsetenv("XDG_CONFIG_HOME");

  EXPECT_EQ(d.url_backend, "http://127.0.0.1:8080");
  EXPECT_EQ(d.negocio_id, "n-42");
  // "s_" and 16 more characters make 18.
  EXPECT_TRUE(d.sesion.starts_with("s_") && d.sesion.size() == 18) << d.sesion;
  EXPECT_EQ(sin_sesion.negocio_id, "");
  Json sobre = diario::sobre_de_envio(5, d, {});
  EXPECT_EQ(sobre["negocioId"], "n-42");
  EXPECT_FALSE(diario::sobre_de_envio(5, sin_sesion, {}).contains("negocioId"));
  // The configuration read above holds this session token, and no part of the envelope may repeat
  // it.
  EXPECT_EQ(sobre.dump().find("tok-secreto"), std::string::npos);
}

}  // namespace
}  // namespace vantel
