// Request lines of the headless mode, through the same reader and dispatcher the program uses,
// against commands of every parameter type (one of them throws). Every line of the input is a
// request; every line written back must be one JSON object with its id and a result or failure.
#include <stdio.h>

#include <sstream>
#include <stdexcept>

#include "apoyo.h"
#include "base/comandos.h"
#include "lib/sin_ventana.h"

namespace {

using namespace vantel;

struct Silencio final : Emisor {
  void emitir(std::string_view, const Json&) noexcept override {}
};

Despachador& despachador() {
  static Despachador d = [] {
    Despachador d(std::make_shared<Aplicacion>(std::make_shared<Silencio>()));
    d.registrar(Comando{"eco",
                        Hilo::principal,
                        {{"texto", Tipo::texto},
                         {"si", Tipo::booleano, false},
                         {"numero", Tipo::numero, false},
                         {"cuantos", Tipo::entero_no_negativo, false},
                         {"algo", Tipo::cualquiera, false}},
                        [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                          Json r = Json::object();
                          r["texto"] = a.texto("texto");
                          r["si"] = valor_o_nulo(a.booleano_opcional("si"));
                          r["cuantos"] = valor_o_nulo(a.entero_opcional("cuantos"));
                          if (a.presente("numero")) r["numero"] = a.numero("numero");
                          r["algo"] = a.valor("algo");
                          return r;
                        }});
    d.registrar(Comando{"falla", Hilo::principal, {}, [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                          throw std::runtime_error("falla de prueba");
                        }});
    return d;
  }();
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  char* buffer = nullptr;
  std::size_t tam = 0;
  FILE* destino = open_memstream(&buffer, &tam);
  if (destino == nullptr) return 0;
  {
    SalidaPorLineas salida(destino);
    std::istringstream entrada{std::string(fuzz::texto(datos, largo))};
    ejecutar_sin_ventana(despachador(), salida, entrada);
  }
  std::fclose(destino);
  std::string_view escrito(buffer, tam);
  while (!escrito.empty()) {
    std::size_t fin = escrito.find('\n');
    VANTEL_FUZZ_EXIGIR(fin != std::string_view::npos);
    auto linea = leer_json(escrito.substr(0, fin));
    VANTEL_FUZZ_EXIGIR(linea && linea->is_object() && linea->contains("id"));
    VANTEL_FUZZ_EXIGIR(linea->contains("resultado") != linea->contains("fallo"));
    escrito.remove_prefix(fin + 1);
  }
  std::free(buffer);
  return 0;
}
