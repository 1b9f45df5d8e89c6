// The journal itself: records appended to the pending file, batches moved aside and uploaded by a
// sender thread with back-off, the API-call window. One `Diario` object holds one journal with
// its own credential, folder, clock and uploader; the program runs exactly one (diario.h), tests
// build their own.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/json.h"
#include "diario/nivel.h"
#include "diario/reloj.h"
#include "plataforma/agregado.h"

namespace vantel::diario {

inline constexpr std::string_view nombre_pendiente = "diario-pendiente.ndjson";
inline constexpr std::string_view nombre_enviando = "diario-enviando.ndjson";
// Above this size the pending file keeps only its newer half before the next record.
inline constexpr std::uintmax_t tope_pendiente = 524288;
inline constexpr std::size_t registros_por_envio = 200;
inline constexpr std::string_view ruta_de_subida = "/api/diario";

// The sender's waits: 30 s after a success or an empty attempt; after a failure twice the
// current one, first capped at 450 s (30, 60, 120, 240, 480, 900, 900, ...).
inline constexpr std::chrono::seconds demora_inicial{30};
inline constexpr std::chrono::seconds demora_maxima_antes_de_doblar{450};

// The API window: a summary after this long, and the slow-call threshold.
inline constexpr std::chrono::milliseconds duracion_ventana_api{300000};
inline constexpr std::int64_t ms_lento = 2000;

enum class ResultadoDeIntento { nada, enviado, fallido };

std::chrono::seconds siguiente_demora(std::chrono::seconds actual, ResultadoDeIntento resultado);

// One compact JSON record: `seq`, `t`, `nivel`, `evento`, `datos` in that order.
std::string texto_de_registro(std::uint64_t seq, std::int64_t t, Nivel nivel, std::string_view evento,
                              const Json& datos);

// What the envelope and the address of one upload need; read afresh for every attempt.
struct DatosDeEnvio {
  std::string url_backend;  // base address; trailing `/` is removed
  std::string negocio_id;   // of the saved session, trimmed; empty: `negocioId` left out
  std::string instalacion;
  std::string sesion;
  std::string version;
  std::string build;
  std::string so;
};

// The envelope of one upload, members in their fixed order.
Json sobre_de_envio(std::int64_t t_envio, const DatosDeEnvio& datos, const std::vector<Json>& lineas);

// How one upload ended: the status when the backend answered, else the failure's text.
struct RespuestaDeSubida {
  std::optional<int> estado;
  std::string error;
};
// Sends `cuerpo` to `direccion` with the credential as bearer. Must never throw.
using Subir = std::function<RespuestaDeSubida(const std::string& direccion, const std::string& cuerpo,
                                             const std::string& credencial)>;

struct ConfiguracionDiario {
  std::string credencial;             // trimmed here; empty: the journal is off from the start
  std::filesystem::path carpeta;      // the log folder; empty: it could not be resolved
  std::shared_ptr<Reloj> reloj;       // null: the system's clocks
  std::function<DatosDeEnvio()> datos_de_envio;
  Subir subir;
};

// One backend call, as `contar_llamada_api` is told of it.
struct LlamadaApi {
  std::string metodo;
  std::string ruta;                 // as requested, query included
  bool respondio = false;           // an answer was received
  int estado = 0;                   // HTTP status (meaningless without an answer)
  std::int64_t ms = 0;              // elapsed milliseconds
  std::optional<std::string> error; // failure description, if any
};

// The route as the journal keeps it: query and fragment cut, and every segment of 12 or more
// bytes with at least one ASCII digit and one ASCII letter replaced by `:id`.
std::string ruta_para_el_diario(std::string_view ruta);

class Diario {
 public:
  explicit Diario(ConfiguracionDiario configuracion);
  // Stops and joins the sender, if it was started. The program's own journal is never destroyed.
  ~Diario();
  Diario(const Diario&) = delete;
  Diario& operator=(const Diario&) = delete;

  // On until the credential is empty or refused; once off it stays off.
  bool activo() const { return activo_.load(std::memory_order_acquire); }

  // Builds and appends one record; never fails, never waits for the network. An `error` record
  // wakes the sender once it has been started.
  void registrar(Nivel nivel, std::string_view evento, const Json& datos) noexcept;

  // One upload attempt, synchronous (the sender's, or the panic capture's).
  ResultadoDeIntento intentar_envio() noexcept;
  // The internal text of the last failed attempt ("HTTP 500", ...); never holds the credential.
  std::string ultimo_fallo() const;

  // Starts the sender thread (once).
  void iniciar_remitente();
  void despertar_remitente() { canal_.avisar(); }

  // Accounts one backend call: the `api` event and the five-minute `api.resumen`.
  void contar_llamada_api(const LlamadaApi& llamada) noexcept;

  // Records `panico` from inside a fatal-fault handler: async-signal-safe (no lock, no
  // allocation); skips the rotation. `que` must be plain text without `"` or `\`.
  void registrar_en_falla(const char* que) noexcept;

  std::filesystem::path ruta_pendiente() const { return pendiente_; }
  std::filesystem::path ruta_enviando() const { return enviando_; }
  Reloj& reloj() { return *reloj_; }

 private:
  void agregar_linea(const std::string& linea);
  void rotar_pendiente();
  void apagar();
  void remitente();

  std::string credencial_;
  std::filesystem::path carpeta_;
  std::filesystem::path pendiente_;
  std::filesystem::path enviando_;
  std::string pendiente_c_;  // the pending path, ready for the fault handler
  std::shared_ptr<Reloj> reloj_;
  std::function<DatosDeEnvio()> datos_de_envio_;
  Subir subir_;

  std::atomic<bool> activo_{true};
  std::atomic<std::uint64_t> seq_{0};

  // The journal lock: rotation and append of the pending file, the sender's file moves.
  std::mutex cerrojo_;
  std::unique_ptr<plataforma::ArchivoDeAgregado> archivo_;  // the pending file, under the lock
  // Bumped under the lock whenever the batch file is made, rewritten or removed, so an attempt
  // that finishes late never acts on a batch another attempt has already settled.
  std::uint64_t generacion_lote_ = 0;

  mutable std::mutex mutex_fallo_;
  std::string ultimo_fallo_;

  CanalDeAviso canal_;
  std::atomic<bool> remitente_iniciado_{false};
  std::atomic<bool> parar_{false};
  std::thread hilo_;

  // The API window, under its own lock.
  std::mutex cerrojo_api_;
  bool ventana_abierta_ = false;
  std::chrono::milliseconds ventana_desde_{0};
  std::int64_t peticiones_ = 0, fallos_ = 0, ms_suma_ = 0, ms_max_ = 0;
};

}  // namespace vantel::diario
