// What a phone prints to the probes (getprop, `echo ok`, the package list and dump, battery,
// device_policy, deviceidle, appops, settings) and to the enrollment broadcast: every reader on
// the same text, as any of them may receive anything.
#include "adb/agente.h"
#include "adb/operaciones.h"
#include "adb/sondas_lectura.h"
#include "apoyo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace vantel::adb;
  std::string_view salida = vantel::fuzz::texto(datos, largo);
  (void)lectura::dice_ok(salida);
  (void)lectura::primera_linea_con_texto(salida);
  (void)lectura::lista_con_agente(salida);
  auto dueno = lectura::dueno_del_equipo(salida);
  if (dueno) VANTEL_FUZZ_EXIGIR(!dueno->empty());
  (void)nombre_de_estado(lectura::estado_segun(true, salida));
  (void)nombre_de_estado(lectura::estado_segun(false, salida));
  (void)lectura::version_en_volcado(salida);
  (void)lectura::nivel_de_bateria(salida);
  (void)lectura::oem_permitido(salida);
  (void)lectura::uso_concedido(lectura::modos_de_uso(salida));
  (void)lectura::operacion_desconocida(salida);
  (void)lectura::en_lista_de_usuario(salida);
  (void)leer_resultado_de_difusion(salida);
  (void)vantel::agente::motivo_de_rechazo(salida);
  (void)explicar_fallo_de_dueno(salida);
  (void)explicar_fallo_de_instalacion(salida);
  return 0;
}
