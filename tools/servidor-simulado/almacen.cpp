/*
 * Runs SQL against SQLite and hands back rows whose columns are read by name. Apart from scripts,
 * a call prepares one statement, binds its values in order, steps it and finalizes it on return,
 * so the rows hold copies that outlive it. The store keeps one connection for writing, while each
 * reading thread opens its own read-only connection on first use and closes it when the thread
 * ends. A thread-local pointer names the store whose write transaction the thread is in, which
 * lets a read join that transaction. SQLite errors surface as std::runtime_error.
 */
#include "almacen.h"

#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

namespace simulado {

namespace {

[[noreturn]] void fallo_sql(sqlite3* db, const std::string& que) {
  // The message belongs to the latest call on this connection, so read it before making another
  // one.
  throw std::runtime_error("sqlite: " + que + ": " + sqlite3_errmsg(db));
}

struct Sentencia {
  sqlite3_stmt* st = nullptr;
  sqlite3* db;
  Sentencia(sqlite3* db, const std::string& sql, const std::vector<Valor>& valores) : db(db) {
    // With no tail pointer, text after the first statement is ignored; several statements have to
    // go through ejecutar_script.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
      fallo_sql(db, "preparar «" + sql.substr(0, 120) + "»");
    // SQLite counts parameters from 1, so valores[0] fills the first "?". One value too many fails
    // with a range error and throws; a parameter left without a value stays NULL.
    int i = 1;
    for (const auto& v : valores) {
      int rc = SQLITE_OK;
      if (v.nulo())
        rc = sqlite3_bind_null(st, i);
      else if (auto* e = std::get_if<std::int64_t>(&v.v))
        rc = sqlite3_bind_int64(st, i, *e);
      else if (auto* d = std::get_if<double>(&v.v))
        rc = sqlite3_bind_double(st, i, *d);
      else {
        const auto& t = std::get<std::string>(v.v);
        // SQLITE_TRANSIENT makes SQLite copy the text, so it need not outlive this call.
        rc = sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK) fallo_sql(db, "valor " + std::to_string(i));
      ++i;
    }
  }
  ~Sentencia() { sqlite3_finalize(st); }
  // True while there is a row.
  bool paso() {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fallo_sql(db, "ejecutar");
  }
  std::shared_ptr<std::unordered_map<std::string, std::size_t>> indice;
  std::vector<std::string> nombres;
  Fila fila() {
    Fila f;
    int n = sqlite3_column_count(st);
    // Built at the first row only; later rows share this map and copy the list of names.
    if (!indice) {
      indice = std::make_shared<std::unordered_map<std::string, std::size_t>>();
      for (int c = 0; c < n; ++c) {
        nombres.emplace_back(sqlite3_column_name(st, c));
        indice->emplace(nombres.back(), static_cast<std::size_t>(c));  // the first of a repeated name wins
      }
    }
    f.nombres = nombres;
    f.indice = indice;
    f.valores.reserve(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: f.valores.emplace_back(static_cast<long long>(sqlite3_column_int64(st, c))); break;
        case SQLITE_FLOAT: f.valores.emplace_back(sqlite3_column_double(st, c)); break;
        case SQLITE_NULL: f.valores.emplace_back(nullptr); break;
        default: {
          // Fetch the text before its byte count: fetching may convert the value, and the count
          // must describe the converted form. Blobs also take this path.
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
          f.valores.emplace_back(std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
        }
      }
    }
    return f;
  }
};

}  // namespace

// The reference points into this row, so it must not outlive it. An unknown name throws, which
// keeps a misspelled column from passing for a null one.
const Valor& Fila::operator[](const std::string& columna) const {
  if (indice) {
    auto it = indice->find(columna);
    if (it != indice->end()) return valores[it->second];
  }
  for (std::size_t i = 0; i < nombres.size(); ++i)
    if (nombres[i] == columna) return valores[i];
  throw std::runtime_error("columna desconocida: " + columna);
}

std::string Fila::texto(const std::string& columna) const {
  const Valor& v = (*this)[columna];
  if (auto* t = std::get_if<std::string>(&v.v)) return *t;
  if (auto* e = std::get_if<std::int64_t>(&v.v)) return std::to_string(*e);
  // std::to_string writes six decimals: 2.5 becomes "2.500000".
  if (auto* d = std::get_if<double>(&v.v)) return std::to_string(*d);
  return "";
}

std::optional<std::string> Fila::texto_o_nulo(const std::string& columna) const {
  if (nulo(columna)) return std::nullopt;
  return texto(columna);
}

std::int64_t Fila::entero(const std::string& columna) const {
  const Valor& v = (*this)[columna];
  if (auto* e = std::get_if<std::int64_t>(&v.v)) return *e;
  // The fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
  if (auto* d = std::get_if<double>(&v.v)) return static_cast<std::int64_t>(*d);
  if (auto* t = std::get_if<std::string>(&v.v)) return std::atoll(t->c_str());
  return 0;
}

double Fila::real(const std::string& columna) const {
  const Valor& v = (*this)[columna];
  if (auto* e = std::get_if<std::int64_t>(&v.v)) return static_cast<double>(*e);
  if (auto* d = std::get_if<double>(&v.v)) return *d;
  return 0;
}

nlohmann::ordered_json Fila::json(const std::string& columna) const {
  const Valor& v = (*this)[columna];
  if (auto* e = std::get_if<std::int64_t>(&v.v)) return *e;
  if (auto* d = std::get_if<double>(&v.v)) return *d;
  if (auto* t = std::get_if<std::string>(&v.v)) return *t;
  return nullptr;
}

nlohmann::ordered_json Fila::json_de(const std::string& columna) const {
  if (nulo(columna)) return nullptr;
  const Valor& v = (*this)[columna];
  if (auto* t = std::get_if<std::string>(&v.v); t && *t == "{}") return nlohmann::ordered_json::object();
  // Parsing runs without exceptions: malformed text comes back as discarded and is turned into
  // null, the same result as a NULL column.
  auto j = nlohmann::ordered_json::parse(texto(columna), nullptr, false);
  return j.is_discarded() ? nlohmann::ordered_json(nullptr) : j;
}

void Bd::ejecutar_script(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string e = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error("sqlite: " + e);
  }
}

std::int64_t Bd::ejecutar(const std::string& sql, const std::vector<Valor>& valores) {
  Sentencia s(db_, sql, valores);
  while (s.paso()) {
  }
  // SQLite updates this count only for INSERT, UPDATE and DELETE; after BEGIN or COMMIT it still
  // holds an earlier figure.
  return sqlite3_changes64(db_);
}

std::vector<Fila> Bd::filas(const std::string& sql, const std::vector<Valor>& valores) {
  Sentencia s(db_, sql, valores);
  std::vector<Fila> r;
  while (s.paso()) r.push_back(s.fila());
  return r;
}

std::optional<Fila> Bd::fila(const std::string& sql, const std::vector<Valor>& valores) {
  Sentencia s(db_, sql, valores);
  if (!s.paso()) return std::nullopt;
  return s.fila();
}

std::int64_t Bd::contar(const std::string& sql, const std::vector<Valor>& valores) {
  auto f = fila(sql, valores);
  // The first column must be an integer, as with COUNT(*); a real or text value makes std::get
  // throw. No row, or a null, counts as 0.
  return f && !f->valores.empty() && !f->valores[0].nulo() ? std::get<std::int64_t>(f->valores[0].v) : 0;
}

std::int64_t Bd::ultimo_id() const { return sqlite3_last_insert_rowid(db_); }

namespace {

// Numbers are not reused within the process, so a new store cannot pick up a thread's connection
// to an earlier one.
std::atomic<std::uint64_t> almacenes{0};

// The read connections of one thread, closed when it ends.
struct Lectoras {
  std::vector<std::pair<std::uint64_t, sqlite3*>> conexiones;
  ~Lectoras() {
    for (auto& [n, db] : conexiones) sqlite3_close(db);
  }
};

}  // namespace

const Almacen*& Almacen::escribiendo() {
  thread_local const Almacen* a = nullptr;
  return a;
}

sqlite3* Almacen::lectora() {
  thread_local Lectoras propias;
  for (auto& [n, db] : propias.conexiones)
    if (n == numero_) return db;
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's own locking on the connection, which relies on this thread being
  // its only user.
  if (sqlite3_open_v2(archivo_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::string e = db ? sqlite3_errmsg(db) : "sin memoria";
    sqlite3_close(db);
    throw std::runtime_error("no se pudo abrir " + archivo_ + " para leer: " + e);
  }
  sqlite3_busy_timeout(db, 5000);
  propias.conexiones.emplace_back(numero_, db);
  return db;
}

Almacen::Almacen(const std::string& archivo) : archivo_(archivo), numero_(++almacenes) {
  if (sqlite3_open_v2(archivo.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string e = db_ ? sqlite3_errmsg(db_) : "sin memoria";
    // A failed open can still leave a handle that must be closed, and the destructor does not run
    // when a constructor throws.
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("no se pudo abrir " + archivo + ": " + e);
  }
  sqlite3_busy_timeout(db_, 5000);
  Bd bd(db_);
  // Foreign key checks are a per-connection setting and cannot be switched inside a transaction,
  // so they are turned on here, before the first one.
  bd.ejecutar_script("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
}

Almacen::~Almacen() { sqlite3_close(db_); }

}  // namespace simulado
