// The route areas, in the order their tables and demo data go in (an area may use the tables of
// the areas above it). A new area: a file rutas_<area>.cpp with `void area_<area>(Area&)`, and
// one line here.
#include "servidor.h"

namespace simulado {

void area_base(Area&);
void area_auth(Area&);
void area_personas(Area&);
void area_cuenta(Area&);
void area_equipos(Area&);
void area_altas(Area&);
void area_escritorio(Area&);
void area_simulado(Area&);

const std::vector<std::pair<const char*, Registro>>& tabla_de_areas() {
  static const std::vector<std::pair<const char*, Registro>> t = {
      {"base", area_base},
      {"auth", area_auth},
      {"cuenta", area_cuenta},
      {"personas", area_personas},
      {"equipos", area_equipos},
      {"altas", area_altas},
      {"escritorio", area_escritorio},
      {"simulado", area_simulado},
  };
  return t;
}

}  // namespace simulado
