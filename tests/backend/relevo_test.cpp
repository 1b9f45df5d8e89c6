// The API relay and the export to Downloads, through the headless program against the stand-in
// backend; the file-name rules and the no-overwrite save also directly.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "apoyo/backend_simulado.h"
#include "apoyo/sin_ventana.h"
#include "backend/descargas.h"
#include "backend/relevo.h"

namespace vantel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using prueba::BackendSimulado;
using prueba::CarpetaTemporal;
using prueba::EntornoDePrueba;
using prueba::ProcesoSinVentana;
using prueba::RespuestaSimulada;

constexpr const char* kRutaRechazada =
    R"({"error":"peticion_invalida","mensaje":"No se pudo hacer. Cerrá Vantel y volvé a abrirlo; si sigue igual, avisale a Dolvar."})";
constexpr const char* kPeticionLocal =
    R"({"error":"peticion_invalida","mensaje":"No se pudo hacer. Volvé a intentar; si sigue igual, avisale a Dolvar."})";
constexpr const char* kRutaReservada =
    R"({"error":"ruta_reservada","mensaje":"Para entrar o registrar tu empresa usá la pantalla de entrar."})";
constexpr std::size_t MiB = 1048576;

RespuestaSimulada respuesta(int estado, std::string cuerpo) {
  RespuestaSimulada r;
  r.estado = estado;
  r.cuerpo = std::move(cuerpo);
  return r;
}

std::string leer_archivo(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::set<std::string> nombres_en(const fs::path& carpeta) {
  std::set<std::string> r;
  if (!fs::exists(carpeta)) return r;
  for (const auto& e : fs::directory_iterator(carpeta)) r.insert(e.path().filename().string());
  return r;
}

// The stand-in, a signed-in configuration (token valid in the stand-in) and the program.
struct Escena {
  BackendSimulado backend;
  EntornoDePrueba entorno;
  std::string token;
  std::unique_ptr<ProcesoSinVentana> programa;

  explicit Escena(bool con_sesion = true) {
    if (con_sesion) token = backend.abrir_sesion("u-ana", "n-ana");
    entorno.configurar(backend.url(), con_sesion ? std::optional(token) : std::nullopt);
    programa = std::make_unique<ProcesoSinVentana>(std::vector<std::string>{"--sin-vigilante"}, entorno.variables());
  }
  Json llamar(const std::string& comando, const Json& argumentos, std::chrono::milliseconds espera = 20s) {
    return programa->llamar(comando, argumentos, espera);
  }
  bool hay_sesion() const { return entorno.leer_configuracion()->contains("sesion"); }
};

TEST(PeticionApi, RelevaMetodoCuerpoYCredencial) {
  Escena e;
  auto r = e.llamar("peticion_api", {{"ruta", "/api/eco/a?x=1"}, {"metodo", "patch"}, {"cuerpo", R"({"b": 2})"}});
  ASSERT_TRUE(r.contains("resultado")) << r.dump();
  EXPECT_EQ(escribir_json(r["resultado"]),
            R"({"estado":200,"cuerpo":"{\"metodo\":\"PATCH\",\"destino\":\"/api/eco/a?x=1\",\"cuerpo\":\"{\\\"b\\\": 2}\"}"})");
  auto pedido = e.backend.pedidos().at(0);
  EXPECT_EQ(pedido.token(), e.token);
  EXPECT_EQ(pedido.cabecera("content-type"), "application/json");

  // No method: GET, no body, no Content-Type.
  r = e.llamar("peticion_api", {{"ruta", "/api/eco"}, {"metodo", nullptr}, {"cuerpo", nullptr}});
  EXPECT_EQ(leer_json(r["resultado"]["cuerpo"].get<std::string>()).value()["metodo"], "GET");
  pedido = e.backend.pedidos().at(1);
  EXPECT_FALSE(pedido.cabecera("content-type"));
  EXPECT_TRUE(pedido.cuerpo.empty());

  // Every status is a reply for the page to read.
  for (int estado : {404, 409, 500}) {
    r = e.llamar("peticion_api", {{"ruta", "/api/estado/" + std::to_string(estado)}, {"metodo", "DELETE"}});
    EXPECT_EQ(r["resultado"]["estado"], estado) << r.dump();
  }
  EXPECT_TRUE(e.hay_sesion());
}

TEST(PeticionApi, RutasRechazadasYReservadas) {
  Escena e;
  struct Caso {
    const char* ruta;
    const char* metodo;
    const char* fallo;
  } casos[] = {
      {"/api/auth/entrar/", "POST", kRutaReservada},
      {"/api/Registro", "POST", kRutaReservada},
      {"/api/auth/CAMBIAR-negocio", "POST", kRutaReservada},
      {"/api/eco/../registro", "POST", kRutaReservada},
      {"/api/auth/entr%61r", "POST", kRutaReservada},
      {"/api/registro?x=1", "POST", kRutaReservada},
      {"/API/registro", "POST", kRutaRechazada},
      {"/otra/cosa", "GET", kRutaRechazada},
      {"/api", "GET", kRutaRechazada},
      {"api/eco", "GET", kRutaRechazada},
      {"//otro.host/api/eco", "GET", kRutaRechazada},
      {"/api/eco\\x", "GET", kRutaRechazada},
      {"/api/eco x", "GET", kRutaRechazada},
      {"/api/eco", "TRACE", kPeticionLocal},
  };
  for (const auto& c : casos)
    EXPECT_EQ(e.llamar("peticion_api", {{"ruta", c.ruta}, {"metodo", c.metodo}})["fallo"], c.fallo) << c.ruta;
  EXPECT_TRUE(e.backend.pedidos().empty());

  // The session routes that hand out no token are relayed.
  auto yo = e.llamar("peticion_api", {{"ruta", "/api/auth/yo"}});
  EXPECT_EQ(yo["resultado"]["estado"], 200) << yo.dump();
  auto salir = e.llamar("peticion_api", {{"ruta", "/api/auth/salir"}, {"metodo", "post"}});
  EXPECT_EQ(salir["resultado"]["estado"], 204) << salir.dump();
  EXPECT_EQ(e.backend.tokens_cerrados(), std::vector<std::string>{e.token});
}

// Whatever route answers with the session token, the page gets the answer without it.
TEST(PeticionApi, ElTokenDeLaSesionNoLlegaALaPagina) {
  Escena e;
  e.backend.fijar("GET", "/api/auth/yo",
                  respuesta(200, R"({"token":")" + e.token + R"(","usuario":{"id":"u-ana","sesiones":[")" + e.token +
                                     R"(","otra"]},"nota":"Bearer )" + e.token + R"("})"));
  e.backend.fijar("GET", "/api/texto", respuesta(200, "clave=" + e.token + ";"));
  e.backend.fijar("GET", "/api/otro", respuesta(200, R"({"token":"de-otra-cosa"})"));

  auto yo = e.llamar("peticion_api", {{"ruta", "/api/auth/yo"}});
  ASSERT_TRUE(yo.contains("resultado")) << yo.dump();
  EXPECT_EQ(yo["resultado"]["cuerpo"], R"({"usuario":{"id":"u-ana","sesiones":[null,"otra"]},"nota":"Bearer "})");
  auto texto = e.llamar("peticion_api", {{"ruta", "/api/texto"}});
  EXPECT_EQ(texto["resultado"]["cuerpo"], "clave=;");
  // Another value that happens to be called token is not the session's: it stays.
  auto otro = e.llamar("peticion_api", {{"ruta", "/api/otro"}});
  EXPECT_EQ(otro["resultado"]["cuerpo"], R"({"token":"de-otra-cosa"})");
}

// The backend may spell the token with escapes (\u0074...), which the page's parser turns back
// into the token: the scrub reads the answer as the page will.
TEST(PeticionApi, ElTokenEscritoConEscapesTampocoLlega) {
  Escena e;
  auto escapado = [](const std::string& t, bool todo) {
    static constexpr char cifras[] = "0123456789abcdef";
    std::string r;
    for (std::size_t i = 0; i < t.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(t[i]);
      if (todo || i % 2 == 0) r += std::string("\\u00") + cifras[c >> 4] + cifras[c & 15];
      else r.push_back(t[i]);
    }
    return r;
  };
  const std::string todo = escapado(e.token, true), mitad = escapado(e.token, false);
  const std::string hondo = std::string(600, '[') + "\"" + todo + "\"" + std::string(600, ']');
  struct Caso {
    const char* ruta;
    std::string cuerpo;
    std::string limpio;
  } casos[] = {
      {"/api/a", R"({"token":")" + todo + R"(","id":"u-ana"})", R"({"id":"u-ana"})"},
      {"/api/b", R"({"sesiones":[")" + mitad + R"(","otra"],"nota":"Bearer )" + todo + R"("})",
       R"({"sesiones":[null,"otra"],"nota":"Bearer "})"},
      {"/api/c", R"({")" + todo + R"(":1})", R"({"":1})"},
      // Bytes that are not UTF-8 do not keep the body from being read as the page reads it.
      {"/api/d", "{\"token\":\"" + todo + "\",\"x\":\"\xff\"}", "{\"x\":\"\xef\xbf\xbd\"}"},
      // Too deep for this program's reader: nothing of it is relayed.
      {"/api/e", hondo, ""},
  };
  for (const Caso& c : casos) e.backend.fijar("GET", c.ruta, respuesta(200, c.cuerpo));
  for (const Caso& c : casos) {
    auto r = e.llamar("peticion_api", {{"ruta", c.ruta}});
    ASSERT_TRUE(r.contains("resultado")) << c.ruta << ": " << r.dump();
    EXPECT_EQ(r["resultado"]["cuerpo"], c.limpio) << c.ruta;
  }
}

TEST(PeticionApi, UnRechazoDeSesionAvisaYIgualContesta) {
  Escena e;
  e.backend.fijar("GET", "/api/empleados", respuesta(401, R"({"error":"sin_sesion"})"));
  auto r = e.llamar("peticion_api", {{"ruta", "/api/empleados"}});
  // The event came out before the reply, and the session was already gone.
  EXPECT_EQ(e.programa->eventos("sesion-vencida").size(), 1u);
  EXPECT_EQ(escribir_json(r["resultado"]), R"({"estado":401,"cuerpo":"{\"error\":\"sin_sesion\"}"})");
  EXPECT_FALSE(e.hay_sesion());
  EXPECT_EQ(e.programa->eventos("sesion-vencida").at(0)["datos"], nullptr);

  // Without a session the request goes out bare; the backend decides.
  r = e.llamar("peticion_api", {{"ruta", "/api/protegida"}});
  EXPECT_EQ(r["resultado"]["estado"], 401);
  EXPECT_FALSE(e.backend.pedidos().back().cabecera("authorization"));
  EXPECT_EQ(e.programa->eventos("sesion-vencida", 200ms).size(), 2u);
}

TEST(PeticionApi, TopeDeVeinteMegas) {
  Escena e;
  RespuestaSimulada justa, pasada;
  justa.bytes_generados = 20 * MiB;
  pasada.bytes_generados = 20 * MiB + 1;
  e.backend.fijar("GET", "/api/justa", justa);
  e.backend.fijar("GET", "/api/pasada", pasada);
  auto r = e.llamar("peticion_api", {{"ruta", "/api/justa"}});
  ASSERT_TRUE(r.contains("resultado"));
  EXPECT_EQ(r["resultado"]["cuerpo"].get<std::string>().size(), 20 * MiB);
  EXPECT_EQ(e.llamar("peticion_api", {{"ruta", "/api/pasada"}})["fallo"], kPeticionLocal);
}

TEST(PeticionApi, CuerpoQueNoEsUtf8SeReemplaza) {
  Escena e;
  e.backend.fijar("GET", "/api/raro", respuesta(200, "a\xff" "b\xc3"));
  auto r = e.llamar("peticion_api", {{"ruta", "/api/raro"}});
  EXPECT_EQ(r["resultado"]["cuerpo"], "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(PeticionApi, SinConexion) {
  EntornoDePrueba entorno;
  {
    BackendSimulado apagado;
    entorno.configurar(apagado.url(), std::string("tok"));
  }
  ProcesoSinVentana programa({"--sin-vigilante"}, entorno.variables());
  EXPECT_EQ(programa.llamar("peticion_api", {{"ruta", "/api/eco"}})["fallo"], "sin-conexion");
  EXPECT_EQ(programa.llamar("exportar_a_descargas", {{"ruta", "/api/archivo"}, {"nombre", "a.pdf"}})["fallo"],
            "sin-conexion");
  EXPECT_TRUE(entorno.leer_configuracion()->contains("sesion"));
}

// Only the import route waits 120 s; its twin with another letter case gets the usual 15 s. Both
// answers take 17 s, so the first arrives and the second is cut.
TEST(PeticionApi, SoloLaImportacionEsperaDosMinutos) {
  Escena e;
  RespuestaSimulada lenta = respuesta(200, R"({"importados":3})");
  lenta.demora = 17s;
  e.backend.fijar("POST", "/api/empleados/importar/", lenta);
  e.backend.fijar("POST", "/api/Empleados/importar", lenta);
  int larga = e.programa->pedir("peticion_api", {{"ruta", "/api/empleados/importar/"}, {"metodo", "POST"}, {"cuerpo", "{}"}});
  int corta = e.programa->pedir("peticion_api", {{"ruta", "/api/Empleados/importar"}, {"metodo", "POST"}, {"cuerpo", "{}"}});
  auto r_corta = e.programa->respuesta(corta, 40s);
  auto r_larga = e.programa->respuesta(larga, 40s);
  ASSERT_TRUE(r_corta && r_larga);
  EXPECT_EQ((*r_corta)["fallo"], "sin-conexion");
  EXPECT_EQ((*r_larga)["resultado"]["estado"], 200) << r_larga->dump();
}

TEST(Exportar, NombresDeArchivoDeLaLista) {
  Escena e;
  struct Caso {
    const char* nombre;
    const char* guardado;  // null: nombre_invalido
  } casos[] = {
      {"..\\..\\informe:final?.pdf", "informefinal.pdf"},
      {"con.txt", "archivo-con.txt"},
      {"COM1", "archivo-COM1"},
      {"datos.extensionlarga", "datos.extensionlarga"},
      {"...", nullptr},
  };
  for (const auto& c : casos) {
    auto r = e.llamar("exportar_a_descargas", {{"ruta", "/api/archivo"}, {"nombre", c.nombre}});
    if (!c.guardado) {
      EXPECT_EQ(r["fallo"], R"({"error":"nombre_invalido","mensaje":"El nombre del archivo no sirve. Volvé a intentar."})");
      continue;
    }
    ASSERT_TRUE(r.contains("resultado")) << c.nombre << ": " << r.dump();
    EXPECT_EQ(r["resultado"], (e.entorno.descargas() / c.guardado).string());
    EXPECT_EQ(leer_archivo(e.entorno.descargas() / c.guardado), "%PDF-1.4\ninforme de prueba\n");
  }
  EXPECT_EQ(e.backend.pedidos().size(), 4u);
  EXPECT_EQ(e.backend.pedidos().at(0).token(), e.token);
}

TEST(Exportar, TresVecesElMismoNombreNoPisaNada) {
  Escena e;
  fs::path d = e.entorno.descargas();
  for (const char* esperado : {"informe.pdf", "informe (2).pdf", "informe (3).pdf"}) {
    auto r = e.llamar("exportar_a_descargas", {{"ruta", "/api/archivo"}, {"nombre", "informe.pdf"}});
    EXPECT_EQ(r["resultado"], (d / esperado).string()) << r.dump();
  }
  EXPECT_EQ(nombres_en(d), (std::set<std::string>{"informe.pdf", "informe (2).pdf", "informe (3).pdf"}));

  // At once: each export gets a name of its own.
  std::vector<int> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(e.programa->pedir("exportar_a_descargas", {{"ruta", "/api/archivo"}, {"nombre", "lista.csv"}}));
  std::set<std::string> rutas;
  for (int id : ids) rutas.insert(e.programa->respuesta(id).value()["resultado"].get<std::string>());
  EXPECT_EQ(rutas.size(), 5u);
  EXPECT_EQ(nombres_en(d).size(), 8u);
}

// A file the page built itself (the device list as a spreadsheet): saved as given, with the same
// name rules and without asking the backend for anything.
TEST(Exportar, ConContenidoGuardaElTextoSinPedirloAlServidor) {
  Escena e;
  const std::string csv = "\xEF\xBB\xBF" "Equipo;Persona\r\nCaja 1;Ana Pérez\r\n";
  fs::path d = e.entorno.descargas();
  for (const char* esperado : {"flota-2026-05-12.csv", "flota-2026-05-12 (2).csv"}) {
    auto r = e.llamar("exportar_a_descargas", {{"ruta", "/api/devices"}, {"nombre", "../flota-2026-05-12.csv"}, {"contenido", csv}});
    ASSERT_EQ(r["resultado"], (d / esperado).string()) << r.dump();
    EXPECT_EQ(leer_archivo(d / esperado), csv);
  }
  EXPECT_TRUE(e.backend.pedidos().empty());
  auto r = e.llamar("exportar_a_descargas", {{"ruta", "/api/devices"}, {"nombre", "***"}, {"contenido", csv}});
  EXPECT_EQ(r["fallo"], R"({"error":"nombre_invalido","mensaje":"El nombre del archivo no sirve. Volvé a intentar."})");
  r = e.llamar("exportar_a_descargas", {{"ruta", "/api/devices"}, {"nombre", "a.csv"}, {"contenido", 5}});
  EXPECT_TRUE(r.contains("fallo"));
  EXPECT_EQ(nombres_en(d).size(), 2u);
}

TEST(Exportar, UnaRespuestaDeSesentaYUnMegasNoEscribeNada) {
  Escena e;
  auto r = e.llamar("exportar_a_descargas", {{"ruta", "/api/archivo?bytes=" + std::to_string(61 * MiB)}, {"nombre", "enorme.csv"}});
  EXPECT_EQ(r["fallo"],
            R"({"error":"exportacion_grande","mensaje":"El archivo es demasiado grande para bajarlo de una vez. Elegí un rango de fechas más corto."})");
  EXPECT_TRUE(nombres_en(e.entorno.descargas()).empty());
}

TEST(Exportar, SinSesionORechazada) {
  {
    Escena e(false);
    auto r = e.llamar("exportar_a_descargas", {{"ruta", "/api/archivo"}, {"nombre", "a.pdf"}});
    EXPECT_EQ(r["fallo"], R"({"error":"sin_sesion","mensaje":"Tu sesión se cerró. Entrá de nuevo para seguir."})");
    EXPECT_EQ(e.programa->eventos("sesion-vencida").size(), 1u);
    EXPECT_TRUE(e.backend.pedidos().empty());
  }
  {
    Escena e;
    e.backend.fijar("GET", "/api/archivo", respuesta(401, "vencida"));
    auto r = e.llamar("exportar_a_descargas", {{"ruta", "/api/archivo"}, {"nombre", "a.pdf"}});
    EXPECT_EQ(r["fallo"], R"({"cuerpo":"vencida","estado":401})");
    EXPECT_EQ(e.programa->eventos("sesion-vencida").size(), 1u);
    EXPECT_FALSE(e.hay_sesion());

    e.entorno.configurar(e.backend.url(), e.token);
    e.backend.fijar("GET", "/api/archivo", respuesta(404, "no hay"));
    r = e.llamar("exportar_a_descargas", {{"ruta", "/api/archivo"}, {"nombre", "a.pdf"}});
    EXPECT_EQ(r["fallo"], R"({"cuerpo":"no hay","estado":404})");
    EXPECT_TRUE(e.hay_sesion());
    EXPECT_TRUE(nombres_en(e.entorno.descargas()).empty());
    EXPECT_EQ(e.programa->eventos("sesion-vencida", 200ms).size(), 1u);
  }
}

TEST(Exportar, RutaInvalidaYDescargasQueNoSePuedenUsar) {
  Escena e;
  EXPECT_EQ(e.llamar("exportar_a_descargas", {{"ruta", "/fuera/de/api"}, {"nombre", "a.pdf"}})["fallo"],
            R"({"error":"peticion_invalida","mensaje":"No se pudo preparar la descarga. Volvé a intentar."})");

  // The Downloads folder is a file: nothing can be saved there. One program per folders: the
  // scene's ends before another starts on its configuration.
  EXPECT_EQ(e.programa->cerrar(), 0);
  std::string archivo = (e.entorno.carpeta() / "ocupado").string();
  { std::ofstream(archivo) << "x"; }
  ProcesoSinVentana programa({"--sin-vigilante"}, e.entorno.variables({{"XDG_DOWNLOAD_DIR", archivo}}));
  EXPECT_EQ(programa.llamar("exportar_a_descargas", {{"ruta", "/api/archivo"}, {"nombre", "a.pdf"}})["fallo"],
            R"({"error":"no_se_guardo","mensaje":"No se pudo guardar el archivo en Descargas. Revisá que haya espacio libre y volvé a intentar."})");
}

TEST(NombreDeArchivo, Limpieza) {
  struct Caso {
    std::string nombre;
    std::optional<std::string> limpio;
  } casos[] = {
      {"carpeta/sub/lista.csv", "lista.csv"},
      {"a\\b/c\\d.txt", "d.txt"},
      {"  \"nó*mina\"<>|.csv  ", "nómina.csv"},
      {"con\ttrol\x7f\xc2\x85.txt", "control.txt"},
      {"final. . .", "final"},
      {".bashrc", ".bashrc"},
      {"sin-extension.", "sin-extension"},
      {"a.b.c", "a.b.c"},
      {"nul.tar.gz", "archivo-nul.tar.gz"},
      {"Lpt9.log", "archivo-Lpt9.log"},
      {"aux .txt", "archivo-aux .txt"},
      {"COM\u00b9.txt", "archivo-COM\u00b9.txt"},
      {"COM10.txt", "COM10.txt"},
      {"consola.txt", "consola.txt"},
      {std::string(130, 'x') + ".pdf", std::string(120, 'x') + ".pdf"},
      {std::string(130, 'x'), std::string(120, 'x')},
      {std::string(125, 'x') + "ñ.csv", std::string(120, 'x') + ".csv"},
      {std::string(120, 'x') + ".pdf", std::string(120, 'x') + ".pdf"},  // 124 bytes: as it is
      // A cut that ends in a blank or a dot loses it too.
      {std::string(119, 'x') + " y", std::string(119, 'x')},
      {std::string(118, 'x') + ". .largo-de-mas", std::string(118, 'x')},
      {"informe.12345678901", "informe.12345678901"},
      {"informe.1234567890", "informe.1234567890"},
      {"", std::nullopt},
      {"a/", std::nullopt},
      {" . ", std::nullopt},
      {"<>:?", std::nullopt},
      // Bidirectional controls would show another extension than the real one.
      {"factura\u202Efdp.exe", "facturafdp.exe"},
      {"\u202Bnómina\u202C.csv", "nómina.csv"},
      {"a\u200Eb\u200Fc\u061C.txt", "abc.txt"},
      {"\u2066x\u2067y\u2068z\u2069.pdf", "xyz.pdf"},
      {"\u202A\u202D\u202E", std::nullopt},
      {"árabe\u200D\u200B.txt", "árabe\u200D\u200B.txt"},  // joiners are not bidirectional controls
  };
  for (const auto& c : casos) EXPECT_EQ(limpiar_nombre_de_archivo(c.nombre), c.limpio) << c.nombre;
}

// A stem of many-byte characters is cut where its bytes, the extension and " (200)" still fit
// in a file name.
TEST(NombreDeArchivo, CabeEnLosBytesDeUnNombre) {
  std::string euros;
  for (int i = 0; i < 130; ++i) euros += "\u20ac";  // three bytes each
  auto limpio = limpiar_nombre_de_archivo(euros + ".pdf");
  ASSERT_TRUE(limpio);
  std::string esperado;
  for (int i = 0; i < 81; ++i) esperado += "\u20ac";
  EXPECT_EQ(*limpio, esperado + ".pdf");  // 243 + 4 bytes, and 6 to spare

  std::string emojis;
  for (int i = 0; i < 70; ++i) emojis += "\U0001F600";  // four bytes each
  limpio = limpiar_nombre_de_archivo(emojis + ".extension1");
  ASSERT_TRUE(limpio);
  EXPECT_LE(limpio->size() + 6, 255u);
  EXPECT_TRUE(limpio->ends_with(".extension1"));

  CarpetaTemporal t;
  for (int n = 0; n < 2; ++n) {
    auto guardado = guardar_sin_pisar(t.ruta(), *limpiar_nombre_de_archivo(euros + ".pdf"), "x");
    ASSERT_TRUE(guardado) << guardado.error();
  }
}

TEST(NombreDeArchivo, GuardarSinPisar) {
  CarpetaTemporal t;
  fs::path d = fs::path(t.ruta()) / "nueva" / "Descargas";  // made when missing
  auto primero = guardar_sin_pisar(d, "datos.extensionlarga", "1");
  ASSERT_TRUE(primero);
  EXPECT_EQ(*primero, d / "datos.extensionlarga");
  EXPECT_EQ(guardar_sin_pisar(d, "datos.extensionlarga", "2").value(), d / "datos (2).extensionlarga");
  EXPECT_EQ(guardar_sin_pisar(d, ".bashrc", "").value(), d / ".bashrc");
  EXPECT_EQ(guardar_sin_pisar(d, ".bashrc", "").value(), d / ".bashrc (2)");
  EXPECT_EQ(leer_archivo(d / "datos.extensionlarga"), "1");

  for (int n = 2; n <= 200; ++n) std::ofstream(d / ("x (" + std::to_string(n) + ").txt"));
  std::ofstream(d / "x.txt") << "viejo";
  auto lleno = guardar_sin_pisar(d, "x.txt", "nuevo");
  ASSERT_FALSE(lleno);
  EXPECT_EQ(lleno.error(), "hay demasiados archivos con ese nombre");
  EXPECT_EQ(leer_archivo(d / "x.txt"), "viejo");
  EXPECT_FALSE(fs::exists(d / "x (201).txt"));
}

TEST(RutaReservada, Normalizacion) {
  for (const char* r : {"/api/registro", "/api/registro/", "/api/REGISTRO//", "/api/auth/entrar", "/api/auth/%65ntrar",
                        "/api/auth%2Fentrar", "/api/x/%2e%2e/registro", "/api/auth/cambiar-negocio", "/api//auth/entrar", "//api/registro",
                        "/api/auth/entrar;x=1", "/api;v=2/auth/entrar", "/api/x/..;/registro", "/api/auth%2F%2Fentrar"})
    EXPECT_TRUE(es_ruta_reservada(r)) << r;
  for (const char* r : {"/api/registros", "/api/auth/entrar/x", "/api/auth/salir", "/api/auth/yo", "/api/registro%",
                        "/api/auth/cambiar"})
    EXPECT_FALSE(es_ruta_reservada(r)) << r;
}

}  // namespace
}  // namespace vantel
