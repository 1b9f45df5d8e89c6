// Headless mode: the command surface over standard input and output, one JSON object a line.
// It is the program's scripting and support interface and how integration tests drive the core.
#pragma once
#include <cstdio>
#include <istream>

#include "base/comandos.h"

namespace vantel {

// Writes whole lines to a stream; replies and events from many threads never interleave.
class SalidaPorLineas : public Emisor {
 public:
  explicit SalidaPorLineas(std::FILE* destino) : destino_(destino) {}
  void escribir_linea(const Json& objeto) noexcept;
  void emitir(std::string_view evento, const Json& datos) noexcept override;

 private:
  std::FILE* destino_;
  std::mutex mutex_;
};

// Answers one request line. Lines that are not a request get a failure with their id (or null).
void atender_linea(Despachador& despachador, SalidaPorLineas& salida, std::string_view linea);

// Reads requests until the end of `entrada`; returns then (the caller ends the process).
void ejecutar_sin_ventana(Despachador& despachador, SalidaPorLineas& salida, std::istream& entrada);

}  // namespace vantel
