/*
 * Carries out the session commands: each reads the configuration, most ask the backend, and the
 * outcome becomes a reply or an error text. Sign-in and registration share one path, and switching
 * business saves through the same function as they do. The saved session in the configuration is
 * the shared state, and it can change while a request is under way. For that reason a switch is
 * saved only if the token it was sent with is still the saved one. Tokens are taken out of session
 * replies before these go back to the caller.
 */
#include "sesion/sesion.h"

#include <chrono>
#include <functional>
#include <variant>

#include "backend/cliente.h"
#include "base/tareas.h"
#include "base/texto.h"
#include "diario/diario.h"
#include "sesion/etiqueta.h"

namespace vantel {

namespace {

using reloj = std::chrono::steady_clock;
constexpr auto kLimiteSesion = std::chrono::seconds(15);
// Sign-out waits for its request, so this limit also bears on how long the user waits when the
// backend is silent.
constexpr auto kLimiteSalir = std::chrono::seconds(5);
constexpr std::size_t kTopeSesion = 2 * MiB;

constexpr std::string_view kRutaEntrar = "/api/auth/entrar";
constexpr std::string_view kRutaRegistro = "/api/registro";
constexpr std::string_view kRutaCambiarNegocio = "/api/auth/cambiar-negocio";
constexpr std::string_view kRutaYo = "/api/auth/yo";
constexpr std::string_view kRutaSalir = "/api/auth/salir";
// What the client is, in sign-in and registration bodies.
constexpr std::string_view kTipoCliente = "escritorio";

// This and the two helpers below return the bare error type, which converts both to a Respuesta
// and to the Resultado of guardar_sesion_de_respuesta.
unexpected<std::string> falla(const ErrorCompartido& e) { return unexpected(e.respuesta()); }
unexpected<std::string> falla_de_estado(int estado, std::string_view cuerpo) {
  return unexpected(respuesta_de_estado(estado, cuerpo));
}
unexpected<std::string> falla_sin_conexion() { return unexpected(std::string(sin_conexion)); }

bool es_2xx(int estado) { return estado >= 200 && estado <= 299; }

// Without a `token` the request is for someone not signed in yet; without a `cuerpo` it has no
// body. The response cap is the same for all session requests.
PeticionBackend peticion(std::string direccion, std::string metodo, std::optional<std::string> cuerpo,
                         std::optional<std::string> token, std::chrono::milliseconds limite) {
  PeticionBackend p;
  p.direccion = std::move(direccion);
  p.metodo = std::move(metodo);
  p.cuerpo = std::move(cuerpo);
  p.token = std::move(token);
  p.tiempo_limite = limite;
  p.tope_respuesta = kTopeSesion;
  return p;
}

// Runs a command and records its journal event with the outcome and the elapsed milliseconds.
Respuesta con_diario(std::string_view evento, const std::function<Respuesta()>& comando) {
  // A steady clock, so a change of the system time during the command does not distort the
  // duration.
  auto inicio = reloj::now();
  Respuesta r = comando();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(reloj::now() - inicio).count();
  Json datos = Json::object();
  datos["resultado"] = resultado_para_diario(r);
  datos["ms"] = ms;
  // Only the outcome and the time are recorded, never the arguments, which for a sign-in include
  // the password.
  diario_registrar(r ? Nivel::info : Nivel::warn, evento, datos);
  return r;
}

// Closes a token's session on the backend: POST /api/auth/salir, no body, 5 s. The outcome does
// not matter to anyone: the local sign-out already happened.
void cerrar_en_el_backend(const std::string& base, const std::string& token) {
  auto direccion = url_de_ruta(base, kRutaSalir);
  // With no usable address there is nothing to ask, and the caller is not told.
  if (!direccion) return;
  (void)enviar(peticion(*direccion, "POST", std::nullopt, token, kLimiteSalir));
}

// Both texts are taken by value and moved into the task, which may run after the calling command
// has returned.
void cerrar_en_segundo_plano(std::string base, std::string token) {
  PoolDeTareas::global().lanzar(
      [base = std::move(base), token = std::move(token)] { cerrar_en_el_backend(base, token); });
}

// A member that is a text with something besides blanks; trimmed.
std::optional<std::string> texto_con_contenido(const Json& objeto, std::string_view clave) {
  if (!objeto.is_object()) return std::nullopt;
  // A missing key, a value of another type and a text of blanks all give nullopt, so callers need
  // one check. The text "  a1 " gives "a1".
  auto it = objeto.find(clave);
  if (it == objeto.end() || !it->is_string()) return std::nullopt;
  std::string_view t = texto::recortar(it->get_ref<const std::string&>());
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// Gives a shared null when `objeto` is not an object or lacks the key, so lookups can be nested
// without checks between them. Otherwise the reference points into `objeto` and is valid only
// while that lives unchanged.
const Json& miembro(const Json& objeto, std::string_view clave) {
  static const Json nulo;
  if (!objeto.is_object()) return nulo;
  auto it = objeto.find(clave);
  return it == objeto.end() ? nulo : *it;
}

// Sign-in and registration: POST without a token; a business choice comes back untouched, a
// session is saved, and the session it replaced is closed on the backend without waiting.
Respuesta entrar_o_registrar(std::string_view ruta_api, const Json& cuerpo) {
  auto ubicada = ubicar_y_leer_configuracion();
  if (!ubicada) return falla(error_configuracion);
  // The same address serves the request and the later closing of the replaced session, so that
  // token goes back to the backend this command was using.
  const std::string base = ubicada->configuracion.urlBackend;
  auto direccion = url_de_ruta(base, ruta_api);
  if (!direccion) return falla(error_configuracion);

  ResultadoBackend resultado = enviar(peticion(*direccion, "POST", escribir_json(cuerpo), std::nullopt, kLimiteSesion));
  if (std::holds_alternative<FalloLocal>(resultado)) return falla(error_configuracion);
  if (std::holds_alternative<FalloDeConexion>(resultado)) return falla_sin_conexion();
  const auto& respuesta = std::get<RespuestaBackend>(resultado);
  if (!es_2xx(respuesta.estado)) return falla_de_estado(respuesta.estado, respuesta.cuerpo);

  // Must come before saving: a business choice carries no token, so guardar_sesion_de_respuesta
  // would refuse it as an invalid response.
  if (auto j = leer_json(respuesta.cuerpo); j && es_eleccion_de_negocio(*j)) return *j;
  auto leida = guardar_sesion_de_respuesta(ubicada->ruta, respuesta.cuerpo);
  if (!leida) return unexpected(leida.error());
  // The backend may hand the same token again; closing it would end the session just saved.
  if (leida->anterior && leida->anterior->token != leida->guardada.token)
    cerrar_en_segundo_plano(base, leida->anterior->token);
  return std::move(leida->respuesta);
}

Respuesta iniciar_sesion(const Argumentos& a) {
  Json cuerpo = Json::object();
  cuerpo["correo"] = std::string(texto::recortar(a.texto("correo")));
  // Sent exactly as typed, unlike the trimmed texts around it, since blanks at its ends may be
  // part of the password.
  cuerpo["clave"] = a.texto("clave");
  cuerpo["tipo"] = kTipoCliente;
  cuerpo["etiqueta"] = etiqueta_del_equipo();
  for (const char* opcional : {"negocioId", "codigo", "pase"}) {
    if (auto v = a.texto_opcional(opcional)) {
      std::string_view t = texto::recortar(*v);
      // A blank optional value is left out of the body rather than sent as an empty text.
      if (!t.empty()) cuerpo[opcional] = std::string(t);
    }
  }
  return entrar_o_registrar(kRutaEntrar, cuerpo);
}

Respuesta registrar_negocio(const Argumentos& a) {
  Json datos = a.valor("datos");
  // The command accepts any JSON value for "datos", so the shape is checked here, before members
  // are set on it.
  if (!datos.is_object()) return unexpected(respuesta_de_error(codigo_datos_invalidos, mensaje_datos_invalidos));
  // Set after the caller's data, so members of the same name in it are overwritten.
  datos["tipo"] = kTipoCliente;
  datos["etiqueta"] = etiqueta_del_equipo();
  return entrar_o_registrar(kRutaRegistro, datos);
}

Respuesta cambiar_negocio(const Argumentos& a) {
  auto ubicada = ubicar_y_leer_configuracion();
  if (!ubicada) return falla(error_configuracion);
  const auto& sesion = ubicada->configuracion.sesion;
  // Without a session, the same answer the backend gives a refused one.
  if (!sesion) return falla_de_estado(401, R"({"error":"sin_sesion"})");
  auto direccion = url_de_ruta(ubicada->configuracion.urlBackend, kRutaCambiarNegocio);
  if (!direccion) return falla(error_configuracion);

  Json cuerpo = {{"negocioId", std::string(texto::recortar(a.texto("negocioId")))}};
  // This one token is sent, compared on a refusal and required again when saving, so all three
  // steps speak of the same session.
  const std::string token = sesion->token;
  ResultadoBackend resultado = enviar(peticion(*direccion, "POST", escribir_json(cuerpo), token, kLimiteSesion));
  if (std::holds_alternative<FalloLocal>(resultado)) return falla(error_configuracion);
  if (std::holds_alternative<FalloDeConexion>(resultado)) return falla_sin_conexion();
  const auto& respuesta = std::get<RespuestaBackend>(resultado);
  if (!es_2xx(respuesta.estado)) {
    // A 401 means the backend no longer takes this token. It is passed along because another
    // command may have saved a different session while the request ran.
    if (respuesta.estado == 401) olvidar_sesion_si_coincide(ubicada->ruta, token);
    return falla_de_estado(respuesta.estado, respuesta.cuerpo);
  }
  // Only over the session the switch was asked with: a sign-out meanwhile is not undone.
  auto leida = guardar_sesion_de_respuesta(ubicada->ruta, respuesta.cuerpo, token);
  if (!leida) return unexpected(leida.error());
  // The saved session changed during the request, so the new token was not kept. It is closed on
  // the backend, where it would otherwise stay open with nobody using it, and the caller gets the
  // answer for having no session.
  if (leida->descartada) {
    cerrar_en_segundo_plano(ubicada->configuracion.urlBackend, leida->guardada.token);
    return falla_de_estado(401, R"({"error":"sin_sesion"})");
  }
  return std::move(leida->respuesta);
}

Respuesta sesion_actual() {
  auto ubicada = ubicar_y_leer_configuracion();
  if (!ubicada) return falla(error_configuracion);
  const auto& sesion = ubicada->configuracion.sesion;
  // Having no session is a normal state here, not an error as in cambiar_negocio, and the backend
  // is not asked.
  if (!sesion) return Json{{"estado", "sin-sesion"}};
  auto direccion = url_de_ruta(ubicada->configuracion.urlBackend, kRutaYo);
  if (!direccion) return falla(error_configuracion);

  // The backend could not be asked (or did not answer sensibly): the saved session is kept.
  auto sin_respuesta = [](std::string_view resultado) -> Respuesta {
    diario_registrar(Nivel::warn, "sesion.actual", Json{{"resultado", resultado}});
    return Json{{"estado", "sin-conexion"}, {"sesionGuardada", true}};
  };

  const std::string token = sesion->token;
  ResultadoBackend resultado = enviar(peticion(*direccion, "GET", std::nullopt, token, kLimiteSesion));
  // Covers both a local failure and a failed connection; neither says anything about whether the
  // token is still good.
  if (!std::holds_alternative<RespuestaBackend>(resultado)) return sin_respuesta("sin-conexion");
  const auto& respuesta = std::get<RespuestaBackend>(resultado);

  if (es_2xx(respuesta.estado)) {
    auto j = leer_json(respuesta.cuerpo);
    // A success status alone is not enough: a page from some proxy in between could also come with
    // 200. Without both objects it counts as no answer, and the session is kept.
    if (!j || !miembro(*j, "usuario").is_object() || !miembro(*j, "negocio").is_object())
      return sin_respuesta("error");
    j->erase("token");
    return Json{{"estado", "activa"}, {"sesion", std::move(*j)}};
  }
  // Only this status ends the saved session; every other failure in this function leaves it in
  // place.
  if (respuesta.estado == 401) {
    olvidar_sesion_si_coincide(ubicada->ruta, token);
    return Json{{"estado", "sin-sesion"}};
  }
  // Too many requests or a fault in the server says nothing about the token, so the caller hears
  // "sin-conexion". Other statuses, such as 403, go on to the error below.
  if (respuesta.estado == 429 || (respuesta.estado >= 500 && respuesta.estado <= 599)) return sin_respuesta("error");
  diario_registrar(Nivel::warn, "sesion.actual", Json{{"resultado", "error"}});
  return falla_de_estado(respuesta.estado, respuesta.cuerpo);
}

Respuesta cerrar_sesion() {
  auto ruta = ubicar_configuracion();
  if (!ruta) return falla(error_configuracion);
  // The function returns whether it changed anything. What comes back is used as the configuration
  // from before the change, which still has the token needed to close the session on the backend.
  auto antes = cambiar_configuracion(*ruta, [](Configuracion& c) {
    if (!c.sesion) return false;
    c.sesion.reset();
    return true;
  });
  // When the change could not be saved, the backend is not asked to close anything, so the session
  // still on disk keeps a working token.
  if (!antes) return falla(error_no_se_guardo);
  // Waited for, but whatever the backend says the local sign-out stands.
  if (antes->sesion) cerrar_en_el_backend(antes->urlBackend, antes->sesion->token);
  // Success has no data to give, so the reply is a JSON null; it is the same when there was no
  // session to close.
  return Json(nullptr);
}

}  // namespace

bool es_eleccion_de_negocio(const Json& respuesta) {
  // A response with a token is a session, whatever else it holds.
  if (!respuesta.is_object() || respuesta.contains("token")) return false;
  const Json& eleccion = miembro(respuesta, "elegirNegocio");
  // Only a real boolean true counts; 1 or "true" does not.
  return eleccion.is_boolean() && eleccion.get<bool>();
}

Resultado<SesionLeida> guardar_sesion_de_respuesta(const std::filesystem::path& ruta, std::string_view cuerpo,
                                                   std::optional<std::string_view> sobre) {
  auto j = leer_json(cuerpo);
  if (!j || !j->is_object()) return falla(error_respuesta_invalida);
  auto token = texto_con_contenido(*j, "token");
  const Json& usuario = miembro(*j, "usuario");
  auto usuario_id = texto_con_contenido(usuario, "id");
  auto negocio_id = texto_con_contenido(miembro(*j, "negocio"), "id");
  // All three are required before the configuration is touched, so an incomplete response cannot
  // replace a good session. The email is optional and is saved as an empty text when missing.
  if (!token || !usuario_id || !negocio_id) return falla(error_respuesta_invalida);
  const Json& correo = miembro(usuario, "correo");

  SesionLeida leida;
  leida.guardada = SesionGuardada{*token, *usuario_id, *negocio_id,
                                  correo.is_string() ? std::string(texto::recortar(correo.get_ref<const std::string&>())) : ""};
  auto antes = cambiar_configuracion(ruta, [&](Configuracion& c) {
    // Compared inside the change, against the session held at that moment rather than the one read
    // before the request. If a switch was sent with token A and a sign-out has since removed it,
    // or a sign-in has put B there, nothing is saved. Without `sobre` the new session replaces
    // whatever is there.
    if (sobre && (!c.sesion || c.sesion->token != *sobre)) {
      leida.descartada = true;
      return false;
    }
    c.sesion = leida.guardada;
    return true;
  });
  if (!antes) return falla(error_no_se_guardo);
  // The session before the change, if there was one; entrar_o_registrar uses it to close the
  // replaced token.
  leida.anterior = antes->sesion;
  // The token is already copied into `guardada`; the reply handed to the caller goes without it.
  j->erase("token");
  leida.respuesta = std::move(*j);
  return leida;
}

Json resultado_para_diario(const Respuesta& r) {
  if (r) return "ok";
  // Compared before any parsing, as this error is recorded under its own text.
  if (r.error() == sin_conexion) return std::string(sin_conexion);
  if (auto j = leer_json(r.error()); j && j->is_object()) {
    // A numeric status wins over the code: {"estado":401,"error":"sin_sesion"} is recorded as 401,
    // and the code only when there is no number. An error with neither is recorded as "error".
    if (const Json& estado = miembro(*j, "estado"); estado.is_number()) return estado;
    if (const Json& codigo = miembro(*j, "error"); codigo.is_string()) return codigo;
  }
  return "error";
}

void registrar_comandos_sesion(Despachador& d) {
  // Not wrapped in con_diario: sesion_actual writes its own event, and only when the backend gave
  // no usable answer or an unexpected status.
  d.registrar({"sesion_actual", Hilo::tarea, {}, [](const Argumentos&, const ManejadorAplicacion&) {
                 return sesion_actual();
               }});
  d.registrar({"iniciar_sesion",
               Hilo::tarea,
               {{"correo", Tipo::texto},
                {"clave", Tipo::texto},
                {"negocioId", Tipo::texto, false},
                {"codigo", Tipo::texto, false},
                {"pase", Tipo::texto, false}},
               [](const Argumentos& a, const ManejadorAplicacion&) {
                 // Capturing `a` by reference is enough, because con_diario runs the function
                 // before it returns.
                 return con_diario("sesion.entrar", [&] { return iniciar_sesion(a); });
               }});
  d.registrar({"registrar_negocio", Hilo::tarea, {{"datos", Tipo::cualquiera}},
               [](const Argumentos& a, const ManejadorAplicacion&) {
                 return con_diario("sesion.registro", [&] { return registrar_negocio(a); });
               }});
  d.registrar({"cambiar_negocio", Hilo::tarea, {{"negocioId", Tipo::texto}},
               [](const Argumentos& a, const ManejadorAplicacion&) {
                 return con_diario("sesion.cambiar_negocio", [&] { return cambiar_negocio(a); });
               }});
  d.registrar({"cerrar_sesion", Hilo::tarea, {}, [](const Argumentos&, const ManejadorAplicacion&) {
                 return con_diario("sesion.salir", [] { return cerrar_sesion(); });
               }});
}

}  // namespace vantel
