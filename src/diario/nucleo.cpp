/*
 * Appends records as JSON lines to a pending file and uploads them in batches from a background
 * thread. `registrar` writes under `cerrojo_`; `intentar_envio` renames the pending file to a
 * batch file, sends its newest records without the lock, and then removes the batch or cuts it
 * down to the remainder. Other threads can therefore record during an upload, and
 * `generacion_lote_` tells an attempt whether the batch changed meanwhile. `activo_` turns
 * everything off for good once the credential is refused. The fatal-signal path bypasses the lock
 * and writes its line directly.
 */
#include "diario/nucleo.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/texto.h"
#include "plataforma/archivos.h"
#include "plataforma/fallas.h"

namespace vantel::diario {

namespace fs = std::filesystem;

std::chrono::seconds siguiente_demora(std::chrono::seconds actual, ResultadoDeIntento resultado) {
  // Nothing to send counts like a success and resets the wait. On failure the cap applies before
  // doubling, so the longest wait is twice the cap: with a cap of 100 s, 60 s would grow to 120,
  // then 200, and stay there.
  if (resultado != ResultadoDeIntento::fallido) return demora_inicial;
  return std::min(actual, demora_maxima_antes_de_doblar) * 2;
}

std::string texto_de_registro(std::uint64_t seq, std::int64_t t, Nivel nivel, std::string_view evento,
                              const Json& datos) {
  // Written out directly rather than through a record object: the data is serialised where it
  // is, with no copy of it.
  std::string r = "{\"seq\":";
  r += std::to_string(seq);
  r += ",\"t\":";
  r += std::to_string(t < 0 ? 0 : t);
  r += ",\"nivel\":\"";
  r += nombre_nivel(nivel);
  r += "\",\"evento\":";
  // The event name goes through the JSON writer for its quotes and escapes; the level needs none,
  // as its names are fixed.
  r += escribir_json(Json(std::string(evento)));
  r += ",\"datos\":";
  r += escribir_json(datos);
  r += '}';
  return r;
}

Json sobre_de_envio(std::int64_t t_envio, const DatosDeEnvio& d, const std::vector<Json>& lineas) {
  Json s = Json::object();
  s["tEnvio"] = t_envio;
  s["origen"] = "pc";
  s["instalacion"] = d.instalacion;
  s["sesion"] = d.sesion;
  s["version"] = d.version;
  s["build"] = d.build;
  s["so"] = d.so;
  s["lineas"] = Json::array();
  for (const Json& l : lineas) s["lineas"].push_back(l);
  std::string_view negocio = texto::recortar(d.negocio_id);
  if (!negocio.empty()) s["negocioId"] = std::string(negocio);
  return s;
}

namespace {

std::string leer_todo(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  if (!f) return {};
  std::ostringstream s;
  s << f.rdbuf();
  return f.bad() ? std::string() : std::move(s).str();
}

// The lines of a file's text; a last line without its line feed still counts.
std::vector<std::string_view> lineas_de(std::string_view texto) {
  // The views point into `texto`, so the caller must keep that string alive while it uses them.
  std::vector<std::string_view> lineas;
  std::size_t desde = 0;
  while (desde < texto.size()) {
    std::size_t fin = texto.find('\n', desde);
    if (fin == std::string_view::npos) fin = texto.size();
    lineas.push_back(texto.substr(desde, fin - desde));
    desde = fin + 1;
  }
  return lineas;
}

// Replaces `ruta` whole: a temporary file beside it, then a rename over it.
bool reemplazar(const fs::path& ruta, std::string_view contenido) {
  fs::path temporal = ruta;
  temporal += ".tmp";
  if (plataforma::escribir_archivo_a_disco(temporal, contenido) && plataforma::reemplazar_archivo(temporal, ruta)) {
    return true;
  }
  std::error_code ec;
  fs::remove(temporal, ec);
  return false;
}

}  // namespace

Diario::Diario(ConfiguracionDiario c)
    : credencial_(texto::recortar(c.credencial)),
      carpeta_(std::move(c.carpeta)),
      reloj_(c.reloj ? std::move(c.reloj) : reloj_del_sistema()),
      datos_de_envio_(std::move(c.datos_de_envio)),
      subir_(std::move(c.subir)) {
  if (!carpeta_.empty()) {
    pendiente_ = carpeta_ / nombre_pendiente;
    enviando_ = carpeta_ / nombre_enviando;
    // Kept ready as a plain string because the fatal-signal path cannot allocate memory to convert
    // a path.
    pendiente_c_ = pendiente_.string();
    archivo_ = std::make_unique<plataforma::ArchivoDeAgregado>(pendiente_);
  }
  if (credencial_.empty()) activo_.store(false);
}

Diario::~Diario() {
  // The flag is set before the wake-up, so the woken sender sees it and leaves; the join then
  // waits for an upload still under way.
  parar_.store(true);
  canal_.sacudir();
  if (hilo_.joinable()) hilo_.join();
}

void Diario::registrar(Nivel nivel, std::string_view evento, const Json& datos) noexcept {
  if (!activo()) return;
  try {
    // Taken before the lock: numbers are unique, but threads may reach the file in another order,
    // and a lost record leaves a gap.
    std::uint64_t seq = seq_.fetch_add(1, std::memory_order_relaxed);
    std::string linea = texto_de_registro(seq, reloj_->milisegundos_unix(), nivel, evento, datos);
    linea.push_back('\n');
    if (!pendiente_.empty()) agregar_linea(linea);
  } catch (...) {
    // a record that cannot be built or written is lost, never the caller's problem
  }
  if (nivel == Nivel::error && remitente_iniciado_.load()) canal_.avisar();
}

void Diario::agregar_linea(const std::string& linea) {
  std::lock_guard cerrojo(cerrojo_);
  if (!activo()) return;  // turned off while this record was being built: the files are gone
  auto tamanio = archivo_->revisar();
  if (tamanio && *tamanio > tope_pendiente) {
    rotar_pendiente();
    // The rotation put a new file under this name, so the old one must be let go before the append
    // below.
    archivo_->soltar();
  }
  if (archivo_->agregar(linea)) return;
  std::error_code ec;
  if (fs::exists(carpeta_, ec)) return;  // a disk error: the record is lost
  fs::create_directories(carpeta_, ec);
  archivo_->agregar(linea);
}

void Diario::rotar_pendiente() {
  std::string texto = leer_todo(pendiente_);
  auto lineas = lineas_de(texto);
  // Keeps the newer half, rounded up: of 5 lines the last 3 stay, and a single line is never
  // dropped. The caller holds `cerrojo_`.
  std::size_t quedan = (lineas.size() + 1) / 2;
  std::string nuevo;
  nuevo.reserve(texto.size() / 2 + 64);
  for (std::size_t i = lineas.size() - quedan; i < lineas.size(); ++i) {
    nuevo.append(lineas[i]);
    nuevo.push_back('\n');
  }
  reemplazar(pendiente_, nuevo);
}

void Diario::apagar() {
  activo_.store(false, std::memory_order_release);
  canal_.sacudir();
}

std::string Diario::ultimo_fallo() const {
  std::lock_guard cerrojo(mutex_fallo_);
  return ultimo_fallo_;
}

ResultadoDeIntento Diario::intentar_envio() noexcept {
  if (!activo() || pendiente_.empty()) return ResultadoDeIntento::nada;
  auto fallo = [this](std::string texto) {
    std::lock_guard cerrojo(mutex_fallo_);
    ultimo_fallo_ = std::move(texto);
    return ResultadoDeIntento::fallido;
  };
  try {
    std::string contenido;
    std::uint64_t generacion = 0;
    {
      std::lock_guard cerrojo(cerrojo_);
      std::error_code ec;
      // A batch file already there comes from an unfinished attempt, perhaps of an earlier run. It
      // goes first, since a rename over it would lose its records.
      if (!fs::exists(enviando_, ec)) {
        auto tamanio = fs::file_size(pendiente_, ec);
        if (ec || tamanio == 0) return ResultadoDeIntento::nada;
        archivo_->soltar();
        fs::rename(pendiente_, enviando_, ec);
        if (ec) return fallo("no se pudo apartar el lote: " + ec.message());
        ++generacion_lote_;
      }
      contenido = leer_todo(enviando_);
      generacion = generacion_lote_;
    }

    // The upload is the newest 200 records that parse; only those lines are parsed here. The
    // older lines are the remainder, kept as they are: a bad one among them is dropped when its
    // turn comes.
    auto lineas = lineas_de(contenido);
    std::vector<Json> envio;
    std::size_t corte = lineas.size();
    while (corte > 0 && envio.size() < registros_por_envio) {
      std::string_view linea = lineas[--corte];
      if (texto::recortar(linea).empty()) continue;
      if (auto r = leer_json(linea)) envio.push_back(std::move(*r));
    }
    std::reverse(envio.begin(), envio.end());
    std::string resto;
    for (std::size_t i = 0; i < corte; ++i) {
      if (texto::recortar(lineas[i]).empty()) continue;
      resto.append(lineas[i]);
      resto.push_back('\n');
    }
    // No line parsed, so `corte` reached 0 and there is no remainder. The batch is removed; left
    // in place, it would keep the pending file from ever being moved.
    if (envio.empty()) {
      std::lock_guard cerrojo(cerrojo_);
      if (generacion == generacion_lote_) {
        std::error_code ec;
        fs::remove(enviando_, ec);
        ++generacion_lote_;
      }
      return ResultadoDeIntento::nada;
    }

    DatosDeEnvio datos = datos_de_envio_ ? datos_de_envio_() : DatosDeEnvio{};
    std::string base(texto::sin_finales(datos.url_backend, '/'));
    std::string cuerpo = escribir_json(sobre_de_envio(reloj_->milisegundos_unix(), datos, envio));
    // Called with `cerrojo_` free: the uploader may take long, and code it runs may record into
    // this same journal.
    RespuestaDeSubida r =
        subir_ ? subir_(base + std::string(ruta_de_subida), cuerpo, credencial_) : RespuestaDeSubida{{}, "sin cliente"};

    if (r.estado && *r.estado >= 200 && *r.estado <= 299) {
      bool reescrito = true;
      {
        std::lock_guard cerrojo(cerrojo_);
        // The dying thread of a crash can attempt an upload while the sender is in its own.
        // Whichever finishes first changes the number; the other then leaves the file alone
        // instead of overwriting it with an outdated remainder.
        if (generacion == generacion_lote_) {
          if (resto.empty()) {
            std::error_code ec;
            fs::remove(enviando_, ec);
          } else {
            reescrito = reemplazar(enviando_, resto);
          }
          ++generacion_lote_;
        }
      }
      // The batch still holds what was just sent (a full disk, say): it goes again, but after a
      // back-off rather than every half minute.
      if (!reescrito) return fallo("enviado, pero no se pudo reescribir el lote");
      return ResultadoDeIntento::enviado;
    }
    if (r.estado && (*r.estado == 401 || *r.estado == 403)) {
      fallo("credencial del diario rechazada (" + std::to_string(*r.estado) + ")");
      // Held until the journal is off: a record waiting in `agregar_linea` then finds it inactive
      // and does not create the pending file again.
      std::lock_guard cerrojo(cerrojo_);
      archivo_->soltar();
      std::error_code ec;
      fs::remove(pendiente_, ec);
      fs::remove(enviando_, ec);
      ++generacion_lote_;
      // Off only once the files are gone, so whoever sees the journal off finds nothing left.
      apagar();
      return ResultadoDeIntento::fallido;
    }
    if (r.estado) return fallo("HTTP " + std::to_string(*r.estado));
    return fallo(r.error);
  } catch (...) {
    return fallo("falla inesperada al enviar el diario");
  }
}

void Diario::iniciar_remitente() {
  if (remitente_iniciado_.exchange(true)) return;
  hilo_ = std::thread([this] { remitente(); });
}

void Diario::remitente() {
  std::chrono::seconds demora = demora_inicial;
  auto parar = [this] { return parar_.load() || !activo(); };
  while (!parar()) {
    // The wait comes before the first attempt, and an `error` record can cut it short. `parar` is
    // tested again afterwards so that a wake-up for shutdown starts no upload.
    reloj_->esperar(canal_, demora, parar);
    if (parar()) break;
    demora = siguiente_demora(demora, intentar_envio());
  }
}

namespace {

// Async-signal-safe decimal writing.
char* escribir_numero(char* p, std::uint64_t n) {
  // The largest 64-bit value has 20 digits. They come out last first and are copied back reversed:
  // 305 is stored as 5, 0, 3. The caller must leave room, as no end is checked.
  char cifras[24];
  int k = 0;
  do {
    cifras[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (k > 0) *p++ = cifras[--k];
  return p;
}

char* escribir_texto(char* p, const char* fin, const char* s) {
  while (*s != '\0' && p < fin) *p++ = *s++;
  return p;
}

}  // namespace

// Takes no lock and allocates nothing, because the signal may have interrupted a thread that holds
// `cerrojo_` or the allocator's own lock. The line is built on the stack and handed over in one
// call.
void Diario::registrar_en_falla(const char* que) noexcept {
  if (!activo() || pendiente_c_.empty()) return;
  char linea[512];
  char* fin = linea + sizeof(linea) - 8;  // room for the closing of the record
  char* p = linea;
  p = escribir_texto(p, fin, "{\"seq\":");
  p = escribir_numero(p, seq_.fetch_add(1, std::memory_order_relaxed));
  p = escribir_texto(p, fin, ",\"t\":");
  p = escribir_numero(p, static_cast<std::uint64_t>(plataforma::milisegundos_unix_en_falla()));
  p = escribir_texto(p, fin, ",\"nivel\":\"error\",\"evento\":\"panico\",\"datos\":{\"donde\":\"desconocido\",\"que\":\"");
  // Copied without JSON escaping, so `que` must hold no quotes, backslashes or control characters.
  // Text past `fin` is cut, which still leaves space for the four closing bytes.
  p = escribir_texto(p, fin, que);
  p = escribir_texto(p, linea + sizeof(linea), "\"}}\n");
  plataforma::agregar_de_una_vez(pendiente_c_.c_str(), linea, static_cast<std::size_t>(p - linea));
}

}  // namespace vantel::diario
