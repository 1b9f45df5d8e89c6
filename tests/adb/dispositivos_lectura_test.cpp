// How `adb devices` and `adb devices -l` are read: each line (adb's own messages, odd spacing,
// CRLF, the states), the whole output in order, one serial's line, and the serial rules.
#include "adb/dispositivos_lectura.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace vantel::adb {
namespace {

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
      {"ZY22 ;; usb:1-1", false, "", ""},  // separators where the state goes: no state
      {"ZY22\tno permissions (user in plugdev group; are your udev rules wrong?); see [http://d.android.com/r]", true,
       "ZY22", "no permissions"},
      {"ZY22 no permissions; see [http://developer.android.com/tools/device.html]", true, "ZY22", "no permissions"},
      {"ZY22 no device", true, "ZY22", "no"},  // "no" not followed by permissions stays the word itself
      {"ZY22\u00a0\u2003recovery", true, "ZY22", "recovery"},  // Unicode blanks separate columns too
      {"(no serial number)\tno permissions (user in plugdev group; are your udev rules wrong?)", true,
       "(no serial number)", "no permissions"},
      {"(no serial number)  device usb:1-2 transport_id:4", true, "(no serial number)", "device"},
      {"(no serial number)", false, "", ""},
      // Windows' adb ends its lines with CRLF: the carriage return is no part of the state.
      {"\r", false, "", ""},
      {"R58M123ABC\tdevice\r", true, "R58M123ABC", "device"},
      {"R58M123ABC\tunauthorized usb:1-1 transport_id:2\r", true, "R58M123ABC", "unauthorized"},
      {"ZY22 \t  offline  \r", true, "ZY22", "offline"},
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
  // The last column of a CRLF line keeps no carriage return.
  l = leer_linea_de_dispositivos("R58M device model:SM_A505G transport_id:3\r");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->propiedad("transport_id"), "3");
}

TEST(LineasDeDispositivos, ModeloListado) {
  const std::pair<const char*, const char*> casos[] = {
      {"R58M device product:a50 model:SM_A505G device:a50", "SM A505G"},
      {"R58M device model:Pixel_7_Pro", "Pixel 7 Pro"},
      {"R58M device model:Moto", "Moto"},
      {"R58M device model:", ""},
      {"R58M device product:a50", ""},
      {"R58M unauthorized usb:1-1 transport_id:2", ""},
  };
  for (const auto& [linea, modelo] : casos) {
    auto l = leer_linea_de_dispositivos(linea);
    ASSERT_TRUE(l) << linea;
    EXPECT_EQ(modelo_listado(*l), modelo) << linea;
  }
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

TEST(LineasDeDispositivos, BuscarUnSerial) {
  constexpr std::string_view salida =
      "* daemon not running; starting now at tcp:5037\r\n* daemon started successfully\r\n"
      "List of devices attached\r\nR58M123ABC\tunauthorized\r\nR58M\toffline\r\nR58M\tdevice\r\n\r\n";
  struct Caso {
    const char* serial;
    std::optional<std::string> estado;  // nullopt: not listed
  } casos[] = {
      {"R58M", "offline"},  // the first line of a repeated serial
      {"R58M123ABC", "unauthorized"},
      {"R58M123", std::nullopt},  // a prefix is another serial
      {"r58m", std::nullopt},
      {"*", std::nullopt},
      {"List", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : casos) {
    auto l = buscar_dispositivo(salida, c.serial);
    EXPECT_EQ(l ? std::optional(l->estado) : std::nullopt, c.estado) << c.serial;
  }
  EXPECT_FALSE(buscar_dispositivo("", "R58M"));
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

}  // namespace
}  // namespace vantel::adb
