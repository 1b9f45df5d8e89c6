// Process-wide state shared by several subsystems. Plain atomics: readers only take decisions
// from the current value, so no lock is needed (and none may be held during adb work).
#pragma once
#include <atomic>

namespace vantel {

// Enrollment runs in progress. `alta_en_curso()` is true while at least one runs.
inline std::atomic<int> altas_en_curso{0};
inline bool alta_en_curso() { return altas_en_curso.load() > 0; }

// Counts one enrollment run in for its whole scope, out on every path (return or exception).
class AltaEnCurso {
 public:
  AltaEnCurso() { altas_en_curso.fetch_add(1); }
  ~AltaEnCurso() { altas_en_curso.fetch_sub(1); }
  AltaEnCurso(const AltaEnCurso&) = delete;
  AltaEnCurso& operator=(const AltaEnCurso&) = delete;
};

// The phone watcher's pace: true while the page is visible and focused (fast rhythm).
inline std::atomic<bool> activa{true};

}  // namespace vantel
