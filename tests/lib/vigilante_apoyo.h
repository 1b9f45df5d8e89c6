// Support for the watcher and agent-update tests: an event recorder for in-process runs, a clock
// that lets a test act at a given moment of a pause, a scenario swap that a running program never
// sees half-written, a copy of the program carrying an agent of a chosen version, a wait for
// the n-th event of a headless program, and one for rounds of its watcher.
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "adb/adb_simulado_apoyo.h"
#include "adb/paquete_agente.h"
#include "apoyo/sin_ventana.h"
#include "base/aplicacion.h"
#include "base/json.h"

namespace vantel::prueba {

inline Json escenario_vigilante(const std::string& nombre) { return leer_escenario("vigilante/" + nombre); }

// Every event an in-process application emitted, in order.
class Grabador final : public Emisor {
 public:
  void emitir(std::string_view evento, const Json& datos) noexcept override {
    std::lock_guard c(m_);
    todos_.emplace_back(std::string(evento), datos);
  }
  std::vector<std::pair<std::string, Json>> todos() const {
    std::lock_guard c(m_);
    return todos_;
  }
  std::vector<Json> de(const std::string& nombre) const {
    std::vector<Json> r;
    for (auto& [e, d] : todos())
      if (e == nombre) r.push_back(d);
    return r;
  }
  std::vector<std::string> nombres() const {
    std::vector<std::string> r;
    for (auto& [e, d] : todos()) r.push_back(e);
    return r;
  }
  void borrar() {
    std::lock_guard c(m_);
    todos_.clear();
  }

 private:
  mutable std::mutex m_;
  std::vector<std::pair<std::string, Json>> todos_;
};

struct AppGrabada {
  std::shared_ptr<Grabador> grabador = std::make_shared<Grabador>();
  ManejadorAplicacion app = std::make_shared<Aplicacion>(grabador);
};

// A manual clock that calls `al_dormir` with the time slept so far after every sleep.
class RelojConAviso final : public adb::Reloj {
 public:
  adb::Instante ahora() const override {
    std::lock_guard c(m_);
    return t_;
  }
  void dormir(std::chrono::milliseconds cuanto) const override {
    std::chrono::milliseconds total;
    {
      std::lock_guard c(m_);
      t_ += cuanto;
      dormido_ += cuanto;
      total = dormido_;
    }
    if (al_dormir) al_dormir(total);
  }
  // Time slept since the last call.
  std::chrono::milliseconds tomar_dormido() {
    std::lock_guard c(m_);
    return std::exchange(dormido_, std::chrono::milliseconds{0});
  }
  void avanzar(std::chrono::milliseconds cuanto) {
    std::lock_guard c(m_);
    t_ += cuanto;
  }
  std::function<void(std::chrono::milliseconds)> al_dormir;

 private:
  mutable std::mutex m_;
  mutable adb::Instante t_{std::chrono::hours(1)};
  mutable std::chrono::milliseconds dormido_{0};
};

class ConRelojConAviso {
 public:
  ConRelojConAviso() : reloj_(std::make_shared<RelojConAviso>()) { adb::cambiar_reloj(reloj_); }
  ~ConRelojConAviso() { adb::cambiar_reloj(nullptr); }
  RelojConAviso* operator->() { return reloj_.get(); }

 private:
  std::shared_ptr<RelojConAviso> reloj_;
};

// Replaces the scenario of a running program in one rename, and drops the phones' kept state.
inline void cambiar_escenario(const AdbSimulado& adb, const Json& escenario) {
  std::string destino = adb.carpeta() + "/escenario.json";
  std::ofstream(destino + ".nuevo", std::ios::trunc) << escribir_json(escenario);
  std::filesystem::rename(destino + ".nuevo", destino);
  std::error_code ec;
  std::filesystem::remove(adb.carpeta() + "/estado.json", ec);
}

// A copy of the program in `carpeta` carrying a valid agent package of `version`.
inline std::string programa_con_agente(const CarpetaTemporal& carpeta, std::uint64_t version) {
  namespace fs = std::filesystem;
  fs::path copia = fs::path(carpeta.ruta()) / "vantel";
  std::error_code ec;
  fs::create_hard_link(VANTEL_BINARIO, copia, ec);
  if (ec) fs::copy_file(VANTEL_BINARIO, copia);
  fs::path apk = fs::path(carpeta.ruta()) / adb::archivo_apk_agente;
  std::ofstream(apk, std::ios::binary) << "paquete de prueba " << version;
  auto sha = adb::sha256_de_archivo(apk);
  Json meta{{"versionCode", version}, {"sha256", sha ? *sha : ""}, {"applicationId", "work.dolvar.vantel"}};
  std::ofstream(fs::path(carpeta.ruta()) / adb::archivo_version_agente) << meta.dump();
  return copia.string();
}

// Waits until the program has emitted at least `n` events of that name; answers them all.
inline std::vector<Json> esperar_eventos(ProcesoSinVentana& p, const std::string& nombre, std::size_t n,
                                         std::chrono::seconds limite = std::chrono::seconds(20)) {
  auto fin = std::chrono::steady_clock::now() + limite;
  auto r = p.eventos(nombre);
  while (r.size() < n && std::chrono::steady_clock::now() < fin) r = p.eventos(nombre, std::chrono::milliseconds(200));
  return r;
}

// Until the headless program's watcher has listed `n` more times (`devices -l`), and what the
// program wrote before is read: a round reports before the next one starts, and the answer to a
// request sent now comes after everything written until then. What those rounds would have
// reported is among `p.eventos(...)` afterwards. False when the rounds did not come in time.
inline bool esperar_rondas(const AdbSimulado& adb, ProcesoSinVentana& p, std::size_t n,
                           std::chrono::seconds limite = std::chrono::seconds(30)) {
  const std::vector<std::string> listado{"devices", "-l"};
  auto fin = std::chrono::steady_clock::now() + limite;
  std::size_t hasta = adb.contar(listado) + n;
  while (adb.contar(listado) < hasta) {
    if (std::chrono::steady_clock::now() > fin) return false;
    p.eventos("", std::chrono::milliseconds(50));
  }
  p.llamar("ruta_bitacora");
  return true;
}

}  // namespace vantel::prueba
