#include "adb/telefonos.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "adb/dispositivos_lectura.h"
#include "adb/ejecutor.h"
#include "adb/paquete_agente.h"
#include "base/texto.h"

namespace vantel::adb {

using namespace std::chrono_literals;

// ---- Time ----

namespace {

class RelojReal final : public Reloj {
 public:
  Instante ahora() const override { return std::chrono::steady_clock::now(); }
  void dormir(std::chrono::milliseconds cuanto) const override { std::this_thread::sleep_for(cuanto); }
};

std::mutex mutex_reloj;
// Built on first use; both callers hold `mutex_reloj` while they touch the returned reference.
std::shared_ptr<const Reloj>& reloj_actual() {
  static std::shared_ptr<const Reloj> r = std::make_shared<RelojReal>();
  return r;
}

}  // namespace

std::shared_ptr<const Reloj> reloj() {
  std::lock_guard cerrojo(mutex_reloj);
  // The copy shares ownership, so a caller in the middle of a wait keeps its clock alive even if
  // another one is installed meanwhile.
  return reloj_actual();
}

void cambiar_reloj(std::shared_ptr<const Reloj> nuevo) {
  std::lock_guard cerrojo(mutex_reloj);
  reloj_actual() = nuevo ? std::move(nuevo) : std::make_shared<RelojReal>();
}

// ---- Situations: the operator's texts, one row per situation ----

namespace {

// The rows are views of string literals, so copies of a `Situacion` stay valid for the whole run.
// Short and long variants share code and problem; only the advice differs.
constexpr Situacion situacion_listo{"listo", "", ""};
constexpr Situacion situacion_no_contesta{
    "no-contesta", "El teléfono figura conectado, pero no responde a nada de lo que le pedimos.",
    "Desconectá el cable y volvé a conectarlo. Si sigue igual: desbloqueá la pantalla del teléfono, apagá y volvé a "
    "prender «Depuración USB» en Opciones de desarrollador, y probá con otro cable o con otro puerto USB. Si nada de "
    "eso alcanza, apagá y prendé el teléfono."};
constexpr std::string_view problema_offline = "El teléfono está enchufado pero no contesta.";
constexpr Situacion situacion_offline_corta{
    "offline", problema_offline, "Esperá unos segundos. Si sigue igual, desconectá y volvé a conectar el cable."};
constexpr Situacion situacion_offline_larga{
    "offline", problema_offline,
    "Casi siempre es el cable. Probá con otro que sea de datos y no solo de carga, y enchufalo en un puerto de la "
    "computadora, no en un multiplicador. Si sigue igual, apagá y prendé el teléfono."};
constexpr std::string_view problema_sin_permiso = "El teléfono está conectado, pero todavía no nos dio permiso.";
constexpr Situacion situacion_sin_permiso_corta{
    "sin-permiso", problema_sin_permiso,
    "Mirá la pantalla del teléfono: hay un cartel que pregunta si permitís la depuración USB. Marcá «Permitir siempre "
    "desde esta computadora» y tocá Permitir."};
constexpr Situacion situacion_sin_permiso_larga{
    "sin-permiso", problema_sin_permiso,
    "Si no ves ningún cartel en el teléfono: desconectá el cable y volvé a conectarlo. Si aun así no aparece, entrá en "
    "Opciones de desarrollador, tocá «Revocar autorizaciones de depuración USB» y reconectá el cable."};
constexpr Situacion situacion_sin_controlador{
    "sin-controlador", "El sistema no deja abrir este teléfono.",
    "Desconectá el cable, cerrá cualquier programa de emuladores o de respaldo del fabricante que esté abierto, y "
    "volvé a conectarlo."};
constexpr Situacion situacion_modo_especial{
    "modo-especial", "El teléfono arrancó en un modo especial y así no se puede configurar.",
    "Apagalo del todo manteniendo el botón de encendido, y volvé a prenderlo normalmente."};
constexpr Situacion situacion_conectando{"conectando", "Estamos reconociendo el teléfono.",
                                         "Esperá unos segundos sin tocar el cable."};
constexpr Situacion situacion_desconocida{"desconocido", "El teléfono está en un estado que no reconocemos.",
                                          "Desconectá el cable, esperá cinco segundos y volvé a conectarlo."};
constexpr Situacion situacion_serial_invalido{
    "serial-invalido", "Este teléfono informa un número de serie que no podemos usar.",
    "Probá con otro cable y otro puerto USB. Si sigue igual, el equipo no se puede dar de alta por cable: avisale a "
    "Dolvar."};

// Compared with `>=` on whole seconds: a phone offline for 24 s gets the short advice, at 25 s the
// long one.
constexpr std::uint64_t segundos_offline_largo = 25;
constexpr std::uint64_t segundos_sin_permiso_largo = 35;

}  // namespace

Situacion situacion_de(std::string_view serial, std::string_view estado, bool contesta, std::uint64_t segundos_asi) {
  // Comes before the state because a phone with an unusable serial must not be reported as
  // "listo", even when adb calls it "device".
  if (!serial_valido(serial)) return situacion_serial_invalido;
  if (estado == "device") return contesta ? situacion_listo : situacion_no_contesta;
  if (estado == "offline")
    return segundos_asi >= segundos_offline_largo ? situacion_offline_larga : situacion_offline_corta;
  if (estado == "unauthorized")
    return segundos_asi >= segundos_sin_permiso_largo ? situacion_sin_permiso_larga : situacion_sin_permiso_corta;
  if (estado == "no permissions") return situacion_sin_controlador;
  for (std::string_view modo : {"recovery", "rescue", "sideload", "fastboot", "bootloader"})
    if (estado == modo) return situacion_modo_especial;
  if (estado == "connecting" || estado == "authorizing") return situacion_conectando;
  // Any state word not handled above ends here, so an unfamiliar one still gives the operator a
  // text.
  return situacion_desconocida;
}

// ---- Records ----

Json a_json(const Telefono& t) {
  Json j = Json::object();
  j["serial"] = t.serial;
  j["estado"] = t.estado;
  j["fabricante"] = t.fabricante;
  j["modelo"] = t.modelo;
  j["versionAndroid"] = t.versionAndroid;
  j["situacion"] = t.situacion;
  j["problema"] = t.problema;
  j["queHacer"] = t.queHacer;
  j["segundosAsi"] = t.segundosAsi;
  j["yaConfigurado"] = t.yaConfigurado;
  j["versionAgente"] = valor_o_nulo(t.versionAgente);
  j["versionAgenteIncluida"] = valor_o_nulo(t.versionAgenteIncluida);
  j["actualizacionPendiente"] = t.actualizacionPendiente;
  j["agenteSuelto"] = t.agenteSuelto;
  j["otroAdministrador"] = t.otroAdministrador;
  // An unread battery becomes null, not 0, which would look like an empty one. The cast widens the
  // byte so that it is written as a number and not taken for a character.
  j["bateria"] = t.bateria ? Json(static_cast<unsigned>(*t.bateria)) : Json(nullptr);
  j["duplicado"] = t.duplicado;
  return j;
}

Json a_json(const std::vector<Telefono>& telefonos) {
  Json j = Json::array();
  for (const auto& t : telefonos) j.push_back(a_json(t));
  return j;
}

// ---- The probe cache ----

namespace {

constexpr auto reuso_si_contesta = 45s;
constexpr auto reuso_si_no_contesta = 8s;

// Held only for a look-up or a store, never while adb runs.
std::mutex mutex_cache;
// `std::less<>` allows look-ups by `string_view` without building a string. Callers must hold
// `mutex_cache` for as long as they use the reference or an iterator from it.
std::map<std::string, EntradaDeTelefono, std::less<>>& cache() {
  static std::map<std::string, EntradaDeTelefono, std::less<>> c;
  return c;
}

// Counts the forgets. A probe that began before one (an update or an enrollment changed the
// phone meanwhile) is not stored: its findings may predate the change.
std::uint64_t olvidos = 0;

// Returns a copy, so the caller can probe for seconds without the lock. The forget counter is read
// under the same lock as the entry; read separately, a forget could slip in between and go
// unnoticed.
std::optional<EntradaDeTelefono> buscar_en_cache(std::string_view serial, std::uint64_t* olvidos_vistos = nullptr) {
  std::lock_guard cerrojo(mutex_cache);
  if (olvidos_vistos) *olvidos_vistos = olvidos;
  auto it = cache().find(serial);
  if (it == cache().end()) return std::nullopt;
  return it->second;
}

void guardar_en_cache(const std::string& serial, EntradaDeTelefono entrada, std::uint64_t olvidos_vistos) {
  std::lock_guard cerrojo(mutex_cache);
  // If the look-up saw 3 and a forget raised the counter to 4, the result is not stored. The
  // counter is shared by all serials, so forgetting one phone also discards probes in progress on
  // others, which costs them only another probe.
  if (olvidos_vistos != olvidos) return;
  cache()[serial] = std::move(entrada);
}

bool es_desconocido(const EstadoAgente& a) { return std::holds_alternative<Desconocido>(a); }

}  // namespace

Reuso decidir_reuso(const EntradaDeTelefono* anterior, std::string_view estado, Instante ahora) {
  // A change of state makes even a recent entry stale, and the time in the state starts again.
  if (!anterior || anterior->estado != estado) return Reuso::sondear_nueva_desde;
  auto edad = ahora - anterior->sondeado;
  auto vigencia = anterior->contesta ? std::chrono::steady_clock::duration(reuso_si_contesta)
                                     : std::chrono::steady_clock::duration(reuso_si_no_contesta);
  // An answering phone probed 44 s ago is reused and one probed 45 s ago is probed again. Entries
  // in states other than "device" have `contesta` false, so they follow the 8 s limit.
  return edad < vigencia ? Reuso::reusar : Reuso::sondear_misma_desde;
}

void olvidar_telefono(std::string_view serial) {
  std::lock_guard cerrojo(mutex_cache);
  // Raised even when there is no entry, because a first probe of this phone may be running and
  // must not be stored.
  ++olvidos;
  if (auto it = cache().find(serial); it != cache().end()) cache().erase(it);
}

void olvidar_todos_los_telefonos() {
  std::lock_guard cerrojo(mutex_cache);
  ++olvidos;
  cache().clear();
}

// ---- Probing one phone ----

namespace {

// The probes of a phone in state "device"; `anterior` is the cached entry, if any.
EntradaDeTelefono sondear_conectado(const std::string& serial, const std::optional<EntradaDeTelefono>& anterior) {
  EntradaDeTelefono e;
  e.estado = "device";
  // Asked first, so that a silent phone is not sent the remaining probes.
  if (!contesta(serial)) {
    // Known texts are kept so the listing can still name a silent phone. `agente` is left as
    // `Desconocido`, which makes the next answered probe ask for it again.
    if (anterior) {
      e.fabricante = anterior->fabricante;
      e.modelo = anterior->modelo;
      e.versionAndroid = anterior->versionAndroid;
      e.versionAgente = anterior->versionAgente;
    }
    e.contesta = false;
    return e;
  }
  // One non-empty text is enough to trust the cached set; if both are empty, everything is read
  // again. Entries from other states carry no texts, so a phone returning from "offline" is read
  // in full.
  bool reusa_textos = anterior && (!anterior->modelo.empty() || !anterior->fabricante.empty());
  if (reusa_textos) {
    e.fabricante = anterior->fabricante;
    e.modelo = anterior->modelo;
    e.versionAndroid = anterior->versionAndroid;
    e.agente = es_desconocido(anterior->agente) ? estado_del_agente(serial) : anterior->agente;
  } else {
    e.fabricante = leer_propiedad(serial, "ro.product.manufacturer");
    e.modelo = leer_modelo(serial);
    e.versionAndroid = leer_propiedad(serial, "ro.build.version.release");
    e.agente = estado_del_agente(serial);
  }
  // A cached version is not checked against the phone again, which is why an update has to forget
  // the phone. Without one, only a phone with the company agent is asked.
  if (reusa_textos && anterior->versionAgente) {
    e.versionAgente = anterior->versionAgente;
  } else if (std::holds_alternative<Nuestro>(e.agente)) {
    e.versionAgente = version_del_agente_instalada(serial);
  }
  // Read on every answered probe, since the charge changes while the other values rarely do.
  e.bateria = leer_bateria(serial);
  e.contesta = true;
  return e;
}

struct Fila {
  // Not owned: points into the caller's vector of lines, which must outlive the row and not be
  // resized.
  const LineaDeDispositivo* linea;
  Instante ahora{};
  EntradaDeTelefono entrada;
};

// Looks up, probes when needed and stores one line's phone, as seen at `ahora`.
void atender_fila(Fila& fila, Instante ahora) {
  const std::string& serial = fila.linea->serial;
  const std::string& estado = fila.linea->estado;
  fila.ahora = ahora;
  std::uint64_t olvidos_vistos = 0;
  auto anterior = buscar_en_cache(serial, &olvidos_vistos);
  Reuso reuso = decidir_reuso(anterior ? &*anterior : nullptr, estado, fila.ahora);
  if (reuso == Reuso::reusar) {
    fila.entrada = std::move(*anterior);
    return;
  }
  Instante desde = reuso == Reuso::sondear_misma_desde ? anterior->desde : fila.ahora;
  EntradaDeTelefono e;
  if (estado == "device") {
    e = sondear_conectado(serial, anterior);
  } else {
    e.estado = estado;
  }
  e.desde = desde;
  e.sondeado = fila.ahora;
  guardar_en_cache(serial, e, olvidos_vistos);
  fila.entrada = std::move(e);
}

constexpr std::size_t sondeos_a_la_vez = 8;

// Works through the lines with up to eight phones probed at once. Lines of the same serial stay
// together and in order, so a duplicated serial is probed once and its second line reuses it.
void atender_filas(std::vector<Fila>& filas) {
  std::vector<std::vector<std::size_t>> grupos;
  std::map<std::string_view, std::size_t> grupo_de;
  for (std::size_t i = 0; i < filas.size(); ++i) {
    auto [it, nuevo] = grupo_de.try_emplace(filas[i].linea->serial, grupos.size());
    if (nuevo) grupos.emplace_back();
    grupos[it->second].push_back(i);
  }
  // The lines of one serial are one look at one phone: they share its instant, however long the
  // first line's probes took.
  auto atender_grupo = [&](std::size_t g) {
    Instante ahora = reloj()->ahora();
    for (std::size_t i : grupos[g]) atender_fila(filas[i], ahora);
  };
  // Most listings find every entry fresh: no thread is started for them.
  std::vector<std::size_t> a_sondear;
  for (std::size_t g = 0; g < grupos.size(); ++g) {
    const auto& primera = filas[grupos[g].front()];
    auto anterior = buscar_en_cache(primera.linea->serial);
    bool fresca = decidir_reuso(anterior ? &*anterior : nullptr, primera.linea->estado, reloj()->ahora()) ==
                      Reuso::reusar &&
                  grupos[g].size() == 1;
    if (fresca) {
      atender_grupo(g);
    } else {
      a_sondear.push_back(g);
    }
  }
  std::size_t hilos = std::min(sondeos_a_la_vez, a_sondear.size());
  if (hilos <= 1) {
    for (std::size_t g : a_sondear) atender_grupo(g);
    return;
  }
  std::atomic<std::size_t> siguiente{0};
  auto trabajar = [&] {
    for (std::size_t k; (k = siguiente.fetch_add(1)) < a_sondear.size();) atender_grupo(a_sondear[k]);
  };
  std::vector<std::thread> trabajadores;
  trabajadores.reserve(hilos - 1);
  for (std::size_t i = 0; i + 1 < hilos; ++i) {
    try {
      trabajadores.emplace_back(trabajar);
    } catch (const std::system_error&) {
      break;  // no more threads: the ones there are (and this one) do the rest
    }
  }
  trabajar();
  for (auto& t : trabajadores) t.join();
}

Telefono armar_telefono(const Fila& fila, std::optional<std::uint64_t> incluida, bool duplicado) {
  const auto& e = fila.entrada;
  Telefono t;
  t.serial = fila.linea->serial;
  t.estado = fila.linea->estado;
  t.fabricante = e.fabricante;
  t.modelo = e.modelo;
  if (t.modelo.empty()) t.modelo = modelo_listado(*fila.linea);
  t.versionAndroid = e.versionAndroid;
  auto segundos = std::chrono::duration_cast<std::chrono::seconds>(fila.ahora - e.desde).count();
  t.segundosAsi = segundos > 0 ? static_cast<std::uint64_t>(segundos) : 0;
  Situacion s = situacion_de(t.serial, t.estado, e.contesta, t.segundosAsi);
  t.situacion = std::string(s.codigo);
  t.problema = std::string(s.problema);
  t.queHacer = std::string(s.queHacer);
  t.yaConfigurado = std::holds_alternative<Nuestro>(e.agente);
  t.versionAgente = e.versionAgente;
  t.versionAgenteIncluida = incluida;
  t.actualizacionPendiente = t.yaConfigurado && t.versionAgente && incluida && *t.versionAgente < *incluida;
  t.agenteSuelto = std::holds_alternative<Suelto>(e.agente);
  if (const auto* ajeno = std::get_if<Ajeno>(&e.agente)) t.otroAdministrador = ajeno->paquete;
  t.bateria = e.bateria;
  t.duplicado = duplicado;
  return t;
}

}  // namespace

// ---- The listing ----

Resultado<std::vector<Telefono>, EstadoAdb> listar_telefonos_adb() {
  auto salida = ejecutar_adb({"devices", "-l"}, 12);
  if (!salida) return unexpected(fallo_de_adb(salida.error()));
  // Checked before any line is read, so a conflict is returned as a failure and not as a list.
  // Both early returns leave the cache as it was.
  if (auto conflicto = detectar_conflicto(salida_unida(*salida))) return unexpected(*conflicto);

  std::vector<LineaDeDispositivo> lineas;
  // Invalid bytes are replaced first, so the texts can go into JSON; a serial that contained any
  // then fails `serial_valido`.
  for (auto& l : leer_dispositivos(texto::utf8_con_reemplazo(salida->stdout_)))
    if (es_telefono_usb(l.serial)) lineas.push_back(std::move(l));

  // The keys are views into `lineas`, which from here on must not be modified.
  std::map<std::string_view, int> veces;
  for (const auto& l : lineas) ++veces[l.serial];

  std::optional<std::uint64_t> incluida;
  // Without agent metadata `incluida` stays empty, and no phone is marked as having a pending
  // update.
  if (auto meta = meta_agente()) incluida = meta->versionCode;

  std::vector<Fila> filas(lineas.size());
  for (std::size_t i = 0; i < lineas.size(); ++i) filas[i].linea = &lineas[i];
  atender_filas(filas);

  std::vector<Telefono> telefonos;
  telefonos.reserve(filas.size());
  for (const auto& f : filas) telefonos.push_back(armar_telefono(f, incluida, veces[f.linea->serial] > 1));

  {
    std::lock_guard cerrojo(mutex_cache);
    // Forgets phones that left the cable, so one plugged in again starts a new `desde` and is read
    // in full. `erase` returns the next iterator, as the erased one is no longer valid.
    for (auto it = cache().begin(); it != cache().end();) {
      if (veces.contains(it->first)) {
        ++it;
      } else {
        it = cache().erase(it);
      }
    }
  }
  return telefonos;
}

std::optional<std::string> estado_de_conexion(std::string_view serial) {
  auto salida = ejecutar_adb({"devices"}, 12);
  if (!salida) return std::nullopt;
  auto linea = buscar_dispositivo(texto::utf8_con_reemplazo(salida->stdout_), serial);
  if (!linea) return std::nullopt;
  return std::move(linea->estado);
}

bool esperar_telefono(std::string_view serial, unsigned limite_segundos) {
  auto r = reloj();
  Instante inicio = r->ahora();
  // The limit is tested before each attempt, in whole seconds: 0 returns false without asking adb,
  // and an attempt begun just before the limit may finish after it.
  while (std::chrono::duration_cast<std::chrono::seconds>(r->ahora() - inicio).count() < limite_segundos) {
    // An absent phone or a failed adb run gives nullopt, which differs from "device", so both
    // simply lead to another try.
    if (estado_de_conexion(serial) == "device") {
      r->dormir(1200ms);
      return true;
    }
    r->dormir(800ms);
  }
  return false;
}

// ---- Command ----

void registrar_comandos_telefonos(Despachador& d) {
  // A restarted adb server starts every phone afresh.
  al_reiniciar_el_servidor(olvidar_todos_los_telefonos);
  // Takes no arguments. A failure of the adb server reaches the caller as text, while an empty
  // cable is a success with an empty array.
  d.registrar({"listar_telefonos", Hilo::tarea, {}, [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                 auto r = listar_telefonos_adb();
                 if (!r) return unexpected(texto_de_fallo(r.error()));
                 return a_json(*r);
               }});
}

}  // namespace vantel::adb
