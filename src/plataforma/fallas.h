// Fatal faults of the process (on Linux the signals SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL):
// a last word before the process ends, and the few steps that are safe inside a fault handler.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vantel::plataforma {

// Runs inside the fault handler with the fault's name (e.g. "SIGSEGV"); it may only take
// async-signal-safe steps (no lock, no allocation, no stdio).
using AvisoDeFallaFatal = void (*)(const char* nombre) noexcept;

// Installs the fault handlers once (a later call only replaces `aviso`). After `aviso` the
// handler that was installed before takes over, so the process ends as it would have (a core
// dump, a sanitizer's report). The calling thread gets an alternate stack, so a stack overflow
// there is still caught.
void capturar_fallas_fatales(AvisoDeFallaFatal aviso);

// Async-signal-safe helpers for an `aviso` (usable anywhere else too).
// Appends `n` bytes to the file at `ruta` (created when missing, its folder not) with one write
// call, so lines of concurrent writers, even of other processes, do not cut into each other;
// false on failure.
bool agregar_de_una_vez(const char* ruta, const char* datos, std::size_t n) noexcept;
// Wall-clock milliseconds since 1970-01-01 UTC (0 before that).
std::int64_t milisegundos_unix_en_falla() noexcept;

}  // namespace vantel::plataforma
