// Phone discovery: the `devices` lines, the USB filter, the situation table, the probe cache's
// reuse rule, and the listing against the simulated adb.
#include "adb/telefonos.h"

#include <gtest/gtest.h>

#include "lib/texto.h"

namespace vantel::adb {
namespace {

using namespace std::chrono_literals;

TEST(LineasDeDispositivos, Lectura) {
  struct Caso {
    const char* linea;
    bool leida;
    const char* serial;
    const char* estado;
  };
  const Caso casos[] = {
      {"List of devices attached", false, "", ""},
      {"* daemon not running; starting now at tcp:5037", false, "", ""},
      {"* daemon started successfully", false, "", ""},
      {"", false, "", ""},
      {"   \t ", false, "", ""},
      {"R58M123ABC", false, "", ""},  // no state
      {"R58M123ABC\tdevice", true, "R58M123ABC", "device"},
      {"  R58M123ABC   device usb:1-1 product:a50 model:SM_A505G device:a50 transport_id:3  ", true, "R58M123ABC",
       "device"},
      {"0123456789ABCDEF\tunauthorized usb:1-4 transport_id:9", true, "0123456789ABCDEF", "unauthorized"},
      {"ZY22\toffline;;", true, "ZY22", "offline"},
      {"ZY22\tno permissions (user in plugdev group; are your udev rules wrong?); see [http://d.android.com/r]", true,
       "ZY22", "no permissions"},
      {"ZY22 no permissions; see [http://developer.android.com/tools/device.html]", true, "ZY22", "no permissions"},
      {"ZY22 no device", true, "ZY22", "no"},  // "no" not followed by permissions stays the word itself
      {"ZY22\u00a0\u2003recovery", true, "ZY22", "recovery"},  // Unicode blanks separate columns too
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linea);
    auto l = leer_linea_de_dispositivos(c.linea);
    ASSERT_EQ(l.has_value(), c.leida);
    if (!l) continue;
    EXPECT_EQ(l->serial, c.serial);
    EXPECT_EQ(l->estado, c.estado);
  }
}

TEST(LineasDeDispositivos, Propiedades) {
  auto l = leer_linea_de_dispositivos("R58M device usb:1-1 product:a50 model:Pixel_7_Pro device:cheetah transport_id:3");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->propiedad("model"), "Pixel_7_Pro");
  EXPECT_EQ(l->propiedad("usb"), "1-1");
  EXPECT_EQ(l->propiedad("transport_id"), "3");
  EXPECT_EQ(l->propiedad("device"), "cheetah");
  EXPECT_FALSE(l->propiedad("R58M"));  // the serial is never a property
  // Only the first colon splits key and value.
  l = leer_linea_de_dispositivos("X device weird:a:b");
  EXPECT_EQ(l->propiedad("weird"), "a:b");
}

TEST(LineasDeDispositivos, SalidaCompletaEnOrden) {
  auto v = leer_dispositivos(
      "* daemon not running; starting now at tcp:5037\r\n* daemon started successfully\r\n"
      "List of devices attached\r\nB\tdevice\r\nA\toffline\r\n\r\nB\tdevice\r\n");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].serial, "B");
  EXPECT_EQ(v[1].serial, "A");
  EXPECT_EQ(v[1].estado, "offline");
  EXPECT_EQ(v[2].serial, "B");
}

TEST(LineasDeDispositivos, SoloTelefonosPorUsb) {
  const std::pair<const char*, bool> casos[] = {
      {"R58M123ABC", true},
      {"emulator-5554", false},
      {"emulator-", false},
      {"192.168.1.20:5555", false},
      {"adb-R58M._adb-tls-connect._tcp:40123", false},
      {"serial:abc", true},  // a colon followed by letters is a serial like any other
      {"serial:", true},      // nothing after the colon
      {"emulator", true},
      {"1234", true},
  };
  for (auto [serial, usb] : casos) EXPECT_EQ(es_telefono_usb(serial), usb) << serial;
}

TEST(SerialValido, Reglas) {
  const std::pair<std::string, bool> casos[] = {
      {"R58M123ABC", true},
      {"a", true},
      {std::string(64, 'x'), true},
      {std::string(65, 'x'), false},
      {"", false},
      {"-s", false},
      {"a-b", true},
      {"ab?cd", false},
      {"????????????", false},
      {"ab cd", false},
      {"ab\tcd", false},
      {"ñandú", false},
      {"!~", true},
      {std::string("ab\x7f", 3), false},
  };
  for (const auto& [serial, valido] : casos) EXPECT_EQ(serial_valido(serial), valido) << serial;
}

TEST(Situaciones, Tabla) {
  struct Caso {
    const char* serial;
    const char* estado;
    bool contesta;
    std::uint64_t segundos;
    const char* codigo;
    const char* que_hacer_empieza;
  };
  const Caso casos[] = {
      {"A1", "device", true, 0, "listo", ""},
      {"A1", "device", false, 0, "no-contesta", "Desconectá el cable y volvé a conectarlo."},
      {"A1", "offline", false, 24, "offline", "Esperá unos segundos."},
      {"A1", "offline", false, 25, "offline", "Casi siempre es el cable."},
      {"A1", "unauthorized", false, 34, "sin-permiso", "Mirá la pantalla del teléfono"},
      {"A1", "unauthorized", false, 35, "sin-permiso", "Si no ves ningún cartel"},
      {"A1", "no permissions", false, 0, "sin-controlador", "Desconectá el cable, cerrá"},
      {"A1", "recovery", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "rescue", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "sideload", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "fastboot", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "bootloader", false, 0, "modo-especial", "Apagalo del todo"},
      {"A1", "connecting", false, 0, "conectando", "Esperá unos segundos sin tocar el cable."},
      {"A1", "authorizing", false, 0, "conectando", "Esperá unos segundos sin tocar el cable."},
      {"A1", "host", false, 0, "desconocido", "Desconectá el cable, esperá cinco segundos"},
      {"A1", "Device", true, 0, "desconocido", "Desconectá el cable, esperá cinco segundos"},
      {"A?1", "device", true, 0, "serial-invalido", "Probá con otro cable y otro puerto USB."},
      {"-x", "unauthorized", false, 99, "serial-invalido", "Probá con otro cable y otro puerto USB."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.estado) + " " + std::to_string(c.segundos));
    Situacion s = situacion_de(c.serial, c.estado, c.contesta, c.segundos);
    EXPECT_EQ(s.codigo, c.codigo);
    EXPECT_TRUE(s.queHacer.starts_with(c.que_hacer_empieza)) << s.queHacer;
    EXPECT_EQ(s.problema.empty(), std::string_view(c.codigo) == "listo");
  }
  // The exact long texts the operator reads.
  EXPECT_EQ(situacion_de("A1", "unauthorized", false, 35).queHacer,
            "Si no ves ningún cartel en el teléfono: desconectá el cable y volvé a conectarlo. Si aun así no aparece, "
            "entrá en Opciones de desarrollador, tocá «Revocar autorizaciones de depuración USB» y reconectá el cable.");
  EXPECT_EQ(situacion_de("A1", "offline", false, 25).queHacer,
            "Casi siempre es el cable. Probá con otro que sea de datos y no solo de carga, y enchufalo en un puerto de la "
            "computadora, no en un multiplicador. Si sigue igual, apagá y prendé el teléfono.");
  EXPECT_EQ(situacion_de("A1", "offline", false, 0).problema, "El teléfono está enchufado pero no contesta.");
  EXPECT_EQ(situacion_de("A?", "device", true, 0).problema,
            "Este teléfono informa un número de serie que no podemos usar.");
}

TEST(CacheDeSondeos, ReusoSegunEdadYRespuesta) {
  Instante t0{};
  EntradaDeTelefono contesta;
  contesta.estado = "device";
  contesta.contesta = true;
  contesta.sondeado = t0;
  EntradaDeTelefono no_contesta = contesta;
  no_contesta.contesta = false;
  no_contesta.estado = "unauthorized";

  EXPECT_EQ(decidir_reuso(nullptr, "device", t0), Reuso::sondear_nueva_desde);
  EXPECT_EQ(decidir_reuso(&contesta, "device", t0 + 44999ms), Reuso::reusar);
  EXPECT_EQ(decidir_reuso(&contesta, "device", t0 + 45s), Reuso::sondear_misma_desde);
  EXPECT_EQ(decidir_reuso(&contesta, "offline", t0 + 1s), Reuso::sondear_nueva_desde);
  EXPECT_EQ(decidir_reuso(&no_contesta, "unauthorized", t0 + 7999ms), Reuso::reusar);
  EXPECT_EQ(decidir_reuso(&no_contesta, "unauthorized", t0 + 8s), Reuso::sondear_misma_desde);
  EXPECT_EQ(decidir_reuso(&no_contesta, "device", t0 + 1s), Reuso::sondear_nueva_desde);
}

TEST(TelefonoJson, MiembrosEnOrdenYNulos) {
  Telefono t;
  t.serial = "A1";
  t.estado = "device";
  Json j = a_json(t);
  std::vector<std::string> claves;
  for (auto it = j.begin(); it != j.end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"serial", "estado", "fabricante", "modelo", "versionAndroid", "situacion",
                                              "problema", "queHacer", "segundosAsi", "yaConfigurado", "versionAgente",
                                              "versionAgenteIncluida", "actualizacionPendiente", "agenteSuelto",
                                              "otroAdministrador", "bateria", "duplicado"}));
  EXPECT_TRUE(j["versionAgente"].is_null());
  EXPECT_TRUE(j["bateria"].is_null());
  t.bateria = 255;
  t.versionAgenteIncluida = 100;
  j = a_json(t);
  EXPECT_EQ(j["bateria"], 255);
  EXPECT_EQ(j["versionAgenteIncluida"], 100);
}

}  // namespace
}  // namespace vantel::adb
