// Start-up: an update cut short set right, the setup step run once the shell is up, and the
// start-up failure message.
#pragma once
#include <string>
#include <string_view>

#include "base/aplicacion.h"
#include "base/resultado.h"

namespace vantel {

struct OpcionesDeArranque {
  bool con_vigilante = true;
};

// Starts the journal and then the phone watcher; it has no failure of its own.
void paso_de_preparacion(const ManejadorAplicacion& app, const OpcionesDeArranque& opciones);

// One program per user and folders: takes the configuration and the log folders for this process,
// so a second program never spoils the first one's configuration or journal writes. Failure: the
// text for the operator when another program holds one of them. A folder that cannot be held for
// another reason (a file system without locks) does not stop the program.
Hecho tomar_las_carpetas_del_programa();

// Before anything of the installation is loaded: an update a kill or a power cut left part-way is
// completed or undone; when that put the old program back in place of this one, this process
// restarts into it. A failure is told on standard error and does not stop the start.
void terminar_actualizacion_interrumpida();

// The text shown when the window cannot be built or started. The web-engine hint is added when
// the shell's error mentions the web view.
std::string mensaje_de_fallo_de_arranque(std::string_view error);

}  // namespace vantel
