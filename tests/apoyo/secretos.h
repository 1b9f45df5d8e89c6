// The secrets sweep at the end of scripts/pruebas: tests register every secret they hand to the
// program (ticket, bearer token, password, TOTP secret, recovery code, journal credential), and
// the sweep fails when one of them turns up in a file the runs wrote or in a captured stream.
// Without a sweep (the variables unset) registering does nothing and folders are removed as usual.
#pragma once
#include <string>
#include <string_view>

namespace vantel::prueba {

// Adds `valor` to the run's list (VANTEL_SECRETOS_DE_PRUEBA names it) and returns it, so a
// test can write `const std::string clave = secreto("clave", "...")`. `tipo` says what it is.
const std::string& secreto(std::string_view tipo, const std::string& valor);

// True while a sweep is on: folders of what a test wrote are then left for it (scripts/pruebas
// removes them at the end).
bool barrido_activo();

// Leaves a captured stream, or a copy of what a peer stored, in the run's folder for the sweep
// (VANTEL_SALIDAS_DE_PRUEBA); nothing without a sweep.
void guardar_para_el_barrido(std::string_view nombre, std::string_view contenido);

}  // namespace vantel::prueba
