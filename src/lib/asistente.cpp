#include "lib/asistente.h"

#include <charconv>
#include <map>
#include <mutex>
#include <vector>

#include "adb/dispositivos_lectura.h"
#include "adb/ejecutor.h"
#include "adb/sondas.h"
#include "base/estado.h"
#include "base/texto.h"
#include "diario/bitacora.h"

namespace vantel {

namespace {

constexpr unsigned limite_sonda = 12;

// `1` true, `0` false, anything else (also nothing) unknown.
std::optional<bool> interruptor(std::string_view parte) {
  if (parte == "1") return true;
  if (parte == "0") return false;
  return std::nullopt;
}

std::optional<std::uint32_t> numero(std::string_view parte) {
  std::uint32_t n = 0;
  const char* fin = parte.data() + parte.size();
  auto [ptr, ec] = std::from_chars(parte.data(), fin, n);
  if (parte.empty() || ec != std::errc() || ptr != fin) return std::nullopt;
  return n;
}

// Last `asistente.sonda` text noted per serial. It only keeps an unchanged phone, asked every few
// seconds, from filling the cable log; it lives as long as the program.
std::mutex mutex_memoria;
std::map<std::string, std::string, std::less<>>& memoria() {
  static std::map<std::string, std::string, std::less<>> m;
  return m;
}

// True when the text differs from the last one noted for the serial (and is now the last one).
bool recordar_sonda(std::string_view serial, const std::string& entrada) {
  std::lock_guard cerrojo(mutex_memoria);
  auto [it, nueva] = memoria().try_emplace(std::string(serial), entrada);
  if (nueva) return true;
  if (it->second == entrada) return false;
  it->second = entrada;
  return true;
}

EstadoAsistente visible_sin_permiso(std::string estado) {
  EstadoAsistente e;
  e.visible = true;
  e.estado = std::move(estado);
  return e;
}

}  // namespace

Json a_json(const EstadoAsistente& e) {
  Json j = Json::object();
  j["visible"] = e.visible;
  j["estado"] = e.estado;
  j["autorizado"] = e.autorizado;
  j["setupTerminado"] = valor_o_nulo(e.setupTerminado);
  j["modoArchivos"] = valor_o_nulo(e.modoArchivos);
  j["instalarViaUsb"] = valor_o_nulo(e.instalarViaUsb);
  j["depuracionSeguridad"] = valor_o_nulo(e.depuracionSeguridad);
  j["cuentas"] = valor_o_nulo(e.cuentas);
  return j;
}

Json a_json(const RevisionPrevia& r) {
  Json j = Json::object();
  j["oemDesbloqueado"] = r.oemDesbloqueado;
  j["bateria"] = r.bateria ? Json(static_cast<unsigned>(*r.bateria)) : Json(nullptr);
  return j;
}

std::optional<LecturaDeSonda> leer_sonda_del_asistente(std::string_view serial, std::string_view salida) {
  std::vector<std::string_view> partes;
  for (std::size_t pos = 0;;) {
    auto marca = salida.find("@@", pos);
    partes.push_back(texto::recortar(salida.substr(pos, marca == std::string_view::npos ? marca : marca - pos)));
    if (marca == std::string_view::npos) break;
    pos = marca + 2;
  }
  if (partes.size() < 5) return std::nullopt;
  LecturaDeSonda l;
  auto& e = l.estado;
  e.visible = true;
  e.estado = "device";
  e.autorizado = true;
  e.setupTerminado = partes[0] == "1";
  e.modoArchivos = partes[1].find("mtp") != std::string_view::npos;
  e.instalarViaUsb = interruptor(partes[2]);
  e.depuracionSeguridad = interruptor(partes[3]);
  e.cuentas = numero(partes[4]);
  auto o_pregunta = [](std::string_view p) { return p.empty() ? std::string("?") : std::string(p); };
  l.entrada = "asistente.sonda serial=" + std::string(serial) + " setup=" + std::string(partes[0]) +
              " mtp=" + (*e.modoArchivos ? "true" : "false") + " adbinstall=" + o_pregunta(partes[2]) +
              " adbinput=" + o_pregunta(partes[3]) + " cuentas=" + std::string(partes[4]);
  return l;
}

EstadoAsistente estado_asistente(std::string_view serial) {
  // While an enrollment works on a phone nothing else may talk to it.
  if (alta_en_curso()) return {};
  auto lista = adb::ejecutar_adb({"devices"}, limite_sonda);
  if (!lista) return {};
  auto linea = adb::buscar_dispositivo(texto::utf8_con_reemplazo(lista->stdout_), serial);
  if (!linea) return {};
  if (linea->estado != "device") return visible_sin_permiso(linea->estado);
  if (!adb::contesta(serial)) return visible_sin_permiso("device");

  EstadoAsistente autorizado = visible_sin_permiso("device");
  autorizado.autorizado = true;
  auto sonda = adb::ejecutar_adb({"-s", std::string(serial), "shell", std::string(sonda_del_asistente)}, limite_sonda);
  // `grep -c` ends with code 1 when it counts no account, which is the phone we want: a shell
  // that ended by itself still printed its answers.
  std::string salida;
  if (sonda) {
    salida = sonda->stdout_;
  } else if (const auto* t = std::get_if<adb::Termino>(&sonda.error())) {
    salida = t->salida.stdout_;
  } else {
    return autorizado;
  }
  auto lectura = leer_sonda_del_asistente(serial, texto::utf8_con_reemplazo(salida));
  if (!lectura) return autorizado;
  // Noted after the memory's lock is let go: the cable log has a lock of its own.
  if (recordar_sonda(serial, lectura->entrada)) anotar(Nivel::info, lectura->entrada);
  return lectura->estado;
}

RevisionPrevia revisar_antes_del_alta(std::string_view serial) {
  RevisionPrevia r;
  r.oemDesbloqueado = adb::oem_desbloqueo_permitido(serial);
  r.bateria = adb::leer_bateria(serial);
  return r;
}

}  // namespace vantel
