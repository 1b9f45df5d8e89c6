// The enrollment run: one phone on the cable becomes a company phone. It checks the phone,
// installs the agent, makes it device owner, checks that the phone took it, hands the agent the
// ticket, takes it out of battery optimisation and grants it usage access. Either the phone ends
// managed, or it is left as it was, and the result or failure text says which. Every stage is
// reported as it starts; every decision goes to the cable log, the ticket never does.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "adb/operaciones.h"
#include "adb/paquete_agente.h"
#include "base/comandos.h"
#include "base/json.h"
#include "base/resultado.h"

namespace vantel {

struct PedidoAlta {
  std::string serial;
  bool permitirVarios = false;
  std::string boleto;  // as given; trimmed by the run
};

// The run's result when the phone ended managed.
struct ResultadoAlta {
  std::string serial;
  bool deviceOwner = true;
  std::string detalle;  // the device-owner output; empty when a resumed run skipped that step
  std::vector<std::string> advertencias;
  bool exentoDeAhorro = false;
  bool boletoEntregado = false;
  std::string entregaBoleto;
  bool accesoUso = false;
};
Json a_json(const ResultadoAlta& resultado);

// Where the run takes the agent package from; the program's verified package unless a caller
// brings another.
using FuenteDelAgente = std::function<Resultado<adb::AgenteIncluido, std::string>()>;

// `dar_de_alta`: blocks for seconds to minutes; the failure is the operator's text. Counted in
// `alta_en_curso` for its whole length; the phone's probe cache entry is dropped at the end.
// Its cable waits and pauses go through the phone link's clock (`adb::reloj()`).
Resultado<ResultadoAlta, std::string> dar_de_alta(const PedidoAlta& pedido, const adb::AvisoDeProgreso& avisar,
                                                  const FuenteDelAgente& agente = adb::meta_agente);

// `estado_asistente`, `revisar_antes_del_alta`, `dar_de_alta`, `consultar_alta`,
// `reintentar_permiso_de_uso`, `reintentar_exencion_de_ahorro`.
void registrar_comandos_alta(Despachador& despachador);

}  // namespace vantel
