// A suite's stand-in with the demo data, started once for all the suite's tests, and a token
// per demo role (signed in on first use). Each suite names itself, so each has its own; a suite
// that starts its stand-in with more options sets `carpeta_` and `servidor_` in its own
// SetUpTestSuite.
#pragma once
#include <gtest/gtest.h>

#include <map>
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
  }
  static ServidorSimulado& s() { return *servidor_; }
  static const std::string& token(const std::string& rol) {
    static std::map<std::string, std::string> tokens;
    auto& t = tokens[rol];
    if (t.empty()) t = s().entrar(rol + "@vantel-demo.test");
    return t;
  }
  static inline CarpetaTemporal* carpeta_ = nullptr;
  static inline ServidorSimulado* servidor_ = nullptr;
};

}  // namespace vantel::prueba
