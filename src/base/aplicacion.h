// The application handle: what every command, the watcher and the journal sender are given.
// It delivers events to the page (or to standard output in headless mode) and holds the state
// registered with the shell (the pending program update).
#pragma once
#include <any>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "base/json.h"

namespace vantel {

// Where events go. Emitting never fails the caller: a page that is gone just misses the event.
class Emisor {
 public:
  virtual ~Emisor() = default;
  virtual void emitir(std::string_view evento, const Json& datos) noexcept = 0;
};

class Aplicacion {
 public:
  explicit Aplicacion(std::shared_ptr<Emisor> emisor);

  void emitir(std::string_view evento, const Json& datos) const noexcept;

  // Managed state: one object per type, registered once at start-up, looked up by commands.
  template <class T>
  void registrar_estado(std::shared_ptr<T> valor) {
    std::lock_guard cerrojo(mutex_estados_);
    estados_[std::type_index(typeid(T))] = std::move(valor);
  }
  template <class T>
  std::shared_ptr<T> estado() const {
    std::lock_guard cerrojo(mutex_estados_);
    auto it = estados_.find(std::type_index(typeid(T)));
    if (it == estados_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

  // The shell may swap where events go (the window replaces the headless writer, tests a recorder).
  void cambiar_emisor(std::shared_ptr<Emisor> emisor);

 private:
  mutable std::mutex mutex_emisor_;
  std::shared_ptr<Emisor> emisor_;
  mutable std::mutex mutex_estados_;
  std::unordered_map<std::type_index, std::any> estados_;
};

using ManejadorAplicacion = std::shared_ptr<Aplicacion>;

}  // namespace vantel
