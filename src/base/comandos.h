// The command surface between the page and the core: the table of named commands, where each
// runs (in place on the main thread, or as a task), their arguments, and the reply forms.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/aplicacion.h"
#include "base/json.h"
#include "base/resultado.h"

namespace vantel {

// A reply: a result (any JSON value) or a failure (one text: an operator message, the compact
// JSON of an error or status reply, `sin-conexion`, or the argument error).
using Respuesta = Resultado<Json, std::string>;

enum class Hilo { principal, tarea };

enum class Tipo { texto, booleano, numero, entero_no_negativo, cualquiera };

struct Parametro {
  std::string nombre;
  Tipo tipo;
  bool obligatorio = true;
};

// The arguments of one call, already checked against the command's parameters: a required
// argument is present with its type; an optional one is absent, null, or of its type.
class Argumentos {
 public:
  explicit Argumentos(Json objeto) : objeto_(std::move(objeto)) {}
  std::string texto(std::string_view nombre) const;
  bool booleano(std::string_view nombre) const;
  double numero(std::string_view nombre) const;
  std::uint64_t entero(std::string_view nombre) const;
  std::optional<std::string> texto_opcional(std::string_view nombre) const;
  std::optional<bool> booleano_opcional(std::string_view nombre) const;
  std::optional<std::uint64_t> entero_opcional(std::string_view nombre) const;
  // The value as given; null when absent.
  Json valor(std::string_view nombre) const;
  bool presente(std::string_view nombre) const;

 private:
  Json objeto_;
};

using Manejador = std::function<Respuesta(const Argumentos&, const ManejadorAplicacion&)>;

struct Comando {
  std::string nombre;
  Hilo hilo;
  std::vector<Parametro> parametros;
  Manejador manejador;
};

// The argument error: names the argument and the command.
std::string error_de_argumento(std::string_view comando, std::string_view argumento, std::string_view motivo);
// The shell's failure for a name no command has.
std::string comando_desconocido(std::string_view comando);

// Checks `argumentos` against the parameters; the argument error of the first that fails.
std::optional<std::string> revisar_argumentos(const Comando& comando, const Json& argumentos);

// One call of a command, as a request names it.
struct Llamada {
  std::string comando;
  Json argumentos;  // as sent; {} when the request has none
};

// A request as the page and the headless mode send it: a JSON object with the text `comando` and
// the `argumentos` (absent = {}), beside what its carrier adds (the headless `id`, the bridge's
// `sello` and window calls), which the carrier reads from `objeto`.
struct Pedido {
  Json objeto;
  Resultado<Llamada, std::string> llamada;  // the failure when `comando` is missing or not a text
};

// The one reader of requests. Nothing when the value or text is not a JSON object: each carrier
// words that failure its own way.
std::optional<Pedido> leer_pedido(Json valor);
std::optional<Pedido> leer_pedido(std::string_view texto);

class Despachador {
 public:
  using Responder = std::function<void(Respuesta)>;

  explicit Despachador(ManejadorAplicacion app);

  void registrar(Comando comando);
  bool existe(std::string_view nombre) const;
  std::vector<std::string> nombres() const;

  // Dispatches one call. Returns false, without touching `responder`, when no command has that
  // name (the shell then answers its own unknown-command failure). `principal` commands answer
  // before this returns; `tarea` commands are started on the pool and this returns at once.
  bool despachar(const std::string& nombre, Json argumentos, Responder responder);
  // The same for a request's call; a name no command has is answered `comando_desconocido`.
  void atender(Llamada llamada, Responder responder);

  const ManejadorAplicacion& aplicacion() const { return app_; }

 private:
  ManejadorAplicacion app_;
  std::map<std::string, std::shared_ptr<const Comando>, std::less<>> tabla_;
};

// Runs a handler after checking its arguments; an exception inside it becomes a failure.
Respuesta ejecutar_comando(const Comando& comando, const Json& argumentos, const ManejadorAplicacion& app);

}  // namespace vantel
