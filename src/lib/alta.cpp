#include "lib/alta.h"

#include <chrono>
#include <variant>

#include "adb/agente.h"
#include "adb/dispositivos_lectura.h"
#include "adb/ejecutor.h"
#include "adb/servidor.h"
#include "adb/sondas.h"
#include "adb/telefonos.h"
#include "base/estado.h"
#include "base/texto.h"
#include "diario/bitacora.h"
#include "lib/asistente.h"
#include "lib/consulta_alta.h"

namespace vantel {

using namespace std::chrono_literals;

namespace {

// ---- The run's operator texts ----

namespace etapa {
constexpr std::string_view revisando = "Revisando el teléfono antes de empezar.";
constexpr std::string_view limpiando_suelto = "Limpiando una instalación anterior que quedó a medias.";
constexpr std::string_view instalando_primero =
    "Instalando la aplicación en el teléfono. En equipos lentos puede tardar un par de minutos.";
constexpr std::string_view instalando_otra_vez = "Volviendo a instalar la aplicación en el teléfono.";
constexpr std::string_view cable_instalando =
    "Se cortó la conexión con el teléfono. Volvé a conectar el cable: seguimos solos.";
constexpr std::string_view cable_dueno = "Se cortó la conexión justo al final. Volvé a conectar el cable: seguimos solos.";
constexpr std::string_view limpiando_anterior = "Quitando una versión anterior de la aplicación.";
constexpr std::string_view haciendo_dueno = "Dándole al teléfono los permisos de administración.";
constexpr std::string_view deshaciendo = "No se pudo completar. Dejando el teléfono como estaba.";
constexpr std::string_view verificando = "Comprobando que el teléfono haya quedado administrado.";
constexpr std::string_view entregando = "Enlazando el teléfono con tu empresa.";
constexpr std::string_view ahorro = "Sacando la aplicación del ahorro de energía.";
constexpr std::string_view permiso = "Habilitando el registro de uso de apps.";
}  // namespace etapa

namespace aviso {
// These texts are collected by `advertir` and do not stop the run. They reach the operator through
// the result's `advertencias`, so a run that fails later returns its error alone, without them.
constexpr std::string_view oem =
    "El «Desbloqueo de OEM» está encendido en Opciones de desarrollador. Mientras siga así, la protección contra "
    "restablecimiento de fábrica NO funciona en este equipo: si alguien lo borra, se puede volver a usar sin tu "
    "cuenta. Apagalo desde el teléfono.";
constexpr std::string_view suelto_limpio = "Se limpió una instalación anterior que había quedado a medias.";
constexpr std::string_view cable_volvio = "Se cortó el cable durante la instalación y se pudo continuar.";
constexpr std::string_view anterior_quitada = "Se quitó una versión anterior de la aplicación.";
constexpr std::string_view sin_comprobar = "No se pudo comprobar la administración contra el teléfono.";
constexpr std::string_view ya_registrado =
    "El teléfono ya estaba registrado, así que no tomó el alta nueva. Buscalo en la lista de equipos.";
constexpr std::string_view sin_enlazar =
    "El teléfono quedó administrado pero todavía no se enlazó con tu empresa. Dejá el cable puesto y volvé a darlo de "
    "alta: se retoma desde donde quedó, sin borrar nada.";
constexpr std::string_view sin_exencion =
    "No se pudo sacar la aplicación del ahorro de energía de Android. El equipo queda administrado igual, pero cuando "
    "pase horas guardado y sin usar puede tardar mucho más en recibir una orden. Si podés, volvé a darlo de alta con "
    "el teléfono conectado.";
constexpr std::string_view sin_uso =
    "No se pudo habilitar el registro de uso de apps en este teléfono. El equipo queda administrado igual, pero no va "
    "a informar en qué apps se usa hasta que se habilite, y eso solo se puede hacer con el cable puesto.";
std::string bateria(unsigned nivel) { return "El teléfono arrancó el alta con " + std::to_string(nivel) + "% de batería."; }
}  // namespace aviso

namespace fallo {
// Each of these ends the run, alone or joined to another piece. The blank line inside separates
// what happened from what the operator can do about it.
constexpr std::string_view serial_invalido =
    "Este teléfono informa un número de serie que no podemos usar.\n\nProbá con otro cable y otro puerto USB. Si sigue "
    "igual, el equipo no se puede dar de alta por cable: avisale a Dolvar.";
constexpr std::string_view boleto_malformado =
    "No se pudo preparar el alta de este teléfono.\n\nVolvé a intentar. Si sigue igual, cerrá Vantel y volvé a abrirlo.";
constexpr std::string_view perdido =
    "Perdimos de vista el teléfono.\n\nRevisá que el cable siga conectado en los dos extremos y volvé a intentar.";
constexpr std::string_view duplicado =
    "Hay dos teléfonos conectados que informan el mismo número de serie, y así no hay manera de saber a cuál le "
    "estamos hablando.\n\nDesconectá todos menos el que estás configurando y volvé a intentar.";
std::string varios(std::size_t cuantos, const std::string& lista) {
  return "Hay " + std::to_string(cuantos) + " teléfonos conectados al mismo tiempo:\n\n" + lista +
         "\n\nDesconectá todos menos el que estás configurando y volvé a intentar. Es la única forma de estar seguros "
         "de que la administración queda en el equipo correcto.";
}
constexpr std::string_view ya_registrado =
    "Este teléfono ya está registrado en Vantel.\n\nSi es de tu empresa, lo encontrás en la lista de equipos. Para "
    "volver a darlo de alta, primero retiralo desde esa lista.";
constexpr std::string_view ajeno =
    "Este teléfono ya tiene otro programa de administración instalado, y Android no permite dos.\n\nHay que "
    "restablecerlo de fábrica y, en el asistente de bienvenida, no iniciar sesión en ninguna cuenta.";
constexpr std::string_view cable_no_volvio =
    "Se cortó la conexión con el teléfono y no volvió.\n\nEl teléfono quedó como estaba, no le pasó nada. Revisá el "
    "cable, fijate que el equipo esté encendido y volvé a empezar el alta.";
// Begins with a blank line because it is appended to a finished explanation, when the roll-back
// could not remove the agent.
constexpr std::string_view ojo =
    "\n\nOjo: la aplicación quedó instalada en el teléfono y no se pudo quitar. No hace nada así, y el próximo intento "
    "de alta la limpia sola.";
constexpr std::string_view dejo_de_reconocer =
    "El teléfono dejó de reconocer a Vantel como su administrador.\n\nReiniciá el teléfono, volvé a conectarlo y "
    "empezá el alta de nuevo.";
// Ends with a blank line because `verificar` completes it with one of the two texts below,
// depending on whether the agent could be removed.
constexpr std::string_view no_quedo_administrado = "El teléfono aceptó la instalación pero no quedó administrado.\n\n";
constexpr std::string_view dejamos_como_estaba =
    "Dejamos el equipo como estaba. Reiniciá el teléfono y volvé a empezar el alta.";
constexpr std::string_view reinicia = "Reiniciá el teléfono y volvé a empezar el alta.";
}  // namespace fallo

constexpr unsigned espera_del_cable = 90;
// Counts the first try as well, and cable cuts and removals of an earlier version draw on the same
// three.
constexpr unsigned intentos_de_instalacion = 3;
// Compared with "less than": 14% adds a warning, 15% does not. A low battery never stops the run.
constexpr std::uint8_t bateria_baja = 15;
constexpr auto pausa_antes_del_segundo_dueno = 3s;

const char* si_no(bool b) { return b ? "true" : "false"; }

// The separator goes between parts only, so one part comes back as it is and an empty list gives
// an empty text.
std::string unir(const std::vector<std::string>& partes, std::string_view separador) {
  std::string r;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i > 0) r += separador;
    r += partes[i];
  }
  return r;
}

// The name of a phone as the operator reads it in a list.
std::string nombre_en_lista(const adb::Telefono& t) {
  // With maker and model both empty only the joining space is left; trimming it makes the name
  // empty and the serial takes its place.
  std::string nombre(texto::recortar(t.fabricante + " " + t.modelo));
  if (nombre.empty()) return "Equipo sin identificar (serie " + t.serial + ")";
  return nombre + " (serie " + t.serial + ")";
}

// The agent's state as a verification entry writes it: another owner with its package quoted.
std::string estado_para_entrada(const adb::EstadoAgente& e) {
  if (const auto* a = std::get_if<adb::Ajeno>(&e)) return "Ajeno(\"" + a->paquete + "\")";
  return adb::nombre_de_estado(e);
}

using Paso = Resultado<void, std::string>;

// What the install step leads to.
enum class TrasInstalar { dueno, verificacion };

// One run: the values it keeps from start to end and its steps, in order.
class Corrida {
 public:
  // The callback and the package source are kept by reference, so they must outlive the run. The
  // ticket is trimmed once here, so the form check, the log masking and the delivery all work on
  // the same text.
  Corrida(const PedidoAlta& pedido, const adb::AvisoDeProgreso& avisar, const FuenteDelAgente& agente)
      : serial_(pedido.serial),
        permitir_varios_(pedido.permitirVarios),
        boleto_(texto::recortar(pedido.boleto)),
        avisar_(avisar),
        fuente_(agente) {}

  // Runs the steps in order and stops at the first error text. Input and phone are checked before
  // anything on the phone is changed, and the owner step runs only after an install on a phone
  // that was not yet managed.
  Resultado<ResultadoAlta, std::string> correr() {
    if (auto r = revisar_entrada(); !r) return unexpected(r.error());
    emitir("revisando", etapa::revisando);
    if (auto r = revisar_telefono(); !r) return unexpected(r.error());
    if (auto r = preparar(); !r) return unexpected(r.error());
    // Only a managed phone whose agent is known to be current skips the install. With 12 shipped,
    // an installed 12 goes straight to `verificar`; an installed 11 or an unreadable version goes
    // through `instalar` and still skips the owner step.
    bool saltar_instalacion =
        retomar_ && telefono_.versionAgente && *telefono_.versionAgente >= agente_.versionCode;
    if (!saltar_instalacion) {
      auto tras = instalar();
      if (!tras) return unexpected(tras.error());
      if (*tras == TrasInstalar::dueno) {
        if (auto r = hacer_dueno(); !r) return unexpected(r.error());
      }
    }
    if (auto r = verificar(); !r) return unexpected(r.error());
    return terminar();
  }

  // Every entry of the run goes through here: once the ticket is known, it cannot reach the log.
  void notar(Nivel nivel, const std::string& entrada) const {
    anotar(nivel, boleto_valido_ ? adb::ocultar_boleto(entrada, boleto_) : entrada);
  }

 private:
  std::string serial_;
  bool permitir_varios_;
  std::string boleto_;
  // Turns true once the ticket has passed its form check. The entries written before that are
  // fixed texts that do not quote it.
  bool boleto_valido_ = false;
  const adb::AvisoDeProgreso& avisar_;
  const FuenteDelAgente& fuente_;

  // A copy of the phone as listed at the start. It is not refreshed afterwards, so its battery
  // level and agent version describe the moment before the run changed anything.
  adb::Telefono telefono_;
  // Whether the agent already managed the phone when the run began. It is decided once, from the
  // first listing, because later steps must know what the phone was like before this run touched
  // it.
  bool retomar_ = false;
  adb::AgenteIncluido agente_;
  std::vector<std::string> avisos_;
  // What the owner command answered. It stays empty when that step is skipped, or when ownership
  // is only confirmed after a cable cut.
  std::string detalle_;

  // Does nothing when the caller gave no callback. `intento` starts at 1 and rises only in steps
  // that repeat.
  void emitir(std::string_view nombre, std::string_view texto, unsigned intento = 1) const {
    if (avisar_) avisar_({serial_, std::string(nombre), std::string(texto), intento});
  }
  void advertir(std::string texto) { avisos_.push_back(std::move(texto)); }

  static Paso fallar(std::string texto) { return unexpected(std::move(texto)); }

  // Runs before the first progress event and before any adb call, so a serial that fails the check
  // is never handed to adb. `boleto_valido_` is set last, and from then on `notar` masks the
  // ticket.
  Paso revisar_entrada() {
    if (!adb::serial_valido(serial_)) return fallar(std::string(fallo::serial_invalido));
    if (!agente::forma_de_boleto(boleto_)) {
      notar(Nivel::warn, "alta.boleto_malformado");
      return fallar(std::string(fallo::boleto_malformado));
    }
    boleto_valido_ = true;
    return {};
  }

  // Decides whether this phone may be enrolled at all, and whether the run is fresh or resumed.
  // Nothing is installed or removed here, so every refusal leaves the phone's software as it was.
  Paso revisar_telefono() {
    auto lista = adb::listar_telefonos_adb();
    if (!lista) {
      const auto& e = lista.error();
      notar(Nivel::error, "alta.adb causa=" + e.causa + " detalle=" + e.detalle);
      return fallar(adb::texto_de_fallo(e));
    }
    // Points into `lista`, so it is good only inside this method; the phone is copied to
    // `telefono_` before the list goes away.
    const adb::Telefono* propio = nullptr;
    for (const auto& t : *lista) {
      if (t.serial == serial_) {
        propio = &t;
        break;
      }
    }
    if (!propio) return fallar(std::string(fallo::perdido));
    // Comes before the state check: when two phones share the serial, the state read may belong to
    // the other one.
    if (propio->duplicado) return fallar(std::string(fallo::duplicado));
    if (propio->situacion != "listo") return fallar(propio->problema + "\n\n" + propio->queHacer);

    // The phone being enrolled is in this count, since it must be "listo" to get here. A second
    // ready phone makes 2 and stops the run unless the caller allowed several; phones in another
    // state do not count.
    std::vector<std::string> listos;
    for (const auto& t : *lista)
      if (t.situacion == "listo") listos.push_back(nombre_en_lista(t));
    if (listos.size() >= 2 && !permitir_varios_) {
      notar(Nivel::info, "alta.varios conectados=" + std::to_string(listos.size()));
      return fallar(fallo::varios(listos.size(), unir(listos, "\n")));
    }
    telefono_ = *propio;

    retomar_ = telefono_.yaConfigurado;
    if (retomar_) {
      // Only a clear "registered" answer stops a resumed run. A failed question, a rejection or a
      // missing answer from the agent is logged and the run goes on, because the ticket may still
      // have to be delivered.
      auto respuesta = adb::preguntar_alta(serial_);
      if (!respuesta) {
        notar(Nivel::warn, "alta.retomar consulta_fallo=" + adb::texto_de_error(respuesta.error()));
      } else if (respuesta->tipo == adb::RespuestaDeAlta::Tipo::registrado) {
        notar(Nivel::info, "alta.retomar rechazado=ya_registrado");
        return fallar(std::string(fallo::ya_registrado));
      } else {
        bool rechazado = respuesta->tipo == adb::RespuestaDeAlta::Tipo::rechazado;
        notar(Nivel::info, std::string("alta.retomar consulta=") + (rechazado ? "sin-registro" : "sin-agente") +
                               (rechazado && respuesta->motivo ? " rechazo=" + *respuesta->motivo : std::string()));
      }
    }
    // Asked after the resume question, so a managed phone that is already registered gets that
    // more useful answer first.
    if (!telefono_.otroAdministrador.empty()) {
      notar(Nivel::warn, "alta.ajeno paquete=" + telefono_.otroAdministrador);
      return fallar(std::string(fallo::ajeno));
    }
    return {};
  }

  // Gathers what the install needs and notes what the operator should know. Low battery, OEM
  // unlocking and a leftover agent lead to warnings at most; only a package that cannot be
  // obtained ends the run here.
  Paso preparar() {
    if (telefono_.bateria && *telefono_.bateria < bateria_baja) advertir(aviso::bateria(*telefono_.bateria));
    if (adb::oem_desbloqueo_permitido(serial_)) {
      advertir(std::string(aviso::oem));
      notar(Nivel::warn, "alta.oem_unlock encendido");
    }
    // An agent present without being owner, left by an unfinished attempt. Removing it first lets
    // the install start fresh.
    if (telefono_.agenteSuelto) {
      emitir("limpiando", etapa::limpiando_suelto);
      notar(Nivel::info, "alta.limpieza habia un agente suelto");
      // A removal that fails is no reason to stop: the install that follows settles it.
      if (adb::desinstalar_agente(serial_)) advertir(std::string(aviso::suelto_limpio));
    }
    // An empty source falls back to the shipped package. It is resolved before the install loop,
    // so each try uses the same file and version.
    auto agente = fuente_ ? fuente_() : adb::meta_agente();
    if (!agente) return fallar(agente.error());
    agente_ = *agente;
    notar(Nivel::info, "alta.equipo marca=\"" + telefono_.fabricante + " " + telefono_.modelo +
                           "\" android=" + telefono_.versionAndroid + " bateria=" +
                           (telefono_.bateria ? std::to_string(*telefono_.bateria) : std::string("?")) +
                           " retomar=" + si_no(retomar_));
    return {};
  }

  // Leaves only through its returns, and each `continue` needs a try left, so it makes three
  // installs at most. For example, a cable cut on try 1 waits and repeats, a demand to uninstall
  // on try 2 removes the old version, and any failure on try 3 is explained and returned.
  Resultado<TrasInstalar, std::string> instalar() {
    for (unsigned n = 1;; ++n) {
      emitir("instalando", n == 1 ? etapa::instalando_primero : etapa::instalando_otra_vez, n);
      auto r = adb::instalar_agente(serial_, agente_.ruta);
      // On a resumed phone the agent is owner already, so asking for ownership again would be
      // refused; it goes straight to the verification.
      if (r) return retomar_ ? TrasInstalar::verificacion : TrasInstalar::dueno;
      std::string t = adb::texto_de_error(r.error());
      notar(Nivel::warn, "alta.instalacion intento=" + std::to_string(n) + " error=" + t);
      bool quedan = n < intentos_de_instalacion;
      // A cut on the last try does not wait for the cable: it falls through to the explanation at
      // the end of the loop.
      if (adb::es_corte_de_transporte(t) && quedan) {
        emitir("esperando-cable", etapa::cable_instalando, n);
        if (!adb::esperar_telefono(serial_, espera_del_cable)) return unexpected(std::string(fallo::cable_no_volvio));
        advertir(std::string(aviso::cable_volvio));
        continue;
      }
      bool pide_quitar = adb::pide_desinstalar_primero(t);
      // Must stand before the removal branch below, and does not depend on the tries left: a
      // resumed phone keeps its agent even on the third failure.
      if (retomar_ && pide_quitar) {
        // The agent on the phone is already owner: keep it rather than lose the phone's management.
        notar(Nivel::info, "alta.retomar se_conserva_el_agente_instalado");
        return TrasInstalar::verificacion;
      }
      if (pide_quitar && quedan) {
        emitir("limpiando", etapa::limpiando_anterior, n);
        // If the removal fails, the operator is told about the install error that called for it,
        // as that is the actual obstacle.
        if (!adb::desinstalar_agente(serial_)) return unexpected(adb::explicar_fallo_de_instalacion(t));
        advertir(std::string(aviso::anterior_quitada));
        continue;
      }
      return unexpected(adb::explicar_fallo_de_instalacion(t));
    }
  }

  // Reached only on a phone that was not managed before, which is why the roll-back at the end may
  // remove the agent: this run put it there. There are two tries, and the second follows only a
  // failure that can pass by itself, a late package announcement or a cable cut; any other goes
  // straight to the roll-back.
  Paso hacer_dueno() {
    emitir("haciendo-dueno", etapa::haciendo_dueno);
    std::string t;
    for (unsigned m = 1; m <= 2; ++m) {
      auto r = adb::hacer_dueno(serial_);
      if (r) {
        detalle_ = std::move(*r);
        return {};
      }
      t = adb::texto_de_error(r.error());
      notar(Nivel::warn, "alta.dueno intento=" + std::to_string(m) + " error=" + t);
      // After the second failure there is nothing to wait for, so both the pause and the cable
      // wait are skipped.
      if (m == 2) break;
      // Lowercased so that the three phrases match however the phone capitalises them.
      std::string bajo = texto::minusculas(t);
      bool aun_no_lo_ve = texto::contiene(bajo, "unknown admin") || texto::contiene(bajo, "bad admin") ||
                          texto::contiene(bajo, "component not found");
      if (aun_no_lo_ve) {
        // The package manager may not have announced the fresh install yet.
        adb::reloj()->dormir(pausa_antes_del_segundo_dueno);
        continue;
      }
      if (adb::es_corte_de_transporte(t)) {
        emitir("esperando-cable", etapa::cable_dueno, 1);
        // If the phone does not come back, the roll-back is still tried, and the text explains the
        // cut kept in `t`.
        if (!adb::esperar_telefono(serial_, espera_del_cable)) break;
        // The cut may have come after the phone applied the change: asking again would be
        // refused, and the roll-back cannot remove an owner. Our agent as owner is a success.
        if (std::holds_alternative<adb::Nuestro>(adb::estado_del_agente_comprobado(serial_))) {
          notar(Nivel::info, "alta.dueno_tras_corte ya_era_dueno=true");
          return {};
        }
        continue;
      }
      break;
    }
    // Undoes the install so that the phone does not keep an agent without powers. `t` holds the
    // last owner error, and that is what gets explained, whatever the removal does.
    emitir("deshaciendo", etapa::deshaciendo);
    bool limpio = adb::desinstalar_agente_con_espera(serial_);
    notar(Nivel::info, std::string("alta.deshacer limpio=") + si_no(limpio));
    std::string texto = adb::explicar_fallo_de_dueno(t);
    if (!limpio) texto += fallo::ojo;
    return fallar(std::move(texto));
  }

  // Asks the phone itself rather than relying on the previous steps, which may have been skipped.
  // Ours passes, unknown passes with a warning, and anything else fails the run.
  Paso verificar() {
    emitir("verificando", etapa::verificando);
    auto estado = adb::estado_del_agente_comprobado(serial_);
    if (std::holds_alternative<adb::Nuestro>(estado)) return {};
    // No answer is not proof of failure: removing the agent here could undo an enrollment that
    // worked, so the doubt is only passed on to the operator.
    if (std::holds_alternative<adb::Desconocido>(estado)) {
      advertir(std::string(aviso::sin_comprobar));
      return {};
    }
    notar(Nivel::warn, "alta.verificacion inesperada estado=" + estado_para_entrada(estado));
    // A resumed phone was managed before this run: removing the agent would undo that.
    if (retomar_) return fallar(std::string(fallo::dejo_de_reconocer));
    // Only a fresh enrollment gets here, so the agent removed is the one this run installed. The
    // closing text says the phone was left as it was only when the removal succeeded.
    bool limpio = adb::desinstalar_agente_con_espera(serial_);
    return fallar(std::string(fallo::no_quedo_administrado) +
                  std::string(limpio ? fallo::dejamos_como_estaba : fallo::reinicia));
  }

  // Nothing here can fail the run: the phone is managed by now, so an undelivered ticket or a
  // refused permission becomes a warning and the next step still runs. The return type has no
  // error side for that reason.
  ResultadoAlta terminar() {
    emitir("entregando-boleto", etapa::entregando);
    adb::Entrega entrega = adb::entregar_boleto(serial_, boleto_, avisar_);
    if (entrega == adb::Entrega::ya_registrado) advertir(std::string(aviso::ya_registrado));
    // Both outcomes leave the phone managed but not linked, and a new run with the cable takes it
    // up again through `retomar_`.
    if (entrega == adb::Entrega::boleto_invalido || entrega == adb::Entrega::sin_respuesta)
      advertir(std::string(aviso::sin_enlazar));

    emitir("ahorro-energia", etapa::ahorro);
    bool exento = adb::exentar_de_ahorro(serial_);
    notar(Nivel::info, std::string("alta.ahorro_energia exento=") + si_no(exento));
    if (!exento) advertir(std::string(aviso::sin_exencion));

    emitir("permiso-uso", etapa::permiso);
    bool acceso = adb::conceder_permiso_de_uso(serial_);
    notar(Nivel::info, std::string("alta.permiso_uso concedido=") + si_no(acceso));
    if (!acceso) advertir(std::string(aviso::sin_uso));

    ResultadoAlta r;
    r.serial = serial_;
    r.deviceOwner = true;
    r.detalle = detalle_;
    r.advertencias = avisos_;
    r.exentoDeAhorro = exento;
    // True for a fresh delivery only. A phone that was already registered gives false here, and
    // `entregaBoleto` tells that case from a failed delivery.
    r.boletoEntregado = entrega == adb::Entrega::entregado;
    r.entregaBoleto = std::string(adb::nombre_de_entrega(entrega));
    r.accesoUso = acceso;
    return r;
  }
};

// Drops the phone's probes however the run ends, so the next listing sees it as it now is.
class OlvidarAlSalir {
 public:
  // Keeps its own copy of the serial, so the destructor does not depend on the caller's text.
  // Copying is barred so that one guard stands for one run.
  explicit OlvidarAlSalir(std::string_view serial) : serial_(serial) {}
  ~OlvidarAlSalir() { adb::olvidar_telefono(serial_); }
  OlvidarAlSalir(const OlvidarAlSalir&) = delete;
  OlvidarAlSalir& operator=(const OlvidarAlSalir&) = delete;

 private:
  std::string serial_;
};

}  // namespace

// The keys are the contract of the `dar_de_alta` answer: a renamed key changes what the caller
// receives even if the field keeps its name.
Json a_json(const ResultadoAlta& r) {
  Json j = Json::object();
  j["serial"] = r.serial;
  j["deviceOwner"] = r.deviceOwner;
  j["detalle"] = r.detalle;
  j["advertencias"] = r.advertencias;
  j["exentoDeAhorro"] = r.exentoDeAhorro;
  j["boletoEntregado"] = r.boletoEntregado;
  j["entregaBoleto"] = r.entregaBoleto;
  j["accesoUso"] = r.accesoUso;
  return j;
}

Resultado<ResultadoAlta, std::string> dar_de_alta(const PedidoAlta& pedido, const adb::AvisoDeProgreso& avisar,
                                                  const FuenteDelAgente& agente) {
  // Destroyed in reverse order: the phone is forgotten first, then the run is counted out.
  AltaEnCurso en_curso;
  // In place before the first check, so the early returns inside `correr` are covered too.
  OlvidarAlSalir olvidar(pedido.serial);
  // Written directly because `corrida`, which masks the ticket, does not exist yet; the entry
  // holds only the serial.
  anotar(Nivel::info, "alta.inicio serial=" + pedido.serial);
  Corrida corrida(pedido, avisar, agente);
  auto r = corrida.correr();
  if (r) {
    // The closing entry, good or bad, goes through the run's own `notar`: an error text can carry
    // adb output, and the ticket must be masked in it.
    corrida.notar(Nivel::info, "alta.ok serial=" + pedido.serial + " boleto=" + r->entregaBoleto +
                                   " avisos=" + unir(r->advertencias, " / "));
  } else {
    corrida.notar(Nivel::error, "alta.fallo serial=" + pedido.serial + " motivo=" + r.error());
  }
  return r;
}

void registrar_comandos_alta(Despachador& d) {
  // Shared by the commands that take the serial and nothing else.
  const std::vector<Parametro> solo_serial = {{"serial", Tipo::texto}};
  d.registrar({"estado_asistente", Hilo::tarea, solo_serial, [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                 return a_json(estado_asistente(a.texto("serial")));
               }});
  d.registrar({"revisar_antes_del_alta", Hilo::tarea, solo_serial,
               [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                 return a_json(revisar_antes_del_alta(a.texto("serial")));
               }});
  d.registrar({"dar_de_alta", Hilo::tarea,
               {{"serial", Tipo::texto}, {"permitirVarios", Tipo::booleano}, {"boleto", Tipo::texto}},
               [](const Argumentos& a, const ManejadorAplicacion& app) -> Respuesta {
                 // The request is filled by position, so serial, permission and ticket must keep
                 // the order of the fields of `PedidoAlta`. The callback is a temporary that lives
                 // until the call returns, long enough for the reference `Corrida` keeps.
                 auto r = dar_de_alta({a.texto("serial"), a.booleano("permitirVarios"), a.texto("boleto")},
                                      adb::avisar_por_evento(app));
                 if (!r) return unexpected(r.error());
                 return a_json(*r);
               }});
  d.registrar({"consultar_alta", Hilo::tarea, solo_serial, [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                 auto r = consultar_alta(a.texto("serial"));
                 if (!r) return unexpected(r.error());
                 return a_json(*r);
               }});
  d.registrar({"reintentar_permiso_de_uso", Hilo::tarea, solo_serial,
               [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                 // Repeats one of the closing steps on its own, so a permission that only earned a
                 // warning can be retried without another enrollment.
                 auto r = reintentar_permiso_de_uso(a.texto("serial"));
                 if (!r) return unexpected(r.error());
                 return Json(*r);
               }});
  d.registrar({"reintentar_exencion_de_ahorro", Hilo::tarea, solo_serial,
               [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                 auto r = reintentar_exencion_de_ahorro(a.texto("serial"));
                 if (!r) return unexpected(r.error());
                 return Json(*r);
               }});
}

}  // namespace vantel
