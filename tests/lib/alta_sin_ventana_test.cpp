// The enrollment commands through the real program in headless mode, with simulated phones: an
// enrollment in flight does not hold up the listing, the assistant stays off adb meanwhile, the
// events reach the page in order, and the ticket stays out of the cable log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "adb/adb_simulado_apoyo.h"
#include "apoyo/secretos.h"
#include "apoyo/sin_ventana.h"

namespace vantel {
namespace {

using namespace std::chrono_literals;

const std::string S = "R58M1234";
const std::string boleto = prueba::secreto("boleto", "Zq3v-_9Kx0PaLmNoPqRsTuVwXyZ0123456789abcdEf");

// The program with these phones and folders of its own for the cable log.
struct Programa {
  explicit Programa(const Json& escenario) : adb(escenario) {
    auto entorno = adb.entorno();
    entorno["XDG_DATA_HOME"] = datos.ruta();
    vantel = std::make_unique<prueba::ProcesoSinVentana>(std::vector<std::string>{"--sin-vigilante"}, entorno);
  }
  ~Programa() { vantel->cerrar(); }
  std::string bitacora() const {
    std::ifstream f(datos.ruta() + "/work.dolvar.vantel/logs/vantel-cable.log");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  prueba::AdbSimulado adb;
  prueba::CarpetaTemporal datos;
  std::unique_ptr<prueba::ProcesoSinVentana> vantel;
};

TEST(AltaSinVentana, ListadoYAsistenteMientrasCorreUnAlta) {
  Json e = prueba::leer_escenario("alta/listo.json");
  e["comandos"] = {{{"args", {"-s", S, "install", "**"}}, {"demora", 3.0}}};
  Programa p(e);
  int alta = p.vantel->pedir("dar_de_alta", {{"serial", S}, {"permitirVarios", false}, {"boleto", "  " + boleto + "\n"}});
  // Wait until the run is inside its slow install.
  bool instalando = false;
  for (int i = 0; i < 100 && !instalando; ++i) {
    for (const auto& ev : p.vantel->eventos("alta-progreso", 100ms))
      if (ev["datos"]["etapa"] == "instalando") instalando = true;
  }
  ASSERT_TRUE(instalando);

  // Two requests in flight: the listing and the assistant answer while the run installs.
  auto llamadas = p.adb.llamadas().size();
  Json estado = p.vantel->llamar("estado_asistente", {{"serial", S}}, 2s);
  EXPECT_EQ(escribir_json(estado["resultado"]),
            R"({"visible":false,"estado":"","autorizado":false,"setupTerminado":null,"modoArchivos":null,"instalarViaUsb":null,"depuracionSeguridad":null,"cuentas":null})");
  Json lista = p.vantel->llamar("listar_telefonos", Json::object(), 2s);
  ASSERT_TRUE(lista.contains("resultado")) << lista.dump();
  EXPECT_EQ(lista["resultado"][0]["serial"], S);
  // The listing ran `devices -l`; the assistant ran nothing.
  std::size_t devices_cortos = 0;
  auto todas = p.adb.llamadas();
  for (std::size_t i = llamadas; i < todas.size(); ++i)
    if (todas[i] == std::vector<std::string>{"devices"}) ++devices_cortos;
  EXPECT_EQ(devices_cortos, 0u);
  EXPECT_FALSE(p.vantel->respuesta(alta, 0ms)) << "the run was expected to be still installing";

  auto r = p.vantel->respuesta(alta, 30s);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->contains("resultado")) << r->dump();
  EXPECT_EQ((*r)["resultado"]["entregaBoleto"], "entregado");
  EXPECT_EQ((*r)["resultado"]["advertencias"], Json::array());

  std::vector<std::string> etapas;
  for (const auto& ev : p.vantel->eventos("alta-progreso")) etapas.push_back(ev["datos"]["etapa"]);
  EXPECT_EQ(etapas, (std::vector<std::string>{"revisando", "instalando", "haciendo-dueno", "verificando",
                                              "entregando-boleto", "ahorro-energia", "permiso-uso"}));
  EXPECT_EQ(escribir_json(p.vantel->eventos("alta-progreso").front()),
            R"({"evento":"alta-progreso","datos":{"serial":"R58M1234","etapa":"revisando","texto":"Revisando el teléfono antes de empezar.","intento":1}})");

  // The ticket went to the phone trimmed, and nowhere else.
  EXPECT_EQ(p.adb.contar({"-s", S, "shell", "am", "broadcast", "-a", "work.dolvar.vantel.ALTA", "-n",
                          "work.dolvar.vantel/com.dolvar.lock.alta.AltaReceiver", "--include-stopped-packages", "--es",
                          "boleto", boleto}),
            1u);
  std::string log = p.bitacora();
  EXPECT_NE(log.find("alta.ok serial=R58M1234 boleto=entregado"), std::string::npos) << log;
  EXPECT_EQ(log.find(boleto), std::string::npos);

  // After the run the assistant uses adb again, and the listing probes the phone afresh.
  p.adb.borrar_llamadas();
  Json despues = p.vantel->llamar("estado_asistente", {{"serial", S}});
  EXPECT_EQ(despues["resultado"]["autorizado"], true);
  p.adb.borrar_llamadas();
  Json otra = p.vantel->llamar("listar_telefonos");
  EXPECT_EQ(otra["resultado"][0]["yaConfigurado"], true);
  EXPECT_EQ(p.adb.contar({"-s", S, "shell", "echo", "ok"}), 1u);
}

TEST(AltaSinVentana, ArgumentosYComandosCortos) {
  Json e = prueba::leer_escenario("alta/listo.json");
  e["telefonos"][0]["agente"] = {{"instalado", true}, {"version", 100}, {"dueno", true}};
  e["telefonos"][0]["difusion"] = {{"consulta", {{{"resultado", 4}, {"datos", "rechazado:prueba_vencida"}}}}};
  Programa p(e);
  for (const Json& args : {Json{{"permitirVarios", false}, {"boleto", boleto}}, Json{{"serial", S}, {"boleto", boleto}},
                           Json{{"serial", S}, {"permitirVarios", "no"}, {"boleto", boleto}}}) {
    Json r = p.vantel->llamar("dar_de_alta", args);
    ASSERT_TRUE(r.contains("fallo")) << r.dump();
    EXPECT_NE(r["fallo"].get<std::string>().find("dar_de_alta"), std::string::npos);
  }
  EXPECT_TRUE(p.adb.llamadas().empty());
  EXPECT_TRUE(p.vantel->eventos("alta-progreso").empty());

  EXPECT_EQ(escribir_json(p.vantel->llamar("consultar_alta", {{"serial", S}})),
            R"({"id":4,"resultado":{"estado":"sin-registro","motivo":"prueba_vencida"}})");
  EXPECT_EQ(p.vantel->llamar("revisar_antes_del_alta", {{"serial", S}})["resultado"],
            Json::parse(R"({"oemDesbloqueado":false,"bateria":85})"));
  EXPECT_EQ(p.vantel->llamar("reintentar_permiso_de_uso", {{"serial", S}})["resultado"], true);
  EXPECT_EQ(p.vantel->llamar("reintentar_exencion_de_ahorro", {{"serial", S}})["resultado"], true);
  EXPECT_EQ(p.vantel->llamar("reintentar_exencion_de_ahorro", {{"serial", "OTRO"}})["fallo"],
            "El teléfono ya no está conectado. Volvé a enchufar el cable y probá de nuevo.");
  Json malo = p.vantel->llamar("dar_de_alta", {{"serial", S}, {"permitirVarios", false}, {"boleto", boleto + "+"}});
  EXPECT_EQ(malo["fallo"],
            "No se pudo preparar el alta de este teléfono.\n\nVolvé a intentar. Si sigue igual, cerrá Vantel y volvé a "
            "abrirlo.");
  EXPECT_NE(p.bitacora().find("alta.boleto_malformado"), std::string::npos);
}

}  // namespace
}  // namespace vantel
