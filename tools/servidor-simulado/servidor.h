// The stand-in backend's shared pieces: the tables and the route areas, the request a handler
// sees, the error reply, the session guard, storage, and the small helpers every area uses (ids,
// times, body fields, idempotency, the audit log). A route file needs only this header, and the
// header of the shared tables it reads (equipos.h, reglas.h).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "almacen.h"

namespace httplib {
struct Request;
}

namespace simulado {

using Json = nlohmann::ordered_json;

// Builds a large object member by member, in order, without the duplicate-key search that
// `j[clave] = valor` makes on every insertion (for records listed by the hundred).
class Objeto {
 public:
  explicit Objeto(std::size_t miembros = 16) : j_(Json::object()) {
    j_.get_ref<Json::object_t&>().reserve(miembros);
  }
  Objeto& con(const char* clave, Json valor) {
    static_cast<Json::object_t::Container&>(j_.get_ref<Json::object_t&>()).emplace_back(clave, std::move(valor));
    return *this;
  }
  Json fin() { return std::move(j_); }

 private:
  Json j_;
};

// ---------------------------------------------------------------- error replies

// Thrown by a handler (or a helper it calls) to answer `{error, mensaje, ...extra}` with `estado`.
// The dispatcher turns it into the reply; any change made in the failed transaction is rolled back.
struct Fallo : std::runtime_error {
  int estado;
  std::string codigo;
  std::string mensaje;
  Json extra;  // more members at the top level of the body (e.g. `segundos`, `campo`)
  Fallo(int estado, std::string codigo, std::string mensaje, Json extra = Json::object());
};

// The replies every area gives the same way.
[[noreturn]] void falla_datos(const std::string& campo, const std::string& mensaje);  // 400 datos_invalidos
[[noreturn]] void falla_no_existe(const std::string& mensaje = "No encontramos lo que buscás. Puede que ya no exista.");  // 404
[[noreturn]] void falla_sin_permiso();  // 403 sin_permiso

// ---------------------------------------------------------------- replies

struct Respuesta {
  int estado = 200;
  std::optional<Json> cuerpo;  // none: empty body (204)
  std::vector<std::pair<std::string, std::string>> cabeceras;
  std::optional<std::string> crudo;  // a body that is not JSON (a file), with its type
  std::string tipo = "application/octet-stream";
  // A raw body sent at this pace (bytes per second) with its length announced; 0: at once.
  std::size_t bytesPorSegundo = 0;
  static Respuesta json(Json cuerpo, int estado = 200);
  static Respuesta vacia(int estado = 204);
  static Respuesta bytes(std::string contenido, std::string tipo);
  // An error reply returned instead of thrown: the transaction's writes stay (e.g. a failed
  // sign-in is counted even though the answer is an error).
  static Respuesta error(int estado, const std::string& codigo, const std::string& mensaje, Json extra = Json::object());
};

// ---------------------------------------------------------------- session

struct GrupoRef {
  std::string id;
  std::string nombre;
};

struct Actor {
  std::string tipo = "usuario";  // usuario | sistema | plataforma (the service's support) | agente
  std::string id;
  std::string nombre;
};

// The signed-in user of one request: account, business, role, permissions and scope.
struct Sesion {
  std::string id;  // session row id (never the token)
  std::string tipo;  // escritorio | web
  std::string cuentaId, negocioId, membresiaId;
  std::string nombre, correo, rol;
  std::optional<std::string> empleadoId;
  std::set<std::string> permisos;
  bool empresaEntera = true;
  std::vector<GrupoRef> grupos;  // the scope when !empresaEntera

  bool tiene(const std::string& permiso) const { return permisos.count(permiso) > 0; }
  bool ve_grupo(const std::optional<std::string>& grupoId) const;
  // An SQL condition limiting `columna` (a group id column) to the scope: "1" for the whole
  // business. Ids are checked to be our own plain ids before they go into the text.
  std::string alcance_sql(const std::string& columna) const;
  Actor actor() const;
};

// Permission names per role, and the complete list of names.
const std::vector<std::string>& todos_los_permisos();
std::set<std::string> permisos_del_rol(const std::string& rol, bool puedeUbicar, bool soporteVigente);
bool rol_valido(const std::string& rol);

// ---------------------------------------------------------------- the request

class Servidor;

class Pedido {
 public:
  Pedido(Servidor& servidor, const httplib::Request& req, std::map<std::string, std::string> parametros);

  Servidor& servidor;
  const httplib::Request& req;

  const std::string& metodo() const;
  const std::string& ruta() const;
  // A `:name` segment of the route pattern.
  const std::string& param(const std::string& nombre) const;
  // A query member, or "" when absent.
  std::string consulta(const std::string& nombre) const;
  std::optional<std::string> cabecera(const std::string& nombre) const;

  // The body as a JSON object: over 1 MiB 413, not JSON 400, not an object 400.
  const Json& cuerpo();
  // As cuerpo(), but an empty body reads as {}.
  const Json& cuerpo_o_vacio();

  // The session of the bearer token or the browser cookie; none: 401 sin_sesion.
  const Sesion& sesion();
  const Sesion* sesion_opcional();
  // The session, holding `permiso`: else 403 sin_permiso.
  const Sesion& requiere(const std::string& permiso);
  // The session, holding at least one of `permisos` (a route whose body says which one it
  // needs): else 403 before the body is read.
  const Sesion& requiere_alguno(std::initializer_list<const char*> permisos);
  // The raw token sent (bearer or cookie), if any.
  std::optional<std::string> token() const;

 private:
  std::map<std::string, std::string> parametros_;
  std::optional<Json> cuerpo_;
  bool sesion_buscada_ = false;
  std::optional<Sesion> sesion_;
};

// ---------------------------------------------------------------- areas

using Manejador = std::function<Respuesta(Pedido&)>;

struct Semilla;

// The tables of one subject: its numbered migrations, recorded under its name in the database
// (so the name never changes once shipped), and its demo rows.
struct Tablas {
  std::string nombre;
  std::vector<std::pair<int, std::string>> migraciones;
  std::vector<std::function<void(Semilla&)>> semillas;

  // Migration `numero` of these tables (1, 2, 3 ... in order; never edit one that has shipped).
  void migracion(int numero, std::string sql) { migraciones.emplace_back(numero, std::move(sql)); }
  // Demo rows; they go in after those of the tables listed before these.
  void sembrar(std::function<void(Semilla&)> f) { semillas.push_back(std::move(f)); }
};

// The routes of one area of the page.
struct Area {
  struct RutaDef {
    std::string metodo;
    std::string patron;  // "/api/devices/:id"
    Manejador manejador;
  };
  std::string nombre;
  std::vector<RutaDef> rutas;

  void ruta(std::string metodo, std::string patron, Manejador m) {
    rutas.push_back({std::move(metodo), std::move(patron), std::move(m)});
  }
};

using RegistroDeTablas = void (*)(Tablas&);
using Registro = void (*)(Area&);
// The table of tables (areas.cpp), in the order their migrations and demo rows are applied.
const std::vector<std::pair<const char*, RegistroDeTablas>>& tabla_de_tablas();
// The table of areas (areas.cpp), in the order their routes are matched.
const std::vector<std::pair<const char*, Registro>>& tabla_de_areas();

// A demo account printed at start.
struct CuentaDemo {
  std::string correo, clave, descripcion;
};

struct Semilla {
  Semilla(Bd& bd, std::string tipo) : bd(bd), tipo(std::move(tipo)) {}
  Bd& bd;
  std::string tipo;  // "demo"
  std::mt19937_64 azar{20261220};
  std::vector<CuentaDemo> cuentas;
  // Ids the areas share (e.g. "negocio.principal"), set by the area that creates them.
  std::map<std::string, std::string> ids;

  int entre(int desde, int hasta);  // inclusive
  bool probabilidad(double p);
  template <class T>
  const T& uno_de(const std::vector<T>& v) { return v[static_cast<std::size_t>(entre(0, static_cast<int>(v.size()) - 1))]; }
};

// ---------------------------------------------------------------- the server

struct Opciones {
  std::string datos;
  int puerto = 0;
  std::string sembrar;  // "", "demo", "vacio"
  std::string pagina;   // folder of the built page, or ""
  std::string claveFirma;  // PEM file of the update signing key, or ""
  std::string paqueteActualizacion;  // file served as the update package, or ""
  bool segundoFactorOpcional = false;
  std::string credencialDiario;  // the journal credential the program uploads with, or ""
};

class Servidor {
 public:
  explicit Servidor(Opciones opciones);
  ~Servidor();

  const Opciones& opciones() const { return opciones_; }
  Almacen& almacen() { return *almacen_; }

  // Run `f` as one transaction on the single writer (BEGIN IMMEDIATE ... COMMIT; rolled back
  // when `f` throws).
  template <class F>
  auto transaccion(F&& f) -> decltype(f(std::declval<Bd&>())) {
    return almacen_->transaccion(std::forward<F>(f));
  }
  // Run `f`, which only reads, as one snapshot beside the writer (see Almacen::lectura).
  template <class F>
  auto lectura(F&& f) -> decltype(f(std::declval<Bd&>())) {
    return almacen_->lectura(std::forward<F>(f));
  }

  // Writes one e-mail to DIR/correo.ndjson and prints a line on standard error.
  void enviar_correo(const std::string& para, const std::string& asunto, const std::string& texto,
                     const Json& datos = Json::object());

  // Every route, as {method, pattern}, in the order they are matched.
  std::vector<std::pair<std::string, std::string>> rutas() const;

  // Test switches.
  void fijar_demora(const std::string& metodo, const std::string& patron, int ms);
  int demora_para(const std::string& metodo, const std::string& ruta) const;

  // Starts listening (127.0.0.1) and serves until parar(); returns the port at once.
  int escuchar();
  // The base address, http://127.0.0.1:PORT.
  std::string url() const;
  void servir();
  void parar();
  // Waits up to `ms`, cut short when the server stops. True when stopped meanwhile.
  bool dormir(int ms);

  struct Impl;

 private:
  Opciones opciones_;
  std::unique_ptr<Almacen> almacen_;
  std::unique_ptr<Impl> impl_;
  std::mutex correo_;
};

// ---------------------------------------------------------------- helpers

// Ids: prefix + 16 random letters and digits. Seeds use id_fijo for stable demo ids.
std::string nuevo_id(const std::string& prefijo);
std::string id_fijo(const std::string& prefijo, int numero);
bool id_valido(const std::string& id);
// Random bytes as base64url without padding (32 bytes: 43 characters).
std::string azar_base64url(std::size_t bytes);
std::string digitos_al_azar(int cuantos);
std::string sha256_hex(const std::string& texto);
std::string base64(const std::string& bytes);

// The tests' secrets sweep (see scripts/pruebas). While VANTEL_SECRETOS_DE_PRUEBA names the
// run's list, every secret this server hands out or accepts (session token, pass, ticket, mail
// code, TOTP secret, recovery code, a password set through a route; never the demo seed's) is
// added to it, so the sweep fails if a program or a page lets one reach a log or a file. While
// VANTEL_SALIDAS_DE_PRUEBA names a folder, what the server stores for the sweep to read (the
// journal batches) is appended to a file of this process there. Nothing without them.
const std::string& secreto_entregado(const std::string& tipo, const std::string& valor);
void guardar_para_el_barrido(const std::string& nombre, const std::string& linea);

// Time: "YYYY-MM-DDTHH:MM:SSZ" in UTC. The clock can be moved forward for tests.
std::int64_t ahora_s();
std::string iso(std::int64_t segundos);
std::string ahora_iso();
std::optional<std::int64_t> leer_iso(const std::string& texto);
void adelantar_reloj(std::int64_t segundos);
// The business's own date ("YYYY-MM-DD") for a country (all five use UTC-6).
std::string hoy_en(const std::string& pais);

// Body fields (400 datos_invalidos with `campo` when wrong).
std::string texto_requerido(const Json& c, const std::string& campo, std::size_t maximo = 200);
std::optional<std::string> texto_opcional(const Json& c, const std::string& campo, std::size_t maximo = 200);
std::optional<bool> booleano_opcional(const Json& c, const std::string& campo);
std::optional<std::int64_t> entero_opcional(const Json& c, const std::string& campo, std::int64_t minimo, std::int64_t maximo);
std::string recortar(const std::string& s);
std::string minusculas(const std::string& s);
bool correo_valido(const std::string& correo);
std::size_t largo_utf8(const std::string& s);
// A program version's numbers, compared as numbers: "1.10.0" → {1, 10, 0}, newer than "1.9.2".
std::vector<int> version_numerica(const std::string& version);

// Idempotency: inside a transaction, the reply first given for (business, route, key), if any.
std::optional<Respuesta> idempotencia_recordada(Bd& bd, const Sesion& s, const std::string& ruta, const std::string& clave);
void idempotencia_recordar(Bd& bd, const Sesion& s, const std::string& ruta, const std::string& clave, const Respuesta& r);
// Runs `crear` once per key: the same key answers the first reply again and creates nothing.
// Without a key it just runs. Call inside a transaction.
Respuesta con_idempotencia(Bd& bd, const Sesion& s, const std::string& ruta, const std::optional<std::string>& clave,
                           const std::function<Respuesta()>& crear);

// Exports: one CSV cell (quoted when it holds a separator, a quote or a line break), one CSV line
// of cells ending in CRLF, and a file reply with its suggested name.
std::string celda_csv(const std::string& texto);
std::string fila_csv(const std::vector<std::string>& celdas);
Respuesta archivo(std::string contenido, const std::string& tipo, const std::string& nombre);

// The audit log (append-only); returns the entry id.
struct EntradaBitacora {
  std::string negocioId;
  std::string evento;  // dotted upper or lower case name, e.g. "EQUIPO_BLOQUEADO"
  std::string texto;
  Actor actor;
  std::optional<std::string> empleadoId, equipoId, motivo;
  Json datos = Json::object();
  std::optional<std::string> cuando;  // default: now (seeds write past entries)
};
std::int64_t bitacora(Bd& bd, const EntradaBitacora& e);
// One audit-log entry of the session's user about its business.
std::int64_t anotar(Bd& bd, const Sesion& s, const std::string& evento, const std::string& texto, const std::optional<std::string>& empleadoId = std::nullopt,
                    const std::optional<std::string>& equipoId = std::nullopt, const std::optional<std::string>& motivo = std::nullopt);

// Passwords (PBKDF2-HMAC-SHA256, salted) and TOTP (RFC 6238: HMAC-SHA1, 30 s, 6 digits).
std::string hash_de_clave(const std::string& clave);
bool clave_correcta(const std::string& clave, const std::string& hash);
// A hash of no account's password: an unknown e-mail is checked against it, so the answer takes
// as long as for a known one and its time does not tell which e-mails have accounts.
const std::string& hash_de_relleno();
std::string nuevo_secreto_totp();  // base32, 32 characters (20 bytes)
std::string codigo_totp(const std::string& secretoBase32, std::int64_t paso);
// The 30 s step whose code `codigo` is, among the current one and the one before or after.
std::optional<std::int64_t> paso_totp(const std::string& secretoBase32, const std::string& codigo);

// Sign-in guards shared by sign-in and registration. `contar_intento`: inside the transaction
// that checks the wait, either the seconds still to wait after too many failures of one e-mail,
// or the attempt counted as a failure before the password is even hashed (so concurrent guesses
// cannot all pass the count); a right password takes it back with `descontar_intento`.
struct Intento {
  std::int64_t espera = 0;
  std::int64_t id = 0;
};
Intento contar_intento(Bd& bd, const std::string& correo);
void descontar_intento(Bd& bd, std::int64_t id);
void anotar_intento_fallido(Bd& bd, const std::string& correo);
std::string mensaje_espera(std::int64_t segundos);
// The second factor: a TOTP code of a step newer than the last one the account used (each code
// serves once), or an unused recovery code, which is then used up. Call inside a transaction.
bool segundo_factor_correcto(Bd& bd, const std::string& cuentaId, const std::string& codigo);
// A TOTP code of `secreto` (the account's, or the one being set up) newer than the last one used.
bool codigo_de_app_correcto(Bd& bd, const std::string& cuentaId, const std::string& secreto, const std::string& codigo);

// Opens a session of an account in a business; returns the token (only its hash is stored).
struct SesionAbierta {
  std::string id, token;
};
SesionAbierta abrir_sesion(Bd& bd, const std::string& cuentaId, const std::string& negocioId, const std::string& tipo,
                           const std::string& etiqueta);
// The reply of a sign-in, registration or business change: the session answer, with `token`
// for the program, or the cookie for the browser (`tipo` web).
Respuesta respuesta_con_sesion(Bd& bd, const SesionAbierta& s, const std::string& tipo);
// Closes every session of an account (but `salvo`, when given).
void cerrar_sesiones_de(Bd& bd, const std::string& cuentaId, const std::optional<std::string>& salvo = std::nullopt);

// The session answer (`usuario`, `negocio`, `permisos`, `negocios`, `alcance`, ...) of a session
// row, without the token.
Json respuesta_de_sesion(Bd& bd, const std::string& sesionId);
// The business record as the page reads it.
Json negocio_json(Bd& bd, const std::string& negocioId);
// The legal profile of a country as the service prepares it (the business may only tighten it).
Json perfil_de_fabrica(const std::string& pais);

}  // namespace simulado
