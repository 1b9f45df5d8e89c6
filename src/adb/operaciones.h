// The operations that change a phone: install and remove the company agent, make it the
// phone's device owner, and talk to its enrollment receiver by broadcast (hand it the ticket, or
// ask whether the phone is enrolled). Android's English failure output is turned into the
// operator's Spanish text by ordered keyword tables.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "adb/ejecutor.h"
#include "base/aplicacion.h"
#include "base/json.h"
#include "base/resultado.h"

namespace vantel::adb {

// ---- Progress of an enrollment (event `alta-progreso`) ----

struct ProgresoAlta {
  std::string serial;
  std::string etapa;
  std::string texto;
  unsigned intento = 1;
};
Json a_json(const ProgresoAlta& progreso);

// Where a long operation reports its progress.
using AvisoDeProgreso = std::function<void(const ProgresoAlta&)>;
// Emits each progress as the `alta-progreso` event of the application.
AvisoDeProgreso avisar_por_evento(ManejadorAplicacion app);

// ---- Package ----

// `install -t -r -g`; an adb that does not know "-g" is asked again without it. Success needs
// "Success" in the output; a run without it is a failure carrying that output.
Resultado<void, ErrorAdb> instalar_agente(std::string_view serial, const std::filesystem::path& ruta_apk);
std::string explicar_fallo_de_instalacion(std::string_view texto);
// The installed copy must be removed before a new one can go in.
bool pide_desinstalar_primero(std::string_view texto);

bool desinstalar_agente(std::string_view serial);
// When the first attempt fails, waits up to 30 s for the phone and tries once more.
bool desinstalar_agente_con_espera(std::string_view serial);

// ---- Device owner ----

// The trimmed standard output on success.
Resultado<std::string, ErrorAdb> hacer_dueno(std::string_view serial);
std::string explicar_fallo_de_dueno(std::string_view texto);

// ---- The enrollment receiver ----

// The enrollment broadcast with three extra arguments (type flag, name, value).
Resultado<SalidaAdb, ErrorAdb> enviar_al_agente(std::string_view serial, const std::array<std::string, 3>& extras);

// The broadcast's result code, e.g. 2 from "Broadcast completed: result=2, data=…".
std::optional<std::int32_t> leer_resultado_de_difusion(std::string_view texto);

enum class Entrega { entregado, ya_registrado, boleto_invalido, sin_respuesta };
std::string_view nombre_de_entrega(Entrega entrega);

// Hands the ticket to the agent: up to three attempts, waiting for a cut cable (reported as
// `esperando-cable`). The ticket never reaches a log: it is written "[boleto]".
Entrega entregar_boleto(std::string_view serial, std::string_view boleto, const AvisoDeProgreso& avisar);

struct RespuestaDeAlta {
  enum class Tipo { registrado, rechazado, desconocido };
  Tipo tipo = Tipo::desconocido;
  std::optional<std::string> motivo;  // only for `rechazado`, when the agent gave one
};
// Asks the agent whether the phone holds a registration; an adb failure goes to the caller.
Resultado<RespuestaDeAlta, ErrorAdb> preguntar_alta(std::string_view serial);

// The text with every occurrence of the ticket written "[boleto]".
std::string ocultar_boleto(std::string_view texto, std::string_view boleto);

}  // namespace vantel::adb
