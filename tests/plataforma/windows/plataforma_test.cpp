// The platform layer's Windows side, under Wine: child processes, text at the Windows calls,
// files, the single-instance rule, loopback sockets and who listens on a port.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "actualizacion/identidad.h"
#include "apoyo/sin_ventana.h"
#include "plataforma/agregado.h"
#include "plataforma/archivos.h"
#include "plataforma/plataforma.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plataforma::ProcesoVencido;
using plataforma::SalidaProceso;

// Going through `u8string` makes the path read the bytes as UTF-8. A plain narrow string would be
// read in the code page in use, and names such as Peña could come out as others.
fs::path ruta(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string cmd() {
  auto c = plataforma::variable_de_entorno("ComSpec");
  return c ? *c : "cmd.exe";
}

SalidaProceso correr(const std::vector<std::string>& argumentos,
                     const std::vector<std::pair<std::string, std::string>>& entorno = {},
                     std::chrono::milliseconds limite = 20s) {
  auto r = plataforma::ejecutar_proceso(cmd(), argumentos, entorno, limite, 2s);
  // EXPECT is used because ASSERT needs a function that returns void. A failure is recorded here
  // and an empty result returned, so the caller can go on without touching a missing value.
  EXPECT_TRUE(r) << (r ? "" : r.error().texto);
  if (!r) return {};
  auto* s = std::get_if<SalidaProceso>(&*r);
  EXPECT_TRUE(s) << "venció";
  return s ? *s : SalidaProceso{};
}

TEST(PlataformaWindows, ProcesoConSalidasCodigoYEntorno) {
  // The three commands fill one field each: standard output, standard error through `1>&2`, and
  // the exit code. The text is searched for and not compared whole, since `echo` adds a line end.
  auto s = correr({"/c", "echo hola& echo fallo 1>&2& exit /b 7"});
  EXPECT_EQ(s.codigo, 7);
  EXPECT_NE(s.salida.find("hola"), std::string::npos);
  EXPECT_NE(s.errores.find("fallo"), std::string::npos);

  // Added variables override the process's own, whatever their case.
  auto e = correr({"/c", "echo [%VANTEL_PRUEBA%]"}, {{"VANTEL_PRUEBA", "valor con espacios"}});
  EXPECT_NE(e.salida.find("[valor con espacios]"), std::string::npos) << e.salida;
}

TEST(PlataformaWindows, ProgramaInexistenteFallaAlLanzar) {
  auto r = plataforma::ejecutar_proceso("no-existe-este-programa", {}, {}, 5s, 1s);
  ASSERT_FALSE(r);
  // `al_lanzar` sets a program that could not be started apart from one that ran and went wrong.
  EXPECT_TRUE(r.error().al_lanzar);
  EXPECT_FALSE(r.error().texto.empty());
}

TEST(PlataformaWindows, PasadoElLimiteTerminaTodoElArbol) {
  // The child starts a grandchild that would live on; the job ends both, and the grandchild's
  // hold on the output pipe does not keep the call waiting.
  auto inicio = std::chrono::steady_clock::now();
  // Each ping sends 30 requests about a second apart, so waiting for even one of them would take
  // close to 30 s. The bound of 20 s below is far above the 1.5 s limit yet still catches that.
  auto r = plataforma::ejecutar_proceso(cmd(), {"/c", "ping -n 30 127.0.0.1 >nul & ping -n 30 127.0.0.1"}, {}, 1500ms,
                                        500ms);
  auto duracion = std::chrono::steady_clock::now() - inicio;
  ASSERT_TRUE(r);
  EXPECT_TRUE(std::holds_alternative<ProcesoVencido>(*r));
  EXPECT_LT(duracion, 20s);
}

TEST(PlataformaWindows, ArgumentosLleganIntactos) {
  // The simulated adb prints its arguments back in its call log: what it receives is what was given.
  auto carpeta = prueba::CarpetaTemporal();
  std::string registro = carpeta.ruta() + "\\llamadas.jsonl";
  // Windows hands a child one command line that the child splits again, so quoting decides what
  // arrives. These are the hard cases: spaces, inner quotes, a trailing backslash, leading double
  // backslashes, an empty argument and letters outside ASCII.
  std::vector<std::string> args = {"shell", "a b", "con \"comillas\"", "barra\\", "\\\\servidor\\x", "", "Peña ñandú"};
  auto r = plataforma::ejecutar_proceso(VANTEL_CARPETA_BUILD "/tools/adb-simulado/adb-simulado.exe", args,
                                        {{"VANTEL_ADB_LLAMADAS", registro}}, 20s, 2s);
  ASSERT_TRUE(r) << r.error().texto;
  auto* s = std::get_if<SalidaProceso>(&*r);
  ASSERT_TRUE(s);
  std::ifstream f(ruta(registro));
  std::string linea;
  ASSERT_TRUE(std::getline(f, linea)) << s->codigo << " " << s->errores;
  auto j = Json::parse(linea);
  // Comparing the full list also catches an empty argument that was dropped or one that was split
  // in two.
  EXPECT_EQ(j["args"], Json(args));
}

TEST(PlataformaWindows, RutasConLetrasNoAscii) {
  prueba::CarpetaTemporal carpeta;
  fs::path dir = ruta(carpeta.ruta()) / ruta("Peña ñandú");
  fs::create_directories(dir);
  fs::path archivo = dir / ruta("configuración.json");
  ASSERT_TRUE(plataforma::escribir_archivo_a_disco(archivo, "uno"));
  ASSERT_TRUE(fs::exists(archivo));
  fs::path nuevo = dir / ruta("nuevo.tmp");
  auto creado = plataforma::escribir_archivo_nuevo(nuevo, "dos");
  ASSERT_TRUE(creado);
  EXPECT_TRUE(*creado);
  // A name already in use is a successful call that answers false, not an error. The existing
  // content must stay: the file read below holds "dos" and not "tres".
  auto otra_vez = plataforma::escribir_archivo_nuevo(nuevo, "tres");
  ASSERT_TRUE(otra_vez);
  EXPECT_FALSE(*otra_vez) << "the name is taken";
  // The target already exists with "uno" in it, so this checks replacing a file and not just
  // moving one to a free name. The source name must be gone afterwards.
  ASSERT_TRUE(plataforma::reemplazar_archivo(nuevo, archivo));
  std::ifstream f(archivo, std::ios::binary);
  std::string contenido((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(contenido, "dos");
  EXPECT_FALSE(fs::exists(nuevo));
  // The UTF-8 text of the path names the same file.
  EXPECT_EQ(ruta(archivo.string()), archivo);
  std::FILE* leido = plataforma::abrir_para_leer(archivo);
  ASSERT_NE(leido, nullptr);
  std::fclose(leido);
}

TEST(PlataformaWindows, CarpetasYVariablesEnUtf8) {
  prueba::CarpetaTemporal carpeta;
  std::string con_enie = carpeta.ruta() + "\\Peña";
  const std::string antes = plataforma::variable_de_entorno("APPDATA").value_or("");
  setenv("APPDATA", con_enie.c_str(), 1);
  // The destructor puts the variable back even when an ASSERT leaves the test early, so later
  // tests do not see the temporary folder.
  struct Restaurar {
    std::string v;
    ~Restaurar() { setenv("APPDATA", v.c_str(), 1); }
  } restaurar{antes};
  EXPECT_EQ(plataforma::carpeta_de_configuracion(), ruta(con_enie) / "work.dolvar.vantel");
  EXPECT_EQ(plataforma::variable_de_entorno("APPDATA"), con_enie);
  EXPECT_TRUE(plataforma::carpeta_de_registros().string().ends_with("work.dolvar.vantel\\logs"));
  EXPECT_FALSE(plataforma::carpeta_de_descargas().empty());
  auto programa = plataforma::carpeta_del_programa();
  ASSERT_TRUE(programa);
  EXPECT_TRUE(fs::exists(*programa / "vantel_pruebas.exe"));
}

TEST(PlataformaWindows, SistemaEquipoYAzar) {
  EXPECT_NE(plataforma::version_del_sistema().find("Windows"), std::string::npos) << plataforma::version_del_sistema();
  auto equipo = plataforma::nombre_del_equipo();
  ASSERT_TRUE(equipo);
  EXPECT_FALSE(equipo->empty());
  auto a = plataforma::bytes_aleatorios(32), b = plataforma::bytes_aleatorios(32);
  ASSERT_TRUE(a && b);
  // Two draws of 32 bytes match by chance once in 2^256, so equal values would mean the source is
  // not random.
  EXPECT_NE(*a, *b);
  auto adb = plataforma::buscar_en_path("cmd");
  ASSERT_TRUE(adb) << "a bare name gets .exe";
  EXPECT_EQ(adb->extension(), ".exe");
}

TEST(PlataformaWindows, DescripcionDelSistemaDeLaInstalacion) {
  // The system text is trimmed of line ends and spaces. If something is left, it is followed by
  // "WebView2"; if it was empty or blank, a fixed "windows x86_64 · WebView" takes its place. A
  // missing engine version becomes "webview?" in both forms.
  struct Caso {
    const char* sistema;
    const char* motor;
    const char* esperado;
  } casos[] = {
      {"\r\nMicrosoft Windows [Version 10.0.19045.3803]\r\n", "120.0.2210.91",
       "Microsoft Windows [Version 10.0.19045.3803] · WebView2 120.0.2210.91"},
      {"Microsoft Windows [Versión 10.0.22631.2861]", "", "Microsoft Windows [Versión 10.0.22631.2861] · WebView2 webview?"},
      {"", "120.0", "windows x86_64 · WebView 120.0"},
      {" \r\n ", "", "windows x86_64 · WebView webview?"},
  };
  for (const auto& c : casos) EXPECT_EQ(descripcion_del_sistema(c.sistema, c.motor), c.esperado) << c.sistema;
  // What this system says of itself goes in whole.
  std::string ver = plataforma::version_del_sistema();
  EXPECT_NE(descripcion_del_sistema(ver, "1").find(ver + " · WebView2 1"), std::string::npos);
}

TEST(PlataformaWindows, DireccionDeArchivo) {
  // Backslashes become slashes and the drive's colon stays. Other special bytes are escaped one by
  // one: ñ is two bytes in UTF-8, hence %C3%B1, and a literal % becomes %25. An unescaped # or ?
  // would cut the path short, as they begin the fragment and the query of an address.
  struct Caso {
    const char* ruta;
    const char* direccion;
  } casos[] = {
      {"C:\\Users\\Peña\\x 1%.log", "file:///C:/Users/Pe%C3%B1a/x%201%25.log"},
      {"D:\\a#b?c", "file:///D:/a%23b%3Fc"},
      {"\\logs\\vantel-cable.log", "file:///logs/vantel-cable.log"},
  };
  for (const auto& c : casos) EXPECT_EQ(plataforma::direccion_de_archivo(ruta(c.ruta)), c.direccion) << c.ruta;
}

TEST(PlataformaWindows, UnaSolaVezPorCarpeta) {
  prueba::CarpetaTemporal carpeta;
  fs::path dir = ruta(carpeta.ruta()) / ruta("Peña");
  ASSERT_TRUE(plataforma::tomar_carpeta_para_este_proceso(dir));
  // The folder did not exist before, so taking it also has to create it.
  EXPECT_TRUE(fs::is_directory(dir));
  // Taken already (by this process here; by another in real use): refused, and said so. The
  // same folder spelled in other case is the same folder.
  std::string mayusculas = carpeta.ruta() + "\\PEÑA";
  auto otra = plataforma::tomar_carpeta_para_este_proceso(ruta(mayusculas));
  ASSERT_FALSE(otra);
  // `otro` tells "somebody already holds it" apart from other failures to take the folder.
  EXPECT_TRUE(otra.error().otro);
}

TEST(PlataformaWindows, LoopbackYQuienEscucha) {
  auto escucha = plataforma::EscuchaLoopback::abrir(4);
  ASSERT_TRUE(escucha) << escucha.error();
  auto quien = plataforma::quien_escucha_en(escucha->puerto());
  ASSERT_TRUE(quien);
  // Wine's table of listeners names no owner (pid 0): that is the "cannot see" answer. Windows
  // names this process.
  if (quien->pid != 0) {
    EXPECT_EQ(quien->pid, static_cast<int>(GetCurrentProcessId()));
    EXPECT_EQ(quien->programa, "vantel_pruebas");
  } else {
    EXPECT_EQ(quien->programa, "");
  }


  // A client on this computer: one line there, one line back, then an orderly close.
  std::string recibido;
  // The port is copied into the thread, while `recibido` is shared by reference and must not be
  // read before the join.
  std::thread cliente([&recibido, puerto = escucha->puerto()] {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in d{};
    d.sin_family = AF_INET;
    d.sin_port = htons(puerto);
    d.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&d), sizeof d) == 0) {
      send(s, "hola\n", 5, 0);
      char b[64];
      // Reads until `recv` gives 0, the orderly close from the other side, or a negative error;
      // what arrived before that is kept.
      for (int n; (n = recv(s, b, sizeof b, 0)) > 0;) recibido.append(b, static_cast<std::size_t>(n));
    }
    closesocket(s);
  });
  std::optional<plataforma::ConexionTcp> c;
  auto fin = std::chrono::steady_clock::now() + 20s;
  // `aceptar` can succeed with no connection when no client has arrived yet, so it is called
  // repeatedly until one comes or 20 s have passed.
  while (!c && std::chrono::steady_clock::now() < fin) {
    auto a = escucha->aceptar();
    ASSERT_TRUE(a) << a.error();
    c = std::move(*a);
  }
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->bloqueante(5s));
  auto linea = c->leer_linea(1024);
  ASSERT_TRUE(linea) << linea.error();
  EXPECT_EQ(*linea, "hola\n");
  ASSERT_TRUE(c->enviar("chau\n"));
  // The close has to come before the join: the client reads until this side closes, so joining
  // first would wait for a thread that is itself waiting.
  c->cerrar(2s);
  cliente.join();
  EXPECT_EQ(recibido, "chau\n");

  // The port is noted before closing, so the query afterwards asks about the same one.
  std::uint16_t puerto = escucha->puerto();
  escucha->cerrar();
  EXPECT_FALSE(plataforma::quien_escucha_en(puerto)) << "nobody listens there any more";
}

TEST(PlataformaWindows, AgregadoSigueAlArchivoMovido) {
  prueba::CarpetaTemporal carpeta;
  fs::path registro = ruta(carpeta.ruta()) / "cable.log";
  plataforma::ArchivoDeAgregado a(registro);
  // No file exists at the path yet, and that gives an empty answer, not a size of 0. Later answers
  // are the file's size: "uno" and its line end make 4 bytes.
  EXPECT_FALSE(a.revisar());
  ASSERT_TRUE(a.agregar("uno\n"));
  EXPECT_EQ(a.revisar(), 4u);
  ASSERT_TRUE(a.agregar("dos\n"));
  // Moved away while held (the log's rotation): the next write opens a new file at the path.
  fs::rename(registro, ruta(carpeta.ruta()) / "cable.1.log");
  EXPECT_FALSE(a.revisar());
  ASSERT_TRUE(a.agregar("tres\n"));
  EXPECT_EQ(a.revisar(), 5u);
  // The moved file keeps its two lines, 4 + 4 = 8 bytes, so the third went to the new file, whose
  // size is 5, and not through the handle held from before.
  EXPECT_EQ(fs::file_size(ruta(carpeta.ruta()) / "cable.1.log"), 8u);
}

}  // namespace
}  // namespace vantel
