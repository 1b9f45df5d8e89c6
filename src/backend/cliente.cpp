#include "backend/cliente.h"

#include <curl/curl.h>

#include <array>
#include <memory>

#include "backend/configuracion.h"
#include "backend/curl_comun.h"
#include "backend/url.h"
#include "base/json.h"
#include "base/texto.h"
#include "diario/diario.h"
#include "vantel/ajustes.h"

namespace vantel {

namespace {

constexpr std::string_view ruta_invalida = "ruta invalida";
constexpr std::array<std::string_view, 5> metodos = {"GET", "PUT", "POST", "PATCH", "DELETE"};

// ---- address building ----

bool ruta_aceptable(std::string_view ruta) {
  if (ruta.empty() || ruta.front() != '/' || ruta.starts_with("//")) return false;
  if (ruta.find('\\') != std::string_view::npos) return false;
  for (std::size_t pos = 0; pos < ruta.size();) {
    char32_t c = texto::siguiente_punto(ruta, pos);
    if (texto::es_blanco(c) || texto::es_control(c)) return false;
  }
  return true;
}

// ---- sending ----

// One handle per thread, reset before each request: the options start afresh every time while
// open connections to the backend are reused between calls.
CURL* manija_del_hilo() {
  thread_local http::ManijaCurl manija;
  if (!manija) {
    manija.reset(curl_easy_init());
  } else {
    curl_easy_reset(manija.get());
  }
  return manija.get();
}

struct Recepcion {
  std::string cuerpo;
  std::size_t tope = 0;
  bool excedida = false;
};

std::size_t recibir(char* datos, std::size_t tam, std::size_t n, void* usuario) {
  auto* r = static_cast<Recepcion*>(usuario);
  std::size_t bytes = tam * n;
  // Checked before appending, so an answer of exactly the cap is accepted and a larger one never
  // grows the buffer past it.
  if (bytes > r->tope - r->cuerpo.size()) {
    r->excedida = true;
    return CURL_WRITEFUNC_ERROR;
  }
  r->cuerpo.append(datos, bytes);
  return bytes;
}

FalloLocal sin_preparar(std::string_view motivo) {
  return FalloLocal{"no se pudo preparar el cliente HTTP: " + std::string(motivo)};
}

// Header values may not carry line breaks or other controls: they would add headers of their own.
bool valor_de_cabecera_aceptable(std::string_view v) {
  for (unsigned char c : v) {
    if (c < 32 || c == 127) return false;
  }
  return true;
}

}  // namespace

Resultado<std::string> url_de_ruta(std::string_view base, std::string_view ruta) {
  if (!ruta_aceptable(ruta)) return unexpected(std::string(ruta_invalida));
  auto valida = validar_url_backend(base);
  if (!valida) return unexpected(valida.error());
  std::string_view limpia = texto::sin_finales(*valida, '/');
  auto partes_base = analizar_url(limpia);
  if (!partes_base) return unexpected(std::string("La direccion del servidor no es valida"));
  auto resuelta = resolver_url(limpia, ruta);
  if (!resuelta) return unexpected(std::string(ruta_invalida));
  bool mismo_origen = resuelta->esquema == partes_base->esquema &&
                      texto::minusculas(resuelta->host) == texto::minusculas(partes_base->host) &&
                      resuelta->puerto == partes_base->puerto;
  if (!mismo_origen || !resuelta->ruta.starts_with("/api/")) return unexpected(std::string(ruta_invalida));
  return resuelta->completa;
}

std::string agente_de_usuario() { return "Vantel-Escritorio/" + std::string(ajustes::como_dato(ajustes::version)); }

ResultadoBackend enviar(const PeticionBackend& p) {
  // 1. The client.
  http::iniciar_curl();
  CURL* c = manija_del_hilo();
  if (c == nullptr) return sin_preparar("no se pudo crear la conexion");

  // 2. The method.
  bool metodo_valido = false;
  for (auto m : metodos) metodo_valido = metodo_valido || p.metodo == m;
  if (!metodo_valido) return FalloLocal{"metodo HTTP no soportado: " + p.metodo};

  // Plain http only to this computer, and only http(s) at all; the address builder already keeps
  // to that, this guards callers that build the address themselves.
  auto destino = http::destino_permitido(p.direccion);
  if (!destino) {
    return sin_preparar(destino.error() == http::FalloDeDestino::invalida ? "direccion invalida"
                                                                          : "solo se habla https con el servidor");
  }
  if (p.token && !valor_de_cabecera_aceptable(*p.token)) return sin_preparar("la credencial no es valida");

  http::ListaCurl cabeceras;
  auto agregar = [&](const std::string& linea) {
    curl_slist* nueva = curl_slist_append(cabeceras.get(), linea.c_str());
    if (nueva == nullptr) return false;
    (void)cabeceras.release();
    cabeceras.reset(nueva);
    return true;
  };
  std::string version(ajustes::como_dato(ajustes::version));
  bool bien = agregar("X-Vantel: 1") && agregar("X-Vantel-Version: " + version);
  if (p.token) bien = bien && agregar("Authorization: Bearer " + *p.token);
  // Without a body, no type at all (curl would announce a form for POST); no "Expect: 100-continue"
  // round trip before large bodies.
  bien = bien && agregar(p.cuerpo ? "Content-Type: application/json" : "Content-Type:");
  bien = bien && agregar("Expect:");
  if (!bien) return sin_preparar("sin memoria");

  Recepcion recepcion;
  recepcion.tope = p.tope_respuesta;
  char error[CURL_ERROR_SIZE] = {0};
  long limite = static_cast<long>(p.tiempo_limite.count());
  if (limite <= 0) limite = 1;

  CURLcode o = http::opciones_comunes(c, *destino, error, &recibir, static_cast<void*>(&recepcion));
  auto opcion = [&](CURLoption nombre, auto valor) {
    if (o == CURLE_OK) o = curl_easy_setopt(c, nombre, valor);
  };
  opcion(CURLOPT_TIMEOUT_MS, limite);
  opcion(CURLOPT_HTTPHEADER, cabeceras.get());
  if (p.con_agente_de_usuario) {
    std::string agente = agente_de_usuario();
    opcion(CURLOPT_USERAGENT, agente.c_str());  // copied by curl
  }
  if (p.metodo == "GET" && !p.cuerpo) {
    opcion(CURLOPT_HTTPGET, 1L);
  } else {
    opcion(CURLOPT_CUSTOMREQUEST, p.metodo.c_str());
    if (p.cuerpo) {
      opcion(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p.cuerpo->size()));
      opcion(CURLOPT_POSTFIELDS, p.cuerpo->data());
    } else if (p.metodo == "POST" || p.metodo == "PUT" || p.metodo == "PATCH") {
      // An empty body, announced with Content-Length: 0.
      opcion(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
      opcion(CURLOPT_POSTFIELDS, "");
    }
  }
  if (o != CURLE_OK) return sin_preparar(curl_easy_strerror(o));

  CURLcode r = curl_easy_perform(c);
  // The handle stays with the thread: nothing of this request may point into it afterwards.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  if (recepcion.excedida) return FalloLocal{std::string(texto_respuesta_grande)};
  if (r != CURLE_OK) {
    return FalloDeConexion{http::texto_de_fallo(r, error)};
  }
  long estado = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
  return RespuestaBackend{static_cast<std::uint16_t>(estado), std::move(recepcion.cuerpo)};
}

std::string respuesta_de_error(std::string_view codigo, std::string_view mensaje) {
  Json j = Json::object();
  j["error"] = std::string(codigo);
  j["mensaje"] = std::string(mensaje);
  return escribir_json(j);
}

std::string respuesta_de_estado(int estado, std::string_view cuerpo) {
  Json j = Json::object();
  j["cuerpo"] = texto::utf8_con_reemplazo(cuerpo);
  j["estado"] = estado;
  return escribir_json(j);
}

void sesion_vencida(const ManejadorAplicacion& app, const std::optional<std::string>& token) {
  if (token) {
    if (auto ruta = ubicar_configuracion()) olvidar_sesion_si_coincide(*ruta, *token);
  }
  diario_registrar(Nivel::warn, "sesion.vencida", Json());
  if (app) app->emitir("sesion-vencida", Json());
}

}  // namespace vantel
