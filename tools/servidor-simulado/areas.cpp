// The two tables of the stand-in.
//
// The table of tables: every set of tables, in the order their migrations and demo rows go in
// (one may use the tables and the demo ids of those above it). Its names are the ones stored
// databases record their migrations under: never rename one, or a kept database would run its
// migrations again.
//
// The table of areas: the routes of each area of the page (and the program's own, and the tests'
// switches), in the order they are matched and listed by GET /simulado/rutas.
//
// New tables: a `void tablas_<name>(Tablas&)` and one line in the first table. A new area of the
// page: a file rutas_<area>.cpp with `void area_<area>(Area&)` and one line in the second.
#include "servidor.h"

namespace simulado {

void tablas_base(Tablas&);       // base.cpp
void tablas_auth(Tablas&);       // rutas_entrada.cpp
void tablas_cuenta(Tablas&);     // rutas_entrada.cpp
void tablas_personas(Tablas&);   // empleados.cpp
void tablas_equipos(Tablas&);    // equipos.cpp
void tablas_flota(Tablas&);      // equipos.cpp
void tablas_altas(Tablas&);      // rutas_alta.cpp
void tablas_escritorio(Tablas&); // rutas_escritorio.cpp
void tablas_ajustes(Tablas&);    // rutas_ajustes.cpp
void tablas_reglas(Tablas&);     // reglas.cpp
void tablas_nomina(Tablas&);     // legal.cpp
void tablas_uso(Tablas&);        // uso.cpp
void tablas_mis_datos(Tablas&);  // derechos.cpp

void area_entrada(Area&);
void area_flota(Area&);
void area_alta(Area&);
void area_escritorio(Area&);
void area_ajustes(Area&);
void area_simulado(Area&);
void area_reglas(Area&);
void area_personas(Area&);
void area_bitacora(Area&);
void area_mis_datos(Area&);

const std::vector<std::pair<const char*, RegistroDeTablas>>& tabla_de_tablas() {
  static const std::vector<std::pair<const char*, RegistroDeTablas>> t = {
      {"base", tablas_base},
      {"auth", tablas_auth},
      {"cuenta", tablas_cuenta},
      {"personas", tablas_personas},
      {"equipos", tablas_equipos},
      {"flota", tablas_flota},
      {"altas", tablas_altas},
      {"escritorio", tablas_escritorio},
      {"ajustes", tablas_ajustes},
      {"reglas", tablas_reglas},
      {"nomina", tablas_nomina},
      {"uso", tablas_uso},
      {"mis_datos", tablas_mis_datos},
  };
  return t;
}

const std::vector<std::pair<const char*, Registro>>& tabla_de_areas() {
  static const std::vector<std::pair<const char*, Registro>> t = {
      {"entrada", area_entrada},
      {"flota", area_flota},
      {"alta", area_alta},
      {"escritorio", area_escritorio},
      {"ajustes", area_ajustes},
      {"simulado", area_simulado},
      {"reglas", area_reglas},
      {"personas", area_personas},
      {"bitacora", area_bitacora},
      {"mis_datos", area_mis_datos},
  };
  return t;
}

}  // namespace simulado
