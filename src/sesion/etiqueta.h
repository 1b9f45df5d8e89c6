// The device label: a short name of this computer, sent with sign-in and registration so the
// operator can tell sessions apart in the backend's list.
#pragma once
#include <string>
#include <string_view>

namespace vantel {

// The label built from a raw computer name: blanks around it and a trailing ".local" removed,
// control characters dropped, runs of blanks made one, at most 60 characters; "Computadora"
// when nothing is left.
std::string etiqueta_de_nombre(std::string_view nombre);

// The label of this computer, from the system's name for it (plataforma::nombre_del_equipo).
std::string etiqueta_del_equipo();

}  // namespace vantel
