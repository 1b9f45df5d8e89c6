// The cable log: one line per event of the work with phones, each also recorded in the journal.
#pragma once
#include <string_view>

#include "diario/nivel.h"

namespace vantel {

// Notes an entry: a dotted event name followed by `clave=valor` pairs or free words. Records the
// journal event first, then appends the line. Never fails towards the caller.
void anotar(Nivel nivel, std::string_view entrada);

}  // namespace vantel
