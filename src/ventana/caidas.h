// Whether the page is drawn again after its engine's process went down: up to three times in a
// minute; a page that keeps bringing the engine down is left alone. Both shells ask it.
#pragma once
#include <chrono>
#include <deque>

namespace vantel::ventana {

class CaidasDelMotor {
 public:
  using Reloj = std::chrono::steady_clock;
  bool volver_a_cargar(Reloj::time_point ahora) {
    while (!caidas_.empty() && ahora - caidas_.front() > std::chrono::minutes(1)) caidas_.pop_front();
    caidas_.push_back(ahora);
    return caidas_.size() <= 3;
  }

 private:
  std::deque<Reloj::time_point> caidas_;
};

}  // namespace vantel::ventana
