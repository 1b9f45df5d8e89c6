// The route areas, in the order their tables and demo data go in (an area may use the tables of
// the areas above it). A new area: a file rutas_<area>.cpp with `void area_<area>(Area&)`, and
// one line here.
#include "servidor.h"

namespace simulado {

void area_base(Area&);
void area_auth(Area&);
void area_personas(Area&);
void area_equipos(Area&);
void area_uso(Area&);
void area_mis_datos(Area&);
void area_simulado(Area&);

const std::vector<std::pair<const char*, Registro>>& tabla_de_areas() {
  static const std::vector<std::pair<const char*, Registro>> t = {
      {"base", area_base},
      {"auth", area_auth},
      {"personas", area_personas},
      {"equipos", area_equipos},
      {"uso", area_uso},
      {"mis_datos", area_mis_datos},
      {"simulado", area_simulado},
  };
  return t;
}

}  // namespace simulado
