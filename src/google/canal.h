// The way back from the browser: a one-shot HTTP listener on 127.0.0.1 that waits for Google's
// redirect, answers the browser with a small page and hands over the authorization code.
#pragma once
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/resultado.h"
#include "plataforma/plataforma.h"

namespace vantel::google {

inline constexpr int conexiones_servidas = 20;
inline constexpr std::size_t tope_linea = 8192;

struct PlazosDelCanal {
  std::chrono::milliseconds espera{std::chrono::seconds(300)};  // for the browser's answer
  std::chrono::milliseconds pausa{120};                         // between looks when none is pending
  std::chrono::milliseconds lectura{std::chrono::seconds(10)};  // for one request line
  std::chrono::milliseconds cierre{std::chrono::seconds(1)};    // for the browser to close after the answer
};

// The members of the redirect that matter, values decoded.
struct Vuelta {
  std::optional<std::string> codigo;
  std::optional<std::string> estado;
  std::optional<std::string> error;
};

// The query of a request line's target (its second white-space-separated word): after the first
// `?`, split at `&`, each member at its first `=`; values decoded (`+` → blank, `%XX` → byte,
// any other `%` kept, then UTF-8 with invalid sequences replaced). A later repetition wins.
Vuelta leer_vuelta(std::string_view linea_de_pedido);

// The complete answers written to the browser.
std::string respuesta_con_pagina(bool conectada);  // 200 with the page
std::string respuesta_no_coincide();               // 400, no body
std::string respuesta_no_encontrado();             // 404, no body

// What the listener ends with: the code, or the failure text.
using ResultadoDelCanal = Resultado<std::string>;

// Serves connections on `escucha` (which it closes when it ends) until one carries the answer
// for `estado`, the deadline passes, or `abandonado` is set.
ResultadoDelCanal atender_canal(plataforma::EscuchaLoopback escucha, const std::string& estado,
                                const PlazosDelCanal& plazos, const std::atomic<bool>& abandonado);

}  // namespace vantel::google
