// Test support for the journal: a clock the test moves by hand, and readers of the journal files.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "diario/nucleo.h"
#include "diario/reloj.h"

namespace vantel::prueba {

// Time stands still until the test moves it. The sender's waits are noted, and a wait ends as
// soon as the clock has been moved past its end (or a wake-up message arrives).
class RelojDePrueba final : public diario::Reloj {
 public:
  static constexpr std::int64_t origen_unix = 1767225600000;  // 2026-01-01T00:00:00Z

  std::int64_t milisegundos_unix() override { return origen_unix + ahora_.load(); }
  std::chrono::milliseconds monotono() override { return std::chrono::milliseconds(ahora_.load()); }

  bool esperar(diario::CanalDeAviso& canal, std::chrono::milliseconds demora,
               const std::function<bool()>& parar) override {
    std::int64_t limite = ahora_.load() + demora.count();
    {
      std::lock_guard cerrojo(mutex_);
      esperas_.push_back(demora);
      canal_ = &canal;
      esperando_ = true;
    }
    cambio_.notify_all();
    bool aviso = canal.esperar([&] { return parar() || ahora_.load() >= limite; });
    {
      std::lock_guard cerrojo(mutex_);
      esperando_ = false;
    }
    cambio_.notify_all();
    return aviso;
  }

  void avanzar(std::chrono::milliseconds d) {
    ahora_ += d.count();
    std::lock_guard cerrojo(mutex_);
    if (canal_ != nullptr) canal_->sacudir();
  }

  // Waits (real time) until the sender has begun its `n`-th wait (counted from 1) and is in it.
  bool esperar_espera(std::size_t n, std::chrono::milliseconds tope = std::chrono::seconds(20)) {
    std::unique_lock cerrojo(mutex_);
    return cambio_.wait_for(cerrojo, tope, [&] { return esperas_.size() >= n && (esperas_.size() > n || esperando_); });
  }

  std::vector<std::chrono::milliseconds> esperas() {
    std::lock_guard cerrojo(mutex_);
    return esperas_;
  }

 private:
  std::atomic<std::int64_t> ahora_{0};
  std::mutex mutex_;
  std::condition_variable cambio_;
  std::vector<std::chrono::milliseconds> esperas_;
  diario::CanalDeAviso* canal_ = nullptr;
  bool esperando_ = false;
};

inline std::string leer_archivo(const std::filesystem::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Every line of a journal file parsed; a line that is not JSON makes the test fail.
inline std::vector<Json> registros_de(const std::filesystem::path& ruta) {
  std::vector<Json> r;
  std::istringstream s(leer_archivo(ruta));
  std::string linea;
  while (std::getline(s, linea)) {
    auto j = leer_json(linea);
    if (!j) throw std::runtime_error("línea que no es JSON: " + linea);
    r.push_back(*j);
  }
  return r;
}

inline std::vector<std::string> eventos_de(const Json& registros) {
  std::vector<std::string> e;
  for (const Json& r : registros) e.push_back(r.at("evento").get<std::string>());
  return e;
}
inline std::vector<std::string> eventos_de(const std::vector<Json>& registros) {
  return eventos_de(Json(registros));
}

// Waits (real time, polling) until `condicion` holds.
template <class F>
bool hasta_que(F condicion, std::chrono::milliseconds tope = std::chrono::seconds(20)) {
  auto fin = std::chrono::steady_clock::now() + tope;
  while (!condicion()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace vantel::prueba
