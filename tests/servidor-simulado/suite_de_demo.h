// A suite's stand-in with the demo data, started once for all the suite's tests, and a token
// per demo role (signed in on first use). Each suite names itself, so each has its own; a suite
// that starts its stand-in with more options sets `carpeta_` and `servidor_` in its own
// SetUpTestSuite.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "servidor-simulado/servidor_simulado_apoyo.h"

namespace vantel::prueba {

template <class Suite>
class SuiteDeDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    carpeta_ = new CarpetaTemporal();
    servidor_ = new ServidorSimulado(carpeta_->ruta() + "/datos");
  }
  static void TearDownTestSuite() {
    delete servidor_;
    delete carpeta_;
    // The next start (--gtest_repeat) has fresh data: the old sessions are not in it.
    std::lock_guard c(mutex_tokens_);
    tokens_.clear();
  }
  static ServidorSimulado& s() { return *servidor_; }
  // Safe from several threads at once (concurrency tests sign in from inside their threads).
  static const std::string& token(const std::string& rol) {
    std::lock_guard c(mutex_tokens_);
    auto& t = tokens_[rol];
    if (t.empty()) t = s().entrar(rol + "@vantel-demo.test");
    return t;
  }
  static inline CarpetaTemporal* carpeta_ = nullptr;
  static inline ServidorSimulado* servidor_ = nullptr;

 private:
  static inline std::mutex mutex_tokens_;
  static inline std::map<std::string, std::string> tokens_;
};

}  // namespace vantel::prueba
