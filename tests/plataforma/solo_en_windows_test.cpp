// The Windows side of the platform layer is tested in the Windows test binary, under Wine.
#include <gtest/gtest.h>

namespace {

TEST(SoloEnWindows, CapaDePlataformaDeWindows) {
  GTEST_SKIP() << "tests/plataforma/windows/: corren en build/windows/vantel_pruebas.exe bajo Wine "
                  "(scripts/pruebas.d/windows.sh)";
}

}  // namespace
