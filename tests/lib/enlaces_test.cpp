// External links: which links are opened and as what address, the map search address, and the
// opener itself (a stand-in `xdg-open` first on PATH records what it was given).
#include "lib/enlaces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <thread>

#include "apoyo/sin_ventana.h"
#include "vantel/ajustes.h"

namespace vantel {
namespace {

namespace fs = std::filesystem;
using prueba::CarpetaTemporal;
using prueba::ProcesoSinVentana;

const std::string kRechazo(textos_enlaces::enlace_rechazado);
const std::vector<std::string> kHosts = {"wa.me", "api.whatsapp.com", "vantel.example"};

struct Caso {
  std::string url;
  std::string abre;  // the address opened; empty: refused
};

void revisar(const std::vector<Caso>& casos) {
  for (const auto& c : casos) {
    auto r = enlace_a_abrir(c.url, kHosts);
    if (c.abre.empty()) {
      ASSERT_FALSE(r.has_value()) << "«" << c.url << "» opened as «" << *r << "»";
      EXPECT_EQ(r.error(), kRechazo);
    } else {
      ASSERT_TRUE(r.has_value()) << "«" << c.url << "» refused";
      EXPECT_EQ(*r, c.abre) << "«" << c.url << "»";
    }
  }
}

TEST(Enlaces, Telefono) {
  revisar({
      {"TEL: +12 (34) 5-6", "tel:+123456"},
      {"tel:  +54 9 11 5555-1234  ", "tel:+5491155551234"},
      {"tel:11.22.33", "tel:112233"},
      {"tel:11\u00a022\u00a033", "tel:112233"},  // a no-break space is a blank too
      {"tel:123", "tel:123"},
      {"tel:" + std::string(20, '9'), "tel:" + std::string(20, '9')},
      {"tel:12", ""},
      {"tel:+1 2", ""},
      {"tel:" + std::string(21, '9'), ""},
      {"tel:1+23", ""},
      {"tel:++123", ""},
      {"tel:+", ""},
      {"tel:", ""},
      {"tel:123a", ""},
      {"tel:%2B123", ""},
      {"tel:123;ext=4", ""},
      {"tel:١٢٣٤", ""},  // only ASCII digits
  });
}

TEST(Enlaces, Correo) {
  const std::string usuario64(64, 'u'), usuario65(65, 'u');
  const std::string dominio253 = std::string(249, 'd') + ".com";
  revisar({
      {"mailto:juan.perez+ventas@ejemplo.com.ar?subject=Alta de equipos&body=Hola",
       "mailto:juan.perez+ventas@ejemplo.com.ar?subject=Alta%20de%20equipos&body=Hola"},
      {"MAILTO:Soporte_1@Ejemplo.COM", "mailto:Soporte_1@Ejemplo.COM"},
      {"mailto:peña@ejemplo.com", "mailto:pe%C3%B1a@ejemplo.com"},
      {"mailto:a@b.co?%73ubject=x", "mailto:a@b.co?%73ubject=x"},  // the name is compared decoded
      {"mailto:a@b.co?subject=x&&body=", "mailto:a@b.co?subject=x&&body="},
      {"mailto:a@b.co?body", "mailto:a@b.co?body"},
      {"mailto:" + usuario64 + "@b.co", "mailto:" + usuario64 + "@b.co"},
      {"mailto:a@" + dominio253, "mailto:a@" + dominio253},
      {"mailto:a@b.co?subject=x&cc=y", ""},
      {"mailto:a@b.co?bcc=x", ""},
      {"mailto:a@b.co?Subject=x", ""},
      {"mailto:a@b.co?=x", ""},
      {"mailto:@b.co", ""},
      {"mailto:" + usuario65 + "@b.co", ""},
      {"mailto:a@bco", ""},
      {"mailto:a@.b.co", ""},
      {"mailto:a@b.co.", ""},
      {"mailto:a@" + dominio253 + "m", ""},
      {"mailto:ab.co", ""},
      {"mailto:a@b@c.co", ""},
      {"mailto:a@b_c.co", ""},
      {"mailto:a!b@c.co", ""},
      {"mailto:a b@c.co", ""},
      {"mailto://a@b.co", ""},
      {"mailto:", ""},
  });
}

TEST(Enlaces, Web) {
  revisar({
      {"https://wa.me/5491155551234?text=Hola", "https://wa.me/5491155551234?text=Hola"},
      {"https://api.whatsapp.com/send?phone=549&text=Hola qué tal",
       "https://api.whatsapp.com/send?phone=549&text=Hola%20qu%C3%A9%20tal"},
      {"HTTPS://WA.ME/x", "https://wa.me/x"},
      {"https://wa.me", "https://wa.me/"},
      {"https://wa.me:443/x", "https://wa.me/x"},
      {"https:///wa.me/x", "https://wa.me/x"},
      {"https://w%61.me/", "https://wa.me/"},
      {"https://\xEF\xBD\x97\xEF\xBD\x81.me/x", "https://wa.me/x"},  // full-width letters map to the host
      {"https://ñ.me/x", ""},                                              // xn--ida.me is not allowed
      {"https://wa.me\\a\\..\\b", "https://wa.me/b"},
      {"https://wa.me\\@evil.com/", "https://wa.me/@evil.com/"},
      {"https://vantel.example/ayuda/../precios#planes", "https://vantel.example/precios#planes"},
      {"https://wa.me:8443/x", ""},
      {"https://wa.me:80/x", ""},
      {"https://user@wa.me/x", ""},
      {"https://user:clave@wa.me/", ""},
      {"https://:clave@wa.me/", ""},
      {"http://wa.me/x", ""},
      {"https:wa.me/x", ""},
      {"https:\\\\wa.me/x", ""},
      {"https://evil.com/wa.me", ""},
      {"https://wa.me.evil.com/", ""},
      {"https://evil.com\\@wa.me/", ""},  // '\' ends the host: this is evil.com
      {"https://wa.me@evil.com/", ""},
      {"https://WA.ME./", ""},
      {"https://sub.wa.me/", ""},
      {"https://wa.me%2Fx/", ""},
      {"https://[::1]/", ""},
  });
}

TEST(Enlaces, RecorteLargoYCaracteres) {
  const std::string base = "https://wa.me/";
  const std::string largo4096 = base + std::string(4096 - base.size(), 'a');
  revisar({
      {"  tel:123\t", "tel:123"},
      {"\u00a0https://wa.me/x\u3000", "https://wa.me/x"},
      {largo4096, largo4096},
      {"  " + largo4096 + "  ", largo4096},  // the limit is measured after trimming
      {largo4096 + "a", ""},
      {"", ""},
      {"   ", ""},
      {"https://wa.me/a\tb", ""},   // any control, even one the URL parser would drop
      {"https://wa.me/a\nb", ""},
      {"https://wa.me/a\u0085b", ""},
      {"https://wa.me/a\x7f", ""},
      {"https://wa.me/\"x", ""},
      {"tel:\"123\"", ""},
      {"a:b", ""},
      {"ftp://wa.me/", ""},
      {"javascript:alert(1)", ""},
      {"data:text/html,hola", ""},
      {"file:///etc/passwd", ""},
      {"wa.me/x", ""},
  });
}

TEST(Enlaces, HostsDeLaConfiguracionDeBuild) {
  auto hosts = hosts_de_enlaces();
  ASSERT_FALSE(hosts.empty());
  for (const auto& h : hosts) {
    EXPECT_FALSE(h.empty());
    EXPECT_EQ(h.find(';'), std::string::npos);
    EXPECT_TRUE(enlace_a_abrir("https://" + h + "/", hosts).has_value()) << h;
  }
}

TEST(Enlaces, DireccionDeMapa) {
  const std::string base = "https://mapas.example";
  const std::string prefijo = base + "/maps/search/?api=1&query=";
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct CasoMapa {
    double lat, lon;
    std::string consulta;  // empty: the position is refused
  } casos[] = {
      {-34.6037, -58.3816, "-34.603700,-58.381600"},
      {90, 180, "90.000000,180.000000"},
      {-90, -180, "-90.000000,-180.000000"},
      {0, 0, "0.000000,0.000000"},
      {1.2345678, 2.25, "1.234568,2.250000"},  // rounded, never in exponent notation
      {1e-9, -179.9999999, "0.000000,-180.000000"},
      {90.000001, 0, ""},
      {-90.000001, 0, ""},
      {0, 180.000001, ""},
      {0, -180.000001, ""},
      {kNan, 0, ""},
      {0, kNan, ""},
      {kInf, 0, ""},
      {0, -kInf, ""},
  };
  for (const auto& c : casos) {
    auto r = direccion_de_mapa(c.lat, c.lon, base);
    if (c.consulta.empty()) {
      ASSERT_FALSE(r.has_value()) << c.lat << "," << c.lon << " → " << *r;
      EXPECT_EQ(r.error(), textos_enlaces::posicion_invalida);
    } else {
      ASSERT_TRUE(r.has_value()) << c.lat << "," << c.lon;
      EXPECT_EQ(*r, prefijo + c.consulta);
    }
  }
  EXPECT_EQ(direccion_de_mapa(1, 2, base + "/").value(), prefijo + "1.000000,2.000000");
}

// --- The opener -----------------------------------------------------------------------------------

// A stand-in `xdg-open` that writes its arguments, each ended by a NUL byte, to a new file per call.
class AbridorFalso {
 public:
  AbridorFalso() {
    fs::create_directories(bin());
    fs::create_directories(llamadas());
    std::ofstream guion(bin() + "/xdg-open");
    guion << "#!/bin/sh\n"
             "f='" << llamadas() << "/llamada.'$$\n"
             "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$f.tmp\" && mv \"$f.tmp\" \"$f\"\n";
    guion.close();
    ::chmod((bin() + "/xdg-open").c_str(), 0755);
  }
  std::string bin() const { return carpeta_.ruta() + "/bin"; }
  std::string llamadas() const { return carpeta_.ruta() + "/llamadas"; }
  std::string ruta() const { return carpeta_.ruta(); }
  std::string path() const {
    const char* p = std::getenv("PATH");
    return bin() + ":" + (p ? p : "/usr/bin:/bin");
  }

  // The arguments of the next call not yet seen; nullopt when none comes in time.
  std::optional<std::vector<std::string>> siguiente(std::chrono::milliseconds espera = std::chrono::seconds(20)) {
    auto fin = std::chrono::steady_clock::now() + espera;
    do {
      for (const auto& e : fs::directory_iterator(llamadas())) {
        std::string nombre = e.path().filename().string();
        if (nombre.ends_with(".tmp") || vistas_.contains(nombre)) continue;
        vistas_.insert(nombre);
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        std::vector<std::string> argumentos;
        std::string t = s.str(), actual;
        for (char c : t) {
          if (c == '\0') {
            argumentos.push_back(actual);
            actual.clear();
          } else {
            actual += c;
          }
        }
        return argumentos;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < fin);
    return std::nullopt;
  }
  std::size_t llamadas_hechas() const {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(llamadas()))
      if (!e.path().filename().string().ends_with(".tmp")) ++n;
    return n;
  }

 private:
  CarpetaTemporal carpeta_;
  std::set<std::string> vistas_;
};

// PATH for this process while it lives.
class PathDePrueba {
 public:
  explicit PathDePrueba(const std::string& valor) {
    if (const char* p = std::getenv("PATH")) anterior_ = p;
    ::setenv("PATH", valor.c_str(), 1);
  }
  ~PathDePrueba() { ::setenv("PATH", anterior_.c_str(), 1); }

 private:
  std::string anterior_;
};

// A descriptor some library left without close-on-exec never reaches the opened program (a
// browser would keep it for its whole life).
TEST(AbrirUrl, ElProgramaAbiertoNoHeredaDescriptores) {
  CarpetaTemporal carpeta;
  const fs::path bin = fs::path(carpeta.ruta()) / "bin";
  const fs::path lista = fs::path(carpeta.ruta()) / "descriptores";
  fs::create_directories(bin);
  {
    std::ofstream guion(bin / "xdg-open");
    guion << "#!/bin/sh\nls /proc/$$/fd > '" << lista.string() << ".tmp' && mv '" << lista.string() << ".tmp' '"
          << lista.string() << "'\n";
  }
  ::chmod((bin / "xdg-open").c_str(), 0755);
  const char* p = std::getenv("PATH");
  PathDePrueba path(bin.string() + ":" + (p ? p : "/usr/bin:/bin"));

  int abierto = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(abierto, 0);
  ASSERT_EQ(::dup2(abierto, 200), 200);  // inherited unless the opener closes it
  auto r = abrir_url("https://wa.me/x");
  ::close(200);
  ::close(abierto);
  ASSERT_TRUE(r.has_value()) << r.error();
  auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(lista) && std::chrono::steady_clock::now() < hasta)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream f(lista);
  ASSERT_TRUE(f) << "the opener did not run";
  std::set<std::string> descriptores;
  for (std::string l; std::getline(f, l);) descriptores.insert(l);
  EXPECT_TRUE(descriptores.contains("0"));
  EXPECT_FALSE(descriptores.contains("200"));
}

TEST(AbrirUrl, RechazaComillasYSaltosSinLanzarNada) {
  AbridorFalso abridor;
  PathDePrueba path(abridor.path());
  for (std::string d : {"https://wa.me/\"x", "https://wa.me/\rx", "https://wa.me/\nx"}) {
    auto r = abrir_url(d);
    ASSERT_FALSE(r.has_value()) << d;
    EXPECT_EQ(r.error(), textos_enlaces::caracteres_invalidos);
  }
  ASSERT_TRUE(abrir_url("https://wa.me/'x' y").has_value());
  auto llamada = abridor.siguiente();
  ASSERT_TRUE(llamada);
  EXPECT_EQ(*llamada, std::vector<std::string>{"https://wa.me/'x' y"});
  EXPECT_EQ(abridor.llamadas_hechas(), 1u);
}

TEST(AbrirUrl, SinAbridorDaElTextoDelSistema) {
  CarpetaTemporal vacia;
  PathDePrueba path(vacia.ruta());
  auto r = abrir_url("https://wa.me/");
  ASSERT_FALSE(r.has_value());
  const std::string prefijo(textos_enlaces::sin_navegador);
  ASSERT_TRUE(r.error().starts_with(prefijo)) << r.error();
  EXPECT_GT(r.error().size(), prefijo.size());
}

// Through the real program: the commands, their checks, and the one argument the opener gets.
TEST(EnlacesSinVentana, AbreConUnSoloArgumentoYSinInterprete) {
  AbridorFalso abridor;
  const std::string canario = abridor.ruta() + "/canario";
  ProcesoSinVentana p({"--sin-vigilante"}, {{"PATH", abridor.path()},
                                            {"XDG_CONFIG_HOME", abridor.ruta() + "/config"},
                                            {"XDG_DATA_HOME", abridor.ruta() + "/datos"},
                                            {"XDG_DOWNLOAD_DIR", abridor.ruta() + "/descargas"}});
  auto abre = [&](const std::string& comando, const Json& argumentos, const std::string& esperado) {
    auto r = p.llamar(comando, argumentos);
    ASSERT_TRUE(r.contains("resultado")) << r.dump();
    EXPECT_TRUE(r["resultado"].is_null());
    auto llamada = abridor.siguiente();
    ASSERT_TRUE(llamada) << comando << " " << argumentos.dump();
    EXPECT_EQ(*llamada, std::vector<std::string>{esperado});
  };

  abre("abrir_enlace", {{"url", "  TEL: +12 (34) 5-6 "}}, "tel:+123456");
  const std::string mapas = std::string(ajustes::url_mapas) + "/maps/search/?api=1&query=";
  abre("abrir_en_navegador", {{"lat", -34.6037}, {"lon", -58.3816}}, mapas + "-34.603700,-58.381600");
  abre("abrir_en_navegador", {{"lat", 90}, {"lon", -180}}, mapas + "90.000000,-180.000000");

  // Shell syntax in an accepted address reaches the opener as it is: no shell ever reads it.
  const std::string host = hosts_de_enlaces().front();
  const std::string veneno = "touch${IFS}" + canario;
  const std::string url = "https://" + host + "/a;b|c&d?text=x;" + veneno + "&y=$(" + veneno + ")`" + veneno +
                          "`|&*<>'";
  const std::string esperado = "https://" + host + "/a;b|c&d?text=x;" + veneno + "&y=$(" + veneno + ")`" +
                               veneno + "`|&*%3C%3E%27";
  abre("abrir_enlace", {{"url", url}}, esperado);
  EXPECT_FALSE(fs::exists(canario));

  // Refusals answer their text and open nothing.
  const std::size_t antes = abridor.llamadas_hechas();
  struct Rechazo {
    const char* comando;
    Json argumentos;
    std::string fallo;
  } rechazos[] = {
      {"abrir_enlace", {{"url", "http://" + host + "/"}}, kRechazo},
      {"abrir_enlace", {{"url", "https://" + host + ":8443/"}}, kRechazo},
      {"abrir_enlace", {{"url", "tel:12"}}, kRechazo},
      {"abrir_enlace", {{"url", "javascript:alert(1)"}}, kRechazo},
      {"abrir_enlace", {{"url", "https://" + host + "/" + std::string(4097, 'a')}}, kRechazo},
      {"abrir_en_navegador", {{"lat", 90.000001}, {"lon", 0}}, std::string(textos_enlaces::posicion_invalida)},
      {"abrir_en_navegador", {{"lat", 0}, {"lon", 180.5}}, std::string(textos_enlaces::posicion_invalida)},
  };
  for (const auto& r : rechazos) {
    auto respuesta = p.llamar(r.comando, r.argumentos);
    ASSERT_TRUE(respuesta.contains("fallo")) << respuesta.dump();
    EXPECT_EQ(respuesta["fallo"], r.fallo) << r.argumentos.dump();
  }
  // Missing or mistyped arguments get the argument error naming the argument.
  struct ErrorDeArgumento {
    const char* comando;
    Json argumentos;
    const char* argumento;
  } errores[] = {
      {"abrir_enlace", Json::object(), "`url`"},
      {"abrir_enlace", {{"url", 5}}, "`url`"},
      {"abrir_en_navegador", {{"lat", "1"}, {"lon", 2}}, "`lat`"},
      {"abrir_en_navegador", {{"lat", 1}}, "`lon`"},
  };
  for (const auto& e : errores) {
    auto respuesta = p.llamar(e.comando, e.argumentos);
    ASSERT_TRUE(respuesta.contains("fallo")) << respuesta.dump();
    EXPECT_NE(respuesta["fallo"].get<std::string>().find(e.argumento), std::string::npos) << respuesta.dump();
  }
  // An opener started by a refusal would have been started before this one, and be seen by now.
  abre("abrir_enlace", {{"url", "tel:999"}}, "tel:999");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(abridor.llamadas_hechas(), antes + 1);
  EXPECT_EQ(p.cerrar(), 0);
}

TEST(EnlacesSinVentana, SinAbridorEnElPath) {
  CarpetaTemporal vacia;
  ProcesoSinVentana p({"--sin-vigilante"}, {{"PATH", vacia.ruta()},
                                            {"XDG_CONFIG_HOME", vacia.ruta() + "/config"},
                                            {"XDG_DATA_HOME", vacia.ruta() + "/datos"},
                                            {"XDG_DOWNLOAD_DIR", vacia.ruta() + "/descargas"}});
  for (auto [comando, argumentos] : {std::pair<const char*, Json>{"abrir_enlace", {{"url", "tel:123"}}},
                                     {"abrir_en_navegador", {{"lat", 1}, {"lon", 2}}}}) {
    auto r = p.llamar(comando, argumentos);
    ASSERT_TRUE(r.contains("fallo")) << r.dump();
    EXPECT_TRUE(r["fallo"].get<std::string>().starts_with(textos_enlaces::sin_navegador)) << r.dump();
  }
  EXPECT_EQ(p.cerrar(), 0);
}

}  // namespace
}  // namespace vantel
