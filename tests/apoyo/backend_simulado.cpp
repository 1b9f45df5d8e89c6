/*
 * Plays the backend for tests with an in-process HTTP server on a loopback port, and prepares the
 * directories and settings file that a program under test would use. Each request is recorded,
 * given an answer by atender, held if that answer asks for it, and then noted as answered. Server
 * workers and the test's own thread share the users, sessions, records and flags under mutex_,
 * while cambio_ wakes those waiting on a new record or a release. Methods that take mutex_ must be
 * called without it held, which is why many blocks below close early.
 */
#include "apoyo/backend_simulado.h"

#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "apoyo/secretos.h"
#include "base/texto.h"

namespace vantel::prueba {

namespace fs = std::filesystem;

namespace {

RespuestaSimulada json(int estado, const Json& cuerpo) {
  RespuestaSimulada r;
  r.estado = estado;
  r.cuerpo = escribir_json(cuerpo);
  return r;
}

RespuestaSimulada error(int estado, const std::string& codigo, const std::string& mensaje) {
  return json(estado, Json{{"error", codigo}, {"mensaje", mensaje}});
}

// A missing field, a field of another type and a body that is not an object all come back as "",
// so routes have one case to test. The checks run before the lookup because indexing a const Json
// needs an existing key.
std::string texto_o_vacio(const Json& j, const char* clave) {
  if (j.is_object() && j.contains(clave) && j[clave].is_string()) return j[clave].get<std::string>();
  return "";
}

}  // namespace

// Names were lowercased when the request was recorded, so the lookup lowercases its argument too;
// "Authorization" and "authorization" find the same entry.
std::optional<std::string> PedidoRecibido::cabecera(const std::string& nombre) const {
  auto it = cabeceras.find(texto::minusculas(nombre));
  if (it == cabeceras.end()) return std::nullopt;
  return it->second;
}

// The scheme is matched with exact case and its 7 characters are cut off: "Bearer abc" gives
// "abc", while "bearer abc" gives nullopt.
std::optional<std::string> PedidoRecibido::token() const {
  auto a = cabecera("authorization");
  if (!a || !a->starts_with("Bearer ")) return std::nullopt;
  return a->substr(7);
}

// A body that cannot be parsed becomes JSON null instead of an error, and texto_o_vacio then reads
// its fields as empty.
Json PedidoRecibido::json() const {
  auto j = leer_json(cuerpo);
  return j ? *j : Json(nullptr);
}

BackendSimulado::BackendSimulado() : servidor_(std::make_unique<httplib::Server>()) {
  // With one business this user gets a session straight from login; the next one has two, so login
  // without a negocioId answers with a list to choose from.
  usuarios_.push_back({"u-ana", "ana@ejemplo.com", secreto("clave", "clave-ana"), {{"n-ana", "Panadería Ana"}}});
  usuarios_.push_back({"u-beto", "beto@ejemplo.com", secreto("clave", "clave-beto"),
                       {{"n-beto-1", "Ferretería Beto"}, {"n-beto-2", "Kiosco Beto"}}});

  // Runs on the server's worker threads, several at a time, and captures this, so the destructor
  // has to join the server before the members go away.
  auto manejar_http = [this](const httplib::Request& req, httplib::Response& res) {
    PedidoRecibido p;
    p.metodo = req.method;
    p.ruta = req.path;
    p.destino = req.target;
    for (const auto& [k, v] : req.headers) p.cabeceras.emplace(texto::minusculas(k), v);
    p.cuerpo = req.body;
    {
      // Recorded before the answer is worked out, so esperar_pedido can return while the answer is
      // still being held. The lock ends here because atender takes it again.
      std::lock_guard cerrojo(mutex_);
      pedidos_.push_back(p);
    }
    cambio_.notify_all();

    RespuestaSimulada r = atender(p);
    // A query such as ?demora=250 replaces whatever delay the chosen answer carried, in
    // milliseconds.
    if (auto demora = req.get_param_value("demora"); !demora.empty())
      r.demora = std::chrono::milliseconds(std::stoll(demora));
    esperar(r);

    res.status = r.estado;
    for (const auto& [k, v] : r.cabeceras) res.set_header(k, v);
    if (r.bytes_generados) {
      std::size_t total = *r.bytes_generados;
      // The server calls this repeatedly, after the handler has returned, with the offset reached
      // and the bytes left. The byte at offset k is 'a' + k % 26 however the calls are split, so a
      // download can be checked by position.
      res.set_content_provider(total, r.tipo, [](std::size_t desde, std::size_t cuanto, httplib::DataSink& sink) {
        static const std::string bloque = [] {
          std::string b(65536, '\0');
          for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>('a' + i % 26);
          return b;
        }();
        std::size_t n = std::min(cuanto, bloque.size());
        std::size_t inicio = desde % 26;
        // Starting inside the block leaves less of it to send. At offset 65536, inicio is 16, so
        // at most 65520 bytes go out and the next call continues from there.
        if (inicio + n > bloque.size()) n = bloque.size() - inicio;
        return sink.write(bloque.data() + inicio, n);
      });
    } else {
      res.set_content(r.cuerpo, r.tipo);
    }
    {
      // Noted once any delay or hold is over, but still inside the handler, so the client may not
      // have received the bytes yet.
      std::lock_guard cerrojo(mutex_);
      respondidos_.emplace_back(p.metodo, p.ruta);
    }
    cambio_.notify_all();
  };
  servidor_->Get(".*", manejar_http);
  servidor_->Post(".*", manejar_http);
  servidor_->Put(".*", manejar_http);
  servidor_->Patch(".*", manejar_http);
  servidor_->Delete(".*", manejar_http);
  servidor_->Options(".*", manejar_http);
  // Held answers occupy a worker each; room for many at once.
  servidor_->new_task_queue = [] { return new httplib::ThreadPool(48); };
  // One request per connection, so stopping never waits on an idle kept-alive connection.
  servidor_->set_keep_alive_max_count(1);

  // Binding happens here, before the thread starts, so the port is known and url() is usable when
  // the constructor returns.
  puerto_ = servidor_->bind_to_any_port("127.0.0.1");
  if (puerto_ <= 0) throw std::runtime_error("el backend simulado no pudo escuchar");
  hilo_ = std::thread([this] { servidor_->listen_after_bind(); });
  // Polls for about one second at most (500 times 2 ms) until the listening thread is running,
  // then carries on either way.
  for (int i = 0; i < 500 && !servidor_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

BackendSimulado::~BackendSimulado() {
  {
    // Order matters: held handlers must see parando_ and wake first, since the server waits for
    // its workers on shutdown and the join would otherwise hang. The journal is read after the
    // join, when no handler can add to pedidos_.
    std::lock_guard cerrojo(mutex_);
    parando_ = true;
  }
  cambio_.notify_all();
  servidor_->stop();
  if (hilo_.joinable()) hilo_.join();
  // The journal batches it received, as a backend would store them, for the secrets sweep.
  std::string lotes;
  for (const auto& p : pedidos_a("POST", "/api/diario")) lotes += p.cuerpo + "\n";
  if (!lotes.empty()) guardar_para_el_barrido("lotes-del-diario.ndjson", lotes);
}

std::string BackendSimulado::url() const { return "http://127.0.0.1:" + std::to_string(puerto_); }

void BackendSimulado::agregar_usuario(Usuario usuario) {
  secreto("clave", usuario.clave);
  std::lock_guard cerrojo(mutex_);
  usuarios_.push_back(std::move(usuario));
}

// Does not check that the user or business exists, and leaves the user's other sessions open. The
// shared counter keeps tokens distinct: with siguiente_ at 7, u-ana gets "tok-u-ana-7-secreto".
std::string BackendSimulado::abrir_sesion(const std::string& usuario_id, const std::string& negocio_id) {
  std::lock_guard cerrojo(mutex_);
  std::string token = "tok-" + usuario_id + "-" + std::to_string(siguiente_++) + "-secreto";
  sesiones_[token] = {usuario_id, negocio_id, true};
  return secreto("token", token);
}

bool BackendSimulado::sesion_valida(const std::string& token) const {
  std::lock_guard cerrojo(mutex_);
  auto it = sesiones_.find(token);
  return it != sesiones_.end() && it->second.abierta;
}

// Unlike sesion_valida, this also answers for sessions that have been closed.
std::optional<std::pair<std::string, std::string>> BackendSimulado::duenio_del_token(const std::string& token) const {
  std::lock_guard cerrojo(mutex_);
  auto it = sesiones_.find(token);
  if (it == sesiones_.end()) return std::nullopt;
  return std::make_pair(it->second.usuario_id, it->second.negocio_id);
}

std::vector<std::string> BackendSimulado::tokens_cerrados() const {
  std::lock_guard cerrojo(mutex_);
  return cerrados_;
}

// Replaces an earlier answer for the same method and path, and takes precedence over handlers and
// built-in routes. The path is compared exactly, without the query string.
void BackendSimulado::fijar(const std::string& metodo, const std::string& ruta, RespuestaSimulada respuesta) {
  std::lock_guard cerrojo(mutex_);
  fijas_[{metodo, ruta}] = std::move(respuesta);
}

void BackendSimulado::quitar(const std::string& metodo, const std::string& ruta) {
  std::lock_guard cerrojo(mutex_);
  fijas_.erase({metodo, ruta});
}

// A path ending in '*' matches by prefix. When several handlers match, the one added last wins.
void BackendSimulado::manejar(const std::string& metodo, const std::string& ruta, Manejador manejador) {
  std::lock_guard cerrojo(mutex_);
  manejadores_.emplace_back(metodo, ruta, std::move(manejador));
}

// The flag stays set, so answers marked retener that arrive later are not held either.
void BackendSimulado::soltar() {
  {
    std::lock_guard cerrojo(mutex_);
    suelto_ = true;
  }
  cambio_.notify_all();
}

std::vector<PedidoRecibido> BackendSimulado::pedidos() const {
  std::lock_guard cerrojo(mutex_);
  return pedidos_;
}

std::vector<PedidoRecibido> BackendSimulado::pedidos_a(const std::string& metodo, const std::string& ruta) const {
  std::lock_guard cerrojo(mutex_);
  std::vector<PedidoRecibido> r;
  for (const auto& p : pedidos_)
    if (p.metodo == metodo && p.ruta == ruta) r.push_back(p);
  return r;
}

// Requests that arrived before the call count too, and the earliest match is returned, so a second
// call for the same route gives the same request. Returns nullopt on timeout.
std::optional<PedidoRecibido> BackendSimulado::esperar_pedido(const std::string& metodo, const std::string& ruta,
                                                               std::chrono::milliseconds espera) {
  std::unique_lock cerrojo(mutex_);
  std::optional<PedidoRecibido> hallado;
  cambio_.wait_for(cerrojo, espera, [&] {
    for (const auto& p : pedidos_)
      if (p.metodo == metodo && p.ruta == ruta) {
        hallado = p;
        return true;
      }
    return false;
  });
  return hallado;
}

// Satisfied by any earlier answer to the route, even one sent before the call; returns false on
// timeout.
bool BackendSimulado::esperar_respondido(const std::string& metodo, const std::string& ruta,
                                         std::chrono::milliseconds espera) {
  std::unique_lock cerrojo(mutex_);
  return cambio_.wait_for(cerrojo, espera, [&] {
    return std::find(respondidos_.begin(), respondidos_.end(), std::make_pair(metodo, ruta)) != respondidos_.end();
  });
}

// The delay runs first and the hold after it, both releasing the mutex while they wait. Shutdown
// cuts both short; soltar ends the hold but not the delay.
void BackendSimulado::esperar(const RespuestaSimulada& r) {
  std::unique_lock cerrojo(mutex_);
  if (r.demora.count() > 0) cambio_.wait_for(cerrojo, r.demora, [&] { return parando_; });
  if (r.retener) cambio_.wait(cerrojo, [&] { return parando_ || suelto_; });
}

// No token, an unknown token and a closed session all give nullopt, so routes answer 401 alike.
std::optional<std::string> BackendSimulado::usuario_del_pedido(const PedidoRecibido& pedido) const {
  auto token = pedido.token();
  if (!token) return std::nullopt;
  std::lock_guard cerrojo(mutex_);
  auto it = sesiones_.find(*token);
  if (it == sesiones_.end() || !it->second.abierta) return std::nullopt;
  return it->second.usuario_id;
}

// The token must be in sesiones_, or at() throws; callers pass one just opened or just checked. An
// unknown user or business leaves an empty object in the answer.
RespuestaSimulada BackendSimulado::respuesta_de_sesion(const std::string& token, bool con_token) {
  std::lock_guard cerrojo(mutex_);
  const Sesion& s = sesiones_.at(token);
  Json usuario = Json::object(), negocio = Json::object();
  for (const auto& u : usuarios_) {
    if (u.id != s.usuario_id) continue;
    usuario = {{"id", u.id}, {"correo", u.correo}, {"nombre", u.correo.substr(0, u.correo.find('@'))}};
    for (const auto& n : u.negocios)
      if (n.id == s.negocio_id) negocio = {{"id", n.id}, {"nombre", n.nombre}};
  }
  Json r = Json::object();
  if (con_token) r["token"] = token;  // first, as the backend sends it; the program takes it out
  r["usuario"] = usuario;
  r["negocio"] = negocio;
  r["rol"] = "DUENO";
  return json(200, r);
}

// Tries fixed answers, then the test's handlers, then the built-in routes, and ends in a 404.
RespuestaSimulada BackendSimulado::atender(const PedidoRecibido& p) {
  Manejador propio;
  {
    std::lock_guard cerrojo(mutex_);
    if (auto it = fijas_.find({p.metodo, p.ruta}); it != fijas_.end()) return it->second;
    for (const auto& [metodo, ruta, m] : manejadores_) {
      bool coincide = ruta.ends_with('*') ? p.ruta.starts_with(ruta.substr(0, ruta.size() - 1)) : p.ruta == ruta;
      // Copied and called after the lock ends, so a handler may itself use methods such as
      // abrir_sesion. Later matches overwrite earlier ones.
      if (metodo == p.metodo && coincide) propio = m;
    }
  }
  if (propio) return propio(p);
  if (auto r = propia(p)) return *r;
  return error(404, "no_encontrado", "No existe esa ruta.");
}

// Returns nullopt for a route it does not know, which atender turns into the 404.
std::optional<RespuestaSimulada> BackendSimulado::propia(const PedidoRecibido& p) {
  const Json cuerpo = p.json();

  if (p.metodo == "POST" && p.ruta == "/api/auth/entrar") {
    std::string correo = texto_o_vacio(cuerpo, "correo"), clave = texto_o_vacio(cuerpo, "clave");
    std::string negocio = texto_o_vacio(cuerpo, "negocioId");
    // Held as a copy because usuarios_ can grow, and move its elements, once the lock is released.
    std::optional<Usuario> usuario;
    {
      std::lock_guard cerrojo(mutex_);
      for (const auto& u : usuarios_)
        if (u.correo == correo && u.clave == clave) usuario = u;
    }
    if (!usuario) return error(401, "credenciales", "El correo o la clave no son correctos.");
    if (negocio.empty()) {
      // Choosing among several businesses opens no session yet; the client has to log in again
      // naming one.
      if (usuario->negocios.size() > 1) {
        Json lista = Json::array();
        for (const auto& n : usuario->negocios) lista.push_back({{"id", n.id}, {"nombre", n.nombre}});
        return json(200, Json{{"elegirNegocio", true}, {"negocios", lista}, {"pase", "pase-" + usuario->id}});
      }
      // Relies on the user having at least one business.
      negocio = usuario->negocios.front().id;
    }
    if (std::none_of(usuario->negocios.begin(), usuario->negocios.end(), [&](const Negocio& n) { return n.id == negocio; }))
      return error(403, "negocio", "No trabajás en esa empresa.");
    return respuesta_de_sesion(abrir_sesion(usuario->id, negocio), true);
  }

  if (p.metodo == "POST" && p.ruta == "/api/registro") {
    std::string correo = texto_o_vacio(cuerpo, "correo"), empresa = texto_o_vacio(cuerpo, "empresa");
    if (correo.empty() || empresa.empty()) return error(400, "datos", "Faltan datos.");
    std::string uid, nid;
    {
      std::lock_guard cerrojo(mutex_);
      // One number serves both ids: with siguiente_ at 5 the pair is u-5 and n-5, and the counter
      // advances once.
      uid = "u-" + std::to_string(siguiente_);
      nid = "n-" + std::to_string(siguiente_++);
      usuarios_.push_back({uid, correo, secreto("clave", texto_o_vacio(cuerpo, "clave")), {{nid, empresa}}});
    }
    return respuesta_de_sesion(abrir_sesion(uid, nid), true);
  }

  if (p.metodo == "POST" && p.ruta == "/api/auth/cambiar-negocio") {
    auto uid = usuario_del_pedido(p);
    if (!uid) return error(401, "sin_sesion", "Tu sesión se cerró.");
    std::string negocio = texto_o_vacio(cuerpo, "negocioId");
    bool suyo = false;
    {
      std::lock_guard cerrojo(mutex_);
      for (const auto& u : usuarios_)
        if (u.id == *uid)
          for (const auto& n : u.negocios) suyo = suyo || n.id == negocio;
      // The old session closes only when the business belongs to the user, so a refused change
      // leaves the current token working.
      if (suyo) sesiones_[*p.token()].abierta = false;
    }
    if (!suyo) return error(403, "negocio", "No trabajás en esa empresa.");
    return respuesta_de_sesion(abrir_sesion(*uid, negocio), true);
  }

  if (p.metodo == "GET" && p.ruta == "/api/auth/yo") {
    if (!usuario_del_pedido(p)) return error(401, "sin_sesion", "Tu sesión se cerró.");
    // The token can be dereferenced because usuario_del_pedido has just found it; it is left out
    // of the answer.
    return respuesta_de_sesion(*p.token(), false);
  }

  if (p.metodo == "POST" && p.ruta == "/api/auth/salir") {
    if (auto token = p.token()) {
      std::lock_guard cerrojo(mutex_);
      if (auto it = sesiones_.find(*token); it != sesiones_.end()) it->second.abierta = false;
      // Recorded even if the token was unknown or already closed, so repeated logouts show up
      // repeatedly. Without a token the answer is still 204.
      cerrados_.push_back(*token);
    }
    RespuestaSimulada r;
    r.estado = 204;
    return r;
  }

  // Echo of what was asked (never of the credential).
  if (p.ruta.starts_with("/api/eco"))
    return json(200, Json{{"metodo", p.metodo}, {"destino", p.destino}, {"cuerpo", p.cuerpo}});

  // /api/estado/<n> answers status n.
  if (p.ruta.starts_with("/api/estado/")) {
    // The prefix is 12 characters long, so "/api/estado/503" yields 503 and the error code
    // "estado_503".
    int estado = std::stoi(p.ruta.substr(12));
    return error(estado, "estado_" + std::to_string(estado), "Respuesta " + std::to_string(estado) + ".");
  }

  // A route that needs a valid session.
  if (p.ruta == "/api/protegida") {
    if (!usuario_del_pedido(p)) return error(401, "sin_sesion", "Tu sesión se cerró.");
    return json(200, Json{{"ok", true}});
  }

  // A file to download: `bytes` generated bytes, or a short report; needs a valid session.
  if (p.metodo == "GET" && p.ruta == "/api/archivo") {
    if (!usuario_del_pedido(p)) return error(401, "sin_sesion", "Tu sesión se cerró.");
    RespuestaSimulada r;
    r.tipo = "application/pdf";
    // Searches destino because ruta carries no query. "?bytes=1000" gives 1000, and parsing stops
    // at the first non-digit.
    auto consulta = p.destino.find("bytes=");
    if (consulta != std::string::npos) {
      r.bytes_generados = std::stoull(p.destino.substr(consulta + 6));
    } else {
      r.cuerpo = "%PDF-1.4\ninforme de prueba\n";
    }
    return r;
  }

  return std::nullopt;
}

EntornoDePrueba::EntornoDePrueba() {
  for (const char* sub : {"config", "datos", "descargas"}) fs::create_directories(carpeta() / sub);
}

std::map<std::string, std::string> EntornoDePrueba::variables(std::map<std::string, std::string> extra) const {
  std::map<std::string, std::string> v{{"XDG_CONFIG_HOME", (carpeta() / "config").string()},
                                       {"XDG_DATA_HOME", (carpeta() / "datos").string()},
                                       {"XDG_DOWNLOAD_DIR", descargas().string()}};
  // Entries in extra win over the defaults of the same name.
  for (auto& [k, valor] : extra) v[k] = valor;
  return v;
}

fs::path EntornoDePrueba::archivo_configuracion() const {
  return carpeta() / "config" / "work.dolvar.vantel" / "configuracion.json";
}

fs::path EntornoDePrueba::descargas() const { return carpeta() / "descargas"; }

// Creates the parent directory if needed and replaces the whole file, so earlier settings are
// lost.
void EntornoDePrueba::escribir_configuracion(const Json& contenido) const {
  fs::create_directories(archivo_configuracion().parent_path());
  std::ofstream f(archivo_configuracion(), std::ios::binary | std::ios::trunc);
  f << contenido.dump(2);
}

void EntornoDePrueba::configurar(const std::string& url_backend, const std::optional<std::string>& token,
                                 const std::string& usuario_id, const std::string& negocio_id,
                                 const std::string& correo) const {
  Json c = Json::object();
  c["urlBackend"] = url_backend;
  // Without a token there is no sesion entry at all, and the user, business and mail arguments go
  // unused.
  if (token) c["sesion"] = {{"token", *token}, {"usuarioId", usuario_id}, {"negocioId", negocio_id}, {"correo", correo}};
  escribir_configuracion(c);
}

// A file that cannot be opened gives nullopt, whereas an empty one gives an empty string.
std::optional<std::string> EntornoDePrueba::texto_configuracion() const {
  std::ifstream f(archivo_configuracion(), std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::optional<Json> EntornoDePrueba::leer_configuracion() const {
  auto t = texto_configuracion();
  if (!t) return std::nullopt;
  return leer_json(*t);
}

}  // namespace vantel::prueba
