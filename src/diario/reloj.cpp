/*
 * Wake-ups and timed waits for the sender, built on one flag under a mutex and a condition
 * variable. A message sets the flag, so one left before anybody waits is still found, and the wait
 * that sees it takes it. The system clock's wait runs on a steady-clock deadline, which changes of
 * the wall clock do not move.
 */
#include "diario/reloj.h"

namespace vantel::diario {

void CanalDeAviso::avisar() {
  {
    std::lock_guard cerrojo(mutex_);
    aviso_ = true;
  }
  cv_.notify_all();
}

void CanalDeAviso::sacudir() {
  { std::lock_guard cerrojo(mutex_); }  // a waiter between its check and its sleep still sees the change
  cv_.notify_all();
}

bool CanalDeAviso::esperar(const std::function<bool()>& listo, std::chrono::steady_clock::time_point limite) {
  std::unique_lock cerrojo(mutex_);
  auto hay_algo = [&] { return aviso_ || listo(); };
  if (limite == std::chrono::steady_clock::time_point::max()) {
    cv_.wait(cerrojo, hay_algo);
  } else {
    cv_.wait_until(cerrojo, limite, hay_algo);
  }
  // Read whatever ended the wait: a message that coincides with the deadline or with `listo()`
  // still answers true.
  bool habia = aviso_;
  aviso_ = false;
  return habia;
}

std::int64_t RelojDelSistema::milisegundos_unix() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return ms < 0 ? 0 : ms;
}

std::chrono::milliseconds RelojDelSistema::monotono() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

bool RelojDelSistema::esperar(CanalDeAviso& canal, std::chrono::milliseconds demora, const std::function<bool()>& parar) {
  return canal.esperar(parar, std::chrono::steady_clock::now() + demora);
}

std::shared_ptr<Reloj> reloj_del_sistema() {
  static auto reloj = std::make_shared<RelojDelSistema>();
  return reloj;
}

}  // namespace vantel::diario
