// Storage: one SQLite database (WAL, foreign keys on). Writes go through one connection and one
// lock, so concurrent requests never lose a write; reads run on a connection of their thread's
// own, beside the writer and each other. Statements always bind their values.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace simulado {

// A value bound to a statement or read from a row.
struct Valor {
  std::variant<std::nullptr_t, std::int64_t, double, std::string> v;
  Valor() : v(nullptr) {}
  Valor(std::nullptr_t) : v(nullptr) {}
  Valor(int x) : v(static_cast<std::int64_t>(x)) {}
  Valor(long x) : v(static_cast<std::int64_t>(x)) {}
  Valor(long long x) : v(static_cast<std::int64_t>(x)) {}
  Valor(bool x) : v(static_cast<std::int64_t>(x ? 1 : 0)) {}
  Valor(double x) : v(x) {}
  Valor(const char* x) : v(std::string(x)) {}
  Valor(std::string x) : v(std::move(x)) {}
  template <class T>
  Valor(const std::optional<T>& x) : v(nullptr) {
    if (x) *this = Valor(*x);
  }
  bool nulo() const { return std::holds_alternative<std::nullptr_t>(v); }
};

// One row: columns by name.
class Fila {
 public:
  std::vector<std::string> nombres;
  std::vector<Valor> valores;
  // Column name → position, shared by the rows of one statement.
  std::shared_ptr<const std::unordered_map<std::string, std::size_t>> indice;

  const Valor& operator[](const std::string& columna) const;
  bool nulo(const std::string& columna) const { return (*this)[columna].nulo(); }
  std::string texto(const std::string& columna) const;  // "" when null
  std::optional<std::string> texto_o_nulo(const std::string& columna) const;
  std::int64_t entero(const std::string& columna) const;  // 0 when null
  double real(const std::string& columna) const;
  bool booleano(const std::string& columna) const { return entero(columna) != 0; }
  // JSON: null, the number, or the text; `json_de` parses a column that holds JSON text.
  nlohmann::ordered_json json(const std::string& columna) const;
  nlohmann::ordered_json json_de(const std::string& columna) const;
};

// The connection, used only inside Almacen::transaccion.
class Bd {
 public:
  explicit Bd(sqlite3* db) : db_(db) {}
  // Several statements without values (migrations).
  void ejecutar_script(const std::string& sql);
  // One statement; returns the rows changed.
  std::int64_t ejecutar(const std::string& sql, const std::vector<Valor>& valores = {});
  std::vector<Fila> filas(const std::string& sql, const std::vector<Valor>& valores = {});
  std::optional<Fila> fila(const std::string& sql, const std::vector<Valor>& valores = {});
  std::int64_t contar(const std::string& sql, const std::vector<Valor>& valores = {});
  std::int64_t ultimo_id() const;

 private:
  sqlite3* db_;
};

class Almacen {
 public:
  // Opens (creating) DIR/vantel.sqlite. Throws std::runtime_error when it cannot.
  explicit Almacen(const std::string& archivo);
  ~Almacen();
  Almacen(const Almacen&) = delete;
  Almacen& operator=(const Almacen&) = delete;

  // One transaction on the single connection. A transaction opened inside another (a helper
  // that opens its own, called from a handler's) joins the outer one instead of waiting for it.
  template <class F>
  auto transaccion(F&& f) -> decltype(f(std::declval<Bd&>())) {
    std::lock_guard cerrojo(mutex_);
    Bd bd(db_);
    if (profundidad_ > 0) return f(bd);
    struct Nivel {
      int& p;
      const Almacen*& escribe;
      const Almacen* antes;
      Nivel(int& p, const Almacen*& e, const Almacen* a) : p(p), escribe(e), antes(e) {
        ++p;
        escribe = a;
      }
      ~Nivel() {
        --p;
        escribe = antes;
      }
    } nivel(profundidad_, escribiendo(), this);
    bd.ejecutar("BEGIN IMMEDIATE");
    return en_transaccion(bd, f);
  }

  // A read-only transaction on this thread's own connection: one snapshot, not waiting for the
  // writer. Inside a transaction of this thread it joins that one, so it sees its writes.
  template <class F>
  auto lectura(F&& f) -> decltype(f(std::declval<Bd&>())) {
    if (escribiendo() == this) return transaccion(std::forward<F>(f));
    Bd bd(lectora());
    bd.ejecutar("BEGIN");
    return en_transaccion(bd, f);
  }

 private:
  template <class F>
  static auto en_transaccion(Bd& bd, F& f) -> decltype(f(std::declval<Bd&>())) {
    try {
      if constexpr (std::is_void_v<decltype(f(bd))>) {
        f(bd);
        bd.ejecutar("COMMIT");
      } else {
        auto r = f(bd);
        bd.ejecutar("COMMIT");
        return r;
      }
    } catch (...) {
      try {
        bd.ejecutar("ROLLBACK");
      } catch (...) {
      }
      throw;
    }
  }
  // The store whose write transaction this thread is in, if any.
  static const Almacen*& escribiendo();
  // This thread's read connection to this store, opened on first use.
  sqlite3* lectora();

  std::string archivo_;
  std::uint64_t numero_;  // tells the stores apart in a thread's list of read connections
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
  int profundidad_ = 0;  // guarded by mutex_
};

}  // namespace simulado
