/*
 * Runs one sign-in with the OAuth authorization-code flow and PKCE, ending with the account's
 * number and email. The attempt opens a local listener, builds the authorization address around
 * its port, opens the browser and waits for a detached thread to deliver the code through a
 * promise. The code is then exchanged for an ID token, whose payload supplies the account. Port
 * and verifier are made early and needed again in the exchange, so they must stay the same
 * throughout.
 */
#include "google/conexion.h"

#include <future>
#include <memory>
#include <thread>

#include "base/texto.h"
#include "diario/diario.h"
#include "google/intercambio.h"
#include "google/pkce.h"
#include "google/textos.h"
#include "plataforma/plataforma.h"

namespace vantel::google {

namespace {

constexpr int cola_de_escucha = 128;

// application/x-www-form-urlencoded: every byte but the unreserved ones as %XX.
std::string codificar_formulario(std::string_view valor) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : valor) {
    bool libre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (libre) {
      r += static_cast<char>(c);
    } else {
      r += '%';
      // High half first: `/` is 0x2F and becomes `%2F`. `c` is unsigned, so bytes from 0x80 up
      // still give an index from 0 to 15.
      r += hex[c >> 4];
      r += hex[c & 15];
    }
  }
  return r;
}

// The listener thread and the attempt share this; whichever lives longer frees it.
struct Espera {
  std::promise<ResultadoDelCanal> resultado;
  std::atomic<bool> abandonado{false};
};

}  // namespace

// Fills the first two `{}` from left to right. Inserted values are not scanned, so a `{}` inside
// `a` stays as text and does not take `b`; a third `{}` is copied as it stands.
std::string con(std::string_view plantilla, std::string_view a, std::string_view b) {
  std::string r;
  std::string_view valores[] = {a, b};
  std::size_t siguiente = 0;
  std::size_t i = 0;
  while (i < plantilla.size()) {
    if (siguiente < 2 && plantilla.compare(i, 2, "{}") == 0) {
      r += valores[siguiente++];
      i += 2;
    } else {
      r += plantilla[i++];
    }
  }
  return r;
}

std::string direccion_de_vuelta(std::uint16_t puerto) { return "http://127.0.0.1:" + std::to_string(puerto); }

std::string direccion_de_autorizacion(std::string_view url_autorizacion, std::string_view cliente_id,
                                      std::uint16_t puerto, std::string_view desafio, std::string_view estado) {
  std::string vuelta;
  for (char c : direccion_de_vuelta(puerto)) {
    if (c == ':') {
      vuelta += "%3A";
    } else if (c == '/') {
      vuelta += "%2F";
    } else {
      vuelta += c;
    }
  }
  return std::string(url_autorizacion) + "?client_id=" + std::string(cliente_id) + "&redirect_uri=" + vuelta +
         "&response_type=code&scope=openid%20email&code_challenge=" + std::string(desafio) +
         "&code_challenge_method=S256&state=" + std::string(estado) + "&prompt=select_account";
}

// `redirect_uri` has to be the very address used in the authorization request, and `verificador`
// the one whose challenge went with it, or the exchange is refused.
std::string cuerpo_de_token(std::string_view codigo, const ClienteGoogle& cliente, std::string_view verificador,
                            std::uint16_t puerto) {
  return "code=" + codificar_formulario(codigo) + "&client_id=" + codificar_formulario(cliente.id) +
         "&client_secret=" + codificar_formulario(cliente.secreto) +
         "&code_verifier=" + codificar_formulario(verificador) + "&grant_type=authorization_code" +
         "&redirect_uri=" + codificar_formulario(direccion_de_vuelta(puerto));
}

// The order decides which failure is reported: a 400 with `{"error":"invalid_grant"}` gives that
// error, since the body is looked at before the status. A body that is not JSON fails even with a
// 200.
Resultado<std::string> id_token_de_respuesta(long estado, std::string_view cuerpo) {
  auto j = leer_json(cuerpo);
  // What Google sent is not repeated: a broken answer may still hold a token.
  if (!j) {
    return unexpected(con(textos::no_se_entiende, "HTTP " + std::to_string(estado) + ", " +
                                                      std::to_string(cuerpo.size()) + " bytes que no son JSON"));
  }
  if (j->is_object()) {
    auto error = j->find("error");
    if (error != j->end() && error->is_string()) {
      auto descripcion = j->find("error_description");
      std::string detalle = descripcion != j->end() && descripcion->is_string() ? descripcion->get<std::string>()
                                                                                : std::string(textos::sin_detalle);
      return unexpected(con(textos::rechazado_con_detalle, error->get<std::string>(), detalle));
    }
  }
  if (estado < 200 || estado > 299) return unexpected(con(textos::codigo_inesperado, std::to_string(estado)));
  if (j->is_object()) {
    auto id = j->find("id_token");
    if (id != j->end() && id->is_string()) return id->get<std::string>();
  }
  return unexpected(std::string(textos::sin_identidad));
}

Resultado<CuentaGoogle> cuenta_de_id_token(std::string_view id_token) {
  auto fallo = [] { return unexpected(std::string(textos::sin_identificador)); };
  std::size_t primero = id_token.find('.');
  if (primero == std::string_view::npos) return fallo();
  std::size_t segundo = id_token.find('.', primero + 1);
  if (segundo == std::string_view::npos) return fallo();
  // The payload lies between the first two dots. A JWT leaves out the base64 padding, so it is put
  // back up to a multiple of four: 10 characters gain two `=`, 12 gain none.
  std::string carga(id_token.substr(primero + 1, segundo - primero - 1));
  while (carga.size() % 4 != 0) carga += '=';
  auto bytes = desde_base64url(carga);
  if (!bytes) return fallo();
  auto j = leer_json(*bytes);
  if (!j || !j->is_object()) return fallo();
  auto sub = j->find("sub");
  if (sub == j->end() || !sub->is_string()) return fallo();
  CuentaGoogle cuenta;
  cuenta.numero = sub->get<std::string>();
  // The email is optional, unlike `sub`: without it the account is still returned.
  auto correo = j->find("email");
  if (correo != j->end() && correo->is_string()) cuenta.correo = correo->get<std::string>();
  return cuenta;
}

Json json_de_cuenta(const CuentaGoogle& cuenta) { return Json{{"numero", cuenta.numero}, {"correo", cuenta.correo}}; }

Resultado<CuentaGoogle> conectar_cuenta_google(const ClienteGoogle& cliente, const AbrirNavegador& abrir,
                                               const PlazosDelCanal& plazos) {
  diario_registrar(Nivel::info, "google.conectar.inicio", Json());
  auto inicio = std::chrono::steady_clock::now();
  auto ms = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  };
  auto fallar = [&](std::string motivo) -> Resultado<CuentaGoogle> {
    diario_registrar(Nivel::warn, "google.conectar.fallo", Json{{"ms", ms()}, {"motivo", motivo}});
    return unexpected(std::move(motivo));
  };

  // Trimmed once and used in both requests, so the id in the exchange matches the one in the
  // authorization address.
  std::string cliente_id(texto::recortar(cliente.id));
  if (cliente_id.empty()) return fallar(std::string(textos::sin_credenciales));

  // The listener comes before the address and the browser because its port is part of the redirect
  // address.
  auto escucha = plataforma::EscuchaLoopback::abrir(cola_de_escucha);
  if (!escucha) return fallar(con(textos::canal_no_abre, escucha.error()));
  std::uint16_t puerto = escucha->puerto();
  diario_registrar(Nivel::info, "google.canal_abierto", Json{{"puerto", puerto}});

  auto secretos = nuevos_secretos();
  if (!secretos) return fallar(con(textos::sin_azar, secretos.error()));

  std::string autorizacion =
      direccion_de_autorizacion(cliente.url_autorizacion, cliente_id, puerto, secretos->desafio, secretos->estado);
  if (auto abierto = abrir(autorizacion); !abierto) return fallar(abierto.error());

  auto espera = std::make_shared<Espera>();
  std::future<ResultadoDelCanal> resultado = espera->resultado.get_future();
  try {
    // Detached: after a time-out here the thread sees `abandonado` and closes the listener by
    // itself, so a late browser finds nobody listening.
    std::thread([espera, escucha = std::move(*escucha), estado = secretos->estado, plazos]() mutable {
      // `espera` is captured by value, so the promise is still there if this runs after a
      // time-out; the result then goes unread.
      espera->resultado.set_value(atender_canal(std::move(escucha), estado, plazos, espera->abandonado));
    }).detach();
  } catch (const std::system_error&) {
    return fallar(std::string(textos::canal_no_prepara));
  }
  // The thread counts the same span on its own and may be inside a read when this one ends, so it
  // is not waited for: it sees the flag at its next look between connections.
  if (resultado.wait_for(plazos.espera) != std::future_status::ready) {
    espera->abandonado = true;
    return fallar(std::string(textos::sin_tiempo));
  }
  ResultadoDelCanal codigo = resultado.get();
  if (!codigo) return fallar(codigo.error());

  ClienteGoogle para_token = cliente;
  para_token.id = cliente_id;
  auto respuesta = enviar_formulario(cliente.url_token, cuerpo_de_token(*codigo, para_token, secretos->verificador, puerto));
  if (!respuesta) return fallar(std::string(textos::sin_conexion));
  auto id_token = id_token_de_respuesta(respuesta->estado, respuesta->cuerpo);
  if (!id_token) return fallar(id_token.error());
  auto cuenta = cuenta_de_id_token(*id_token);
  if (!cuenta) return fallar(cuenta.error());
  diario_registrar(Nivel::info, "google.conectar.ok", Json{{"ms", ms()}});
  return cuenta;
}

void registrar_comandos_google(Despachador& d, AbrirNavegador abrir) {
  // The handler runs after this function has returned, so it keeps its own copy of `abrir`. It
  // holds its thread until the browser answers or the wait runs out, and passes a failure's text
  // on unchanged.
  d.registrar({"conectar_cuenta_google", Hilo::tarea, {}, [abrir](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                 auto cuenta = conectar_cuenta_google(cliente_de_la_compilacion(), abrir);
                 if (!cuenta) return unexpected(cuenta.error());
                 return json_de_cuenta(*cuenta);
               }});
}

}  // namespace vantel::google
