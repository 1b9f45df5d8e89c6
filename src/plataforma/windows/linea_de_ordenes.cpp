/*
 * Builds one command line by passing the program and then each argument through the same quoting
 * routine, which separates the pieces with spaces.
 */
#include "plataforma/windows/linea_de_ordenes.h"

#include "plataforma/windows/ancho.h"

namespace vantel::plataforma {

void agregar_argumento(std::wstring& linea, const std::wstring& a) {
  if (!linea.empty()) linea.push_back(L' ');
  if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    linea += a;
    return;
  }
  linea.push_back(L'"');
  std::size_t barras = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++barras;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote itself, so two become
    // five; before other characters they stay as they are.
    if (c == L'"') linea.append(barras * 2 + 1, L'\\');
    else linea.append(barras, L'\\');
    barras = 0;
    linea.push_back(c);
  }
  // The closing quote comes next, so trailing backslashes are doubled or they would escape it.
  linea.append(barras * 2, L'\\');
  linea.push_back(L'"');
}

std::wstring linea_de_ordenes(const std::wstring& programa, const std::vector<std::string>& argumentos) {
  std::wstring linea;
  agregar_argumento(linea, programa);
  for (const auto& a : argumentos) agregar_argumento(linea, a_ancho(a));
  return linea;
}

}  // namespace vantel::plataforma
