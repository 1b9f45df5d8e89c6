// What happens when code inside a command throws: the reply still goes out (as a failure) and
// the journal, when on, records a `panico`. The journal installs its recorder here.
#pragma once
#include <functional>
#include <string>

namespace vantel {

using RegistradorDePanico = std::function<void(const std::string& mensaje, const std::string& lugar)>;

void fijar_registrador_de_panico(RegistradorDePanico registrador);
void informar_panico(const std::string& mensaje, const std::string& lugar) noexcept;

}  // namespace vantel
