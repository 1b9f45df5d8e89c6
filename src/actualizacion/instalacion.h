// The last step of an update, the one that differs by system: the download, whose signature has
// already been checked, is put in place of the installed program. Linux unpacks the package's
// files over the installation (paquete.cpp); Windows runs the downloaded installer in passive
// mode (instalador_windows.cpp). Either way a failure leaves the installed program as it was, or
// says it could not (then the folder must stay for the next start), and a success leaves in the
// folder what `devolver_paquete` needs to put the replaced version back.
#pragma once
#include <filesystem>

#include "actualizacion/actualizador.h"
#include "actualizacion/paquete.h"
#include "base/resultado.h"

namespace vantel::actualizacion {

// `descargado` lies in `carpeta`, a folder of its own beside the installation.
Resultado<void, FalloAlColocar> instalar_descargado(const std::filesystem::path& descargado,
                                                    const std::filesystem::path& carpeta, const Ajustes& ajustes);

}  // namespace vantel::actualizacion
