// The stand-in's demo data read as one business would: what a device page puts side by side
// agrees (the privacy notice and the usage record, the location requests and the device's log,
// the apps counted and their categories), and an import never makes a group.
#include <gtest/gtest.h>

#include <set>

#include "servidor-simulado/servidor_simulado_apoyo.h"

namespace vantel::prueba {
namespace {

// Reads the demo data through the server's own routes and compares fields that have to agree from
// one response to another. One server, its data folder and the owner's session are made before the
// first test and shared by all of them, so the group the import test creates stays there
// afterwards. The other three tests only send GET requests: they walk the device list, ask for
// more about a device where the list is not enough, and finish with a minimum count, so a loop
// that met no relevant device cannot pass.
class DatosDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    carpeta_ = new CarpetaTemporal();
    servidor_ = new ServidorSimulado(carpeta_->ruta() + "/datos");
    dueno_ = new std::string(servidor_->entrar("dueno@vantel-demo.test"));
  }
  // The server goes before the folder because its data directory lies inside it.
  static void TearDownTestSuite() {
    delete dueno_;
    delete servidor_;
    delete carpeta_;
  }
  static ServidorSimulado& s() { return *servidor_; }
  static const std::string& dueno() { return *dueno_; }
  // Accepts either a bare array or an object with the list under "devices". The result is a copy,
  // which a range-for over the call keeps alive for the whole loop.
  static Json equipos() {
    auto lista = s().pedir("GET", "/api/devices", std::nullopt, dueno()).json();
    return lista.is_array() ? lista : lista["devices"];
  }
  static inline CarpetaTemporal* carpeta_ = nullptr;
  static inline ServidorSimulado* servidor_ = nullptr;
  static inline std::string* dueno_ = nullptr;
};

TEST_F(DatosDemo, SinElAvisoConfirmadoNiElConsentimientoNoHayDatosDeUso) {
  int sinAviso = 0, sinConsentimiento = 0, conDatos = 0;
  for (const auto& e : equipos()) {
    if (!e["empleado"].is_object()) {
      EXPECT_TRUE(e["usoHasta"].is_null()) << e["id"] << ": nadie lo usa pero tiene uso hasta " << e["usoHasta"];
      continue;
    }
    // The is_object() test comes first because value() throws on a null; a missing consent record
    // or a missing usoApps counts as no consent.
    bool consiente = e["consentimientos"].is_object() && e["consentimientos"].value("usoApps", false);
    // A missing avisoConfirmado counts as confirmed. This branch comes before consent, so a person
    // who consented but has not confirmed the notice must still have no usage date.
    if (!e.value("avisoConfirmado", true)) {
      ++sinAviso;
      EXPECT_TRUE(e["usoHasta"].is_null()) << e["id"] << " no confirmó el aviso pero tiene uso hasta " << e["usoHasta"];
    } else if (!consiente) {
      ++sinConsentimiento;
      EXPECT_TRUE(e["usoHasta"].is_null()) << e["id"] << " no consintió el uso pero tiene uso hasta " << e["usoHasta"];
    } else if (e["usoHasta"].is_string()) {
      ++conDatos;
    }
  }
  EXPECT_GT(sinAviso, 0) << "la demo tiene que mostrar a alguien que todavía no confirmó el aviso";
  // Without enough devices that do have usage, the null checks above would also hold for a demo
  // with no usage at all.
  EXPECT_GT(conDatos, 50);
  (void)sinConsentimiento;
}

TEST_F(DatosDemo, CadaPedidoDeUbicacionEstaEnLaBitacoraDelEquipoYLaPosicionSaleDeUno) {
  int conPedidos = 0;
  for (const auto& e : equipos()) {
    if (!e["releasedAt"].is_null()) continue;
    const std::string id = e["id"].get<std::string>();
    auto pedidos = s().pedir("GET", "/api/devices/" + id + "/pedidos-ubicacion", std::nullopt, dueno()).json();
    auto detalle = s().pedir("GET", "/api/devices/" + id, std::nullopt, dueno()).json();
    const Json& items = pedidos["items"];
    if (detalle["ubicacionDisponible"].get<bool>()) {
      EXPECT_FALSE(items.empty()) << id << ": una posición que nadie pidió";
    }
    if (items.empty()) continue;
    ++conPedidos;
    // A device with no person needs no consent here. For one with a person, requests without
    // location consent are accepted only while perdidoHasta is set.
    bool sinConsentimiento = e["empleado"].is_object() && !(e["consentimientos"].is_object() && e["consentimientos"].value("ubicacion", false));
    EXPECT_FALSE(sinConsentimiento && e["perdidoHasta"].is_null()) << id << ": pedidos de ubicación sin consentimiento";
    // Keyed by command id, so two log entries for one command count once against the number of
    // requests.
    std::set<std::string> pedidosEnLaBitacora;
    for (const auto& a : detalle["lastAudit"])
      if (a["event"] == "UBICACION_PEDIDA" && a["commandId"].is_string()) pedidosEnLaBitacora.insert(a["commandId"].get<std::string>());
    EXPECT_EQ(pedidosEnLaBitacora.size(), items.size()) << id << ": " << items.size() << " pedidos y la bitácora del equipo dice " << detalle["lastAudit"].dump();
    for (const auto& p : items) EXPECT_EQ(p["porQuien"], "Marta Zelaya") << id;
  }
  EXPECT_GT(conPedidos, 10);
}

TEST_F(DatosDemo, LasOtrasAppsSumanLoQueDicenSusCategorias) {
  int vistos = 0;
  for (const auto& e : equipos()) {
    // Limits the per-device requests to 40 useful answers; devices without "otras" are skipped and
    // do not count.
    if (vistos >= 40) break;
    auto apps = s().pedir("GET", "/api/equipos/" + e["id"].get<std::string>() + "/apps", std::nullopt, dueno()).json();
    if (!apps["otras"].is_object()) continue;
    ++vistos;
    int suma = 0;
    for (const auto& n : apps["otras"]["porCategoria"]) suma += n.get<int>();
    EXPECT_EQ(apps["otras"]["total"].get<int>(), suma) << e["id"];
    EXPECT_LE(apps["otras"]["sistema"].get<int>(), suma) << e["id"];
  }
  EXPECT_GT(vistos, 0);
}

TEST_F(DatosDemo, UnaImportacionNoCreaGruposYDiceCualFalta) {
  auto rrhh = s().entrar("rrhh@vantel-demo.test");
  // A group with nobody in it can be deactivated; the import then names it as such.
  auto creado = s().pedir("POST", "/api/grupos", Json{{"nombre", "Temporada"}, {"tipo", "TURNO"}, {"idempotencia", "temporada-demo"}}, dueno()).json();
  ASSERT_TRUE(creado["id"].is_string()) << creado.dump();
  ASSERT_EQ(s().pedir("PATCH", "/api/grupos/" + creado["id"].get<std::string>(), Json{{"activo", false}}, dueno()).estado, 200);
  // The header is row 1, so the people are rows 2, 3 and 4. Only row 4 is valid: "ventas" finds
  // its group despite the lower case.
  const std::string csv = "nombre,documento,grupo\nAna Paz,DD-1,Mercadeo\nLuis Soto,DD-2,temporada\nEva Ruiz,DD-3,ventas\n";
  auto r = s().pedir("POST", "/api/empleados/importar?simular=1", Json{{"csv", csv}, {"desdeFila", 2}}, rrhh).json();
  EXPECT_EQ(r["validas"], 1) << r.dump();
  std::map<int, std::string> errores;
  for (const auto& e : r["errores"]) errores[e["fila"].get<int>()] = e["motivo"].get<std::string>();
  // A row with no error yields an empty string from the map, so the comparison fails with a
  // readable message.
  EXPECT_EQ(errores[2], "No hay un grupo «Mercadeo». Crealo en Personas, pestaña Grupos, o corregí el nombre.");
  EXPECT_EQ(errores[3], "El grupo «temporada» está desactivado. Volvé a activarlo en Personas, pestaña Grupos, o elegí otro.");
  auto grupos = s().pedir("GET", "/api/grupos", std::nullopt, dueno()).json();
  for (const auto& g : grupos["items"]) EXPECT_NE(g["nombre"], "Mercadeo");
}

}  // namespace
}  // namespace vantel::prueba
