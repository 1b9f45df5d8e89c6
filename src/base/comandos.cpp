#include "base/comandos.h"

#include <exception>

#include "base/estado.h"
#include "base/panico.h"
#include "base/tareas.h"

namespace vantel {

namespace {

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a new Tipo here and in tiene_tipo.
const char* nombre_tipo(Tipo t) {
  switch (t) {
    case Tipo::texto: return "un texto";
    case Tipo::booleano: return "un booleano";
    case Tipo::numero: return "un número";
    case Tipo::entero_no_negativo: return "un entero no negativo";
    case Tipo::cualquiera: return "un valor JSON";
  }
  return "un valor";
}

bool tiene_tipo(const Json& v, Tipo t) {
  switch (t) {
    case Tipo::texto: return v.is_string();
    case Tipo::booleano: return v.is_boolean();
    case Tipo::numero: return v.is_number();
    // A value built in C++ from a signed integer is stored as signed even when it is positive,
    // hence the second test. 5 passes; -1 and 3.0 do not, the latter being a floating-point value.
    case Tipo::entero_no_negativo: return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0);
    case Tipo::cualquiera: return true;
  }
  return false;
}

// The kind of value only, never the value: a mistyped argument may be a password or a ticket.
std::string describir(const Json& v) {
  if (v.is_string()) return "un texto";
  if (v.is_boolean()) return "un booleano";
  if (v.is_number()) return "un número";
  if (v.is_array()) return "una lista";
  if (v.is_object()) return "un objeto";
  return "null";
}

// Returns a pointer into the object, valid only while that object lives unchanged. Anything but an
// object has no members, so null arguments read as all absent.
const Json* buscar(const Json& objeto, std::string_view nombre) {
  if (!objeto.is_object()) return nullptr;
  auto it = objeto.find(nombre);
  return it == objeto.end() ? nullptr : &*it;
}

}  // namespace

// The command comes first in the parameters but last in the text. All three are views of the same
// type, so swapping them compiles and gives a misleading message.
std::string error_de_argumento(std::string_view comando, std::string_view argumento, std::string_view motivo) {
  std::string t = "argumento inválido `";
  t += argumento;
  t += "` para el comando `";
  t += comando;
  t += "`: ";
  t += motivo;
  return t;
}

std::string comando_desconocido(std::string_view comando) {
  std::string t = "el comando `";
  t += comando;
  t += "` no existe";
  return t;
}

std::optional<std::string> revisar_argumentos(const Comando& comando, const Json& argumentos) {
  if (!argumentos.is_object() && !argumentos.is_null()) {
    return error_de_argumento(comando.nombre, "argumentos", "se esperaba un objeto");
  }
  // Only declared parameters are looked at, so an extra argument passes without an error.
  for (const auto& p : comando.parametros) {
    const Json* v = buscar(argumentos, p.nombre);
    if (v == nullptr || v->is_null()) {
      // Null counts as missing for every type except cualquiera, where it is a legitimate value. A
      // required texto given as null fails here; a required cualquiera given as null passes, and
      // fails in the next test only when absent.
      if (p.obligatorio && p.tipo != Tipo::cualquiera) {
        return error_de_argumento(comando.nombre, p.nombre, "falta el argumento obligatorio");
      }
      if (p.obligatorio && v == nullptr) {
        return error_de_argumento(comando.nombre, p.nombre, "falta el argumento obligatorio");
      }
      continue;
    }
    if (!tiene_tipo(*v, p.tipo)) {
      return error_de_argumento(comando.nombre, p.nombre,
                                std::string("se esperaba ") + nombre_tipo(p.tipo) + " y llegó " + describir(*v));
    }
  }
  return std::nullopt;
}

std::optional<Pedido> leer_pedido(Json valor) {
  if (!valor.is_object()) return std::nullopt;
  Pedido p{std::move(valor), unexpected(std::string("al pedido le falta el texto `comando`"))};
  const Json* comando = buscar(p.objeto, "comando");
  if (comando == nullptr || !comando->is_string()) return p;
  const Json* argumentos = buscar(p.objeto, "argumentos");
  p.llamada = Llamada{comando->get<std::string>(), argumentos ? *argumentos : Json::object()};
  return p;
}

std::optional<Pedido> leer_pedido(std::string_view texto) {
  auto valor = leer_json(texto);
  if (!valor) return std::nullopt;
  return leer_pedido(std::move(*valor));
}

// The plain getters turn an absent or mistyped value into an empty text, false or zero. A handler
// that must tell those apart needs the optional forms.
std::string Argumentos::texto(std::string_view n) const { return texto_opcional(n).value_or(std::string()); }
bool Argumentos::booleano(std::string_view n) const { return booleano_opcional(n).value_or(false); }
double Argumentos::numero(std::string_view n) const {
  const Json* v = buscar(objeto_, n);
  return (v && v->is_number()) ? v->get<double>() : 0.0;
}
std::uint64_t Argumentos::entero(std::string_view n) const { return entero_opcional(n).value_or(0); }
std::optional<std::string> Argumentos::texto_opcional(std::string_view n) const {
  const Json* v = buscar(objeto_, n);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}
std::optional<bool> Argumentos::booleano_opcional(std::string_view n) const {
  const Json* v = buscar(objeto_, n);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}
std::optional<std::uint64_t> Argumentos::entero_opcional(std::string_view n) const {
  const Json* v = buscar(objeto_, n);
  if (!v || !tiene_tipo(*v, Tipo::entero_no_negativo)) return std::nullopt;
  return v->get<std::uint64_t>();
}
Json Argumentos::valor(std::string_view n) const {
  const Json* v = buscar(objeto_, n);
  return v ? *v : Json();
}
// True for an argument given as null, where the optional getters return nullopt; this tells "set
// to null" from "not sent".
bool Argumentos::presente(std::string_view n) const { return buscar(objeto_, n) != nullptr; }

// Arguments are checked before the handler is entered, so a bad call has no effects. The text of
// an exception goes to informar_panico with the command's name, while the caller receives only the
// general message at the end.
Respuesta ejecutar_comando(const Comando& comando, const Json& argumentos, const ManejadorAplicacion& app) {
  if (auto error = revisar_argumentos(comando, argumentos)) return unexpected(*error);
  try {
    // Null arguments become an empty object, so a command without required parameters can be
    // called with none.
    return comando.manejador(Argumentos(argumentos.is_null() ? Json::object() : argumentos), app);
  } catch (const std::exception& e) {
    informar_panico(e.what(), comando.nombre);
  } catch (...) {
    informar_panico("excepción desconocida", comando.nombre);
  }
  return unexpected(std::string("Vantel tuvo una falla inesperada. Probá de nuevo; si se repite, reiniciá el programa."));
}

Despachador::Despachador(ManejadorAplicacion app) : app_(std::move(app)) {}

void Despachador::registrar(Comando comando) {
  // Copied first because the next line moves the command, its name included. Registering a name
  // again replaces the earlier entry.
  std::string nombre = comando.nombre;
  tabla_[nombre] = std::make_shared<const Comando>(std::move(comando));
}

bool Despachador::existe(std::string_view nombre) const { return tabla_.find(nombre) != tabla_.end(); }

// The names come out sorted, since the table is an ordered map.
std::vector<std::string> Despachador::nombres() const {
  std::vector<std::string> r;
  for (const auto& [n, c] : tabla_) r.push_back(n);
  return r;
}

bool Despachador::despachar(const std::string& nombre, Json argumentos, Responder responder) {
  auto it = tabla_.find(nombre);
  if (it == tabla_.end()) return false;
  // Holding a share of the command keeps it alive for the whole run, even if its table entry is
  // replaced meanwhile.
  std::shared_ptr<const Comando> comando = it->second;
  if (comando->hilo == Hilo::principal) {
    responder(ejecutar_comando(*comando, argumentos, app_));
    return true;
  }
  // The task owns all it uses, the application handle included, and does not capture the
  // dispatcher. The reply is therefore given on a pool thread, and responder must be fit to be
  // called there.
  PoolDeTareas::global().lanzar(
      [comando, argumentos = std::move(argumentos), responder = std::move(responder), app = app_]() {
        responder(ejecutar_comando(*comando, argumentos, app));
      });
  return true;
}

void Despachador::atender(Llamada llamada, Responder responder) {
  if (!despachar(llamada.comando, std::move(llamada.argumentos), responder)) {
    responder(unexpected(comando_desconocido(llamada.comando)));
  }
}

}  // namespace vantel
