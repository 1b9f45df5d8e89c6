// Crash capture: a failure that would otherwise leave no trace in the journal records `panico`.
// Three roads lead here: an exception caught by the command dispatcher (the process goes on), an
// exception nobody caught (std::terminate) and a fatal signal.
#pragma once
#include <memory>
#include <string>

#include "diario/nucleo.h"

namespace vantel::diario {

// The `panico` data: `donde` (or `desconocido` when blank) and `que` (or `sin mensaje`).
Json datos_de_panico(const std::string& donde, const std::string& que);

// Installs the three hooks for `diario`, which then lives for the rest of the process:
// - the dispatcher's panic recorder: records `panico` (an `error` record, so the sender uploads
//   it at once);
// - a terminate handler: records `panico` with the exception's text, makes one upload attempt on
//   the dying thread, then calls the handler that was there before;
// - the fatal signals: `panico` is appended through async-signal-safe steps only (no upload: the
//   record goes out with the next run's first batch), then the previous handler runs.
void instalar_captura_de_panicos(std::shared_ptr<Diario> diario);

}  // namespace vantel::diario
