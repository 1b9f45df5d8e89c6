#include "lib/arranque.h"

#include <gtest/gtest.h>

#include "vantel/ajustes.h"

namespace vantel {
namespace {

TEST(Arranque, MensajeDeFallo) {
  const std::string base = "Vantel no pudo abrir su ventana.\n\n";
  EXPECT_EQ(mensaje_de_fallo_de_arranque("no display"), base + "no display");
  for (const char* error : {"webview failed", "WebView2 missing", "WebKit web process crashed"}) {
    std::string m = mensaje_de_fallo_de_arranque(error);
    EXPECT_TRUE(m.starts_with(base + error + "\n\nFalta WebKitGTK")) << m;
    EXPECT_TRUE(m.ends_with(std::string("Se instala desde:\n") + std::string(ajustes::url_webview))) << m;
  }
  // Only those letter cases count.
  EXPECT_EQ(mensaje_de_fallo_de_arranque("WEBVIEW"), base + "WEBVIEW");
}

}  // namespace
}  // namespace vantel
