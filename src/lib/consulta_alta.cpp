#include "lib/consulta_alta.h"

#include "adb/dispositivos_lectura.h"
#include "adb/ejecutor.h"
#include "adb/operaciones.h"
#include "adb/sondas.h"
#include "adb/telefonos.h"
#include "diario/bitacora.h"

namespace vantel {

Json a_json(const ConsultaAlta& c) {
  Json j = Json::object();
  j["estado"] = c.estado;
  // Without a reason the `motivo` key is absent rather than null.
  if (c.motivo) j["motivo"] = *c.motivo;
  return j;
}

Resultado<ConsultaAlta, std::string> consultar_alta(std::string_view serial) {
  // Checked first, so a rejected serial reaches neither adb nor the log.
  if (!adb::serial_valido(serial)) return unexpected(std::string(textos_consulta::serial_invalido));
  auto respuesta = adb::preguntar_alta(serial);
  if (!respuesta) {
    std::string t = adb::texto_de_error(respuesta.error());
    anotar(Nivel::warn, "alta.consulta serial=" + std::string(serial) + " error=" + t);
    // The detailed adb text stays in the log; it only decides which of two fixed sentences the
    // operator reads.
    return unexpected(std::string(adb::es_corte_de_transporte(t) ? textos_consulta::telefono_ido
                                                                  : textos_consulta::sin_pregunta));
  }
  using Tipo = adb::RespuestaDeAlta::Tipo;
  ConsultaAlta c;
  switch (respuesta->tipo) {
    case Tipo::registrado: c.estado = "registrado"; break;
    case Tipo::rechazado:
      c.estado = "sin-registro";
      c.motivo = respuesta->motivo;
      break;
    case Tipo::desconocido: c.estado = "sin-agente"; break;
  }
  anotar(Nivel::info, "alta.consulta serial=" + std::string(serial) + " resultado=" + c.estado +
                          (c.motivo ? " rechazo=" + *c.motivo : std::string()));
  return c;
}

namespace {

// The connection check both retries start with, then the step itself.
template <class Paso>
Resultado<bool, std::string> reintentar(std::string_view serial, Paso paso, std::string_view entrada) {
  // Any state but `device` ends here, before the step runs and with nothing logged.
  if (adb::estado_de_conexion(serial) != "device") return unexpected(std::string(textos_consulta::telefono_ido));
  bool hecho = paso(serial);
  // `entrada` must end in `=`, giving for example `ahorro_energia.reintento exento=true`.
  anotar(Nivel::info, std::string(entrada) + (hecho ? "true" : "false"));
  // A step that did not succeed is still a value, `false`; the error side means only that the
  // phone was not ready.
  return hecho;
}

}  // namespace

Resultado<bool, std::string> reintentar_permiso_de_uso(std::string_view serial) {
  return reintentar(
      serial, [](std::string_view s) { return adb::conceder_permiso_de_uso(s); }, "permiso_uso.reintento concedido=");
}

Resultado<bool, std::string> reintentar_exencion_de_ahorro(std::string_view serial) {
  return reintentar(
      serial, [](std::string_view s) { return adb::exentar_de_ahorro(s); }, "ahorro_energia.reintento exento=");
}

}  // namespace vantel
