#include "actualizacion/actualizacion.h"

#include "actualizacion/actualizador.h"
#include "actualizacion/pendiente.h"
#include "backend/cliente.h"
#include "backend/configuracion.h"
#include "backend/curl_comun.h"
#include "base/estado.h"
#include "base/texto.h"
#include "diario/diario.h"
#include "plataforma/actualizacion.h"
#include "vantel/ajustes.h"

namespace vantel {

namespace fs = std::filesystem;

std::string ErrorDeActualizacion::respuesta() const { return respuesta_de_error(codigo, mensaje); }

namespace {

std::string version_actual() { return std::string(ajustes::como_dato(ajustes::version)); }

// The request to the updater could not be prepared.
Respuesta fallo_al_preparar(const std::string& error) {
  diario_registrar(Nivel::warn, "actualizacion.preparar", Json{{"error", error}});
  return unexpected(error_buscar_sin_conexion.respuesta());
}

// The manifest's release notes when they are a list of complete entries; otherwise none.
Json novedades_de(const Json& manifiesto) {
  Json lista = Json::array();
  auto n = manifiesto.find("novedades");
  if (n == manifiesto.end() || !n->is_array()) return lista;
  for (const Json& entrada : *n) {
    if (!entrada.is_object()) return Json::array();
    Json novedad = Json::object();
    for (const char* campo : {"version", "fecha", "notas"}) {
      auto v = entrada.find(campo);
      if (v == entrada.end() || !v->is_string()) return Json::array();
      novedad[campo] = *v;
    }
    lista.push_back(std::move(novedad));
  }
  return lista;
}

// The installed program an update would replace: the one the environment names, else this one.
std::optional<fs::path> programa_instalado(const EntornoDeActualizacion& entorno) {
  if (entorno.instalado) return *entorno.instalado;
  return plataforma::archivo_del_programa();
}

// Whether the system's package manager installed that program (see actualizacion.h).
bool instalado_por_el_sistema(const std::optional<fs::path>& programa) {
  std::error_code ec;
  return programa && fs::exists(programa->parent_path() / archivo_instalado_por_el_sistema, ec);
}

// Clears the installing flag on every way out.
struct FinDeInstalacion {
  ~FinDeInstalacion() { instalando_actualizacion.store(false); }
};

}  // namespace

EntornoDeActualizacion entorno_del_programa() {
  EntornoDeActualizacion e;
  e.clave_publica = std::string(ajustes::como_dato(ajustes::clave_publica_actualizacion));
  return e;
}

std::string_view variante_del_programa() { return ajustes::variante_motor ? "motor" : "normal"; }

Resultado<std::string> direccion_del_manifiesto(std::string_view base) {
  auto direccion = url_de_ruta(base, ruta_actualizacion);
  if (!direccion) return unexpected(direccion.error());
  auto codificado = [](std::string_view marcador) {
    std::string s;
    for (char c : marcador) s += c == '{' ? "%7B" : (c == '}' ? "%7D" : std::string(1, c));
    return s;
  };
  return *direccion + "?version=" + codificado(actualizacion::marcador_version) + "&variante=" +
         std::string(variante_del_programa()) + "&target=" + codificado(actualizacion::marcador_sistema) +
         "&arch=" + codificado(actualizacion::marcador_arquitectura);
}

std::optional<Json> ContadorDeProgreso::recibir(std::size_t trozo, std::optional<std::uint64_t> total) {
  bajado_ += trozo;
  bool paso = bajado_ - avisado_ >= paso_de_progreso;
  bool completo = total && bajado_ == *total && avisado_ != bajado_;
  if (!paso && !completo) return std::nullopt;
  avisado_ = bajado_;
  Json datos = Json::object();
  datos["bajado"] = bajado_;
  datos["total"] = total ? Json(*total) : Json(nullptr);
  return datos;
}

Respuesta buscar_actualizacion(const ManejadorAplicacion& app, const EntornoDeActualizacion& entorno) {
  // 1. The configuration; only a folder that cannot be located fails the command itself.
  auto ubicada = ubicar_y_leer_configuracion();
  if (!ubicada) return unexpected(ubicada.error());
  // 2. No check over a plain-text address across the network. Plain http to this computer is the
  // same exception the backend client makes (the stand-in backend of the demo and the tests); the
  // package is trusted for its signature, never for the way it came.
  const std::string& base = ubicada->configuracion.urlBackend;
  if (!http::destino_permitido(base)) return Json(nullptr);

  // 3.-4. The endpoint and the updater's settings.
  auto destino = direccion_del_manifiesto(base);
  if (!destino) return fallo_al_preparar(destino.error());
  actualizacion::Ajustes a;
  a.destino = *destino;
  // The backend's own marker goes on every request it gets, this one too.
  a.cabeceras = {{"X-Vantel", "1"}, {"X-Vantel-Version", version_actual()}};
  a.clave_publica = entorno.clave_publica;
  a.version_actual = version_actual();
  a.sistema = actualizacion::sistema_actual();
  a.arquitectura = actualizacion::arquitectura_actual();
  a.certificados = entorno.certificados;
  a.reemplazar = entorno.reemplazar;
  auto instalado = programa_instalado(entorno);
  if (!instalado) return fallo_al_preparar("no se pudo saber cual es el archivo del programa");
  a.instalado = *instalado;
  auto actualizador = actualizacion::Actualizador::configurar(std::move(a));
  if (!actualizador) return fallo_al_preparar(actualizador.error());

  // 5. The check.
  auto encontrada = actualizador->buscar();
  if (!encontrada) {
    diario_registrar(Nivel::warn, "actualizacion.buscar", Json{{"error", encontrada.error()}});
    return unexpected(error_buscar_sin_conexion.respuesta());
  }
  auto pendiente = app ? app->estado<Pendiente>() : nullptr;
  if (!pendiente) return unexpected(error_buscar_sin_conexion.respuesta());

  // 6. Nothing newer.
  if (!*encontrada) {
    std::lock_guard cerrojo(pendiente->cerrojo);
    pendiente->actualizacion.reset();
    return Json(nullptr);
  }

  // 7. An update.
  const Json& manifiesto = (*encontrada)->manifiesto;
  auto o = manifiesto.find("obligatoria");
  bool obligatoria = o != manifiesto.end() && o->is_boolean() && o->get<bool>();
  Json respuesta = Json::object();
  respuesta["version"] = (*encontrada)->version;
  respuesta["obligatoria"] = obligatoria;
  respuesta["novedades"] = novedades_de(manifiesto);
  if (instalado_por_el_sistema(instalado)) respuesta["comoSeInstala"] = std::string(error_actualiza_el_sistema.mensaje);
  Json datos = Json::object();
  datos["actual"] = version_actual();
  datos["nueva"] = (*encontrada)->version;
  datos["obligatoria"] = obligatoria;
  diario_registrar(Nivel::info, "actualizacion.disponible", datos);
  {
    std::lock_guard cerrojo(pendiente->cerrojo);
    pendiente->actualizacion = std::move(**encontrada);
  }
  return respuesta;
}

Respuesta instalar_actualizacion(const ManejadorAplicacion& app, const EntornoDeActualizacion& entorno) {
  // The system's package manager brings the new version; nothing is downloaded here.
  if (instalado_por_el_sistema(programa_instalado(entorno))) return unexpected(error_actualiza_el_sistema.respuesta());

  // 1. A restart would cut an enrollment short.
  if (alta_en_curso()) return unexpected(error_alta_en_curso.respuesta());

  // 2. The offer of the last check.
  std::optional<actualizacion::Actualizacion> tomada;
  if (auto pendiente = app ? app->estado<Pendiente>() : nullptr) {
    std::lock_guard cerrojo(pendiente->cerrojo);
    tomada = std::move(pendiente->actualizacion);
    pendiente->actualizacion.reset();
  }
  if (!tomada) return unexpected(error_sin_actualizacion.respuesta());

  // 3. One installation at a time; the offer just taken is dropped.
  if (instalando_actualizacion.exchange(true)) return unexpected(error_instalando.respuesta());
  FinDeInstalacion fin;

  // 4.
  Json datos = Json::object();
  datos["actual"] = version_actual();
  datos["nueva"] = tomada->version;
  diario_registrar(Nivel::info, "actualizacion.instalar", datos);

  // 5.-6. Download, verification and installation.
  ContadorDeProgreso contador;
  auto instalada = tomada->descargar_e_instalar([&](std::size_t trozo, std::optional<std::uint64_t> total) {
    if (auto evento = contador.recibir(trozo, total); evento && app) app->emitir("actualizacion-progreso", *evento);
  });
  auto fallo = [](const std::string& error) -> Respuesta {
    diario_registrar(Nivel::error, "actualizacion.fallo", Json{{"error", error}});
    return unexpected(error_actualizacion_fallo.respuesta());
  };
  if (!instalada) return fallo(instalada.error());

  // An enrollment that started while the package came down would be cut short by the restart:
  // the installed program goes back and the offer waits for the enrollment to end.
  if (alta_en_curso()) {
    auto devuelto = instalada->devolver();
    if (!devuelto) return fallo("no se pudo volver a la versión anterior: " + devuelto.error());
    if (auto pendiente = app ? app->estado<Pendiente>() : nullptr) {
      std::lock_guard cerrojo(pendiente->cerrojo);
      if (!pendiente->actualizacion) pendiente->actualizacion = std::move(tomada);
    }
    return unexpected(error_alta_en_curso.respuesta());
  }

  // 7. Into the new version.
  instalando_actualizacion.store(false);
  const fs::path& programa = tomada->ajustes->instalado;
  auto reiniciado = entorno.reiniciar ? entorno.reiniciar(programa) : actualizacion::reiniciar_programa(programa);
  if (!reiniciado) {
    // The new version did not start: the installed program goes back to what it was, so the
    // failure told to the operator is true.
    std::string error = reiniciado.error();
    if (auto devuelto = instalada->devolver(); !devuelto) error += "; no se pudo volver a la versión anterior: " + devuelto.error();
    return fallo(error);
  }
  return Json(nullptr);
}

void registrar_comandos_actualizacion(Despachador& d) {
  d.registrar(Comando{"buscar_actualizacion", Hilo::tarea, {},
                      [](const Argumentos&, const ManejadorAplicacion& app) -> Respuesta {
                        return buscar_actualizacion(app, entorno_del_programa());
                      }});
  d.registrar(Comando{"instalar_actualizacion", Hilo::tarea, {},
                      [](const Argumentos&, const ManejadorAplicacion& app) -> Respuesta {
                        return instalar_actualizacion(app, entorno_del_programa());
                      }});
}

}  // namespace vantel
