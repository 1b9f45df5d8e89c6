// Time for the journal: the record and envelope times, the sender's waits and the API window.
// Behind one small interface so tests can drive minutes of back-off in milliseconds.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vantel::diario {

// The sender's wake-up channel. Messages do not pile up: several `error` records made while an
// upload is under way cause one early attempt, not one each.
class CanalDeAviso {
 public:
  // Leaves a wake-up message.
  void avisar();
  // Wakes whoever is waiting so it looks at its condition again, without leaving a message.
  void sacudir();
  // Waits until there is a message (taken, answer true), `listo()` holds or `limite` passes
  // (answer false). `listo` is checked under the channel's own lock.
  bool esperar(const std::function<bool()>& listo,
               std::chrono::steady_clock::time_point limite = std::chrono::steady_clock::time_point::max());

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool aviso_ = false;
};

class Reloj {
 public:
  virtual ~Reloj() = default;
  // Wall-clock time in milliseconds since 1970-01-01 UTC (0 before that).
  virtual std::int64_t milisegundos_unix() = 0;
  // A clock that never goes back, for measuring how long a window has been open.
  virtual std::chrono::milliseconds monotono() = 0;
  // The sender's wait: returns when `demora` has passed, a message arrived on `canal` (true), or
  // `parar()` holds.
  virtual bool esperar(CanalDeAviso& canal, std::chrono::milliseconds demora, const std::function<bool()>& parar) = 0;
};

// The real clocks of the system.
class RelojDelSistema final : public Reloj {
 public:
  std::int64_t milisegundos_unix() override;
  std::chrono::milliseconds monotono() override;
  bool esperar(CanalDeAviso& canal, std::chrono::milliseconds demora, const std::function<bool()>& parar) override;
};

std::shared_ptr<Reloj> reloj_del_sistema();

}  // namespace vantel::diario
