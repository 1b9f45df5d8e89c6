// Helpers shared by every area: errors, ids, random, time, body fields, idempotency, audit log.
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "servidor.h"

namespace simulado {

// The base class is initialized first, so what() gets its copy of codigo before the member takes
// the string by move.
Fallo::Fallo(int estado, std::string codigo, std::string mensaje, Json extra)
    : std::runtime_error(codigo), estado(estado), codigo(std::move(codigo)), mensaje(std::move(mensaje)),
      extra(std::move(extra)) {}

void falla_datos(const std::string& campo, const std::string& mensaje) {
  throw Fallo(400, "datos_invalidos", mensaje, Json{{"campo", campo}});
}

void falla_no_existe(const std::string& mensaje) { throw Fallo(404, "no_encontrado", mensaje); }

void falla_sin_permiso() {
  throw Fallo(403, "sin_permiso", "Tu usuario no tiene permiso para hacer esto. Pedíselo a un administrador de tu empresa.");
}

Respuesta Respuesta::json(Json cuerpo, int estado) {
  Respuesta r;
  r.estado = estado;
  r.cuerpo = std::move(cuerpo);
  return r;
}

Respuesta Respuesta::error(int estado, const std::string& codigo, const std::string& mensaje, Json extra) {
  Json j{{"error", codigo}, {"mensaje", mensaje}};
  // Extra fields sit beside the two fixed ones: {"campo": "correo"} adds "campo" at the top level.
  // An extra key named "error" or "mensaje" would replace the fixed value.
  for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return json(std::move(j), estado);
}

Respuesta Respuesta::bytes(std::string contenido, std::string tipo) {
  Respuesta r;
  r.crudo = std::move(contenido);
  r.tipo = std::move(tipo);
  return r;
}

std::string celda_csv(const std::string& t) {
  // Semicolons count as special too, because spreadsheets in some regions split cells on them. A
  // cell holding a"b comes out as "a""b", with the inner quote doubled.
  if (t.find_first_of(",;\"\r\n") == std::string::npos) return t;
  std::string r = "\"";
  for (char c : t) r += c == '"' ? std::string("\"\"") : std::string(1, c);
  return r + "\"";
}

std::string fila_csv(const std::vector<std::string>& celdas) {
  std::string r;
  // The separator goes before every cell but the first, so there is no trailing comma; an empty
  // list yields just the line end.
  for (std::size_t i = 0; i < celdas.size(); ++i) r += (i ? "," : "") + celda_csv(celdas[i]);
  return r + "\r\n";
}

Respuesta archivo(std::string contenido, const std::string& tipo, const std::string& nombre) {
  Respuesta r = Respuesta::bytes(std::move(contenido), tipo);
  // Names are ours; quotes and control characters never reach the header.
  std::string limpio;
  // Without the cast, the bytes of accented letters could be negative where char is signed, and
  // they would be dropped as control characters.
  for (char c : nombre)
    if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) limpio += c;
  r.cabeceras.emplace_back("Content-Disposition", "attachment; filename=\"" + limpio + "\"");
  return r;
}

Respuesta Respuesta::vacia(int estado) {
  Respuesta r;
  r.estado = estado;
  return r;
}

// ---------------------------------------------------------------- random and ids

namespace {

void bytes_al_azar(unsigned char* p, std::size_t n) {
  // Any result but 1 means the buffer may not be filled, so it throws instead of letting a
  // predictable id or code out.
  if (RAND_bytes(p, static_cast<int>(n)) != 1) throw std::runtime_error("sin azar del sistema");
}

const char kAlfanum[] = "abcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

// Adds sixteen characters to the prefix, one per random byte. The result passes id_valido as long
// as the prefix uses its allowed characters and has at most 48 of them.
std::string nuevo_id(const std::string& prefijo) {
  unsigned char b[16];
  bytes_al_azar(b, sizeof b);
  std::string id = prefijo;
  for (unsigned char c : b) id += kAlfanum[c % 36];
  return id;
}

// The same prefix and number give the same id on every run, so demo rows can refer to each other.
// For example, "emp_" and 7 give "emp_demo0000000007".
std::string id_fijo(const std::string& prefijo, int numero) {
  char b[32];
  std::snprintf(b, sizeof b, "%010d", numero);
  return prefijo + "demo" + b;
}

bool id_valido(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

// Encodes n random bytes in the URL-safe alphabet without "=" padding. 32 bytes make ten full
// groups of three and two left over: 40 + 3 = 43 characters.
std::string azar_base64url(std::size_t n) {
  std::string b(n, '\0');
  bytes_al_azar(reinterpret_cast<unsigned char*>(b.data()), n);
  static const char t[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string r;
  std::size_t i = 0;
  // Written as i + 2 < n because n - 2 would wrap around to a huge value for n below 2.
  for (; i + 2 < n; i += 3) {
    unsigned v = (unsigned char)b[i] << 16 | (unsigned char)b[i + 1] << 8 | (unsigned char)b[i + 2];
    r += t[v >> 18 & 63], r += t[v >> 12 & 63], r += t[v >> 6 & 63], r += t[v & 63];
  }
  // One leftover byte needs two characters and two need three; the spare low bits stay zero.
  if (n - i == 1) {
    unsigned v = (unsigned char)b[i] << 16;
    r += t[v >> 18 & 63], r += t[v >> 12 & 63];
  } else if (n - i == 2) {
    unsigned v = (unsigned char)b[i] << 16 | (unsigned char)b[i + 1] << 8;
    r += t[v >> 18 & 63], r += t[v >> 12 & 63], r += t[v >> 6 & 63];
  }
  return r;
}

std::string digitos_al_azar(int cuantos) {
  std::string r;
  while (static_cast<int>(r.size()) < cuantos) {
    unsigned char c;
    bytes_al_azar(&c, 1);
    // 250 is 25 times 10, so each digit comes from exactly 25 byte values. Accepting 250 to 255 as
    // well would give the digits 0 to 5 a 26th.
    if (c < 250) r += static_cast<char>('0' + c % 10);  // no bias
  }
  return r;
}

// ---------------------------------------------------------------- the tests' secrets sweep

namespace {

// One write per line on a file opened for appending: lines of several processes never mix.
void anexar(const std::string& archivo, const std::string& linea) {
  int fd = ::open(archivo.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  // A file that cannot be opened is skipped without an error, so the request being served goes on.
  if (fd < 0) return;
  std::string_view resto = linea;
  // write may take only part of the data, so the loop carries on from the first byte not yet
  // written.
  while (!resto.empty()) {
    ssize_t n = ::write(fd, resto.data(), resto.size());
    if (n <= 0) break;
    resto.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

// Unset and empty look the same to the callers, and both switch the recording off.
std::string variable(const char* nombre) {
  const char* v = std::getenv(nombre);
  return v ? v : "";
}

}  // namespace

// Returns the very reference it was given, so a call can wrap a value where it is used. If the
// argument is a temporary, the caller must copy the result within the same expression. The
// variable is read once, at the first call; changing it later has no effect.
const std::string& secreto_entregado(const std::string& tipo, const std::string& valor) {
  static const std::string lista = variable("VANTEL_SECRETOS_DE_PRUEBA");
  // A value under 8 bytes cannot be searched for (it turns up in ordinary text by chance): the
  // sweep refuses those, and this server does not choose what a test types.
  if (!lista.empty() && valor.size() >= 8) anexar(lista, tipo + "\t" + valor + "\n");
  return valor;
}

void guardar_para_el_barrido(const std::string& nombre, const std::string& linea) {
  static const std::string carpeta = variable("VANTEL_SALIDAS_DE_PRUEBA");
  if (carpeta.empty()) return;
  ::mkdir(carpeta.c_str(), 0700);
  // The process id in the name gives each running server its own file. The mkdir before it may
  // fail because the folder already exists, which is fine.
  anexar(carpeta + "/servidor-simulado-" + std::to_string(::getpid()) + "-" + nombre, linea + "\n");
}

std::string sha256_hex(const std::string& texto) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(texto.data(), texto.size(), d, &n, EVP_sha256(), nullptr);
  static const char h[] = "0123456789abcdef";
  std::string r;
  // The high half of each byte comes first, so 0x0a is written "0a"; the 32 bytes of the digest
  // make 64 characters.
  for (unsigned i = 0; i < n; ++i) r += h[d[i] >> 4], r += h[d[i] & 15];
  return r;
}

std::string base64(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus one for the zero that
  // EVP_EncodeBlock appends. Five bytes reserve 4 * 2 + 1 = 9, and the resize to the returned 8
  // drops that zero.
  std::string r(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  r.resize(static_cast<std::size_t>(n));
  return r;
}

// Both ends are included, and desde must not be greater than hasta. This and probabilidad draw
// from the same generator, so adding or reordering a call changes every value drawn after it.
int Semilla::entre(int desde, int hasta) { return std::uniform_int_distribution<int>(desde, hasta)(azar); }
bool Semilla::probabilidad(double p) { return std::uniform_real_distribution<double>(0, 1)(azar) < p; }

// ---------------------------------------------------------------- time

namespace {
// Seconds added to the system clock for the whole process; atomic because one thread may move it
// while others read the time.
std::atomic<std::int64_t> adelanto{0};
}

std::int64_t ahora_s() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + adelanto.load();
}

// Shifts add up: two calls with 60 put the clock 120 seconds ahead. ahora_iso and hoy_en follow,
// since they read the time through ahora_s.
void adelantar_reloj(std::int64_t segundos) { adelanto += segundos; }

// Times are UTC, which is what the final Z states: 0 gives "1970-01-01T00:00:00Z". With four-digit
// years the fields have fixed width, so these texts sort in time order.
std::string iso(std::int64_t segundos) {
  std::time_t t = static_cast<std::time_t>(segundos);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return b;
}

std::string ahora_iso() { return iso(ahora_s()); }

std::optional<std::int64_t> leer_iso(const std::string& texto) {
  std::tm tm{};
  int y, mo, d, h = 0, mi = 0, s = 0;
  // Three fields are enough: "2024-03-05" alone means midnight. Matching stops at the first thing
  // that does not fit, and the fields not reached keep their zeros.
  if (std::sscanf(texto.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) < 3) return std::nullopt;
  // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
  // timegm reads the fields as UTC; mktime would bring in the time zone of the host.
  return static_cast<std::int64_t>(timegm(&tm));
}

// Moves the clock back six hours and keeps the date part: at 03:00 UTC on the 5th it is 21:00 on
// the 4th, so the 4th is returned.
std::string hoy_en(const std::string&) {
  // Honduras, El Salvador, Guatemala, Nicaragua and Costa Rica are all UTC-6 all year.
  return iso(ahora_s() - 6 * 3600).substr(0, 10);
}

// ---------------------------------------------------------------- text and fields

std::vector<int> version_numerica(const std::string& v) {
  // Numbers compare properly where text would not: "1.10" becomes {1, 10}, which is greater than
  // {1, 9}. A part that does not start with a number counts as 0, and an empty string gives an
  // empty list.
  std::vector<int> r;
  std::stringstream s(v);
  std::string parte;
  while (std::getline(s, parte, '.')) r.push_back(std::atoi(parte.c_str()));
  return r;
}

std::string recortar(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return "";
  auto b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

std::string minusculas(const std::string& s) {
  std::string r = s;
  // Only ASCII letters change; the bytes of an accented capital stay as they are.
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::size_t largo_utf8(const std::string& s) {
  std::size_t n = 0;
  // Skips UTF-8 continuation bytes, which have the form 10xxxxxx: "año" is four bytes and counts
  // as 3.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool correo_valido(const std::string& correo) {
  auto arroba = correo.find('@');
  if (arroba == std::string::npos || arroba == 0 || correo.find('@', arroba + 1) != std::string::npos) return false;
  for (char c : correo)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
  auto punto = correo.rfind('.');
  return punto != std::string::npos && punto > arroba + 1 && correo.size() - punto - 1 >= 2;
}

namespace {

// A body that is not an object, a missing field and an explicit null all give nullptr, so the
// readers below treat them alike. The pointer looks into the body and must not outlive it.
const Json* miembro(const Json& c, const std::string& campo) {
  if (!c.is_object()) return nullptr;
  auto it = c.find(campo);
  if (it == c.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string texto_de(const Json& v, const std::string& campo, std::size_t maximo) {
  if (!v.is_string()) falla_datos(campo, "El dato «" + campo + "» tiene que ser un texto.");
  std::string t = v.get<std::string>();
  // The limit is in characters, not bytes, so accented text gets the same room as plain text.
  if (largo_utf8(t) > maximo)
    falla_datos(campo, "El dato «" + campo + "» es demasiado largo: admite hasta " + std::to_string(maximo) + " letras.");
  return t;
}

}  // namespace

std::string texto_requerido(const Json& c, const std::string& campo, std::size_t maximo) {
  const Json* v = miembro(c, campo);
  if (!v) falla_datos(campo, "Falta el dato «" + campo + "».");
  std::string t = texto_de(*v, campo, maximo);
  // Blank text counts as missing, but text that passes is returned with its outer spaces; trimming
  // is left to the caller.
  if (recortar(t).empty()) falla_datos(campo, "Falta el dato «" + campo + "».");
  return t;
}

// Unlike texto_requerido, this accepts an empty or blank string and returns it as present.
std::optional<std::string> texto_opcional(const Json& c, const std::string& campo, std::size_t maximo) {
  const Json* v = miembro(c, campo);
  if (!v) return std::nullopt;
  return texto_de(*v, campo, maximo);
}

std::optional<bool> booleano_opcional(const Json& c, const std::string& campo) {
  const Json* v = miembro(c, campo);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) falla_datos(campo, "El dato «" + campo + "» tiene que ser sí o no (true o false).");
  return v->get<bool>();
}

std::optional<std::int64_t> entero_opcional(const Json& c, const std::string& campo, std::int64_t minimo,
                                            std::int64_t maximo) {
  const Json* v = miembro(c, campo);
  if (!v) return std::nullopt;
  // The JSON type decides, so 3.0 is refused even though its value is whole. Both limits of the
  // range are allowed.
  if (!v->is_number_integer()) falla_datos(campo, "El dato «" + campo + "» tiene que ser un número entero.");
  auto n = v->get<std::int64_t>();
  if (n < minimo || n > maximo)
    falla_datos(campo, "El dato «" + campo + "» va de " + std::to_string(minimo) + " a " + std::to_string(maximo) + ".");
  return n;
}

// ---------------------------------------------------------------- idempotency

std::optional<Respuesta> idempotencia_recordada(Bd& bd, const Sesion& s, const std::string& ruta,
                                                const std::string& clave) {
  // A key counts only within its business and route; the same key sent to another route is a new
  // request.
  auto f = bd.fila("SELECT estado, cuerpo FROM idempotencia WHERE negocio_id = ? AND ruta = ? AND clave = ?",
                   {s.negocioId, ruta, clave});
  if (!f) return std::nullopt;
  Respuesta r;
  r.estado = static_cast<int>(f->entero("estado"));
  if (!f->nulo("cuerpo")) r.cuerpo = f->json_de("cuerpo");
  return r;
}

void idempotencia_recordar(Bd& bd, const Sesion& s, const std::string& ruta, const std::string& clave,
                           const Respuesta& r) {
  // Only the status and the JSON body are kept, so those are what a repeated request gets back.
  bd.ejecutar("INSERT INTO idempotencia (negocio_id, ruta, clave, estado, cuerpo, creada_at) VALUES (?, ?, ?, ?, ?, ?)",
              {s.negocioId, ruta, clave, r.estado, r.cuerpo ? Valor(r.cuerpo->dump()) : Valor(), ahora_iso()});
}

Respuesta con_idempotencia(Bd& bd, const Sesion& s, const std::string& ruta, const std::optional<std::string>& clave,
                           const std::function<Respuesta()>& crear) {
  // Without a usable key there is nothing to recognize a repeat by, so each call runs crear.
  if (!clave || recortar(*clave).empty()) return crear();
  if (auto r = idempotencia_recordada(bd, s, ruta, *clave)) return *r;
  Respuesta r = crear();
  // Only 2xx answers are remembered: after an error, or an exception from crear, the same key can
  // be tried again. The record goes through the same connection as crear's caller, so inside a
  // transaction both are kept or undone together.
  if (r.estado >= 200 && r.estado < 300) idempotencia_recordar(bd, s, ruta, *clave, r);
  return r;
}

// ---------------------------------------------------------------- audit log

std::int64_t bitacora(Bd& bd, const EntradaBitacora& e) {
  bd.ejecutar(
      "INSERT INTO bitacora (negocio_id, cuando, evento, texto, actor_tipo, actor_id, actor_nombre, empleado_id,"
      " equipo_id, motivo, datos) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {e.negocioId, e.cuando ? *e.cuando : ahora_iso(), e.evento, e.texto, e.actor.tipo, e.actor.id, e.actor.nombre, e.empleadoId, e.equipoId,
       e.motivo, e.datos.dump()});
  // Must follow the INSERT directly, since another insert on this connection would change the id.
  return bd.ultimo_id();
}

// Fills in the business and the actor from the session, and leaves the time unset so that bitacora
// stamps the entry with the shifted clock.
std::int64_t anotar(Bd& bd, const Sesion& s, const std::string& evento, const std::string& texto, const std::optional<std::string>& empleadoId,
                    const std::optional<std::string>& equipoId, const std::optional<std::string>& motivo) {
  EntradaBitacora e;
  e.negocioId = s.negocioId;
  e.evento = evento;
  e.texto = texto;
  e.actor = s.actor();
  e.empleadoId = empleadoId;
  e.equipoId = equipoId;
  e.motivo = motivo;
  return bitacora(bd, e);
}

}  // namespace simulado
