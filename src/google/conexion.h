// The Google account connection (`conectar_cuenta_google`): the OAuth 2.0 authorization-code
// flow for installed applications. The operator signs in in the system browser, the redirect
// comes back to a one-shot listener on 127.0.0.1, PKCE (S256) and a random `state` guard the
// exchange, and the account's identity is read from the ID token of the token answer. Only the
// account's number and e-mail come out; no Google token is kept.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/comandos.h"
#include "base/json.h"
#include "base/resultado.h"
#include "google/canal.h"

namespace vantel::google {

// The program's OAuth client and Google's two endpoints. The build's own values come from the
// build settings; tests aim the flow at stand-ins.
struct ClienteGoogle {
  std::string id;
  std::string secreto;
  std::string url_autorizacion;
  std::string url_token;
};
ClienteGoogle cliente_de_la_compilacion();

// Opens an address in the system browser without waiting for it (`abrir_url`); failure: the
// operator text.
using AbrirNavegador = std::function<Hecho(std::string_view direccion)>;

struct CuentaGoogle {
  std::string numero;  // the ID token's `sub`
  std::string correo;  // its `email`, empty when absent
};

// `http://127.0.0.1:<port>`.
std::string direccion_de_vuelta(std::uint16_t puerto);

// The authorization address: the endpoint, then the query with the client identifier as given
// and the redirect address with `:` and `/` percent-encoded.
std::string direccion_de_autorizacion(std::string_view url_autorizacion, std::string_view cliente_id,
                                      std::uint16_t puerto, std::string_view desafio, std::string_view estado);

// The form-encoded body of the token request.
std::string cuerpo_de_token(std::string_view codigo, const ClienteGoogle& cliente, std::string_view verificador,
                            std::uint16_t puerto);

// The token endpoint's answer judged: the ID token, or the failure text.
Resultado<std::string> id_token_de_respuesta(long estado, std::string_view cuerpo);

// The account named by an ID token's payload (its signature is not checked: the token comes
// straight from the token endpoint over TLS).
Resultado<CuentaGoogle> cuenta_de_id_token(std::string_view id_token);

// The whole attempt, with its journal records. Blocks up to the listener's wait.
Resultado<CuentaGoogle> conectar_cuenta_google(const ClienteGoogle& cliente, const AbrirNavegador& abrir,
                                               const PlazosDelCanal& plazos = {});

Json json_de_cuenta(const CuentaGoogle& cuenta);

// `conectar_cuenta_google`, opening the sign-in page with `abrir` (the program passes its link opener).
void registrar_comandos_google(Despachador& despachador, AbrirNavegador abrir);

}  // namespace vantel::google

namespace vantel {
using google::registrar_comandos_google;
}
