#include "base/tareas.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <system_error>
#include <thread>

namespace vantel {

namespace {
constexpr auto kEsperaOciosa = std::chrono::seconds(30);

void correr(PoolDeTareas::Tarea& tarea) {
  try {
    tarea();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantel: una tarea terminó con una excepción: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "vantel: una tarea terminó con una excepción desconocida\n");
  }
}
}  // namespace

PoolDeTareas& PoolDeTareas::global() {
  // Never destroyed: workers may still run while the process ends.
  static PoolDeTareas* pool = new PoolDeTareas();
  return *pool;
}

void PoolDeTareas::lanzar(Tarea tarea) {
  bool nuevo;
  {
    std::lock_guard cerrojo(mutex_);
    cola_.push_back(std::move(tarea));
    // Start a worker unless enough idle ones are already waiting for what is queued.
    nuevo = static_cast<std::size_t>(ociosos_) < cola_.size();
  }
  if (nuevo) {
    try {
      std::thread([this] { trabajar(); }).detach();
      return;
    } catch (const std::system_error& e) {
      std::fprintf(stderr, "vantel: no se pudo empezar un hilo de tareas: %s\n", e.what());
    }
    // No new thread: a task of the queue runs here, late rather than never answered.
    Tarea aqui;
    {
      std::lock_guard cerrojo(mutex_);
      if (cola_.empty()) return;  // a worker took it meanwhile
      aqui = std::move(cola_.front());
      cola_.pop_front();
    }
    correr(aqui);
    return;
  }
  hay_trabajo_.notify_one();
}

void PoolDeTareas::trabajar() {
  std::unique_lock cerrojo(mutex_);
  for (;;) {
    while (cola_.empty()) {
      ++ociosos_;
      bool llego = hay_trabajo_.wait_for(cerrojo, kEsperaOciosa, [this] { return !cola_.empty(); });
      --ociosos_;
      if (!llego) return;
    }
    Tarea tarea = std::move(cola_.front());
    cola_.pop_front();
    cerrojo.unlock();
    correr(tarea);
    tarea = nullptr;  // what it holds goes before the pool's lock is taken again
    cerrojo.lock();
  }
}

}  // namespace vantel
