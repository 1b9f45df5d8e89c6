#include "base/aplicacion.h"

namespace vantel {

Aplicacion::Aplicacion(std::shared_ptr<Emisor> emisor) : emisor_(std::move(emisor)) {}

void Aplicacion::emitir(std::string_view evento, const Json& datos) const noexcept {
  std::shared_ptr<Emisor> emisor;
  {
    std::lock_guard cerrojo(mutex_emisor_);
    emisor = emisor_;
  }
  if (!emisor) return;
  try {
    emisor->emitir(evento, datos);
  } catch (...) {
    // A failed delivery is ignored: the emitter carries on as if the event had arrived.
  }
}

void Aplicacion::cambiar_emisor(std::shared_ptr<Emisor> emisor) {
  std::lock_guard cerrojo(mutex_emisor_);
  emisor_ = std::move(emisor);
}

}  // namespace vantel
