#include "backend/descargas.h"

#include <chrono>
#include <cstdint>
#include <variant>
#include <vector>

#include "backend/cliente.h"
#include "backend/configuracion.h"
#include "backend/relevo.h"
#include "base/texto.h"
#include "diario/diario.h"
#include "diario/nucleo.h"
#include "plataforma/plataforma.h"

namespace vantel {

namespace fs = std::filesystem;

namespace {

// This limit and the extension's count code points, while `kBytesDeNombre` counts UTF-8 bytes; a
// name has to meet both.
constexpr std::size_t kLargoRaiz = 120;
constexpr std::size_t kLargoExtension = 10;
constexpr int kIntentosDeNombre = 200;
constexpr std::size_t kBytesDeNombre = 255;
constexpr auto kLimiteExportacion = std::chrono::seconds(120);
constexpr std::size_t kTopeExportacion = 60 * MiB;
constexpr std::string_view kPrefijoDispositivo = "archivo-";

// Operator texts of this command.
constexpr ErrorCompartido error_nombre_invalido{"nombre_invalido", "El nombre del archivo no sirve. Volvé a intentar."};
constexpr ErrorCompartido error_peticion_invalida{"peticion_invalida", "No se pudo preparar la descarga. Volvé a intentar."};
constexpr ErrorCompartido error_sin_descargas{"sin_descargas", "No encontramos la carpeta Descargas de esta computadora."};
constexpr ErrorCompartido error_exportacion_grande{
    "exportacion_grande",
    "El archivo es demasiado grande para bajarlo de una vez. Elegí un rango de fechas más corto."};
constexpr ErrorCompartido error_no_se_guardo_archivo{
    "no_se_guardo", "No se pudo guardar el archivo en Descargas. Revisá que haya espacio libre y volvé a intentar."};
constexpr std::string_view kDemasiadosArchivos = "hay demasiados archivos con ese nombre";

// Cleaning works on whole code points, so that lengths count characters and a cut never splits a
// UTF-8 sequence.
std::vector<char32_t> puntos(std::string_view s) {
  std::vector<char32_t> r;
  for (std::size_t pos = 0; pos < s.size();) r.push_back(texto::siguiente_punto(s, pos));
  return r;
}

std::string utf8(const std::vector<char32_t>& p, std::size_t desde = 0, std::size_t hasta = std::string::npos) {
  std::string r;
  for (std::size_t i = desde; i < p.size() && i < hasta; ++i) texto::agregar_utf8(r, p[i]);
  return r;
}

// The bidirectional marks, embeddings, overrides and isolates: shown, they reorder the name, so
// "factura\u202Efdp.exe" reads as a PDF while it is a program.
bool es_control_bidireccional(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool es_prohibido(char32_t c) {
  switch (c) {
    case '"': case '*': case ':': case '<': case '>': case '?': case '|': return true;
    default: return texto::es_control(c) || es_control_bidireccional(c);
  }
}

// Windows opens a device for these names whatever follows the first dot, and ignores blanks
// before that dot: `con.txt`, `NUL.tar.gz` and `com1 .log` all name a device.
bool es_nombre_de_dispositivo(const std::vector<char32_t>& raiz) {
  // `fin` ends up as the length of the part Windows looks at: for the stem `com1 ` it drops from 5
  // to 4, and for `NUL.tar` it is 3.
  std::size_t fin = 0;
  while (fin < raiz.size() && raiz[fin] != '.') ++fin;
  while (fin > 0 && raiz[fin - 1] == ' ') --fin;
  auto mayuscula = [](char32_t c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
  auto igual = [&](std::string_view nombre) {
    if (fin < nombre.size()) return false;
    for (std::size_t i = 0; i < nombre.size(); ++i)
      if (mayuscula(raiz[i]) != static_cast<unsigned char>(nombre[i])) return false;
    return true;
  };
  if (fin == 3) return igual("CON") || igual("PRN") || igual("AUX") || igual("NUL");
  // `igual` compares the first three characters here and the fourth must be a digit, plain or
  // superscript 1, 2 or 3. `COM1` is a device; `COMA` and `COM10` are not.
  if (fin == 4 && (igual("COM") || igual("LPT"))) {
    char32_t c = raiz[3];
    return (c >= '0' && c <= '9') || c == U'\u00B9' || c == U'\u00B2' || c == U'\u00B3';
  }
  return false;
}

}  // namespace

std::optional<std::string> limpiar_nombre_de_archivo(std::string_view nombre) {
  // Both separators count on every platform, so `C:\x\a.csv` becomes `a.csv`. A name ending in a
  // separator is left empty and refused below.
  if (auto barra = nombre.find_last_of("/\\"); barra != std::string_view::npos) nombre = nombre.substr(barra + 1);

  std::vector<char32_t> limpio;
  for (char32_t c : puntos(nombre))
    if (!es_prohibido(c)) limpio.push_back(c);
  std::size_t inicio = 0, fin = limpio.size();
  while (inicio < fin && texto::es_blanco(limpio[inicio])) ++inicio;
  while (fin > inicio && (texto::es_blanco(limpio[fin - 1]) || limpio[fin - 1] == '.')) --fin;
  if (inicio == fin) return std::nullopt;
  limpio = std::vector<char32_t>(limpio.begin() + static_cast<std::ptrdiff_t>(inicio),
                                 limpio.begin() + static_cast<std::ptrdiff_t>(fin));

  // The extension: after the last dot, when that dot is neither first nor last and what follows
  // is short; otherwise the whole name is the stem.
  std::vector<char32_t> raiz = limpio, extension;
  bool con_extension = false;
  // Looks at the last dot and no further. `informe.csv` splits into `informe` and `csv`; `.env`
  // stays whole because its dot comes first, and `a.respaldocompleto` because 16 characters exceed
  // the limit of 10.
  for (std::size_t i = limpio.size(); i-- > 0;) {
    if (limpio[i] != '.') continue;
    if (i > 0 && i + 1 < limpio.size() && limpio.size() - i - 1 <= kLargoExtension) {
      raiz.assign(limpio.begin(), limpio.begin() + static_cast<std::ptrdiff_t>(i));
      extension.assign(limpio.begin() + static_cast<std::ptrdiff_t>(i) + 1, limpio.end());
      con_extension = true;
    }
    break;
  }

  // The prefix goes in before the cut to 120, so the longer stem is still held to the limit.
  // `con.txt` becomes `archivo-con.txt`.
  if (es_nombre_de_dispositivo(raiz)) raiz.insert(raiz.begin(), kPrefijoDispositivo.begin(), kPrefijoDispositivo.end());
  if (raiz.size() > kLargoRaiz) raiz.resize(kLargoRaiz);
  // File systems count a name's bytes (255 at most): the stem leaves room for the extension and
  // for the " (200)" a repeated name gets.
  const std::string ext = con_extension ? "." + utf8(extension) : std::string();
  // With `.csv` this is 255 - 4 - 6 = 245 bytes. A stem of 120 three-byte characters takes 360, so
  // characters are dropped until 81 remain (243 bytes). An extension takes at most 41 bytes, so
  // the subtraction cannot go below zero.
  const std::size_t tope = kBytesDeNombre - ext.size() - std::string_view(" (200)").size();
  std::string r = utf8(raiz);
  while (r.size() > tope) {
    raiz.pop_back();
    r = utf8(raiz);
  }
  // A cut may leave the name ending in a blank or a dot, which the system would drop: gone here
  // too, so the name saved is the name given.
  if (!con_extension) {
    while (!raiz.empty() && (texto::es_blanco(raiz.back()) || raiz.back() == '.')) raiz.pop_back();
    if (raiz.empty()) return std::nullopt;
    r = utf8(raiz);
  }
  return r + ext;
}

Resultado<fs::path> guardar_sin_pisar(const fs::path& carpeta, std::string_view nombre, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(carpeta, ec);
  if (ec) return unexpected(ec.message());

  std::string_view raiz = nombre, extension;
  // A leading dot does not start an extension, so a second `.env` becomes `.env (2)` and not `
  // (2).env`.
  if (auto punto = nombre.rfind('.'); punto != std::string_view::npos && punto > 0) {
    raiz = nombre.substr(0, punto);
    extension = nombre.substr(punto);
  }
  // Tries `informe.csv`, then `informe (2).csv`, up to `informe (200).csv`. Raising the limit past
  // 999 needs more room than the six bytes `limpiar_nombre_de_archivo` reserves.
  for (int n = 1; n <= kIntentosDeNombre; ++n) {
    std::string intento = n == 1 ? std::string(nombre)
                                 : std::string(raiz) + " (" + std::to_string(n) + ")" + std::string(extension);
    // A `u8string` makes the path read the bytes as UTF-8; from a plain string Windows would use
    // its own code page.
    fs::path ruta = carpeta / fs::path(std::u8string(intento.begin(), intento.end()));
    auto creado = plataforma::escribir_archivo_nuevo(ruta, bytes);
    if (!creado) return unexpected(creado.error());
    // False means the name was taken, so the next number is tried; a real error has already ended
    // the search.
    if (*creado) return ruta;
  }
  return unexpected(std::string(kDemasiadosArchivos));
}

namespace {

// The file saved under its cleaned name, recorded in the journal either way.
Respuesta guardar_y_anotar(const fs::path& descargas, const std::string& nombre, std::string_view ruta,
                           std::string_view bytes, std::int64_t ms) {
  auto guardado = guardar_sin_pisar(descargas, nombre, bytes);
  if (!guardado) {
    diario_registrar(Nivel::warn, "exportar.no_se_guardo", Json{{"error", guardado.error()}});
    return unexpected(error_no_se_guardo_archivo.respuesta());
  }
  diario_registrar(Nivel::info, "exportar.ok",
                   Json{{"ruta", diario::ruta_para_el_diario(ruta)}, {"bytes", bytes.size()}, {"ms", ms}});
  std::u8string camino = guardado->u8string();
  return Json(std::string(camino.begin(), camino.end()));
}

}  // namespace

Respuesta exportar_a_descargas(std::string_view ruta, std::string_view nombre, const ManejadorAplicacion& app,
                               const std::optional<std::string>& contenido) {
  auto ubicada = ubicar_y_leer_configuracion();
  if (!ubicada) return unexpected(error_configuracion.respuesta());
  const auto& sesion = ubicada->configuracion.sesion;
  if (!sesion) {
    sesion_vencida(app, std::nullopt);
    return unexpected(error_sin_sesion.respuesta());
  }
  auto limpio = limpiar_nombre_de_archivo(nombre);
  if (!limpio) return unexpected(error_nombre_invalido.respuesta());
  auto direccion = url_de_ruta(ubicada->configuracion.urlBackend, ruta);
  if (!direccion) return unexpected(error_peticion_invalida.respuesta());
  fs::path descargas = plataforma::carpeta_de_descargas();
  if (descargas.empty()) return unexpected(error_sin_descargas.respuesta());
  // A file the page built from data it already holds: nothing to fetch.
  if (contenido) return guardar_y_anotar(descargas, *limpio, ruta, *contenido, 0);

  PeticionBackend peticion;
  peticion.direccion = *direccion;
  peticion.metodo = "GET";
  peticion.token = sesion->token;
  peticion.tiempo_limite = kLimiteExportacion;
  peticion.tope_respuesta = kTopeExportacion;
  auto [resultado, ms] = enviar_y_contar(peticion, ruta, app);
  if (std::holds_alternative<FalloLocal>(resultado)) return unexpected(error_exportacion_grande.respuesta());
  if (std::holds_alternative<FalloDeConexion>(resultado)) return unexpected(std::string(sin_conexion));
  const auto& respuesta = std::get<RespuestaBackend>(resultado);
  if (respuesta.estado < 200 || respuesta.estado > 299) return unexpected(respuesta_de_estado(respuesta.estado, respuesta.cuerpo));

  return guardar_y_anotar(descargas, *limpio, ruta, respuesta.cuerpo, ms);
}

}  // namespace vantel
