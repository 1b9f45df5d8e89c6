// Drives `vantel --sin-ventana` as a child process: send request lines, read replies and events.
// Shared by every integration suite.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace vantel::prueba {

class ProcesoSinVentana {
 public:
  // `entorno` is added to (and overrides) the test's own environment. `programa`: another copy
  // of the program (say one with files of its own beside it).
  explicit ProcesoSinVentana(std::vector<std::string> argumentos = {"--sin-vigilante"},
                             std::map<std::string, std::string> entorno = {},
                             std::string programa = VANTEL_BINARIO);
  ~ProcesoSinVentana();
  ProcesoSinVentana(const ProcesoSinVentana&) = delete;
  ProcesoSinVentana& operator=(const ProcesoSinVentana&) = delete;

  void enviar_linea(const std::string& linea);
  // Sends a request; returns its id.
  int pedir(const std::string& comando, const Json& argumentos = Json::object());

  // The next line of any kind, or nullopt when none arrives in time.
  std::optional<Json> siguiente(std::chrono::milliseconds espera = std::chrono::seconds(20));
  // The reply with that id (events and other replies read meanwhile are kept for later).
  std::optional<Json> respuesta(const Json& id, std::chrono::milliseconds espera = std::chrono::seconds(20));
  // Sends and waits for the reply.
  Json llamar(const std::string& comando, const Json& argumentos = Json::object(),
              std::chrono::milliseconds espera = std::chrono::seconds(20));
  // Events read so far (and those still arriving within `espera`) with that name.
  std::vector<Json> eventos(const std::string& nombre, std::chrono::milliseconds espera = std::chrono::milliseconds(0));

  // Closes standard input and waits for the exit status.
  int cerrar(std::chrono::milliseconds espera = std::chrono::seconds(10));
  std::string error_estandar();

 private:
  std::optional<Json> leer(std::chrono::milliseconds espera);
  pid_t pid_ = -1;
  int entrada_ = -1, salida_ = -1, errores_ = -1;
  std::string resto_;
  std::string salida_leida_, errores_leidos_;  // every byte of both streams read so far
  std::deque<Json> guardadas_;
  std::vector<Json> eventos_;
  int siguiente_id_ = 1;
};

// A temporary folder removed at the end of the test (left for the secrets sweep while one is on).
class CarpetaTemporal {
 public:
  CarpetaTemporal();
  ~CarpetaTemporal();
  const std::string& ruta() const { return ruta_; }

 private:
  std::string ruta_;
};

}  // namespace vantel::prueba
