// The server: route table of every area, dispatch with the shared status rules (404, 405, 426,
// errors as JSON), the request helpers (body, session guard), storage set-up with the migrations
// and seed of each entry of the table of tables, the built page for the browser mode, and the mail outbox.
#include "servidor.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace simulado {

namespace fs = std::filesystem;

namespace {

// Checked twice: the HTTP library refuses larger payloads and `Pedido::cuerpo` tests again. A body
// of exactly 1048576 bytes still passes; one more byte gets 413.
constexpr std::size_t kCuerpoMaximo = 1024 * 1024;
const char kCookie[] = "vantel_sesion";

// Splitting starts at index 1, so the path must begin with a slash. "/api/devices/7" gives {api,
// devices, 7}. A trailing slash adds an empty last segment, so "/a/" gives two segments and does
// not match the pattern "/a"; "/" gives one empty segment.
std::vector<std::string> segmentos(const std::string& ruta) {
  std::vector<std::string> r;
  std::size_t i = 1;
  while (i <= ruta.size()) {
    auto j = ruta.find('/', i);
    if (j == std::string::npos) j = ruta.size();
    r.push_back(ruta.substr(i, j - i));
    i = j + 1;
  }
  return r;
}

// Turns %XX into its byte. A malformed or cut escape such as "%4" at the end is copied as it
// stands, and "+" is not read as a space.
std::string decodificar(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) && std::isxdigit((unsigned char)s[i + 2])) {
      r += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return r;
}

// Matches "/api/devices/:id" against a path; fills the `:name` segments.
bool coincide(const std::vector<std::string>& patron, const std::vector<std::string>& ruta,
              std::map<std::string, std::string>* params) {
  // Equal counts are required, so a `:name` takes exactly one segment and can never span a slash.
  if (patron.size() != ruta.size()) return false;
  for (std::size_t i = 0; i < patron.size(); ++i) {
    if (!patron[i].empty() && patron[i][0] == ':') {
      // An empty segment does not fill a parameter: "/api/devices/" does not match
      // "/api/devices/:id".
      if (ruta[i].empty()) return false;
      // `params` may be null when only the match matters. It can be left half filled when a later
      // segment differs, so the caller must discard it on false.
      if (params) (*params)[patron[i].substr(1)] = decodificar(ruta[i]);
    } else if (patron[i] != ruta[i]) {
      return false;
    }
  }
  return true;
}

// The extension is compared with its dot and its case, so ".PNG" falls through to the generic
// binary type.
std::string tipo_de_archivo(const fs::path& p) {
  static const std::map<std::string, std::string> t = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"}, {".svg", "image/svg+xml"}, {".png", "image/png"},
      {".jpg", "image/jpeg"}, {".webp", "image/webp"}, {".woff2", "font/woff2"}, {".woff", "font/woff"},
      {".ttf", "font/ttf"}, {".ico", "image/x-icon"}, {".txt", "text/plain; charset=utf-8"}};
  auto it = t.find(p.extension().string());
  return it == t.end() ? "application/octet-stream" : it->second;
}

// On failure to open, `contenido` keeps its old value. An empty file counts as read and gives an
// empty string.
bool leer_archivo(const fs::path& p, std::string& contenido) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  contenido = s.str();
  return true;
}

// Members of `extra` are written last, so one named `error` or `mensaje` would replace the
// standard value.
void escribir_error(httplib::Response& res, int estado, const std::string& codigo, const std::string& mensaje,
                    const Json& extra = Json::object()) {
  Json j{{"error", codigo}, {"mensaje", mensaje}};
  for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  res.status = estado;
  res.set_content(j.dump(), "application/json");
}

// The page's own policy, the same the window gives it: the browser mode runs the same page.
const char kPoliticaDeContenido[] =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "font-src 'self'; object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'; "
    "connect-src 'self'";

// A worker per connection being served, started when none is idle and ended after a while
// idle: a kept-alive connection holds its worker until it closes, so a fixed pool smaller than
// the clients left the rest waiting for a keep-alive to expire.
class ColaCreciente : public httplib::TaskQueue {
 public:
  explicit ColaCreciente(std::size_t maximo) : maximo_(maximo) {}
  // Either wakes an idle worker or starts a new one. At the limit the task just stays queued until
  // some worker finishes its connection.
  void enqueue(std::function<void()> tarea) override {
    std::unique_lock c(mutex_);
    cola_.push_back(std::move(tarea));
    // Compared with the queue length, not with zero, because a worker already notified but not yet
    // awake still counts as idle while its task is still queued. With one idle worker and two
    // queued tasks, 1 >= 2 is false and a second worker starts.
    if (ociosos_ >= cola_.size() || vivos_ >= maximo_) {
      hay_.notify_one();
      return;
    }
    // Counted before the mutex is released, so a concurrent `enqueue` respects the limit and
    // `shutdown` waits for a thread that is still being started.
    ++vivos_;
    c.unlock();
    try {
      std::thread([this] { trabajar(); }).detach();
    } catch (const std::system_error&) {
      c.lock();
      --vivos_;  // the queued task waits for a worker that frees itself
      hay_.notify_one();
    }
  }
  void shutdown() override {
    // Workers are detached, so there is nothing to join: this waits for the live count to reach
    // zero. Tasks already queued are still run first. The wait releases the mutex, which the
    // workers need in order to leave.
    std::unique_lock c(mutex_);
    parado_ = true;
    hay_.notify_all();
    fin_.wait(c, [&] { return vivos_ == 0; });
  }

 private:
  void trabajar() {
    std::unique_lock c(mutex_);
    for (;;) {
      ++ociosos_;
      // The predicate is checked under the mutex, so a task queued before the wait begins is not
      // missed. `llego` is false only when 30 seconds passed with no task and no stop.
      bool llego = hay_.wait_for(c, std::chrono::seconds(30), [&] { return !cola_.empty() || parado_; });
      --ociosos_;
      // A non-empty queue always wins over stopping or timing out, so no queued task is dropped by
      // a worker leaving.
      if (cola_.empty() && (parado_ || !llego)) break;
      auto tarea = std::move(cola_.front());
      cola_.pop_front();
      // The task runs unlocked, since it may serve a connection for a long time and the other
      // workers need the queue meanwhile.
      c.unlock();
      tarea();
      // Destroys whatever the task captured before the mutex is taken again.
      tarea = nullptr;
      c.lock();
    }
    // Notified with the mutex still held, so `shutdown` cannot return, and the queue be destroyed,
    // while the notification is in progress.
    if (--vivos_ == 0) fin_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable hay_, fin_;
  std::deque<std::function<void()>> cola_;
  // `vivos_` counts the idle workers too; the busy ones are `vivos_ - ociosos_`.
  std::size_t maximo_, vivos_ = 0, ociosos_ = 0;
  bool parado_ = false;
};

}  // namespace

// Keeps the HTTP library out of the header. `rutas` is filled by the constructor and then read by
// the workers without a lock, so it must not change once serving starts. `mutex` guards `parado`
// and `demoras`.
struct Servidor::Impl {
  struct Compilada {
    std::string metodo;
    std::string patron;
    // The pattern already split, so dispatch splits only the request path.
    std::vector<std::string> partes;
    Manejador manejador;
  };
  httplib::Server http;
  std::vector<Compilada> rutas;
  mutable std::mutex mutex;
  std::condition_variable cv;
  bool parado = false;
  std::map<std::pair<std::string, std::string>, int> demoras;
  int puerto = 0;
  int escucha = -1;  // the listening socket, once made
};

// ---------------------------------------------------------------- Pedido

Pedido::Pedido(Servidor& s, const httplib::Request& r, std::map<std::string, std::string> p)
    : servidor(s), req(r), parametros_(std::move(p)) {}

const std::string& Pedido::metodo() const { return req.method; }
const std::string& Pedido::ruta() const { return req.path; }

// An unknown name gives a reference to a static empty string, which stays valid after the call.
const std::string& Pedido::param(const std::string& nombre) const {
  static const std::string vacio;
  auto it = parametros_.find(nombre);
  return it == parametros_.end() ? vacio : it->second;
}

std::string Pedido::consulta(const std::string& nombre) const {
  return req.has_param(nombre.c_str()) ? req.get_param_value(nombre.c_str()) : "";
}

// Unlike `consulta`, this tells an absent header (nullopt) from one sent empty.
std::optional<std::string> Pedido::cabecera(const std::string& nombre) const {
  if (!req.has_header(nombre.c_str())) return std::nullopt;
  return req.get_header_value(nombre.c_str());
}

const Json& Pedido::cuerpo() {
  // Parsed on first use and kept, so the returned reference lasts as long as the request object. A
  // failure is not kept: another call throws again.
  if (!cuerpo_) {
    if (req.body.size() > kCuerpoMaximo)
      throw Fallo(413, "demasiado_grande", "El pedido es demasiado grande: admite hasta 1 MiB.");
    // Parsing with exceptions off yields a discarded value on bad input, an empty body included,
    // which becomes a 400 instead of a parser exception.
    auto j = Json::parse(req.body, nullptr, false);
    if (j.is_discarded()) throw Fallo(400, "json_invalido", "El pedido no se entendió: no es un JSON válido.");
    if (!j.is_object()) throw Fallo(400, "datos_invalidos", "El pedido no se entendió: se esperaba un objeto JSON.");
    cuerpo_ = std::move(j);
  }
  return *cuerpo_;
}

const Json& Pedido::cuerpo_o_vacio() {
  // A body of blanks counts as empty. Storing {} here makes `cuerpo()` skip the parser, which
  // would refuse it.
  if (!cuerpo_ && recortar(req.body).empty()) cuerpo_ = Json::object();
  return cuerpo();
}

std::optional<std::string> Pedido::token() const {
  auto a = req.get_header_value("Authorization");
  // A Bearer header wins over the cookie even when its token is empty; `sesion_opcional` then
  // treats the empty token as no session.
  if (a.rfind("Bearer ", 0) == 0) return recortar(a.substr(7));
  // The browser mode: a session cookie, accepted only with the page's own header, so that
  // another site cannot make the browser send a request with it.
  if (req.get_header_value("X-Vantel") != "1") return std::nullopt;
  auto c = req.get_header_value("Cookie");
  // The "=" is part of the searched prefix, so a cookie whose name merely starts the same does not
  // match. From "a=1; vantel_sesion=abc" the loop skips "a=1", trims the second part and returns
  // "abc".
  std::string clave = std::string(kCookie) + "=";
  std::size_t i = 0;
  while (i < c.size()) {
    auto j = c.find(';', i);
    if (j == std::string::npos) j = c.size();
    std::string parte = recortar(c.substr(i, j - i));
    if (parte.rfind(clave, 0) == 0) return parte.substr(clave.size());
    i = j + 1;
  }
  return std::nullopt;
}

const Sesion* Pedido::sesion_opcional() {
  if (sesion_buscada_) return sesion_ ? &*sesion_ : nullptr;
  // Set before the search so that a miss is remembered too: a request without a session does not
  // query again on the next call.
  sesion_buscada_ = true;
  auto t = token();
  if (!t || t->empty()) return nullptr;
  std::string hash = sha256_hex(*t);
  bool usoViejo = false;
  // A revoked session or an inactive membership yields no row, so either takes effect on the next
  // request. `usoViejo` leaves through the capture because the lambda returns the session itself.
  sesion_ = servidor.lectura([&](Bd& bd) -> std::optional<Sesion> {
    auto f = bd.fila(
        "SELECT s.id, s.tipo, s.cuenta_id, s.negocio_id, s.ultimo_uso_at, m.id AS membresia_id, m.rol, m.puede_ubicar,"
        " m.empleado_id, c.nombre, c.correo, n.soporte_hasta FROM sesiones s"
        " JOIN cuentas c ON c.id = s.cuenta_id"
        " JOIN membresias m ON m.cuenta_id = s.cuenta_id AND m.negocio_id = s.negocio_id"
        " JOIN negocios n ON n.id = s.negocio_id"
        " WHERE s.token_hash = ? AND s.revocada_at IS NULL AND m.activo = 1",
        {hash});
    if (!f) return std::nullopt;
    Sesion s;
    s.id = f->texto("id");
    s.tipo = f->texto("tipo");
    s.cuentaId = f->texto("cuenta_id");
    s.negocioId = f->texto("negocio_id");
    s.membresiaId = f->texto("membresia_id");
    s.rol = f->texto("rol");
    s.nombre = f->texto("nombre");
    s.correo = f->texto("correo");
    s.empleadoId = f->texto_o_nulo("empleado_id");
    auto hasta = leer_iso(f->texto("soporte_hasta"));
    // Permissions are worked out from the role on every request and not stored with the session,
    // so a role change applies at once. Support counts as current only while its end date is
    // readable and still ahead.
    s.permisos = permisos_del_rol(s.rol, f->booleano("puede_ubicar"), hasta && *hasta > ahora_s());
    // SUPERVISOR gets the groups loaded below. EMPLEADO gets none, so its list stays empty and it
    // is not given the whole business.
    s.empresaEntera = s.rol != "SUPERVISOR" && s.rol != "EMPLEADO";
    if (s.rol == "SUPERVISOR")
      for (const auto& g : bd.filas("SELECT g.id, g.nombre FROM membresia_grupos mg JOIN grupos g ON g.id = mg.grupo_id"
                                    " WHERE mg.membresia_id = ? ORDER BY g.nombre",
                                    {s.membresiaId}))
        s.grupos.push_back({g.texto("id"), g.texto("nombre")});
    auto uso = leer_iso(f->texto("ultimo_uso_at"));
    // A missing or unreadable date counts as old. After 29 seconds nothing is written; at 30 the
    // update runs, in a transaction of its own because the block above only reads.
    usoViejo = !uso || ahora_s() - *uso >= 30;
    return s;
  });
  // The last use is written at most every 30 s, so most requests never wait for the writer.
  if (sesion_ && usoViejo)
    servidor.transaccion([&](Bd& bd) { bd.ejecutar("UPDATE sesiones SET ultimo_uso_at = ? WHERE id = ?", {ahora_iso(), sesion_->id}); });
  return sesion_ ? &*sesion_ : nullptr;
}

const Sesion& Pedido::sesion() {
  if (const Sesion* s = sesion_opcional()) return *s;
  throw Fallo(401, "sin_sesion", "Tu sesión se cerró. Entrá de nuevo para seguir.");
}

const Sesion& Pedido::requiere(const std::string& permiso) {
  // Asked first, so a request without a session gets 401 and only a signed-in one can get 403.
  const Sesion& s = sesion();
  if (!s.tiene(permiso)) falla_sin_permiso();
  return s;
}

const Sesion& Pedido::requiere_alguno(std::initializer_list<const char*> permisos) {
  const Sesion& s = sesion();
  for (const char* p : permisos)
    if (s.tiene(p)) return s;
  // Does not return: it throws, which is why no return statement follows.
  falla_sin_permiso();
}

// ---------------------------------------------------------------- Servidor

Servidor::Servidor(Opciones o) : opciones_(std::move(o)), impl_(std::make_unique<Impl>()) {
  // The folder must exist before the database file is opened in it.
  fs::create_directories(opciones_.datos);
  almacen_ = std::make_unique<Almacen>((fs::path(opciones_.datos) / "vantel.sqlite").string());

  // Collected before any SQL runs and kept until the seeds below, which use the same list in the
  // same order.
  std::vector<Tablas> tablas;
  for (const auto& [nombre, registrar] : tabla_de_tablas()) {
    Tablas t;
    t.nombre = nombre;
    registrar(t);
    tablas.push_back(std::move(t));
  }
  std::vector<Area> areas;
  for (const auto& [nombre, registrar] : tabla_de_areas()) {
    Area a;
    a.nombre = nombre;
    registrar(a);
    areas.push_back(std::move(a));
  }

  // The numbered migrations of each entry of the table of tables, in its order, each once.
  transaccion([&](Bd& bd) {
    // All pending migrations share this transaction: if one throws, none of them stays and the
    // constructor fails.
    bd.ejecutar("CREATE TABLE IF NOT EXISTS esquema (area TEXT PRIMARY KEY, version INTEGER NOT NULL)");
    for (const auto& a : tablas) {
      auto f = bd.fila("SELECT version FROM esquema WHERE area = ?", {a.nombre});
      std::int64_t hecha = f ? f->entero("version") : 0;
      // A sorted copy, so the order of registration does not matter. With version 2 recorded and
      // migrations 1, 2 and 3 present, only 3 runs. A migration added later with a number at or
      // below the recorded one is skipped, as is a repeated number.
      auto migraciones = a.migraciones;
      std::sort(migraciones.begin(), migraciones.end());
      for (const auto& [numero, sql] : migraciones) {
        if (numero <= hecha) continue;
        bd.ejecutar_script(sql);
        hecha = numero;
      }
      bd.ejecutar("INSERT INTO esquema (area, version) VALUES (?, ?) ON CONFLICT(area) DO UPDATE SET version = excluded.version",
                  {a.nombre, hecha});
    }
    bd.ejecutar("PRAGMA user_version = 1");
    // Must follow the migrations, since nothing above creates `ajustes` directly. Written at every
    // start, so the option given now replaces the stored one.
    bd.ejecutar("INSERT INTO ajustes (clave, valor) VALUES ('segundo_factor_opcional', ?)"
                " ON CONFLICT(clave) DO UPDATE SET valor = excluded.valor",
                {opciones_.segundoFactorOpcional ? "1" : "0"});
  });

  // The seed goes in once, into a database that has none yet.
  transaccion([&](Bd& bd) {
    // This mark closes seeding for good: a database first started with "vacio" gets no demo rows
    // later. An empty option leaves no mark, so "demo" can still be chosen on a later start while
    // there are no businesses.
    auto hecha = bd.fila("SELECT valor FROM ajustes WHERE clave = 'semilla'");
    if (!hecha && opciones_.sembrar == "demo" && bd.contar("SELECT COUNT(*) FROM negocios") == 0) {
      // One object serves all the tables, so ids set by one seed reach the next. They also share
      // the random generator: adding a draw in one seed changes the values drawn after it.
      Semilla s(bd, "demo");
      for (const auto& t : tablas)
        for (const auto& f : t.semillas) f(s);
      Json cuentas = Json::array();
      for (const auto& c : s.cuentas)
        cuentas.push_back({{"correo", c.correo}, {"clave", c.clave}, {"descripcion", c.descripcion}});
      bd.ejecutar("INSERT INTO ajustes (clave, valor) VALUES ('semilla', 'demo'), ('cuentas_demo', ?)", {cuentas.dump()});
    } else if (!hecha && !opciones_.sembrar.empty()) {
      bd.ejecutar("INSERT INTO ajustes (clave, valor) VALUES ('semilla', ?)", {opciones_.sembrar});
    }
  });

  hash_de_relleno();  // made now, so the first unknown e-mail costs no more than the others
  // Keeps the order of areas and of routes within them, which decides the winner when two patterns
  // match. The handlers are moved out, so `areas` is of no use afterwards.
  for (auto& a : areas)
    for (auto& r : a.rutas) impl_->rutas.push_back({r.metodo, r.patron, segmentos(r.patron), std::move(r.manejador)});

  auto& http = impl_->http;
  http.set_payload_max_length(kCuerpoMaximo);
  http.set_keep_alive_max_count(100);
  // The library takes ownership of the raw pointer. The number caps the connections served at
  // once; further ones wait in the queue.
  http.new_task_queue = [] { return new ColaCreciente(1024); };
  // Small replies go out at once: with Nagle's wait, a reply written in two pieces on a reused
  // connection waited for the client's delayed acknowledgement (some 40 ms a call).
  http.set_tcp_nodelay(true);
  // Setting this callback replaces the library's default one, so address reuse has to be asked for
  // here.
  http.set_socket_options([this](int fd) {
    int si = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &si, sizeof si);
    // Keeps the descriptor of the first socket made, for the second `listen` call in `escuchar`.
    if (impl_->escucha < 0) impl_->escucha = fd;
  });
  // The library also calls this for error replies that `atender` wrote itself. Those already have
  // a body and are left alone; only the library's own refusals are filled in.
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 413)
      escribir_error(res, 413, "demasiado_grande", "El pedido es demasiado grande: admite hasta 1 MiB.");
    else if (res.status == 400)
      escribir_error(res, 400, "pedido_invalido", "El pedido no se entendió.");
    else
      escribir_error(res, res.status, "error", "El servidor tuvo un problema. Volvé a intentar en un momento.");
  });

  // Registered below for every path, so the library does no routing of its own. That is what lets
  // a known path with the wrong method answer 405 instead of 404.
  auto atender = [this](const httplib::Request& req, httplib::Response& res) {
    const std::string& ruta = req.path;
    // The slash matters: "/apix" is a page path, not a service one.
    bool api = ruta.rfind("/api/", 0) == 0 || ruta == "/api" || ruta.rfind("/simulado/", 0) == 0;
    res.set_header("X-Content-Type-Options", "nosniff");
    // Replies of the service hold one person's data: never kept by the browser or a proxy.
    if (api) res.set_header("Cache-Control", "no-store");
    if (!api) {
      res.set_header("Content-Security-Policy", kPoliticaDeContenido);
      if (!opciones_.pagina.empty() && (req.method == "GET" || req.method == "HEAD")) {
        // The built page: a file under the folder, else index.html (the page routes itself).
        fs::path raiz = fs::weakly_canonical(opciones_.pagina);
        // `relative_path` drops the leading slash; joining an absolute path would replace the root
        // instead of extending it. Canonicalizing resolves ".." and links even when the file does
        // not exist.
        fs::path pedido = fs::weakly_canonical(raiz / fs::path(decodificar(ruta)).relative_path());
        auto rel = pedido.lexically_relative(raiz);
        std::string contenido;
        // A path that resolves outside the folder has ".." as its first component and is not read.
        // "/" resolves to the folder itself, not a regular file, and goes on to index.html.
        if (!rel.empty() && *rel.begin() != ".." && fs::is_regular_file(pedido) && leer_archivo(pedido, contenido)) {
          res.set_content(contenido, tipo_de_archivo(pedido));
          return;
        }
        // Any path without a file, a missing script included, gets index.html with status 200.
        // Only when index.html cannot be read does the 404 below answer.
        if (leer_archivo(raiz / "index.html", contenido)) {
          res.set_header("Cache-Control", "no-store");
          res.set_content(contenido, "text/html; charset=utf-8");
          return;
        }
      }
      escribir_error(res, 404, "no_encontrado", "No existe esa ruta.");
      return;
    }

    // The version refused: a program older than the minimum gets 426 (the download address and
    // the program's own update routes still answer).
    if (ruta.rfind("/api/escritorio/", 0) != 0 && ruta.rfind("/simulado/", 0) != 0 && req.has_header("X-Vantel-Version")) {
      // Read on each request that carries the header, so a new minimum applies without a restart.
      // Requests without the header skip the check.
      std::string minima = lectura([](Bd& bd) {
        auto f = bd.fila("SELECT valor FROM ajustes WHERE clave = 'version_minima'");
        return f ? f->texto("valor") : std::string();
      });
      // Vectors compare number by number: {1, 9, 2} is less than {1, 10, 0}, where comparing the
      // texts would say the opposite.
      if (!minima.empty() && version_numerica(req.get_header_value("X-Vantel-Version")) < version_numerica(minima)) {
        escribir_error(res, 426, "version_vieja", "Hay una versión nueva de Vantel. Descargala para seguir trabajando.");
        return;
      }
    }

    auto partes = segmentos(ruta);
    const Impl::Compilada* elegida = nullptr;
    std::map<std::string, std::string> params;
    std::set<std::string> metodos;
    for (const auto& r : impl_->rutas) {
      // A fresh map per route, because a failed match may already have stored some parameters.
      std::map<std::string, std::string> p;
      if (!coincide(r.partes, partes, &p)) continue;
      metodos.insert(r.metodo);
      // HEAD is served by the GET route; the library leaves the body out of the reply.
      std::string m = req.method == "HEAD" ? "GET" : req.method;
      // The first match wins, so a fixed path must be registered before a `:name` pattern of the
      // same shape and method. The loop goes on only to gather methods for the 405.
      if (r.metodo == m && !elegida) {
        elegida = &r;
        params = std::move(p);
      }
    }
    if (!elegida) {
      if (metodos.empty()) {
        escribir_error(res, 404, "no_encontrado", "No existe esa ruta.");
      } else {
        std::string permitidos;
        // `metodos` is a set, so the header is sorted and free of repeats, for example "GET,
        // PATCH".
        for (const auto& m : metodos) permitidos += (permitidos.empty() ? "" : ", ") + m;
        res.set_header("Allow", permitidos);
        escribir_error(res, 405, "metodo_no_permitido", "Esa ruta no acepta " + req.method + ".");
      }
      return;
    }

    Respuesta r;
    try {
      Pedido p(*this, req, std::move(params));
      r = elegida->manejador(p);
    } catch (const Fallo& f) {
      // `Fallo` derives from std::runtime_error, so its catch must stay ahead of the general one,
      // which would turn it into a 500.
      Json extra = f.extra;
      escribir_error(res, f.estado, f.codigo, f.mensaje, extra);
      if (int ms = demora_para(req.method, ruta)) dormir(ms);
      return;
    } catch (const std::exception& e) {
      // The exception text goes to standard error only; the client gets a fixed message.
      std::cerr << "servidor-simulado: " << req.method << " " << ruta << ": " << e.what() << "\n";
      escribir_error(res, 500, "interno", "El servidor tuvo un problema. Volvé a intentar en un momento.");
      return;
    }
    // A slow route for tests: the work is done, the answer comes late.
    if (int ms = demora_para(req.method, ruta)) dormir(ms);
    res.status = r.estado;
    for (const auto& [k, v] : r.cabeceras) res.set_header(k, v);
    if (r.cuerpo)
      res.set_content(r.cuerpo->dump(), "application/json");
    else if (r.crudo && r.bytesPorSegundo > 0) {
      // A twentieth of a second's worth at a time, so a download shows its progress.
      auto datos = std::make_shared<std::string>(std::move(*r.crudo));
      // At 1000000 bytes per second this is 50000 bytes every 50 ms. The minimum of 1 keeps a rate
      // below 20 from rounding to zero, which would never advance.
      std::size_t trozo = std::max<std::size_t>(r.bytesPorSegundo / 20, 1);
      res.set_content_provider(datos->size(), r.tipo,
                               [this, datos, trozo](std::size_t desde, std::size_t largo, httplib::DataSink& sink) {
                                 std::size_t n = std::min(trozo, largo);
                                 if (!sink.write(datos->data() + desde, n)) return false;
                                 // `dormir` returns true when the server stops, so the negation
                                 // ends the transfer early instead of holding up the shutdown.
                                 return !dormir(50);
                               });
    }
    else if (r.crudo)
      res.set_content(*r.crudo, r.tipo);
  };
  http.Get(".*", atender);
  http.Post(".*", atender);
  http.Put(".*", atender);
  http.Patch(".*", atender);
  http.Delete(".*", atender);
  http.Options(".*", atender);
}

Servidor::~Servidor() { parar(); }

// Binds to the loopback address and returns without serving; `servir()` must follow. Port 0 lets
// the system choose. A result that is not positive means the bind failed.
int Servidor::escuchar() {
  if (opciones_.puerto > 0) {
    if (!impl_->http.bind_to_port("127.0.0.1", opciones_.puerto)) return -1;
    impl_->puerto = opciones_.puerto;
  } else {
    impl_->puerto = impl_->http.bind_to_any_port("127.0.0.1");
  }
  // The library listens with a backlog of 5: a burst of connections beyond it waited for the
  // client's retry (a second or more). Listening again on the same socket only widens the queue.
  if (impl_->puerto > 0 && impl_->escucha >= 0) ::listen(impl_->escucha, SOMAXCONN);
  return impl_->puerto;
}

std::string Servidor::url() const { return "http://127.0.0.1:" + std::to_string(impl_->puerto); }

// Blocks the calling thread until `parar()`.
void Servidor::servir() { impl_->http.listen_after_bind(); }

void Servidor::parar() {
  {
    // Set under the mutex so that a `dormir` between its check and its wait cannot miss the
    // notification. The sleepers are woken before the library stops because its shutdown waits for
    // their workers. The flag is never cleared, so later sleeps end at once.
    std::lock_guard c(impl_->mutex);
    impl_->parado = true;
  }
  impl_->cv.notify_all();
  impl_->http.stop();
}

bool Servidor::dormir(int ms) {
  std::unique_lock c(impl_->mutex);
  // Returns the predicate's value, so a full wait gives false. The mutex is released while
  // waiting, so sleepers do not block one another.
  return impl_->cv.wait_for(c, std::chrono::milliseconds(ms), [&] { return impl_->parado; });
}

std::vector<std::pair<std::string, std::string>> Servidor::rutas() const {
  std::vector<std::pair<std::string, std::string>> r;
  for (const auto& ruta : impl_->rutas) r.emplace_back(ruta.metodo, ruta.patron);
  return r;
}

// Taking a delay back needs the same method and pattern text used to set it; erasing an absent one
// does nothing.
void Servidor::fijar_demora(const std::string& metodo, const std::string& patron, int ms) {
  std::lock_guard c(impl_->mutex);
  if (ms <= 0)
    impl_->demoras.erase({metodo, patron});
  else
    impl_->demoras[{metodo, patron}] = ms;
}

int Servidor::demora_para(const std::string& metodo, const std::string& ruta) const {
  std::lock_guard c(impl_->mutex);
  if (impl_->demoras.empty()) return 0;
  auto partes = segmentos(ruta);
  // The map is ordered by method and then pattern, and the first match wins. "*" sorts before
  // letters, so a delay for any method beats one set for GET on the same route.
  for (const auto& [clave, ms] : impl_->demoras)
    if ((clave.first == metodo || clave.first == "*") && coincide(segmentos(clave.second), partes, nullptr)) return ms;
  return 0;
}

void Servidor::enviar_correo(const std::string& para, const std::string& asunto, const std::string& texto,
                             const Json& datos) {
  Json j{{"enviadoAt", ahora_iso()}, {"para", para}, {"asunto", asunto}, {"texto", texto}, {"datos", datos}};
  // Held through the write and the log line, so mails sent by several workers do not mix. JSON
  // escapes line breaks, which keeps one mail to a line.
  std::lock_guard c(correo_);
  std::ofstream f(fs::path(opciones_.datos) / "correo.ndjson", std::ios::app | std::ios::binary);
  f << j.dump() << "\n";
  // Flushed before the log line, so whoever sees that line can already read the mail in the file.
  f.flush();
  // The log names the mail, never its text: the codes it carries are for the outbox's owner alone.
  std::cerr << "correo para " << para << ": " << asunto << " (en correo.ndjson)" << std::endl;
}

}  // namespace simulado
