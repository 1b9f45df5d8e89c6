#include "diario/diario.h"

#include <atomic>
#include <mutex>

#include "actualizacion/identidad.h"
#include "backend/cliente.h"
#include "backend/configuracion.h"
#include "diario/captura.h"
#include "diario/nucleo.h"
#include "lib/comandos.h"
#include "lib/texto.h"
#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"

namespace vantel {

namespace {

std::atomic<std::shared_ptr<diario::Diario>>& actual() {
  // Never destroyed: the sender and the crash capture may still use it while the process ends.
  static auto* d = new std::atomic<std::shared_ptr<diario::Diario>>();
  return *d;
}

}  // namespace

diario::DatosDeEnvio datos_de_envio_del_programa() {
  diario::DatosDeEnvio d;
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
  if (auto* a = std::get_if<RespuestaBackend>(&r)) return {a->estado, {}};
  if (auto* l = std::get_if<FalloLocal>(&r)) return {std::nullopt, l->descripcion};
  return {std::nullopt, std::get<FalloDeConexion>(r).descripcion};
}

bool diario_habilitado() { return !texto::recortar(ajustes::credencial_diario).empty(); }

std::shared_ptr<diario::Diario> diario_del_proceso() { return actual().load(); }
void usar_diario_del_proceso(std::shared_ptr<diario::Diario> d) { actual().store(std::move(d)); }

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

void iniciar_diario_con(diario::ConfiguracionDiario configuracion) {
  if (texto::recortar(configuracion.credencial).empty()) return;
  static std::once_flag una_vez;
  std::call_once(una_vez, [&] {
    auto d = std::make_shared<diario::Diario>(std::move(configuracion));
    usar_diario_del_proceso(d);
    d->registrar(Nivel::info, "app.arranque", nullptr);
    diario::instalar_captura_de_panicos(d);
    d->iniciar_remitente();
  });
}

void diario_registrar(Nivel nivel, std::string_view evento, const Json& datos) {
  if (auto d = actual().load()) d->registrar(nivel, evento, datos);
}

void contar_llamada_api(std::string_view metodo, std::string_view ruta, bool respondio, int estado, std::int64_t ms,
                        const std::optional<std::string>& error) {
  auto d = actual().load();
  if (!d) return;
  d->contar_llamada_api({std::string(metodo), std::string(ruta), respondio, estado, ms, error});
}

Nivel nivel_de_nombre(std::string_view nombre) {
  if (nombre == "warn" || nombre == "aviso") return Nivel::warn;
  if (nombre == "error") return Nivel::error;
  return Nivel::info;
}

void registrar_comandos_diario(Despachador& despachador) {
  despachador.registrar(Comando{
      "diario_registrar",
      Hilo::tarea,
      {{"nivel", Tipo::texto}, {"evento", Tipo::texto}, {"datos", Tipo::cualquiera, false}},
      [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
        diario_registrar(nivel_de_nombre(a.texto("nivel")), a.texto("evento"), a.valor("datos"));
        return Json(nullptr);
      }});
}

}  // namespace vantel
