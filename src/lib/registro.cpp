/*
 * Fills the dispatcher by passing the same object to each subsystem's registration function, which
 * adds the commands that subsystem answers.
 */
#include "lib/registro.h"

#include "actualizacion/actualizacion.h"
#include "actualizacion/identidad.h"
#include "adb/servidor.h"
#include "adb/telefonos.h"
#include "backend/relevo.h"
#include "diario/bitacora.h"
#include "diario/diario.h"
#include "google/conexion.h"
#include "lib/actualizacion_agente.h"
#include "lib/alta.h"
#include "lib/enlaces.h"
#include "lib/vigilante.h"
#include "sesion/sesion.h"

namespace vantel {

void registrar_comandos(Despachador& d) {
  registrar_comandos_vigilante(d);
  registrar_comandos_identidad(d);
  registrar_comandos_enlaces(d);
  adb::registrar_comandos_servidor_adb(d);
  adb::registrar_comandos_telefonos(d);
  registrar_comandos_bitacora(d);
  registrar_comandos_sesion(d);
  registrar_comandos_api(d);
  registrar_comandos_diario(d);
  registrar_comandos_alta(d);
  registrar_comandos_actualizacion_agente(d);
  // `abrir_url` is handed over as the opener, so addresses opened through it get the same
  // character check as links.
  registrar_comandos_google(d, abrir_url);
  registrar_comandos_actualizacion(d);
}

}  // namespace vantel
