// Package and ownership operations: the explanation tables, the broadcast result, the ticket
// redaction, and the operations against the simulated adb.
#include "adb/operaciones.h"

#include <gtest/gtest.h>

namespace vantel::adb {
namespace {

TEST(ExplicarInstalacion, FilasEnOrden) {
  struct Caso {
    const char* salida;
    const char* empieza;
  };
  const Caso casos[] = {
      {"Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]", "El teléfono no tiene espacio libre"},
      {"adb: failed to install: No space left on device", "El teléfono no tiene espacio libre"},
      {"Failure [INSTALL_FAILED_USER_RESTRICTED: Install canceled by user]", "El teléfono está bloqueando"},
      {"Failure [INSTALL_FAILED_VERIFICATION_FAILURE]", "El verificador de aplicaciones"},
      {"Installation blocked by Auto Blocker", "El Bloqueador automático de Samsung"},
      {"Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE: signatures do not match]", "El teléfono tiene puesta otra versión"},
      {"Failure [INSTALL_FAILED_VERSION_DOWNGRADE]", "El teléfono tiene puesta otra versión"},
      {"Failure [INSTALL_FAILED_OLDER_SDK: Requires newer sdk version #29]", "Este teléfono tiene una versión de Android"},
      {"Failure [INSTALL_FAILED_NO_MATCHING_ABIS]", "La aplicación que traemos no sirve"},
      {"adb: failed to stat agente.apk: No such file or directory", "La aplicación que traemos no sirve"},
      {"error: device unauthorized.", "El teléfono retiró el permiso"},
      {"error: device 'R58M' not found", "Se cortó la conexión con el teléfono mientras se instalaba."},
      {"adb: error: failed to read copy response: connection reset", "Se cortó la conexión"},
      {"Failure [INSTALL_FAILED_ABORTED]", "No se pudo instalar la aplicación en el teléfono."},
      {"", "No se pudo instalar la aplicación en el teléfono."},
      // A text matching two rows takes the earlier one (storage before a cut connection).
      {"device offline: no space left on device", "El teléfono no tiene espacio libre"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.salida);
    EXPECT_TRUE(explicar_fallo_de_instalacion(c.salida).starts_with(c.empieza)) << explicar_fallo_de_instalacion(c.salida);
  }
  EXPECT_EQ(explicar_fallo_de_instalacion("Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"),
            "El teléfono no tiene espacio libre para instalar la aplicación.\n\nBorrá fotos o aplicaciones hasta "
            "liberar unos 200 MB y volvé a intentar.");
  EXPECT_EQ(explicar_fallo_de_instalacion("???"),
            "No se pudo instalar la aplicación en el teléfono.\n\nProbá en este orden: desconectá y volvé a conectar el "
            "cable; reiniciá el teléfono; revisá que en Opciones de desarrollador esté prendido «Instalar vía USB». Si "
            "sigue igual, avisale a Dolvar: el detalle quedó guardado en el archivo de diagnóstico.");
}

TEST(ExplicarDueno, FilasEnOrden) {
  struct Caso {
    const char* salida;
    const char* empieza;
  };
  const Caso casos[] = {
      {"java.lang.IllegalStateException: Not allowed to set the device owner because there are already some accounts "
       "on the device",
       "El teléfono tiene una cuenta puesta"},
      {"Not allowed to set the device owner because there are already several users on the device",
       "El teléfono tiene más de un usuario creado"},
      {"Trying to set the device owner, but the user already has a profile owner", "El teléfono tiene un perfil de trabajo"},
      {"java.lang.IllegalStateException: Trying to set the device owner, but device owner is already set.",
       "Este teléfono ya tiene un administrador instalado."},
      {"Not allowed to set the device owner because the device has already been provisioned.",
       "El teléfono ya terminó su configuración inicial"},
      {"Error: Unknown admin: ComponentInfo{work.dolvar.vantel/com.dolvar.lock.DeviceAdminReceiver}",
       "La aplicación se instaló, pero el teléfono todavía no la reconoce."},
      {"java.lang.SecurityException: Neither user 2000 nor current process has android.permission.MANAGE_DEVICE_ADMINS",
       "El teléfono no nos dejó tocar la administración"},
      {"/system/bin/sh: dpm: not found", "Este teléfono es demasiado viejo para administrarlo"},
      {"error: device offline", "Se cortó la conexión con el teléfono justo al final."},
      {"Success?", "No se pudo administrar este teléfono."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.salida);
    EXPECT_TRUE(explicar_fallo_de_dueno(c.salida).starts_with(c.empieza)) << explicar_fallo_de_dueno(c.salida);
  }
  EXPECT_EQ(explicar_fallo_de_dueno("Error: Unknown admin: ComponentInfo{x/y}"),
            "La aplicación se instaló, pero el teléfono todavía no la reconoce.\n\nDesconectá y volvé a conectar el "
            "cable, y empezá el alta de nuevo. Si vuelve a pasar, reiniciá el teléfono antes de intentarlo.");
}

TEST(PideDesinstalarPrimero, Claves) {
  EXPECT_TRUE(pide_desinstalar_primero("Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE: Package x signatures do not match]"));
  EXPECT_TRUE(pide_desinstalar_primero("Failure [INSTALL_FAILED_VERSION_DOWNGRADE]"));
  EXPECT_TRUE(pide_desinstalar_primero("Signatures do not match the previously installed version"));
  EXPECT_TRUE(pide_desinstalar_primero("Failure [INSTALL_FAILED_DUPLICATE_PERMISSION: perm=x]"));
  EXPECT_FALSE(pide_desinstalar_primero("Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]"));
  EXPECT_FALSE(pide_desinstalar_primero("update_incompatible"));  // the table's short key is not enough here
}

TEST(ResultadoDeDifusion, Lectura) {
  const std::pair<const char*, std::optional<std::int32_t>> casos[] = {
      {"Broadcasting: Intent { act=work.dolvar.vantel.ALTA }\nBroadcast completed: result=1", 1},
      {"Broadcast completed: result=2, data=\"registrado\"", 2},
      {"Broadcast completed: result=-1", -1},
      {"Broadcast completed: result=0", 0},
      {"Broadcast completed: result=2147483647", 2147483647},
      {"Broadcast completed: result=2147483648", std::nullopt},
      {"Broadcast completed: result=", std::nullopt},
      {"Broadcast completed: result=x, extra result=3", std::nullopt},  // the first "result=" is the marker's own
      {"something result=3 else", 3},
      {"result=-", std::nullopt},
      {"no result here", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(leer_resultado_de_difusion(texto), esperado) << texto;
}

TEST(OcultarBoleto, CadaAparicion) {
  const std::string b = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_AbCdE";
  EXPECT_EQ(ocultar_boleto("x " + b + " y " + b, b), "x [boleto] y [boleto]");
  EXPECT_EQ(ocultar_boleto("nada", b), "nada");
  EXPECT_EQ(ocultar_boleto("nada", ""), "nada");
}

TEST(ProgresoAltaJson, MiembrosEnOrden) {
  Json j = a_json(ProgresoAlta{"A1", "esperando-cable", "texto", 2});
  EXPECT_EQ(escribir_json(j), R"({"serial":"A1","etapa":"esperando-cable","texto":"texto","intento":2})");
}

}  // namespace
}  // namespace vantel::adb
