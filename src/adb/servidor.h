// The adb server on this computer: starting it, checking that it answers, recognising another
// program that holds its port, and turning every failure into one status record with a cause
// code and the operator's texts. The phone listing and the watcher share this vocabulary.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "adb/ejecutor.h"
#include "base/comandos.h"
#include "base/json.h"

namespace vantel::adb {

// The state of the cable link (also the reply of `estado_adb` and the `adb-fallo` payload).
struct EstadoAdb {
  bool ok = false;
  std::string causa;     // "listo", "puerto-tomado", "sin-programa", "colgado", "no-responde"
  std::string titulo;    // empty when ok
  std::string texto;     // what happened; empty when ok
  std::string queHacer;  // what the operator should do; empty when ok
  std::string detalle;   // the technical text behind the failure; empty when ok
  std::string version;   // first line of `adb version` when ok
};

// The record as JSON, members in their fixed order.
Json a_json(const EstadoAdb& estado);

// The "puerto-tomado" record when the text shows another program on the adb port.
std::optional<EstadoAdb> detectar_conflicto(std::string_view texto);

// The record for a failed adb run; a conflict seen in its text wins over the kind of failure.
EstadoAdb fallo_de_adb(const ErrorAdb& error);

// Starts the server when needed and checks that it answers.
EstadoAdb asegurar_servidor();

// `preparar_adb`: the version text, or the operator's text (what happened, a blank line, what
// to do).
Resultado<std::string, std::string> preparar_adb();

// `reintentar_adb`: stops the server, forgets every phone, starts it again; answers as
// `preparar_adb`.
Resultado<std::string, std::string> reintentar_adb();

// The operator's text of a failure record: `texto`, a blank line, `queHacer`, trimmed.
std::string texto_de_fallo(const EstadoAdb& estado);

// What a restart must forget besides the server: the phone listing registers the emptying of
// its cache here. Replaces any earlier registration.
void al_reiniciar_el_servidor(std::function<void()> olvidar_telefonos);

// `estado_adb`, `preparar_adb`, `reintentar_adb`.
void registrar_comandos_servidor_adb(Despachador& despachador);

}  // namespace vantel::adb
