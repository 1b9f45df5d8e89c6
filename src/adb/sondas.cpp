/*
 * Puts questions to a phone by building `adb shell` command lines for its serial, running them
 * through the given executor and passing the output to the `lectura` readers where it needs
 * interpreting. The probes that only read share a helper that turns a failed run into an empty
 * optional, which each maps to its own unknown answer. Two probes also change the phone, granting
 * usage access and adding a whitelist entry. Both judge success by asking the phone afterwards,
 * not by how the change itself ended.
 */
#include "adb/sondas.h"

#include <array>

#include "adb/agente.h"
#include "adb/sondas_lectura.h"
#include "base/texto.h"
#include "diario/bitacora.h"

namespace vantel::adb {

namespace {

constexpr unsigned kCorto = 12;  // quick shell questions
constexpr unsigned kLargo = 60;  // dumpsys of the device policy and of a package

// Android knows the usage-stats operation under either name, depending on its version.
constexpr std::array<std::string_view, 2> kOperacionesDeUso = {"android:get_usage_stats", "GET_USAGE_STATS"};

// adb joins the words after `shell` with spaces and the phone's shell parses the result, so
// passing a part as a separate argument does not quote it. `leer_modelo` relies on this to send
// three commands in one string.
std::vector<std::string> en_el_telefono(std::string_view serial, std::initializer_list<std::string_view> comando) {
  std::vector<std::string> args = {"-s", std::string(serial), "shell"};
  for (auto parte : comando) args.emplace_back(parte);
  return args;
}

// The standard output of a successful run, decoded; nullopt when the run failed.
std::optional<std::string> salida_si_anduvo(const Ejecutor& ejecutar, std::string_view serial,
                                            std::initializer_list<std::string_view> comando, unsigned limite) {
  // Standard error is dropped here. The probes that have to see a refusal call `ejecutar`
  // themselves and join the output.
  auto r = ejecutar(en_el_telefono(serial, comando), limite);
  if (!r) return std::nullopt;
  return texto::utf8_con_reemplazo(r->stdout_);
}

}  // namespace

std::string nombre_de_estado(const EstadoAgente& estado) {
  // One overload for each alternative, so a state added to `EstadoAgente` without a name here does
  // not compile.
  struct Nombre {
    std::string operator()(const Desconocido&) const { return "Desconocido"; }
    std::string operator()(const Limpio&) const { return "Limpio"; }
    std::string operator()(const Suelto&) const { return "Suelto"; }
    std::string operator()(const Nuestro&) const { return "Nuestro"; }
    std::string operator()(const Ajeno& a) const { return "Ajeno(" + a.paquete + ")"; }
  };
  return std::visit(Nombre{}, estado);
}

bool contesta(std::string_view serial, const Ejecutor& ejecutar) {
  auto salida = salida_si_anduvo(ejecutar, serial, {"echo", "ok"}, kCorto);
  return salida && lectura::dice_ok(*salida);
}

// An unset property prints an empty line, so it gives the same empty answer as a failed run.
std::string leer_propiedad(std::string_view serial, std::string_view nombre, const Ejecutor& ejecutar) {
  auto salida = salida_si_anduvo(ejecutar, serial, {"getprop", nombre}, kCorto);
  if (!salida) return {};
  return std::string(texto::recortar(*salida));
}

// Unset names print empty lines, which the reader skips: the lines "", "Modelo Uno", "M1-A" give
// "Modelo Uno", and "", "", "M1-A" fall back to the model.
std::string leer_modelo(std::string_view serial, const Ejecutor& ejecutar) {
  // One shell line: the marketing names first, the model last, each on its own output line.
  auto salida = salida_si_anduvo(
      ejecutar, serial,
      {"getprop ro.product.marketname; getprop ro.product.vendor.marketname; getprop ro.product.model"}, kCorto);
  if (!salida) return {};
  return lectura::primera_linea_con_texto(*salida);
}

namespace {

EstadoAgente leer_estado_del_agente(std::string_view serial, const Ejecutor& ejecutar, bool volcado_obligatorio) {
  auto lista = salida_si_anduvo(ejecutar, serial, {"pm", "list", "packages", agente::paquete}, kCorto);
  // A failed listing counts as not installed; an owner named in the dump still decides by itself.
  bool instalado = lista && lectura::lista_con_agente(*lista);
  // Asked even when the agent is not installed, because another package may be the device owner.
  auto volcado = salida_si_anduvo(ejecutar, serial, {"dumpsys", "device_policy"}, kLargo);
  // With the agent listed and the dump failed, the flag decides between Desconocido (true) and
  // Suelto (false).
  if (!volcado) return volcado_obligatorio ? EstadoAgente(Desconocido{}) : lectura::estado_segun(instalado, std::nullopt);
  return lectura::estado_segun(instalado, std::string_view(*volcado));
}

}  // namespace

EstadoAgente estado_del_agente(std::string_view serial, const Ejecutor& ejecutar) {
  return leer_estado_del_agente(serial, ejecutar, false);
}

EstadoAgente estado_del_agente_comprobado(std::string_view serial, const Ejecutor& ejecutar) {
  return leer_estado_del_agente(serial, ejecutar, true);
}

// A failed run and a dump without a version look alike, so an empty result does not prove that the
// agent is absent.
std::optional<std::uint64_t> version_del_agente_instalada(std::string_view serial, const Ejecutor& ejecutar) {
  auto volcado = salida_si_anduvo(ejecutar, serial, {"dumpsys", "package", agente::paquete}, kLargo);
  if (!volcado) return std::nullopt;
  return lectura::version_en_volcado(*volcado);
}

std::optional<std::uint8_t> leer_bateria(std::string_view serial, const Ejecutor& ejecutar) {
  auto volcado = salida_si_anduvo(ejecutar, serial, {"dumpsys", "battery"}, kCorto);
  if (!volcado) return std::nullopt;
  return lectura::nivel_de_bateria(*volcado);
}

// `settings get` prints "null" for a value never written, which counts as not permitted, as does a
// failed run.
bool oem_desbloqueo_permitido(std::string_view serial, const Ejecutor& ejecutar) {
  auto salida = salida_si_anduvo(ejecutar, serial, {"settings", "get", "global", "oem_unlock_allowed"}, kCorto);
  return salida && lectura::oem_permitido(*salida);
}

bool conceder_permiso_de_uso(std::string_view serial, const Ejecutor& ejecutar) {
  // Grant. Its outcome is only logged: the check below decides.
  for (std::size_t i = 0; i < kOperacionesDeUso.size(); ++i) {
    std::string_view op = kOperacionesDeUso[i];
    auto r = ejecutar(en_el_telefono(serial, {"appops", "set", agente::paquete, op, "allow"}), kCorto);
    // A failed run's text is kept too, since the refusal of a name may arrive with a non-zero
    // exit.
    std::string texto = r ? salida_unida(*r) : texto_de_error(r.error());
    if (auto t = texto::recortar(texto); !t.empty()) {
      anotar(Nivel::info, "permiso_uso.set op=" + std::string(op) + " salida=" + std::string(t));
    }
    // The second name is tried only after the first is refused as unknown. Any other outcome, a
    // time-out included, ends the loop and leaves the verdict to the check.
    if (!lectura::operacion_desconocida(texto)) break;
  }

  // Check.
  for (std::size_t i = 0; i < kOperacionesDeUso.size(); ++i) {
    std::string_view op = kOperacionesDeUso[i];
    auto r = ejecutar(en_el_telefono(serial, {"appops", "get", agente::paquete, op}), kCorto);
    // appops refuses a name it does not know with a non-zero exit on phones that pass the exit
    // code through, so the refusal is looked for in a failed run's output too.
    std::string salida;
    if (r) {
      salida = salida_unida(*r);
    } else if (auto* t = std::get_if<Termino>(&r.error()); t && lectura::operacion_desconocida(salida_unida(t->salida))) {
      salida = salida_unida(t->salida);
    } else {
      // Any other failure ends the check: with no reading of the mode, access is not reported as
      // granted.
      anotar(Nivel::info, "permiso_uso.get fallo=" + texto_de_error(r.error()));
      return false;
    }
    if (lectura::operacion_desconocida(salida)) continue;  // the second name, or not granted after it
    auto modos = lectura::modos_de_uso(salida);
    // The phone knows the operation but printed no mode for it, as with "No operations."; the
    // output is logged to show what it said instead.
    if (!modos.paquete && !modos.uid) {
      anotar(Nivel::info, "permiso_uso.get sin_linea salida=" + std::string(texto::recortar(salida)));
      return false;
    }
    // The first name the phone accepts gives the final answer, so the second is not asked after a
    // denial.
    return lectura::uso_concedido(modos);
  }
  // Reached only when both names were refused.
  return false;
}

bool exentar_de_ahorro(std::string_view serial, const Ejecutor& ejecutar) {
  // The leading "+" makes `deviceidle` add the package. That run's result is ignored because the
  // listing below shows whether the entry is there.
  std::string mas = "+" + std::string(agente::paquete);
  (void)ejecutar(en_el_telefono(serial, {"dumpsys", "deviceidle", "whitelist", mas}), kCorto);
  auto r = ejecutar(en_el_telefono(serial, {"dumpsys", "deviceidle", "whitelist"}), kCorto);
  // A failed listing answers false even if the addition worked.
  return r && lectura::en_lista_de_usuario(salida_unida(*r));
}

}  // namespace vantel::adb
