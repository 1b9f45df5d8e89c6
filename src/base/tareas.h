// The task runtime for `task` commands: an elastic pool. A task that blocks for minutes (an
// enrollment, a Google sign-in) never delays another one, because a new worker is started
// whenever no idle worker is waiting; idle workers end after a while.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace vantel {

class PoolDeTareas {
 public:
  using Tarea = std::function<void()>;
  void lanzar(Tarea tarea);
  static PoolDeTareas& global();

 private:
  void trabajar();
  std::mutex mutex_;
  std::condition_variable hay_trabajo_;
  std::deque<Tarea> cola_;
  int ociosos_ = 0;
};

}  // namespace vantel
