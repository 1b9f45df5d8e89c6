// The last step of an update, the one that differs by system: the download, whose signature has
// already been checked, is put in place of the installed program. Linux unpacks the package's
// files over the installation (paquete.cpp); Windows runs the downloaded installer in passive
// mode (instalador_windows.cpp). Either way a failure leaves the installed program as it was.
#pragma once
#include <filesystem>

#include "actualizacion/actualizador.h"
#include "base/resultado.h"
#include "plataforma/actualizacion.h"

namespace vantel::actualizacion {

// `descargado` lies in `carpeta`, a folder of its own beside the installation that goes away
// afterwards. On success, the program that was replaced, to be put back if the new one cannot
// be started.
Resultado<plataforma::ProgramaRetenido> instalar_descargado(const std::filesystem::path& descargado,
                                                             const std::filesystem::path& carpeta,
                                                             const Ajustes& ajustes);

}  // namespace vantel::actualizacion
