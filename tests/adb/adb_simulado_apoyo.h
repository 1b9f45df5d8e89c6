// Phones for the tests of discovery and operations: the simulated adb with a scenario, first on
// PATH for this process (and for a headless program through `entorno()`), its call log, and a
// clock that tests move by hand.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adb/adb_de_prueba.h"
#include "adb/telefonos.h"
#include "apoyo/sin_ventana.h"
#include "base/json.h"

namespace vantel::prueba {

inline Json leer_escenario(const std::string& nombre) {
  std::ifstream f(std::string(VANTEL_CARPETA_PRUEBAS) + "/fixtures/escenarios/" + nombre, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  auto j = leer_json(s.str());
  return j ? *j : Json::object();
}

class AdbSimulado {
 public:
  explicit AdbSimulado(const Json& escenario) {
    namespace fs = std::filesystem;
    fs::create_directories(bin());
    poner_adb_simulado(bin(), nombre_adb);
    escribir_escenario(escenario);
    const char* path = std::getenv("PATH");
    path_anterior_ = path ? std::optional<std::string>(path) : std::nullopt;
    for (auto& [k, v] : entorno()) ::setenv(k.c_str(), v.c_str(), 1);
  }
  ~AdbSimulado() {
    if (path_anterior_) ::setenv("PATH", path_anterior_->c_str(), 1);
    for (const char* v : {"VANTEL_ADB_ESCENARIO", "VANTEL_ADB_ESTADO", "VANTEL_ADB_LLAMADAS"}) ::unsetenv(v);
    adb::olvidar_todos_los_telefonos();
  }
  AdbSimulado(const AdbSimulado&) = delete;
  AdbSimulado& operator=(const AdbSimulado&) = delete;

  // The variables a child program needs to find these phones.
  std::map<std::string, std::string> entorno() const {
    std::string path = bin();
    if (path_anterior_) path += separador_de_path + *path_anterior_;
    else if (const char* p = std::getenv("PATH")) path += separador_de_path + std::string(p);
    return {{"PATH", path},
            {"VANTEL_ADB_ESCENARIO", carpeta_.ruta() + "/escenario.json"},
            {"VANTEL_ADB_ESTADO", carpeta_.ruta() + "/estado.json"},
            {"VANTEL_ADB_LLAMADAS", llamadas_ruta()}};
  }

  // Replaces the scenario; the phones' state kept so far is dropped, so it is read afresh.
  void escribir_escenario(const Json& escenario) {
    std::ofstream(carpeta_.ruta() + "/escenario.json", std::ios::trunc) << escribir_json(escenario);
    std::error_code ec;
    std::filesystem::remove(carpeta_.ruta() + "/estado.json", ec);
  }

  // The argument lists adb was called with, in order.
  std::vector<std::vector<std::string>> llamadas() const {
    std::vector<std::vector<std::string>> r;
    std::ifstream f(llamadas_ruta());
    for (std::string linea; std::getline(f, linea);) {
      auto j = leer_json(linea);
      if (j && j->contains("args")) r.push_back((*j)["args"].get<std::vector<std::string>>());
    }
    return r;
  }
  std::string llamadas_en_texto() const {
    std::ifstream f(llamadas_ruta());
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Calls whose arguments begin with `prefijo`.
  std::size_t contar(const std::vector<std::string>& prefijo) const {
    std::size_t n = 0;
    for (const auto& a : llamadas())
      if (a.size() >= prefijo.size() && std::equal(prefijo.begin(), prefijo.end(), a.begin())) ++n;
    return n;
  }
  void borrar_llamadas() {
    std::error_code ec;
    std::filesystem::remove(llamadas_ruta(), ec);
  }

  const std::string& carpeta() const { return carpeta_.ruta(); }

 private:
  std::string bin() const { return carpeta_.ruta() + "/bin"; }
  std::string llamadas_ruta() const { return carpeta_.ruta() + "/llamadas.ndjson"; }
  CarpetaTemporal carpeta_;
  std::optional<std::string> path_anterior_;
};

// A clock that only moves when told; sleeping moves it at once.
class RelojManual final : public adb::Reloj {
 public:
  adb::Instante ahora() const override {
    std::lock_guard c(m_);
    return t_;
  }
  void dormir(std::chrono::milliseconds cuanto) const override {
    std::lock_guard c(m_);
    t_ += cuanto;
    dormido_ += cuanto;
  }
  void avanzar(std::chrono::milliseconds cuanto) {
    std::lock_guard c(m_);
    t_ += cuanto;
  }
  std::chrono::milliseconds dormido() const {
    std::lock_guard c(m_);
    return dormido_;
  }

 private:
  mutable std::mutex m_;
  mutable adb::Instante t_{std::chrono::hours(1)};
  mutable std::chrono::milliseconds dormido_{0};
};

// Puts a manual clock in place for one test.
class ConRelojManual {
 public:
  ConRelojManual() : reloj_(std::make_shared<RelojManual>()) { adb::cambiar_reloj(reloj_); }
  ~ConRelojManual() { adb::cambiar_reloj(nullptr); }
  RelojManual& operator*() { return *reloj_; }
  RelojManual* operator->() { return reloj_.get(); }

 private:
  std::shared_ptr<RelojManual> reloj_;
};

}  // namespace vantel::prueba
