// The system's own description of itself: what `cmd /c ver` prints ("Microsoft Windows [Version
// 10.0.19045.3803]"), as UTF-8 (invalid bytes replaced) without the blank lines around it; empty
// when it cannot be run (the identity then names the system itself).
#include "base/texto.h"
#include "plataforma/plataforma.h"

namespace vantel::plataforma {

std::string version_del_sistema() {
  auto cmd = variable_de_entorno("ComSpec");
  std::string programa = cmd && !cmd->empty() ? *cmd : "cmd.exe";
  auto r = ejecutar_proceso(programa, {"/c", "ver"}, {}, std::chrono::seconds(10), std::chrono::milliseconds(500));
  if (r) {
    if (auto* s = std::get_if<SalidaProceso>(&*r); s && s->codigo == 0) {
      return std::string(texto::recortar(texto::utf8_con_reemplazo(s->salida)));
    }
  }
  return {};
}

}  // namespace vantel::plataforma
