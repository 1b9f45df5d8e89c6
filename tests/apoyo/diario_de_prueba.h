// A journal of the test's own, in a temporary folder, put in place as the process journal for the
// life of the object, so what the code under test records can be read back. Nothing is uploaded.
#pragma once
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apoyo/secretos.h"
#include "apoyo/sin_ventana.h"
#include "diario/diario.h"
#include "diario/nucleo.h"

namespace vantel::prueba {

class DiarioDePrueba {
 public:
  DiarioDePrueba() {
    diario::ConfiguracionDiario c;
    c.credencial = secreto("credencial-diario", "d1a7105e0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4");
    c.carpeta = carpeta_.ruta();
    c.subir = [](const std::string&, const std::string&, const std::string&) { return diario::RespuestaDeSubida{}; };
    diario_ = std::make_shared<diario::Diario>(std::move(c));
    usar_diario_del_proceso(diario_);
  }
  ~DiarioDePrueba() { usar_diario_del_proceso(nullptr); }
  DiarioDePrueba(const DiarioDePrueba&) = delete;
  DiarioDePrueba& operator=(const DiarioDePrueba&) = delete;

  // The records not yet uploaded, as the journal wrote them.
  std::string registros() const {
    std::ifstream f(diario_->ruta_pendiente());
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  CarpetaTemporal carpeta_;
  std::shared_ptr<diario::Diario> diario_;
};

}  // namespace vantel::prueba
