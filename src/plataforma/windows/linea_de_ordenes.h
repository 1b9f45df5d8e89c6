// A command line that the C runtime of the started program splits back into exactly these
// arguments (quotes and the backslashes before them escaped as it reads them).
#pragma once
#include <string>
#include <vector>

namespace vantel::plataforma {

std::wstring linea_de_ordenes(const std::wstring& programa, const std::vector<std::string>& argumentos);
// One argument, quoted only when it has to be.
void agregar_argumento(std::wstring& linea, const std::wstring& argumento);

}  // namespace vantel::plataforma
