/*
 * Connects the journal to this program. `iniciar_diario` gathers the credential, log folder, clock
 * and two callbacks into one configuration and hands it to `iniciar_diario_con`. The callbacks
 * supply the envelope's data and carry each batch through the backend client.
 */
#include "lib/envio_diario.h"

#include "actualizacion/identidad.h"
#include "backend/cliente.h"
#include "backend/configuracion.h"
#include "base/texto.h"
#include "diario/diario.h"
#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"

namespace vantel {

diario::DatosDeEnvio datos_de_envio_del_programa() {
  diario::DatosDeEnvio d;
  // Without a readable configuration the build's address is used and `negocio_id` keeps its
  // default, as it also does when there is no session.
  if (auto c = ubicar_y_leer_configuracion()) {
    d.url_backend = c->configuracion.urlBackend;
    if (c->configuracion.sesion) d.negocio_id = std::string(texto::recortar(c->configuracion.sesion->negocioId));
  } else {
    d.url_backend = ajustes::url_backend;
  }
  const Identidad& yo = identidad();
  d.instalacion = yo.instalacion;
  d.sesion = yo.sesion;
  d.version = yo.version;
  d.build = yo.build;
  d.so = yo.so;
  return d;
}

diario::RespuestaDeSubida subir_lote_al_backend(const std::string& direccion, const std::string& cuerpo,
                                               const std::string& credencial) {
  PeticionBackend p;
  p.direccion = direccion;
  p.metodo = "POST";
  p.cuerpo = cuerpo;
  p.tiempo_limite = std::chrono::seconds(15);
  p.token = credencial;
  p.tope_respuesta = sin_tope;
  p.con_agente_de_usuario = false;
  ResultadoBackend r = enviar(p);
  // An HTTP answer with any status, errors included, is returned as a status, so judging it is
  // left to the caller. No status means that no answer arrived, and the text says why.
  if (auto* a = std::get_if<RespuestaBackend>(&r)) return {a->estado, {}};
  if (auto* l = std::get_if<FalloLocal>(&r)) return {std::nullopt, l->descripcion};
  // `std::get` throws for any other alternative, so a new kind of result needs its own branch
  // above.
  return {std::nullopt, std::get<FalloDeConexion>(r).descripcion};
}

void iniciar_diario(const ManejadorAplicacion&) {
  if (!diario_habilitado()) return;  // no credential: no records, no hook, no sender
  diario::ConfiguracionDiario c;
  c.credencial = std::string(texto::recortar(ajustes::credencial_diario));
  c.carpeta = plataforma::carpeta_de_registros();
  c.reloj = diario::reloj_del_sistema();
  c.datos_de_envio = datos_de_envio_del_programa;
  c.subir = subir_lote_al_backend;
  iniciar_diario_con(std::move(c));
}

}  // namespace vantel
