/*
 * Waits on the loopback listener for the redirect and turns its request line into the
 * authorization code or a failure text. Each connection served takes the same path: read one line,
 * pick `code`, `state` and `error` out of its query, compare the state, answer, close. A request
 * with neither code nor error gets a 404 and the wait goes on. The deadline, the `abandonado` flag
 * and a cap on connections bound the loop.
 */
#include "google/canal.h"

#include <openssl/crypto.h>

#include <thread>

#include "base/texto.h"
#include "base/url.h"
#include "google/textos.h"

namespace vantel::google {

namespace {

bool es_blanco_ascii(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The second white-space-separated word.
std::string_view destino_de(std::string_view linea) {
  // `GET /?code=a HTTP/1.1` gives `/?code=a`; a line with fewer than two words gives an empty
  // target, not an error.
  std::size_t i = 0;
  auto saltar_blancos = [&] {
    while (i < linea.size() && es_blanco_ascii(linea[i])) ++i;
  };
  auto saltar_palabra = [&] {
    while (i < linea.size() && !es_blanco_ascii(linea[i])) ++i;
  };
  saltar_blancos();
  saltar_palabra();
  saltar_blancos();
  std::size_t inicio = i;
  saltar_palabra();
  return linea.substr(inicio, i - inicio);
}

std::string decodificar_valor(std::string_view valor) {
  std::string mas(valor);
  for (char& c : mas) {
    // Must come before the percent decoding: `a+b%2Bc` becomes `a b+c`, whereas the other order
    // would turn the encoded plus into a blank too.
    if (c == '+') c = ' ';
  }
  return texto::utf8_con_reemplazo(url::decodificar_porcentajes(mas));
}

// The sizes are compared first because the comparison reads `esperado.size()` bytes from both. Its
// time does not depend on where the bytes differ, so it tells nothing about the expected state.
bool mismo_estado(const std::string& recibido, const std::string& esperado) {
  return recibido.size() == esperado.size() && CRYPTO_memcmp(recibido.data(), esperado.data(), esperado.size()) == 0;
}

std::string sin_cuerpo(std::string_view estado) {
  return "HTTP/1.1 " + std::string(estado) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace

Vuelta leer_vuelta(std::string_view linea) {
  Vuelta v;
  std::string_view destino = destino_de(linea);
  std::size_t pregunta = destino.find('?');
  if (pregunta == std::string_view::npos) return v;
  for (std::string_view pieza : url::partir(destino.substr(pregunta + 1), '&')) {
    std::size_t igual = pieza.find('=');
    std::string_view nombre = pieza.substr(0, igual);
    // A member without `=` counts as present with an empty value: `code` alone still sets
    // `codigo`, which is not the same as leaving it unset.
    std::string_view valor = igual == std::string_view::npos ? std::string_view() : pieza.substr(igual + 1);
    if (nombre == "code") {
      v.codigo = decodificar_valor(valor);
    } else if (nombre == "state") {
      v.estado = decodificar_valor(valor);
    } else if (nombre == "error") {
      v.error = decodificar_valor(valor);
    }
  }
  return v;
}

std::string respuesta_con_pagina(bool conectada) {
  std::string_view t = conectada ? textos::conectada_titulo : textos::no_conectada_titulo;
  std::string_view p = conectada ? textos::conectada_texto : textos::no_conectada_texto;
  std::string pagina = "<!doctype html><meta charset=utf-8><title>" + std::string(t) +
                       "</title><body style=\"font-family:system-ui;display:grid;place-items:center;height:100vh;"
                       "margin:0;color:#12161c\"><div style=\"text-align:center\"><h1 style=\"font-size:20px\">" +
                       std::string(t) + "</h1><p style=\"color:#7c8695\">" + std::string(p) + "</p></div>";
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(pagina.size()) + "\r\nConnection: close\r\n\r\n" + pagina;
}

std::string respuesta_no_coincide() { return sin_cuerpo("400 Bad Request"); }
std::string respuesta_no_encontrado() { return sin_cuerpo("404 Not Found"); }

ResultadoDelCanal atender_canal(plataforma::EscuchaLoopback escucha, const std::string& estado,
                                const PlazosDelCanal& plazos, const std::atomic<bool>& abandonado) {
  auto limite = std::chrono::steady_clock::now() + plazos.espera;
  // Accepting must not block: the loop has to come round every `pausa` to look at the deadline and
  // at `abandonado`.
  if (!escucha.sin_bloqueo()) return unexpected(std::string(textos::canal_no_prepara));
  int servidas = 0;
  // The answer goes out first; whatever the browser does with it does not change the outcome.
  auto contestar = [&](plataforma::ConexionTcp& c, const std::string& respuesta) {
    (void)c.enviar(respuesta);
    c.cerrar(plazos.cierre);
  };
  while (std::chrono::steady_clock::now() < limite) {
    if (abandonado.load()) return unexpected(std::string(textos::sin_tiempo));
    auto aceptada = escucha.aceptar();
    if (!aceptada) return unexpected(con(textos::navegador_no_volvio, aceptada.error()));
    if (!aceptada->has_value()) {
      std::this_thread::sleep_for(plazos.pausa);
      continue;
    }
    plataforma::ConexionTcp conexion = std::move(**aceptada);
    // Checked before counting: with a cap of 20, the twenty-first connection is closed unread and
    // the wait ends.
    if (servidas == conexiones_servidas) {
      conexion.cerrar(std::chrono::milliseconds(0));
      return unexpected(std::string(textos::sin_resultado));
    }
    ++servidas;
    if (auto b = conexion.bloqueante(plazos.lectura); !b) return unexpected(con(textos::lectura_fallida, b.error()));
    auto leido = conexion.leer_linea(tope_linea);
    if (!leido) return unexpected(con(textos::lectura_fallida, leido.error()));
    std::string_view linea = *leido;
    linea = linea.substr(0, linea.find('\n'));
    Vuelta v = leer_vuelta(linea);
    if (!v.codigo && !v.error) {
      contestar(conexion, respuesta_no_encontrado());
      continue;
    }
    // The state is checked before the code or the error is believed, so a request without this
    // attempt's state cannot complete it, though it does end it.
    if (!v.estado || !mismo_estado(*v.estado, estado)) {
      contestar(conexion, respuesta_no_coincide());
      return unexpected(std::string(textos::no_coincide));
    }
    contestar(conexion, respuesta_con_pagina(v.codigo.has_value()));
    if (v.codigo) return std::move(*v.codigo);
    // Reached only without a code, so `error` holds a value here. A request with both counts as
    // connected.
    if (*v.error == "access_denied") return unexpected(std::string(textos::cancelado));
    return unexpected(con(textos::rechazado, *v.error));
  }
  return unexpected(std::string(textos::sin_tiempo));
}

}  // namespace vantel::google
