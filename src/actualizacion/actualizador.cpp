/*
 * Looks for a newer version in a remote manifest, then downloads, checks and installs its package.
 * Settings pass through configurar once and are then shared, read-only, with the offers that
 * buscar returns, so an offer can be installed after its Actualizador is gone. An offer fetches
 * its package into a staging folder beside the program, checks the signature, and only then hands
 * it on for installation. The VersionColocada that results holds that folder, so the caller can
 * still undo the change before restarting. Both requests use libcurl with the same base options,
 * and their write callbacks enforce the size limits.
 */
#include "actualizacion/actualizador.h"

#include "actualizacion/instalacion.h"

#include <curl/curl.h>

#include <mutex>

#include "backend/cliente.h"
#include "backend/configuracion.h"
#include "base/texto.h"
#include "base/url.h"
#include "plataforma/actualizacion.h"

namespace vantel::actualizacion {

namespace fs = std::filesystem;

namespace {

// Global initialisation has to come before the first handle and may not be thread-safe in libcurl,
// so both requests call this first and call_once lets a single thread do the work while others
// wait.
void iniciar_curl() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct LiberarCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct LiberarLista {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// https anywhere, plain http only to this computer (the program's own test and demo servers).
Resultado<bool> direccion_aceptable(std::string_view direccion) {
  auto u = url::analizar_url(direccion);
  if (!u || !u->host) return unexpected("direccion invalida: " + std::string(direccion));
  bool local = es_host_local(texto::minusculas(*u->host));
  // The value says whether the host is this computer, not whether the address passes: https to
  // another host gives false and is still accepted. Callers must test the Resultado for refusal
  // and use the bool only to decide about the proxy.
  if (u->esquema == "https") return local;
  if (u->esquema == "http" && local) return true;
  return unexpected("solo se descargan actualizaciones por https: " + std::string(direccion));
}

// Matches are found in a lowercase copy but cut from the original text, so lowercasing must keep
// every byte offset. That copy stays as it was, so an inserted value is not searched again within
// the same call. The searched text must not be empty, or the position would never advance.
void reemplazar_todo(std::string& texto, std::string_view buscado, std::string_view valor) {
  // The percent-encoded form may be written in either letter case.
  std::string minus = texto::minusculas(texto);
  std::string buscado_minus = texto::minusculas(buscado);
  std::string salida;
  std::size_t desde = 0;
  for (std::size_t i = minus.find(buscado_minus); i != std::string::npos; i = minus.find(buscado_minus, desde)) {
    salida.append(texto, desde, i - desde);
    salida.append(valor);
    desde = i + buscado.size();
  }
  salida.append(texto, desde, std::string::npos);
  texto = std::move(salida);
}

// Changes only the braces, so "{x}" becomes "%7Bx%7D". This is the form direccion_del_manifiesto
// writes into the query.
std::string codificado(std::string_view marcador) {
  std::string s;
  for (char c : marcador) {
    if (c == '{') s += "%7B";
    else if (c == '}') s += "%7D";
    else s.push_back(c);
  }
  return s;
}

// A semantic version's parts; build metadata dropped.
struct Semver {
  std::uint64_t mayor = 0, menor = 0, parche = 0;
  // Pre-release identifiers in order, split at the dots; empty for a plain release.
  std::vector<std::string> previa;
};

// Reads a decimal number without sign or leading zeros: "0" and "10" pass, "01" and "" do not.
// Eighteen digits at most keep the value below 10^18, so the sum cannot overflow 64 bits.
std::optional<std::uint64_t> numero(std::string_view s) {
  if (s.empty() || s.size() > 18 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// Gives nullopt unless exactly three numbers remain. For example, "v1.4.0-beta.2+7" loses the "v"
// and the "+7", leaves "beta" and "2" as pre-release identifiers, and reads 1, 4 and 0 from the
// rest.
std::optional<Semver> leer_semver(std::string_view v) {
  if (!v.empty() && (v[0] == 'v' || v[0] == 'V')) v.remove_prefix(1);
  // Build metadata goes first because it may hold a hyphen: in "1.2.3+a-b" the hyphen must not
  // start a pre-release.
  if (auto mas = v.find('+'); mas != std::string_view::npos) v = v.substr(0, mas);
  Semver s;
  // Only the first hyphen separates; later ones belong to the identifiers, as in "1.0.0-rc-1".
  if (auto guion = v.find('-'); guion != std::string_view::npos) {
    std::string_view previa = v.substr(guion + 1);
    v = v.substr(0, guion);
    if (previa.empty()) return std::nullopt;
    for (std::string_view p : url::partir(previa, '.')) {
      if (p.empty()) return std::nullopt;
      s.previa.emplace_back(p);
    }
  }
  auto partes = url::partir(v, '.');
  if (partes.size() != 3) return std::nullopt;
  auto a = numero(partes[0]), b = numero(partes[1]), c = numero(partes[2]);
  if (!a || !b || !c) return std::nullopt;
  s.mayor = *a;
  s.menor = *b;
  s.parche = *c;
  return s;
}

int comparar(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// ---- requests ----

struct Recepcion {
  std::string cuerpo;
  // Set when the body would pass the limit, so buscar can tell that stop from other transfer
  // errors.
  bool excedida = false;
};

// A libcurl write callback: returning fewer bytes than it was given aborts the transfer. The limit
// is checked before appending, so the body held in memory never exceeds tope_manifiesto.
std::size_t recibir_manifiesto(char* datos, std::size_t, std::size_t n, void* usuario) {
  auto* r = static_cast<Recepcion*>(usuario);
  if (r->cuerpo.size() + n > tope_manifiesto) {
    r->excedida = true;
    return 0;
  }
  r->cuerpo.append(datos, n);
  return n;
}

// What recibir_paquete needs during one transfer. The pointers are borrowed from
// descargar_e_instalar, whose locals must outlive curl_easy_perform.
struct Bajada {
  CURL* curl = nullptr;
  plataforma::ArchivoEnCurso* archivo = nullptr;
  const Progreso* progreso = nullptr;
  std::uint64_t recibido = 0;
  // The callback's own reason for stopping; libcurl by itself would report only a write error.
  std::optional<std::string> error;
};

std::size_t recibir_paquete(char* datos, std::size_t, std::size_t n, void* usuario) {
  auto* b = static_cast<Bajada*>(usuario);
  long estado = 0;
  curl_easy_getinfo(b->curl, CURLINFO_RESPONSE_CODE, &estado);
  // The body of a refusal is not the package; the status is reported after the transfer.
  if (estado < 200 || estado > 299) return n;
  // Stays negative when the server announces no length; progress then gets no total.
  curl_off_t anunciado = -1;
  curl_easy_getinfo(b->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado);
  std::optional<std::uint64_t> total;
  if (anunciado >= 0) total = static_cast<std::uint64_t>(anunciado);
  // An announced size over the limit stops the download before anything is written. The running
  // count is checked too, since the length may be missing.
  if ((total && *total > tope_paquete) || b->recibido + n > tope_paquete) {
    b->error = "el paquete de actualizacion es demasiado grande";
    return 0;
  }
  if (auto e = b->archivo->escribir(datos, n); !e) {
    b->error = "no se pudo guardar el paquete descargado: " + e.error();
    return 0;
  }
  b->recibido += n;
  // Called after the piece is stored, with the size of this piece and not the running sum;
  // ContadorDeProgreso does the adding. An empty function is skipped.
  if (*b->progreso) (*b->progreso)(n, total);
  return n;
}

// Options shared by both requests.
bool opciones_comunes(CURL* c, const std::string& direccion, bool local, const Ajustes& a, char* error) {
  CURLcode o = CURLE_OK;
  // After the first option that fails, the rest are skipped and that failure decides the result.
  auto opcion = [&](CURLoption nombre, auto valor) {
    if (o == CURLE_OK) o = curl_easy_setopt(c, nombre, valor);
  };
  std::string agente = agente_de_usuario();
  opcion(CURLOPT_URL, direccion.c_str());
  opcion(CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  opcion(CURLOPT_NOSIGNAL, 1L);
  opcion(CURLOPT_CONNECTTIMEOUT_MS, 30000L);
  opcion(CURLOPT_SSL_VERIFYPEER, 1L);
  opcion(CURLOPT_SSL_VERIFYHOST, 2L);
  opcion(CURLOPT_ERRORBUFFER, error);
  opcion(CURLOPT_USERAGENT, agente.c_str());
  if (a.certificados) opcion(CURLOPT_CAINFO, a.certificados->c_str());
  // An empty proxy string overrides proxy environment variables, so a request to this computer
  // goes straight to it.
  if (local) opcion(CURLOPT_PROXY, "");
  return o == CURLE_OK;
}

// Callers zero the buffer before the transfer, so an empty one means libcurl left no detail and
// the generic text for the code is used.
std::string texto_de_curl(CURLcode r, const char* error) {
  return error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(r));
}

}  // namespace

// Chosen when compiling. Together with arquitectura_actual it forms the manifest's package key,
// such as "linux-x86_64", so changing a name here changes which package is found.
std::string sistema_actual() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "darwin";
#else
  return "linux";
#endif
}

// Names the architecture the program was built for, not the machine's: a 32-bit x86 build asks for
// "i686" even on a 64-bit system.
std::string arquitectura_actual() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return "i686";
#elif defined(__arm__)
  return "armv7";
#else
  return "desconocida";
#endif
}

// Returns -1, 0 or 1 as a is older than, equal to or newer than b, and nullopt when either cannot
// be read. Build metadata plays no part, so "1.0.0+1" equals "1.0.0+2".
std::optional<int> comparar_versiones(std::string_view a, std::string_view b) {
  auto x = leer_semver(a), y = leer_semver(b);
  if (!x || !y) return std::nullopt;
  if (int c = comparar(x->mayor, y->mayor)) return c;
  if (int c = comparar(x->menor, y->menor)) return c;
  if (int c = comparar(x->parche, y->parche)) return c;
  // A pre-release comes before its release; identifiers compare one by one, numbers as numbers.
  if (x->previa.empty() || y->previa.empty()) {
    // An empty list counts as 1, so "1.2.0" against "1.2.0-beta" compares 1 with 0 and is newer;
    // two releases give 0.
    return comparar(x->previa.empty() ? 1 : 0, y->previa.empty() ? 1 : 0);
  }
  for (std::size_t i = 0; i < x->previa.size() && i < y->previa.size(); ++i) {
    // "beta.2" comes before "beta.10" because 2 and 10 compare as numbers. A number comes before
    // text, so "1.0.0-1" is older than "1.0.0-alpha".
    auto nx = numero(x->previa[i]), ny = numero(y->previa[i]);
    int c;
    if (nx && ny) c = comparar(*nx, *ny);
    else if (nx) c = -1;
    else if (ny) c = 1;
    else c = x->previa[i] < y->previa[i] ? -1 : (x->previa[i] > y->previa[i] ? 1 : 0);
    if (c) return c;
  }
  // With all shared identifiers equal, the longer list is newer: "beta" comes before "beta.1".
  return comparar(x->previa.size(), y->previa.size());
}

// Refuses bad settings before any request is made. The address is checked here with its
// placeholders still in it, so buscar checks it again once they are filled in.
Resultado<Actualizador> Actualizador::configurar(Ajustes ajustes) {
  auto clave = leer_clave_publica(ajustes.clave_publica);
  if (!clave) return unexpected(clave.error());
  if (auto d = direccion_aceptable(ajustes.destino); !d) return unexpected(d.error());
  if (!leer_semver(ajustes.version_actual)) {
    return unexpected("la version del programa no es una version semantica: " + ajustes.version_actual);
  }
  if (ajustes.instalado.empty()) return unexpected("no se sabe que archivo del programa reemplazar");
  for (const auto& [nombre, valor] : ajustes.cabeceras) {
    // A line break would start another header line, and a colon in the name would move the point
    // where the value begins.
    bool limpia = !nombre.empty() && nombre.find_first_of(":\r\n") == std::string::npos &&
                  valor.find_first_of("\r\n") == std::string::npos;
    if (!limpia) return unexpected("cabecera invalida: " + nombre);
  }
  return Actualizador(std::make_shared<const Ajustes>(std::move(ajustes)), *clave);
}

std::string Actualizador::direccion_de_busqueda() const {
  std::string d = ajustes_->destino;
  const std::pair<std::string_view, std::string> valores[] = {
      {marcador_version, ajustes_->version_actual},
      {marcador_sistema, ajustes_->sistema},
      {marcador_arquitectura, ajustes_->arquitectura},
  };
  // Each placeholder is replaced both as written and percent-encoded, since the configured address
  // may carry either form.
  for (const auto& [marcador, valor] : valores) {
    reemplazar_todo(d, marcador, valor);
    reemplazar_todo(d, codificado(marcador), valor);
  }
  return d;
}

// An empty optional means there is nothing newer; failures come back as errors, so the caller can
// tell the two apart.
Resultado<std::optional<Actualizacion>> Actualizador::buscar() const {
  iniciar_curl();
  std::string direccion = direccion_de_busqueda();
  auto local = direccion_aceptable(direccion);
  if (!local) return unexpected(local.error());

  std::unique_ptr<CURL, LiberarCurl> c(curl_easy_init());
  if (!c) return unexpected("no se pudo preparar el cliente HTTP");
  std::unique_ptr<curl_slist, LiberarLista> cabeceras;
  for (const auto& [nombre, valor] : ajustes_->cabeceras) {
    // Appending to a list that is not empty returns the same head, so the owner must let go before
    // reset; otherwise reset would free the list it is about to keep. On failure the old list is
    // untouched and still owned.
    curl_slist* nueva = curl_slist_append(cabeceras.get(), (nombre + ": " + valor).c_str());
    if (nueva == nullptr) return unexpected("sin memoria");
    (void)cabeceras.release();
    cabeceras.reset(nueva);
  }
  char error[CURL_ERROR_SIZE] = {0};
  Recepcion recepcion;
  bool bien = opciones_comunes(c.get(), direccion, *local, *ajustes_, error) &&
              curl_easy_setopt(c.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(ajustes_->tiempo_busqueda.count())) ==
                  CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabeceras.get()) == CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, &recibir_manifiesto) == CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, static_cast<void*>(&recepcion)) == CURLE_OK;
  if (!bien) return unexpected("no se pudo preparar el cliente HTTP");
  CURLcode r = curl_easy_perform(c.get());
  // Looked at before the libcurl code, which for an oversized body says only that writing failed.
  if (recepcion.excedida) return unexpected("el manifiesto de actualizacion es demasiado grande");
  if (r != CURLE_OK) return unexpected(texto_de_curl(r, error));
  long estado = 0;
  curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &estado);
  // The server's way of saying there is no update, with no body to parse. Redirects are not
  // followed here, so a 3xx status ends as an error below.
  if (estado == 204) return std::optional<Actualizacion>();
  if (estado < 200 || estado > 299) {
    return unexpected("la busqueda de actualizaciones respondio con el estado " + std::to_string(estado));
  }
  return leer_manifiesto(recepcion.cuerpo);
}

Resultado<std::optional<Actualizacion>> Actualizador::leer_manifiesto(std::string_view cuerpo) const {
  auto manifiesto = leer_json(cuerpo);
  if (!manifiesto || !manifiesto->is_object()) return unexpected("el manifiesto de actualizacion no es un objeto JSON");
  auto version = manifiesto->find("version");
  if (version == manifiesto->end() || !version->is_string()) {
    return unexpected("el manifiesto de actualizacion no trae la version");
  }
  auto orden = comparar_versiones(version->get<std::string>(), ajustes_->version_actual);
  if (!orden) return unexpected("la version del manifiesto no es valida: " + version->get<std::string>());
  // Decided before looking for a package, so a manifest for the same or an older version need not
  // list this platform.
  if (*orden <= 0) return std::optional<Actualizacion>();

  std::string clave_plataforma = ajustes_->sistema + "-" + ajustes_->arquitectura;
  const Json* paquete = nullptr;
  if (auto p = manifiesto->find("plataformas"); p != manifiesto->end() && p->is_object()) {
    if (auto e = p->find(clave_plataforma); e != p->end() && e->is_object()) paquete = &*e;
  }
  if (paquete == nullptr) return unexpected("el manifiesto no trae un paquete para " + clave_plataforma);
  auto u = paquete->find("url");
  auto f = paquete->find("firma");
  if (u == paquete->end() || !u->is_string() || f == paquete->end() || !f->is_string()) {
    return unexpected("el paquete para " + clave_plataforma + " no trae su direccion y su firma");
  }
  // A package address that cannot be used fails the search, before an offer is made to anyone.
  if (auto d = direccion_aceptable(u->get<std::string>()); !d) return unexpected(d.error());

  Actualizacion a;
  a.version = version->get<std::string>();
  a.direccion = u->get<std::string>();
  a.firma = f->get<std::string>();
  // Moved last: version, u and f point into this object, so their strings have to be copied out
  // first.
  a.manifiesto = std::move(*manifiesto);
  // Shares ownership of the settings, since the offer may wait long after the Actualizador that
  // made it is gone.
  a.ajustes = ajustes_;
  a.clave = clave_;
  return std::optional<Actualizacion>(std::move(a));
}

// Downloads, verifies and installs in that order, and an error at any step ends it. The offer
// itself is not changed, so the caller can keep it for another attempt.
Resultado<VersionColocada> Actualizacion::descargar_e_instalar(const Progreso& progreso) const {
  iniciar_curl();
  auto local = direccion_aceptable(direccion);
  if (!local) return unexpected(local.error());
  const fs::path& instalado = ajustes->instalado;
  std::error_code ec;
  auto estado_instalado = fs::status(instalado, ec);
  if (ec || !fs::is_regular_file(estado_instalado)) {
    return unexpected("no se encuentra el programa instalado: " + instalado.string());
  }

  // Staged in a folder beside the installed files, so the final renames stay on one file system;
  // the folder goes with everything in it on every way out but success, and is held meanwhile so
  // another start leaves it alone.
  auto preparacion =
      plataforma::CarpetaEnCurso::crear(instalado.parent_path(), "." + instalado.filename().string() + ".nueva-");
  if (!preparacion) return unexpected("no se pudo preparar la descarga: " + preparacion.error());
  // Kept inside the staging folder, so the package is removed along with it.
  auto archivo = plataforma::ArchivoEnCurso::crear(preparacion->ruta(), ".paquete-");
  if (!archivo) return unexpected("no se pudo preparar la descarga: " + archivo.error());

  std::unique_ptr<CURL, LiberarCurl> c(curl_easy_init());
  if (!c) return unexpected("no se pudo preparar el cliente HTTP");
  char error[CURL_ERROR_SIZE] = {0};
  Bajada bajada;
  bajada.curl = c.get();
  bajada.archivo = &*archivo;
  bajada.progreso = &progreso;
  // Packages often sit behind redirects to a file host; they are followed over https only (the
  // signature, not the host, is what is trusted). A stalled download ends after a minute.
  bool bien = opciones_comunes(c.get(), direccion, *local, *ajustes, error) &&
              curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_LOW_SPEED_TIME, 60L) == CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, &recibir_paquete) == CURLE_OK &&
              curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, static_cast<void*>(&bajada)) == CURLE_OK;
  if (!bien) return unexpected("no se pudo preparar el cliente HTTP");
  CURLcode r = curl_easy_perform(c.get());
  // Checked first because a stop ordered by recibir_paquete also makes libcurl report a failure,
  // with a less useful text.
  if (bajada.error) return unexpected(*bajada.error);
  if (r != CURLE_OK) return unexpected("no se pudo descargar el paquete: " + texto_de_curl(r, error));
  long estado = 0;
  curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &estado);
  // A refusal such as 404 gets this far as a successful transfer, because the callback accepted
  // its body without storing it.
  if (estado < 200 || estado > 299) return unexpected(std::string(texto_descarga_fallida) + std::to_string(estado));

  // Finished before the signature check, which is given the path and not this open file.
  if (auto t = archivo->terminar(); !t) return unexpected("no se pudo guardar el paquete descargado: " + t.error());
  // Nothing of the package is read before its signature holds.
  if (auto v = verificar_firma(clave, firma, archivo->ruta()); !v) return unexpected(v.error());
  if (auto m = instalar_descargado(archivo->ruta(), preparacion->ruta(), *ajustes); !m) {
    // What could not all go back is the next start's to put back.
    if (!m.error().devuelto) preparacion->conservar();
    return unexpected(m.error().texto);
  }
  // The folder's ownership moves into the result, because devolver needs its contents to put the
  // previous files back.
  return VersionColocada(std::move(*preparacion), instalado, ajustes->reemplazar);
}

// If the files cannot all go back, the folder is kept, as it may hold what is needed to restore
// them.
Hecho VersionColocada::devolver() {
  auto d = devolver_paquete(carpeta_.ruta(), instalado_, reemplazar_);
  if (!d) carpeta_.conservar();
  return d;
}

// The new process gets this one's arguments. When there are none, the program's path stands in as
// the customary first argument.
Hecho reiniciar_programa(const fs::path& programa) {
  auto argumentos = plataforma::argumentos_del_proceso();
  if (argumentos.empty()) argumentos.push_back(programa.string());
  if (auto r = plataforma::reemplazar_proceso(programa, argumentos); !r) {
    return unexpected("no se pudo reiniciar el programa: " + r.error());
  }
  return {};
}

}  // namespace vantel::actualizacion
