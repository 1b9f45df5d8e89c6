// Points the program's configuration folder (XDG_CONFIG_HOME) at a temporary one for one test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "apoyo/sin_ventana.h"
#include "base/resultado.h"

namespace vantel::prueba {

class ConCarpetaDeConfiguracion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) anterior_ = v;
    ::setenv("XDG_CONFIG_HOME", carpeta_.ruta().c_str(), 1);
  }
  void TearDown() override {
    if (anterior_) {
      ::setenv("XDG_CONFIG_HOME", anterior_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }
  std::filesystem::path raiz() const { return carpeta_.ruta(); }

  CarpetaTemporal carpeta_;
  std::optional<std::string> anterior_;
};

inline std::string contenido_de(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void escribir_en(const std::filesystem::path& p, const std::string& texto) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << texto;
}

// For tables of cases: `esperado` is the value, or "!" followed by the expected error text.
inline void comprobar_texto_o_error(const Resultado<std::string>& r, const std::string& esperado) {
  if (esperado.starts_with("!")) {
    ASSERT_FALSE(r.has_value()) << *r;
    EXPECT_EQ(r.error(), esperado.substr(1));
  } else {
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, esperado);
  }
}

}  // namespace vantel::prueba
