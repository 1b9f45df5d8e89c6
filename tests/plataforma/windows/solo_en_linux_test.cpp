// The suites of the Linux test binary that this one leaves out, each named with why: they run in
// scripts/pruebas on Linux, and what they cover on Windows is tested in this folder.
#include <gtest/gtest.h>

namespace {

TEST(SoloEnLinux, EjecutorYServidorDeAdb) {
  GTEST_SKIP() << "adb/ejecutor, servidor y simulado: usan guiones de /bin/sh como adb, señales y fork; "
                  "los procesos hijos de Windows se prueban en PlataformaWindows";
}

TEST(SoloEnLinux, Actualizaciones) {
  GTEST_SKIP() << "actualizacion/*: firman y arman paquetes tar con OpenSSL y libarchive; en Windows la "
                  "actualización es el instalador y se prueba con él";
}

TEST(SoloEnLinux, ClienteHttpYGoogle) {
  GTEST_SKIP() << "backend/cliente y google/conexion: sus servidores de prueba con TLS son de OpenSSL";
}

TEST(SoloEnLinux, CarpetasXdgYHostname) {
  GTEST_SKIP() << "sesión, relevo y exportación, bitácora del cable, envío del diario, arranque, configuración "
                  "e identidad: nombran las carpetas por XDG_* y el equipo por HOSTNAME; en Windows son "
                  "APPDATA, LOCALAPPDATA, Descargas y COMPUTERNAME (ProtocoloWindows, PlataformaWindows)";
}

TEST(SoloEnLinux, DiarioYPanico) {
  GTEST_SKIP() << "diario/arranque, pánico y registros: fork, señales de POSIX y borrar la carpeta de un "
                  "archivo abierto, que Windows no permite";
}

TEST(SoloEnLinux, AltaCompletaSinVentana) {
  GTEST_SKIP() << "lib/alta_corrida y alta_sin_ventana: cientos de corridas de adb (minutos bajo Wine) y la "
                  "bitácora por XDG_DATA_HOME; la lista de teléfonos y las operaciones corren acá";
}

TEST(SoloEnLinux, ServidorSimuladoYEnlaces) {
  GTEST_SKIP() << "servidor-simulado/* y lib/enlaces: el servidor simulado es el de Linux y los enlaces "
                  "abren xdg-open";
}

}  // namespace
