/*
 * Turns free-text entries into journal events and one-line log records, and reads the end of the
 * log back. `anotar` drives the writing side: it takes the time, splits the entry for the journal,
 * then formats the same entry as a line and appends it to the file that `ruta` settled. The
 * commands share that cached path. One mutex guards the file, while splitting, formatting and
 * searching for lines happen outside it.
 */
#include "diario/bitacora.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "base/comandos.h"
#include "base/texto.h"
#include "diario/diario.h"
#include "plataforma/plataforma.h"

namespace vantel {

namespace fs = std::filesystem;

namespace {

// Operator texts of the log commands.
constexpr std::string_view kSinCarpeta = "No se pudo ubicar la carpeta de diagnóstico.";
constexpr std::string_view kNoSeAbrio = "No se pudo abrir la carpeta: ";

// Covers the size test, the rotation, the append and reading, so no line is ever seen half
// written or lost in a rotation. Never held together with the journal lock.
std::mutex& cerrojo_de_bitacora() {
  static std::mutex m;
  return m;
}

bool es_caracter_de_clave(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

namespace bitacora {

std::string normalizar(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  bool blanco_pendiente = false;
  std::size_t pos = 0;
  while (pos < texto.size()) {
    char32_t c = texto::siguiente_punto(texto, pos);
    if (texto::es_blanco(c)) {
      // Blanks are only remembered and get written when a further character arrives: that drops
      // trailing ones, and the empty test drops leading ones. "  a \t b " gives "a b".
      blanco_pendiente = !r.empty();
      continue;
    }
    if (blanco_pendiente) r.push_back(' ');
    blanco_pendiente = false;
    texto::agregar_utf8(r, c);
  }
  return r;
}

// The value is not checked: it may be empty or hold more `=`. So `puerto=` and `a=b=c` are pairs,
// while `=x` and `a-b=1` are free words.
bool es_par(std::string_view palabra) {
  auto igual = palabra.find('=');
  if (igual == std::string_view::npos || igual == 0) return false;
  for (char c : palabra.substr(0, igual)) {
    if (!es_caracter_de_clave(c)) return false;
  }
  return true;
}

EventoDeEntrada evento_de_entrada(std::string_view entrada) {
  std::string limpia = normalizar(entrada);
  auto ps = texto::palabras(limpia);
  // The first word is the event even when it looks like a pair. "usb.alta serie=A1 modo=x=2 cable
  // nuevo" gives the event `usb.alta` and the members serie "A1", modo "x=2" and texto "cable
  // nuevo".
  EventoDeEntrada e{ps.empty() ? std::string("sin-evento") : std::string(ps.front()), Json::object()};
  std::string libres;
  for (std::size_t i = 1; i < ps.size(); ++i) {
    std::string_view p = ps[i];
    if (es_par(p)) {
      auto igual = p.find('=');
      // A repeated key keeps its last value.
      e.datos[std::string(p.substr(0, igual))] = std::string(p.substr(igual + 1));
    } else {
      if (!libres.empty()) libres.push_back(' ');
      libres.append(p);
    }
  }
  if (!libres.empty()) e.datos["texto"] = libres;
  return e;
}

std::string hora_utc(std::chrono::system_clock::time_point cuando) {
  using namespace std::chrono;
  // `floor` rounds towards the past, so the time of day is never negative: 1.5 s before the epoch
  // becomes second -2 of day -1, written 1969-12-31 23:59:58Z.
  auto segundos = floor<seconds>(cuando);
  auto dia = floor<days>(segundos);
  year_month_day fecha{dia};
  hh_mm_ss hora{segundos - dia};
  char b[40];
  std::snprintf(b, sizeof b, "%04d-%02u-%02u %02d:%02d:%02dZ", static_cast<int>(fecha.year()),
                static_cast<unsigned>(fecha.month()), static_cast<unsigned>(fecha.day()),
                static_cast<int>(hora.hours().count()), static_cast<int>(hora.minutes().count()),
                static_cast<int>(hora.seconds().count()));
  return b;
}

std::string linea(std::string_view entrada, std::chrono::system_clock::time_point cuando) {
  std::string l = hora_utc(cuando);
  l += "  ";
  l += normalizar(entrada);
  l += '\n';
  return l;
}

void agregar(const fs::path& archivo, std::string_view texto) {
  std::lock_guard bloqueo(cerrojo_de_bitacora());
  std::error_code ec;
  auto tamano = fs::file_size(archivo, ec);
  // A missing file sets `ec` and skips the move. The test comes before the append, so a log of
  // exactly 524288 bytes still takes one more line; a move replaces the earlier `.1`.
  if (!ec && tamano > tope_de_bytes) {
    fs::path anterior = archivo;
    anterior += ".1";
    fs::rename(archivo, anterior, ec);  // a failed move only means a longer log
  }
  // Declared after the lock, so the stream is closed, and its buffer written out, before another
  // thread can enter.
  std::ofstream f(archivo, std::ios::binary | std::ios::app);
  if (f) f.write(texto.data(), static_cast<std::streamsize>(texto.size()));
}

std::string ultimas_lineas(const fs::path& archivo, std::uint64_t cuantas) {
  if (cuantas == 0) return {};
  std::string contenido;
  {
    std::lock_guard bloqueo(cerrojo_de_bitacora());
    std::ifstream f(archivo, std::ios::binary);
    if (!f) return {};
    std::ostringstream s;
    s << f.rdbuf();
    if (f.bad()) return {};
    contenido = std::move(s).str();
  }
  std::string_view t = contenido;
  // The final line feed ends the last line and must not count as a separator. For "a\nb\nc\n" and
  // 2, the scan from the end meets the second line feed at index 1 and returns "b\nc"; with fewer
  // lines than asked, `inicio` stays 0 and all are returned.
  if (t.ends_with('\n')) t.remove_suffix(1);
  if (t.empty()) return {};
  // The part after the `cuantas`-th line feed from the end holds the lines asked for.
  std::size_t inicio = 0;
  std::uint64_t vistas = 0;
  for (std::size_t pos = t.size(); pos > 0; --pos) {
    if (t[pos - 1] == '\n' && ++vistas == cuantas) {
      inicio = pos;
      break;
    }
  }
  return texto::utf8_con_reemplazo(t.substr(inicio));
}

const std::optional<fs::path>& ruta() {
  // The static also keeps a failure: if the folder is unusable at the first call, nullopt stands
  // until the process ends.
  static const std::optional<fs::path> r = []() -> std::optional<fs::path> {
    fs::path carpeta = plataforma::carpeta_de_registros();
    if (carpeta.empty()) return std::nullopt;
    std::error_code ec;
    fs::create_directories(carpeta, ec);
    if (!fs::is_directory(carpeta, ec)) return std::nullopt;
    return carpeta / nombre_del_archivo;
  }();
  return r;
}

}  // namespace bitacora

void anotar(Nivel nivel, std::string_view entrada) {
  try {
    // Taken first, so the line carries the moment of the call and not the end of the journal's
    // disk work.
    auto cuando = std::chrono::system_clock::now();
    auto evento = bitacora::evento_de_entrada(entrada);
    diario_registrar(nivel, evento.evento, evento.datos);
    // Built before the lock is taken; the level is not written to the file.
    std::string l = bitacora::linea(entrada, cuando);
    if (const auto& r = bitacora::ruta()) bitacora::agregar(*r, l);
  } catch (...) {
    // Noting an entry never fails the work it describes.
  }
}

void registrar_comandos_bitacora(Despachador& d) {
  d.registrar({"leer_bitacora", Hilo::tarea, {{"lineas", Tipo::entero_no_negativo, false}},
               [](const Argumentos& a, const ManejadorAplicacion&) -> Respuesta {
                 const auto& r = bitacora::ruta();
                 // With no folder, reading answers an empty text, while the other two commands
                 // answer an error.
                 if (!r) return Json("");
                 return Json(bitacora::ultimas_lineas(*r, a.entero_opcional("lineas").value_or(bitacora::lineas_por_defecto)));
               }});
  d.registrar({"ruta_bitacora", Hilo::tarea, {},
               [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                 const auto& r = bitacora::ruta();
                 if (!r) return unexpected(std::string(kSinCarpeta));
                 return Json(r->string());
               }});
  d.registrar({"abrir_bitacora", Hilo::tarea, {},
               [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                 const auto& r = bitacora::ruta();
                 if (!r) return unexpected(std::string(kSinCarpeta));
                 if (auto hecho = plataforma::mostrar_en_carpeta(*r); !hecho) {
                   return unexpected(std::string(kNoSeAbrio) + hecho.error());
                 }
                 return Json(nullptr);
               }});
}

}  // namespace vantel
