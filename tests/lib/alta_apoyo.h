// Support for the enrollment tests: a phone-link clock that runs fast, a journal of the test's own,
// the cable-log lines written since a point, and one enrollment run against a scenario of
// tests/fixtures/escenarios/alta with the events it reported.
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adb/adb_simulado_apoyo.h"
#include "adb/operaciones.h"
#include "apoyo/diario_de_prueba.h"
#include "apoyo/secretos.h"
#include "diario/bitacora.h"
#include "lib/alta.h"

namespace vantel::prueba {

// Every sleep of the phone link moves this clock on at once and takes a fiftieth of it in real
// time. So a 90 s cable wait lasts about 2 s, and a phone that the
// simulated adb brings back after 1.5 s of real time is always back before 75 s of this clock.
class RelojAcelerado final : public adb::Reloj {
 public:
  static constexpr int factor = 50;
  adb::Instante ahora() const override {
    std::lock_guard c(m_);
    return t_;
  }
  void dormir(std::chrono::milliseconds cuanto) const override {
    std::this_thread::sleep_for(cuanto / factor);
    std::lock_guard c(m_);
    t_ += cuanto;
    dormido_.push_back(cuanto);
  }
  std::vector<std::chrono::milliseconds> dormidos() const {
    std::lock_guard c(m_);
    return dormido_;
  }

 private:
  mutable std::mutex m_;
  mutable adb::Instante t_{std::chrono::hours(1)};
  mutable std::vector<std::chrono::milliseconds> dormido_;
};

class ConRelojAcelerado {
 public:
  ConRelojAcelerado() : reloj_(std::make_shared<RelojAcelerado>()) { adb::cambiar_reloj(reloj_); }
  ~ConRelojAcelerado() { adb::cambiar_reloj(nullptr); }
  RelojAcelerado* operator->() { return reloj_.get(); }

 private:
  std::shared_ptr<RelojAcelerado> reloj_;
};

// The cable-log text written after this object was made.
class BitacoraDesde {
 public:
  BitacoraDesde() : inicio_(tamano()) {}
  std::string nuevo() const {
    if (!bitacora::ruta()) return "";
    std::ifstream f(*bitacora::ruta(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string todo = s.str();
    return todo.size() >= inicio_ ? todo.substr(inicio_) : todo;
  }
  // The entries (line text after the time stamp), in order.
  std::vector<std::string> entradas() const {
    std::vector<std::string> r;
    std::istringstream s(nuevo());
    for (std::string l; std::getline(s, l);) {
      auto pos = l.find("Z  ");
      r.push_back(pos == std::string::npos ? l : l.substr(pos + 3));
    }
    return r;
  }

 private:
  static std::uintmax_t tamano() {
    std::error_code ec;
    if (!bitacora::ruta()) return 0;
    auto n = std::filesystem::file_size(*bitacora::ruta(), ec);
    return ec ? 0 : n;
  }
  std::uintmax_t inicio_;
};

inline const std::string boleto_de_prueba = secreto("boleto", "Zq3v-_9Kx0PaLmNoPqRsTuVwXyZ0123456789abcdEf");

// The agent package of these tests: version 120, beside the simulated adb's files.
inline adb::AgenteIncluido agente_de_prueba(const AdbSimulado& adb, std::uint64_t version = 120) {
  std::string ruta = adb.carpeta() + "/agente.apk";
  std::ofstream(ruta) << "apk de prueba";
  std::ofstream(adb.carpeta() + "/agente-version.json") << "{\"versionCode\": " << version << "}";
  return {ruta, version};
}

// One run against the simulated phones, with what it reported.
struct Corrida {
  Resultado<ResultadoAlta, std::string> resultado = unexpected(std::string("sin correr"));
  std::vector<adb::ProgresoAlta> eventos;

  // "etapa intento" per event, in order.
  std::vector<std::string> etapas() const {
    std::vector<std::string> r;
    for (const auto& e : eventos) r.push_back(e.etapa + " " + std::to_string(e.intento));
    return r;
  }
};

inline Corrida correr_alta(const AdbSimulado& adb, PedidoAlta pedido, std::uint64_t version_del_paquete = 120) {
  Corrida c;
  auto agente = agente_de_prueba(adb, version_del_paquete);
  c.resultado = dar_de_alta(
      pedido, [&](const adb::ProgresoAlta& p) { c.eventos.push_back(p); },
      [agente]() -> Resultado<adb::AgenteIncluido, std::string> { return agente; });
  return c;
}

}  // namespace vantel::prueba
