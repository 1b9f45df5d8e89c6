#include "actualizacion/identidad.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>

#include "base/texto.h"
#include "plataforma/archivos.h"
#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"

namespace vantel {

namespace fs = std::filesystem;

namespace {

std::mutex mutex_motor;
std::string version_motor;  // guarded by mutex_motor

// Random bytes from the system; should that ever fail, an identifier that is merely unlikely to
// repeat still beats none.
std::vector<unsigned char> aleatorios(std::size_t cuantos) {
  if (auto b = plataforma::bytes_aleatorios(cuantos)) return *b;
  std::random_device dispositivo;
  // The clock is mixed in because the standard lets `random_device` be a deterministic generator,
  // which could repeat its values from run to run.
  std::mt19937_64 generador(dispositivo() ^
                            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::vector<unsigned char> b(cuantos);
  for (auto& x : b) x = static_cast<unsigned char>(generador());
  return b;
}

// Two digits per byte, high half first: 0x3f gives "3f", so 6 bytes make 12 digits.
std::string hexadecimal(const std::vector<unsigned char>& bytes) {
  constexpr char digitos[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += digitos[b >> 4];
    s += digitos[b & 0xf];
  }
  return s;
}

constexpr std::string_view arquitectura() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#else
  return "desconocida";
#endif
}

Identidad calcular() {
  std::string motor;
  {
    std::lock_guard cerrojo(mutex_motor);
    motor = version_motor;
  }
  Identidad i;
  fs::path carpeta = plataforma::carpeta_de_configuracion();
  i.instalacion = carpeta.empty() ? "sin-identificar" : identificador_de_instalacion(carpeta);
  i.sesion = identificador_de_ejecucion();
  i.version = std::string(ajustes::como_dato(ajustes::version));
  i.build = std::string(ajustes::build);
  i.so = descripcion_del_sistema(plataforma::version_del_sistema(), motor);
  i.origen = "pc";
  return i;
}

}  // namespace

// A call after the first `identidad` still stores the text, but the record already made does not
// change.
void fijar_version_del_motor(std::string version) {
  std::lock_guard cerrojo(mutex_motor);
  version_motor = std::move(version);
}

const Identidad& identidad() {
  static const Identidad registro = calcular();  // thread-safe one-time initialisation
  return registro;
}

std::string identificador_de_instalacion(const fs::path& carpeta) {
  std::error_code ec;
  fs::create_directories(carpeta, ec);  // a failure shows up below, as a file that cannot be read
  fs::path archivo = carpeta / nombre_archivo_instalacion;
  {
    // The inner block closes the file before the same path is written below.
    std::ifstream f(archivo, std::ios::binary);
    if (f) {
      std::string contenido((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      std::string_view recortado = texto::recortar(contenido);
      // Any text that is not blank is accepted as it stands, without checking for the "van_" form.
      if (!recortado.empty()) return std::string(recortado);
    }
  }
  std::string nuevo = "van_" + hexadecimal(aleatorios(6));
  // Not kept when the folder refuses the write: the identifier is then new at every run.
  (void)plataforma::escribir_archivo_a_disco(archivo, nuevo);
  return nuevo;
}

std::string identificador_de_ejecucion() { return "s_" + hexadecimal(aleatorios(8)); }

std::string descripcion_del_sistema(std::string_view sistema, std::string_view version_del_motor) {
  std::string motor = texto::recortar(version_del_motor).empty() ? std::string("webview?")
                                                                  : std::string(texto::recortar(version_del_motor));
  // Only the first line that says something: a blank line before it is skipped.
  std::string_view resto = sistema;
  std::string_view linea;
  while (!resto.empty()) {
    auto corte = resto.find('\n');
    linea = texto::recortar(resto.substr(0, corte));
    if (!linea.empty()) break;
    resto = corte == std::string_view::npos ? std::string_view() : resto.substr(corte + 1);
  }
#ifdef _WIN32
  // What `cmd /c ver` printed, and the WebView2 runtime; without the former, the system's name.
  if (linea.empty()) return "windows " + std::string(arquitectura()) + " · WebView " + motor;
  return std::string(linea) + " · WebView2 " + motor;
#else
  if (linea.empty()) return "linux " + std::string(arquitectura()) + " · WebKitGTK " + motor;
  return std::string(linea) + " · WebKitGTK " + motor;
#endif
}

void registrar_comandos_identidad(Despachador& d) {
  // This call may be the one that computes the record, and so may read or write the installation
  // file. The run identifier and the origin are left out of the answer.
  d.registrar(Comando{"version_del_programa", Hilo::tarea, {}, [](const Argumentos&, const ManejadorAplicacion&) -> Respuesta {
                        const Identidad& i = identidad();
                        Json r = Json::object();
                        r["version"] = i.version;
                        r["build"] = i.build;
                        r["instalacion"] = i.instalacion;
                        r["so"] = i.so;
                        return r;
                      }});
}

}  // namespace vantel
