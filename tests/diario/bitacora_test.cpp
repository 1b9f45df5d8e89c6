// The cable log: entries and their journal events, the line format, rotation by size, the last
// lines, many writers at once, and its three commands through the real program.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "apoyo/sin_ventana.h"
#include "diario/bitacora.h"
#include "plataforma/plataforma.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using prueba::CarpetaTemporal;
using prueba::ProcesoSinVentana;

// Covers the cable log in layers, from its text functions up to the running program. The text
// tests turn literals into events and lines. The file tests seed a log in a temporary folder, then
// compare what appending and reading back give. The command tests start the real program with its
// data folder pointed at a temporary one and write the log it will read. The helpers work on whole
// files in binary, so sizes and invalid bytes arrive as they are on disk.
std::string leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces the whole content. The stream closes on return, so the bytes are in the file before the
// caller asks for its size or another process reads it.
void escribir(const fs::path& p, const std::string& contenido) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << contenido;
}

// Both ends are included: 48 to 50 gives three lines. The last line also ends in a line feed,
// which the reading side leaves out, so callers drop one character before comparing.
std::string lineas_numeradas(int desde, int hasta) {
  std::string r;
  for (int i = desde; i <= hasta; ++i) r += "2026-03-07 14:05:09Z  prueba.linea n=" + std::to_string(i) + "\n";
  return r;
}

// The result counts from the Unix epoch in UTC, so the time zone of the machine does not change
// the expected texts.
std::chrono::system_clock::time_point en(int y, unsigned mes, unsigned d, int h, int m, int s, int ms = 0) {
  using namespace std::chrono;
  return sys_days{year{y} / month{mes} / day{d}} + hours{h} + minutes{m} + seconds{s} + milliseconds{ms};
}

// The first word names the event. Each later word becomes a pair, split at its first equals sign,
// or joins the free words under texto. In these cases a key of ASCII letters, digits or
// underscores makes a pair, while a-b, año and an empty key leave the word free.
TEST(EventoDeEntrada, ParesYPalabrasLibres) {
  struct Caso {
    const char* entrada;
    const char* evento;
    const char* datos;  // compact JSON, members in order
  } casos[] = {
      {"adb.arranque ok=false version= causa=puerto detalle=otro programa", "adb.arranque",
       R"({"ok":"false","version":"","causa":"puerto","detalle":"otro","texto":"programa"})"},
      {"", "sin-evento", "{}"},
      {" \t\r\n\u3000 ", "sin-evento", "{}"},
      {"alta.limpieza", "alta.limpieza", "{}"},
      {"x a-b=c", "x", R"({"texto":"a-b=c"})"},
      {"x x=y=z", "x", R"({"x":"y=z"})"},
      {"x =x", "x", R"({"texto":"=x"})"},
      {"x = a", "x", R"({"texto":"= a"})"},
      {"x clave_2=v Mayus=1", "x", R"({"clave_2":"v","Mayus":"1"})"},
      {"x año=2026", "x", R"({"texto":"año=2026"})"},
      // A later pair with the same key replaces the earlier one; free words keep their order.
      {"x k=1 uno k=2 dos  tres", "x", R"({"k":"2","texto":"uno dos tres"})"},
      // Numbers stay texts.
      {"agente.version n=42", "agente.version", R"({"n":"42"})"},
      // The first word is the name even when it looks like a pair.
      {"a=b c=d", "a=b", R"({"c":"d"})"},
      // A line break inside a value splits it like any white space.
      {"adb.arranque detalle=uno\ndos", "adb.arranque", R"({"detalle":"uno","texto":"dos"})"},
      {"x\u00a0k=v", "x", R"({"k":"v"})"},
      // Free words win over a pair named texto.
      {"x texto=a b", "x", R"({"texto":"b"})"},
      {"x texto=a", "x", R"({"texto":"a"})"},
  };
  for (const auto& c : casos) {
    auto e = bitacora::evento_de_entrada(c.entrada);
    EXPECT_EQ(e.evento, c.evento) << c.entrada;
    // Comparing the written JSON also fixes the member order and the value types: ok=false must
    // come out as the text "false", not as a boolean.
    EXPECT_EQ(escribir_json(e.datos), c.datos) << c.entrada;
  }
}

// The byte FF can never occur in UTF-8. It becomes U+FFFD, written EF BF BD, and the rest of the
// value stays.
TEST(EventoDeEntrada, BytesInvalidosNoRompenElEvento) {
  auto e = bitacora::evento_de_entrada("x detalle=a\xff");
  EXPECT_EQ(e.datos["detalle"], "a\xEF\xBF\xBD");
}

TEST(LineaDeBitacora, FormatoYNormalizacion) {
  // The 999 milliseconds must be cut, not rounded: the expected second is still 09.
  auto t = en(2026, 3, 7, 14, 5, 9, 999);
  EXPECT_EQ(bitacora::linea("adb.arranque ok=true version=41 causa= detalle=", t),
            "2026-03-07 14:05:09Z  adb.arranque ok=true version=41 causa= detalle=\n");
  // An empty entry still gives a full line: the time, both separating spaces and the line feed.
  EXPECT_EQ(bitacora::linea("", t), "2026-03-07 14:05:09Z  \n");
  // White space at the ends goes and each inner run becomes one space. A line break inside a value
  // therefore cannot turn one entry into two lines.
  EXPECT_EQ(bitacora::linea("  alta.boleto \t detalle=uno\r\ndos\n\n", t), "2026-03-07 14:05:09Z  alta.boleto detalle=uno dos\n");
  // The Unicode line separator and the no-break and ideographic spaces count as white space too.
  // The literal is split before the e because a hex escape would otherwise take it as another
  // digit.
  EXPECT_EQ(bitacora::linea("a\u2028b\u00a0\u00a0c\u3000d\x0b" "e", t), "2026-03-07 14:05:09Z  a b c d e\n");
  // C3 opens a two-byte sequence that the parenthesis cannot continue, so only C3 is replaced and
  // the parenthesis survives.
  EXPECT_EQ(bitacora::linea("mal\xc3(", t), "2026-03-07 14:05:09Z  mal\xEF\xBF\xBD(\n");

  struct Caso {
    std::chrono::system_clock::time_point t;
    const char* hora;
  } horas[] = {
      {en(1970, 1, 1, 0, 0, 0), "1970-01-01 00:00:00Z"},
      {en(2001, 2, 3, 4, 5, 6, 500), "2001-02-03 04:05:06Z"},
      {en(2024, 2, 29, 23, 59, 59, 999), "2024-02-29 23:59:59Z"},
      {en(2026, 12, 31, 12, 0, 0), "2026-12-31 12:00:00Z"},
  };
  // The leap day case ends at 23:59:59.999, where rounding up would move the text to the first of
  // March.
  for (const auto& c : horas) EXPECT_EQ(bitacora::hora_utc(c.t), c.hora);
}

// The size is checked before the write and must be strictly greater than the limit to rotate. A
// log can thus end up longer than the limit by the line that was added.
TEST(ArchivoDeBitacora, RotaSoloPorEncimaDelTope) {
  CarpetaTemporal tmp;
  fs::path log = fs::path(tmp.ruta()) / "vantel-cable.log";
  fs::path anterior = fs::path(tmp.ruta()) / "vantel-cable.log.1";
  const std::string nueva = "2026-03-07 14:05:09Z  prueba.nueva\n";

  // At exactly the limit the line is appended.
  escribir(log, std::string(bitacora::tope_de_bytes, 'a'));
  bitacora::agregar(log, nueva);
  EXPECT_FALSE(fs::exists(anterior));
  EXPECT_EQ(fs::file_size(log), bitacora::tope_de_bytes + nueva.size());

  // One byte more and the file is moved aside first, replacing an older one.
  escribir(anterior, "viejo\n");
  escribir(log, std::string(bitacora::tope_de_bytes + 1, 'b'));
  bitacora::agregar(log, nueva);
  EXPECT_EQ(leer(log), nueva);
  // The exact size shows that the old log was moved whole and took the place of "viejo" instead of
  // being added to it.
  EXPECT_EQ(fs::file_size(anterior), bitacora::tope_de_bytes + 1);

  // A missing file is created.
  fs::remove(log);
  bitacora::agregar(log, nueva);
  EXPECT_EQ(leer(log), nueva);
}

// The last lines come back joined by line feeds but without a final one, and a missing file reads
// as empty text.
TEST(ArchivoDeBitacora, UltimasLineas) {
  CarpetaTemporal tmp;
  fs::path log = fs::path(tmp.ruta()) / "vantel-cable.log";
  EXPECT_EQ(bitacora::ultimas_lineas(log, 200), "");  // no file yet

  escribir(log, lineas_numeradas(1, 50));
  std::string todas = lineas_numeradas(1, 50);
  todas.pop_back();
  // Asking for 49 of 50 lines drops just the first. The largest 64-bit count must act like "all of
  // them", so arithmetic on the count must not wrap around.
  struct Caso {
    std::uint64_t cuantas;
    std::string esperado;
  } casos[] = {
      {0, ""},
      {1, "2026-03-07 14:05:09Z  prueba.linea n=50"},
      {3, lineas_numeradas(48, 50).substr(0, lineas_numeradas(48, 50).size() - 1)},
      {49, todas.substr(todas.find('\n') + 1)},
      {50, todas},
      {bitacora::lineas_por_defecto, todas},
      {UINT64_MAX, todas},
  };
  for (const auto& c : casos) EXPECT_EQ(bitacora::ultimas_lineas(log, c.cuantas), c.esperado) << c.cuantas;

  // A last line cut short (no line feed) still counts; invalid bytes are replaced.
  escribir(log, "uno\ndos\ntr\xffs");
  // The unfinished third line takes one of the two places asked for, which leaves the other to
  // "dos".
  EXPECT_EQ(bitacora::ultimas_lineas(log, 2), "dos\ntr\xEF\xBF\xBDs");
  escribir(log, "");
  EXPECT_EQ(bitacora::ultimas_lineas(log, 5), "");
  // The older file is never read.
  escribir(log, "");
  escribir(fs::path(tmp.ruta()) / "vantel-cable.log.1", "anterior\n");
  EXPECT_EQ(bitacora::ultimas_lineas(log, 5), "");
}

// Sixteen writers add 500 lines each, 8000 in all. With 115 to 118 bytes a line that is about 937
// KB, which must pass the size limit once but not twice: a second rotation would replace the older
// file and its lines would be missing from the counts below.
TEST(ArchivoDeBitacora, MuchosHilosNoMezclanNiPierdenLineas) {
  CarpetaTemporal tmp;
  fs::path log = fs::path(tmp.ruta()) / "vantel-cable.log";
  constexpr int kHilos = 16, kPorHilo = 500;
  // Long enough lines that the file rotates once while the writers run.
  const std::string relleno(60, 'r');
  auto hora = en(2026, 3, 7, 14, 5, 9);
  {
    // A jthread joins when destroyed, so leaving this block waits for every writer before the
    // files are read.
    std::vector<std::jthread> hilos;
    for (int h = 0; h < kHilos; ++h) {
      // The thread number is copied because the loop goes on changing it. The rest is captured by
      // reference and outlives the threads.
      hilos.emplace_back([&, h] {
        for (int n = 0; n < kPorHilo; ++n) {
          std::string entrada = "prueba.hilos hilo=" + std::to_string(h) + " n=" + std::to_string(n) + " relleno=" + relleno;
          bitacora::agregar(log, bitacora::linea(entrada, hora));
        }
      });
    }
  }
  fs::path anterior = log;
  // Adds the suffix to the file name itself; joining with a slash would name an entry inside the
  // log.
  anterior += ".1";
  ASSERT_TRUE(fs::exists(anterior));
  std::string todo = leer(anterior) + leer(log);
  std::regex forma("2026-03-07 14:05:09Z  prueba\\.hilos hilo=([0-9]+) n=([0-9]+) relleno=r{60}");
  std::set<std::pair<int, int>> vistas;
  std::istringstream s(todo);
  std::string l;
  int total = 0;
  while (std::getline(s, l)) {
    std::smatch m;
    // The whole line must fit the pattern, so two writes mixed into one line fail here.
    ASSERT_TRUE(std::regex_match(l, m, forma)) << l;
    vistas.emplace(std::stoi(m[1]), std::stoi(m[2]));
    ++total;
  }
  EXPECT_EQ(total, kHilos * kPorHilo);
  // The total alone would miss a lost line made up for by a repeated one; the set of distinct
  // pairs catches that.
  EXPECT_EQ(vistas.size(), static_cast<std::size_t>(kHilos * kPorHilo));
  // getline also accepts a last line without its line feed, so the ending needs its own check.
  EXPECT_TRUE(todo.ends_with('\n'));
}

// Writes to the log path of this test process, which may already hold other lines, so only the
// last one is compared. The time is the real one and is matched by shape. The level passed in does
// not appear in the line.
TEST(Anotar, EscribeUnaLineaEnLaBitacoraDeLaCorrida) {
  const auto& ruta = bitacora::ruta();
  ASSERT_TRUE(ruta.has_value());
  EXPECT_EQ(ruta->filename(), "vantel-cable.log");
  EXPECT_TRUE(fs::is_directory(ruta->parent_path()));
  anotar(Nivel::warn, "adb.arranque ok=false version= causa=puerto\ndetalle=otro  programa marca=3b9f");
  std::string ultima = bitacora::ultimas_lineas(*ruta, 1);
  std::regex forma("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}Z  "
                   "adb\\.arranque ok=false version= causa=puerto detalle=otro programa marca=3b9f");
  EXPECT_TRUE(std::regex_match(ultima, forma)) << ultima;
}

// ---- The commands, through the real program ----

fs::path ruta_en(const CarpetaTemporal& datos) {
  // Must match the path the program builds under XDG_DATA_HOME, because the tests put a log here
  // for it to read.
  return fs::path(datos.ruta()) / "work.dolvar.vantel" / "logs" / "vantel-cable.log";
}

// One process serves all the calls while the file changes under it, so each read has to go back to
// the disk. An answer holds either "resultado" or "fallo".
TEST(ComandosDeBitacora, RutaYUltimasLineas) {
  CarpetaTemporal datos;
  ProcesoSinVentana p({"--sin-vigilante"}, {{"XDG_DATA_HOME", datos.ruta()}});
  auto r = p.llamar("ruta_bitacora");
  ASSERT_TRUE(r.contains("resultado")) << r;
  EXPECT_EQ(r["resultado"], ruta_en(datos).string());
  EXPECT_TRUE(fs::is_directory(ruta_en(datos).parent_path()));  // made even before any line

  EXPECT_EQ(p.llamar("leer_bitacora")["resultado"], "");  // no file yet

  std::string cincuenta = lineas_numeradas(1, 50);
  escribir(ruta_en(datos), cincuenta);
  cincuenta.pop_back();
  EXPECT_EQ(p.llamar("leer_bitacora")["resultado"], cincuenta);

  std::string muchas = lineas_numeradas(1, 250);
  escribir(ruta_en(datos), muchas);
  // Of 250 lines, the default of 200 leaves 51 to 250, and asking for 50 leaves 201 to 250.
  std::string ultimas_200 = lineas_numeradas(51, 250);
  ultimas_200.pop_back();
  std::string ultimas_50 = lineas_numeradas(201, 250);
  ultimas_50.pop_back();
  EXPECT_EQ(p.llamar("leer_bitacora")["resultado"], ultimas_200);
  // An explicit null counts the same as leaving the argument out.
  EXPECT_EQ(p.llamar("leer_bitacora", {{"lineas", nullptr}})["resultado"], ultimas_200);
  EXPECT_EQ(p.llamar("leer_bitacora", {{"lineas", 50}})["resultado"], ultimas_50);
  EXPECT_EQ(p.llamar("leer_bitacora", {{"lineas", 0}})["resultado"], "");

  // Only whole numbers from zero up are accepted: 2.5 is not cut to 2 and the text "5" is not
  // converted. The message has to name the argument.
  for (const Json& malo : {Json(-1), Json("5"), Json(2.5), Json(true)}) {
    auto f = p.llamar("leer_bitacora", {{"lineas", malo}});
    ASSERT_TRUE(f.contains("fallo")) << malo;
    EXPECT_NE(f["fallo"].get<std::string>().find("`lineas`"), std::string::npos) << f;
  }
  EXPECT_EQ(p.cerrar(), 0);
}

// Asking for the path or opening the folder fails with the same message, but reading answers empty
// text, just as it does for a missing log.
TEST(ComandosDeBitacora, SinCarpetaNoHayBitacora) {
  CarpetaTemporal tmp;
  // The data folder is a file: the log folder cannot be made.
  fs::path archivo = fs::path(tmp.ruta()) / "no-es-carpeta";
  // No folder can be created below a regular file, whatever the user's permissions, so the failure
  // does not depend on who runs the test.
  escribir(archivo, "x");
  ProcesoSinVentana p({"--sin-vigilante"}, {{"XDG_DATA_HOME", archivo.string()}});
  EXPECT_EQ(p.llamar("ruta_bitacora")["fallo"], "No se pudo ubicar la carpeta de diagnóstico.");
  EXPECT_EQ(p.llamar("abrir_bitacora")["fallo"], "No se pudo ubicar la carpeta de diagnóstico.");
  EXPECT_EQ(p.llamar("leer_bitacora")["resultado"], "");
  EXPECT_EQ(p.cerrar(), 0);
}

// The file manager is given the log file as an address; a comma would split dbus-send's array.
TEST(ComandosDeBitacora, DireccionDelArchivoParaElGestor) {
  // Each UTF-8 byte outside ASCII is escaped on its own, so é gives %C3%A9, while slashes stay. A
  // bare # or ? would start a fragment or a query and cut the path short.
  const std::pair<const char*, const char*> casos[] = {
      {"/home/ana/.local/share/work.dolvar.vantel/logs/vantel-cable.log",
       "file:///home/ana/.local/share/work.dolvar.vantel/logs/vantel-cable.log"},
      {"/home/Pérez, Ana/x 1%.log", "file:///home/P%C3%A9rez%2C%20Ana/x%201%25.log"},
      {"/a#b?c", "file:///a%23b%3Fc"},
  };
  for (const auto& [ruta, direccion] : casos) EXPECT_EQ(plataforma::direccion_de_archivo(ruta), direccion) << ruta;
}

TEST(ComandosDeBitacora, AbrirLaCarpeta) {
  CarpetaTemporal datos, bin;
  fs::path anotado = fs::path(bin.ruta()) / "abierto.txt";
  fs::path opener = fs::path(bin.ruta()) / "xdg-open";
  escribir(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + anotado.string() + ".tmp' && /bin/mv '" + anotado.string() +
                       ".tmp' '" + anotado.string() + "'\n");
  fs::permissions(opener, fs::perms::owner_all);
  {
    // No file manager on the session bus: the folder is opened with the default program.
    ProcesoSinVentana p({"--sin-vigilante"}, {{"XDG_DATA_HOME", datos.ruta()}, {"PATH", bin.ruta()}});
    auto r = p.llamar("abrir_bitacora");
    ASSERT_TRUE(r.contains("resultado")) << r;
    EXPECT_TRUE(r["resultado"].is_null());
    // The opener is a separate process and may finish after the command has answered, hence the
    // wait of up to ten seconds.
    auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(anotado) && std::chrono::steady_clock::now() < hasta) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One line means one argument: the folder, not the log file inside it.
    EXPECT_EQ(leer(anotado), ruta_en(datos).parent_path().string() + "\n");
    EXPECT_EQ(p.cerrar(), 0);
  }
  {
    CarpetaTemporal vacia;
    // PATH now points to an empty folder, so no opener can be found and the command has to report
    // a failure.
    ProcesoSinVentana p({"--sin-vigilante"}, {{"XDG_DATA_HOME", datos.ruta()}, {"PATH", vacia.ruta()}});
    auto f = p.llamar("abrir_bitacora");
    ASSERT_TRUE(f.contains("fallo")) << f;
    std::string texto = f["fallo"];
    EXPECT_TRUE(texto.starts_with("No se pudo abrir la carpeta: ")) << texto;
    // Some cause must follow the fixed words; its text is left open.
    EXPECT_GT(texto.size(), std::string("No se pudo abrir la carpeta: ").size());
    EXPECT_EQ(p.cerrar(), 0);
  }
}

}  // namespace
}  // namespace vantel
