// The stand-in's staff list and rules, where a backend must hold the line whatever a page sends:
// the import's row numbers and limits, the export approval used once, four eyes on decisions,
// the policy's version check and protected packages.
#include <gtest/gtest.h>

#include <functional>

#include "servidor-simulado/suite_de_demo.h"

namespace vantel::prueba {
namespace {

// Sends staff, approval, policy, group and device requests under the sessions of different roles,
// then checks the status code and, where something changed, what a later read shows. Most tests
// are sequences in which each request depends on the state left by the one before, so their steps
// cannot be reordered freely. Refused requests matter as much as accepted ones: several are
// followed by a request that would fail if the refusal had changed anything. People, devices and
// versions are taken from responses, while the groups are partly addressed by fixed demo ids.
class NominaYReglas : public SuiteDeDemo<NominaYReglas> {};

TEST_F(NominaYReglas, LaImportacionDaLaFilaDelArchivoYNoDuplica) {
  // A chunk that starts on line 40 of the file: a quoted line break and a blank line count.
  const std::string csv = "nombre;documento;grupo\n\"Ana\nLópez\";CT-1;Ventas\n\nSin Doc;;Ventas\nLuis;CT-2;NoExiste\n\"Abierta;CT-3;Ventas\n";
  Json cuerpo{{"csv", csv}, {"desdeFila", 40}};
  auto r = s().pedir("POST", "/api/empleados/importar?simular=1&desdeFila=40", cuerpo, token("rrhh"));
  ASSERT_EQ(r.estado, 200) << r.texto;
  Json j = r.json();
  // Only Ana's row is valid. A simulated run reports no "creados" at all, and the real import
  // below still finds her to create, which shows that the simulation stored nothing.
  EXPECT_EQ(j["validas"], 1);
  EXPECT_FALSE(j.contains("creados"));
  std::map<int, std::string> errores;
  for (const auto& e : j["errores"]) errores[e["fila"].get<int>()] = e["motivo"].get<std::string>();
  ASSERT_EQ(errores.size(), 3u) << j.dump();
  EXPECT_NE(errores[43].find("documento o el código"), std::string::npos);
  EXPECT_NE(errores[44].find("NoExiste"), std::string::npos);
  EXPECT_NE(errores[45].find("comillas"), std::string::npos);

  auto real = s().pedir("POST", "/api/empleados/importar?desdeFila=40", cuerpo, token("rrhh")).json();
  EXPECT_EQ(real["creados"], 1);
  // The same file again: CT-1 now belongs to someone, so the row that was valid before is no
  // longer counted as valid either.
  auto otra = s().pedir("POST", "/api/empleados/importar?desdeFila=40", cuerpo, token("rrhh")).json();
  EXPECT_EQ(otra["creados"], 0);
  EXPECT_EQ(otra["validas"], 0);

  // 101 people under one header are refused as a whole with 413, even in a simulation. The next
  // two requests cover a header without the nombre column (422) and a role that may not import
  // (403).
  std::string mucho = "nombre,documento\n";
  for (int i = 0; i < 101; ++i) mucho += "P " + std::to_string(i) + ",M-" + std::to_string(i) + "\n";
  EXPECT_EQ(s().pedir("POST", "/api/empleados/importar?simular=1", Json{{"csv", mucho}, {"desdeFila", 2}}, token("rrhh")).estado, 413);
  EXPECT_EQ(s().pedir("POST", "/api/empleados/importar?simular=1", Json{{"csv", "documento\nX"}, {"desdeFila", 2}}, token("rrhh")).estado, 422);
  EXPECT_EQ(s().pedir("POST", "/api/empleados/importar?simular=1", Json{{"csv", csv}, {"desdeFila", 2}}, token("supervisor")).estado, 403);
}

TEST_F(NominaYReglas, LaExportacionAprobadaSeBajaUnaSolaVezYConElMismoFiltro) {
  // The approval is tied to this export type and to an empty filter, which is why adding a group
  // to the download further down is refused.
  Json pedido{{"tipo", "EXPORTACION"}, {"exportacion", {{"tipo", "empleados"}, {"filtro", Json::object()}}}, {"motivoTexto", "Planilla"}};
  auto p = s().pedir("POST", "/api/aprobaciones", pedido, token("rrhh"));
  ASSERT_EQ(p.estado, 200) << p.texto;
  const std::string id = p.json()["id"].get<std::string>();
  EXPECT_EQ(s().pedir("GET", "/api/empleados/exportar?aprobacion=" + id, std::nullopt, token("rrhh")).estado, 403) << "sin aprobar";
  auto propia = s().pedir("POST", "/api/aprobaciones/" + id + "/aprobar", Json::object(), token("rrhh"));
  EXPECT_EQ(propia.estado, 403) << "nadie decide lo que pidió";
  ASSERT_EQ(s().pedir("POST", "/api/aprobaciones/" + id + "/aprobar", Json::object(), token("dueno")).estado, 200);
  // Once approved, the request is closed to other decisions: a rejection by a third person gets
  // 409 and leaves the approval usable.
  EXPECT_EQ(s().pedir("POST", "/api/aprobaciones/" + id + "/rechazar", Json{{"motivo", "tarde"}}, token("admin")).estado, 409);

  // These two refusals must not spend the approval, since the download after them has to succeed
  // with the same id. Only that successful download uses it up.
  EXPECT_EQ(s().pedir("GET", "/api/empleados/exportar?grupo=grdemo0000000001&aprobacion=" + id, std::nullopt, token("rrhh")).estado, 403) << "otro filtro";
  EXPECT_EQ(s().pedir("GET", "/api/empleados/exportar?aprobacion=" + id, std::nullopt, token("dueno")).estado, 403) << "de otra persona";
  auto archivo = s().pedir("GET", "/api/empleados/exportar?aprobacion=" + id, std::nullopt, token("rrhh"));
  ASSERT_EQ(archivo.estado, 200);
  // rfind with position 0 tests for a prefix: the UTF-8 byte order mark, the column names in this
  // order and a CRLF line end. The hex escape stops before "nombre" because n is not a hex digit.
  EXPECT_EQ(archivo.texto.rfind("\xEF\xBB\xBFnombre,documento,codigo_interno,grupo,correo,telefono,equipo\r\n", 0), 0u);
  EXPECT_EQ(s().pedir("GET", "/api/empleados/exportar?aprobacion=" + id, std::nullopt, token("rrhh")).estado, 403) << "ya se usó";
}

TEST_F(NominaYReglas, LaPoliticaPideLaVersionQueReemplazaYNoLlevaPaquetesProtegidos) {
  auto actual = s().pedir("GET", "/api/politicas", std::nullopt, token("admin")).json();
  // The current version is read instead of assumed, so the test does not depend on how often the
  // policy was saved before.
  const int version = actual["empresa"]["version"].get<int>();
  Json cuerpo{{"bloquear", {"com.zhiliaoapp.musically"}}, {"trabajo", Json::array()}, {"soloPreinstaladas", false}, {"bloquearEn", "SIEMPRE"}, {"version", version}};
  auto bien = s().pedir("PUT", "/api/politicas/empresa", cuerpo, token("admin"));
  ASSERT_EQ(bien.estado, 200) << bien.texto;
  EXPECT_EQ(bien.json()["politica"]["version"], version + 1);
  // The same body still carries the version that the first save replaced, so another person's save
  // is refused instead of overwriting it. If version was 3, the first save made it 4 and this one
  // still says 3.
  auto vieja = s().pedir("PUT", "/api/politicas/empresa", cuerpo, token("dueno"));
  EXPECT_EQ(vieja.estado, 409);
  EXPECT_EQ(vieja.json()["error"], "politica_cambiada");

  // The version is brought up to date first, so the 400 answers below come from the package names
  // and not from a version conflict.
  cuerpo["version"] = version + 1;
  cuerpo["bloquear"] = {"com.android.vending"};
  EXPECT_EQ(s().pedir("PUT", "/api/politicas/empresa", cuerpo, token("admin")).estado, 400);
  cuerpo["bloquear"] = {"no es un paquete"};
  EXPECT_EQ(s().pedir("PUT", "/api/politicas/empresa", cuerpo, token("admin")).estado, 400);
  // The body still holds the malformed package, so a 403 here shows that the permission is checked
  // before the content.
  EXPECT_EQ(s().pedir("PUT", "/api/politicas/empresa", cuerpo, token("rrhh")).estado, 403);
}

TEST_F(NominaYReglas, UnGrupoConGenteNoSeDesactivaYLosNombresNoSeRepiten) {
  auto desactivar = s().pedir("PATCH", "/api/grupos/grdemo0000000001", Json{{"activo", false}}, token("admin"));
  EXPECT_EQ(desactivar.estado, 409);
  EXPECT_EQ(desactivar.json()["error"], "grupo_ocupado");
  // Group names are compared without regard to case, accents or surrounding spaces, so this one
  // collides with the existing Ventas.
  auto repetido = s().pedir("POST", "/api/grupos", Json{{"nombre", "  VÉNTAS "}}, token("admin"));
  EXPECT_EQ(repetido.estado, 409);
  // A shift may end on the following day: 22:00 to 06:00 is accepted although the end is the
  // smaller time. A day numbered 8 is refused below.
  auto horario = s().pedir("PUT", "/api/horarios/grdemo0000000003", Json{{"semana", {{{"dia", 1}, {"desde", "22:00"}, {"hasta", "06:00"}}}}, {"ausencias", Json::array()}}, token("admin"));
  EXPECT_EQ(horario.estado, 200) << horario.texto;
  auto malo = s().pedir("PUT", "/api/horarios/grdemo0000000003", Json{{"semana", {{{"dia", 8}, {"desde", "08:00"}, {"hasta", "09:00"}}}}, {"ausencias", Json::array()}}, token("admin"));
  EXPECT_EQ(malo.estado, 400);
  auto grupos = s().pedir("GET", "/api/grupos", std::nullopt, token("admin")).json();
  bool propio = false;
  for (const auto& g : grupos["items"])
    if (g["id"] == "grdemo0000000003") propio = g["horarioPropio"].get<bool>();
  // Read after the refused schedule, so it also shows that the bad request did not remove the one
  // saved before it.
  EXPECT_TRUE(propio);
}

// Giving a phone to someone who already has one moves them to it: they show once in the staff
// list, with the new phone, and the old one is left without a person.
TEST_F(NominaYReglas, QuienRecibeOtroEquipoDejaElAnterior) {
  auto lista = s().pedir("GET", "/api/devices", std::nullopt, token("dueno")).json();
  // A reference into lista, not a copy, so lista has to outlive it.
  const Json& equipos = lista.is_array() ? lista : lista["devices"];
  std::string viejo, libre, persona, nombre;
  // Picks the first device with a person and the first without one, leaving out released devices;
  // both must exist for the handover to mean anything.
  for (const auto& e : equipos) {
    if (!e["releasedAt"].is_null()) continue;
    if (e["empleado"].is_object() && viejo.empty()) {
      viejo = e["id"].get<std::string>();
      persona = e["empleado"]["id"].get<std::string>();
      nombre = e["empleado"]["nombre"].get<std::string>();
    } else if (e["empleado"].is_null() && libre.empty()) {
      libre = e["id"].get<std::string>();
    }
  }
  ASSERT_FALSE(viejo.empty() || libre.empty());
  Json constancia{{"version", "2026-10-18"}, {"fecha", "2026-10-18"}, {"administracion", true}, {"usoApps", false}, {"ubicacion", false}, {"alojamientoFuera", false}};
  auto r = s().pedir("POST", "/api/devices/" + libre + "/asignacion", Json{{"empleadoId", persona}, {"consentimiento", constancia}}, token("dueno"));
  ASSERT_EQ(r.estado, 201) << r.texto;

  // The name is encoded because it can contain spaces or accents. The search may also return
  // people with similar names, so the loop counts matches by id.
  auto nomina = s().pedir("GET", "/api/empleados?estado=todos&limite=200&q=" + httplib::detail::encode_query_param(nombre), std::nullopt, token("dueno")).json();
  int veces = 0;
  for (const auto& e : nomina["items"])
    if (e["id"] == persona) {
      ++veces;
      EXPECT_EQ(e["equipo"]["id"], libre);
    }
  EXPECT_EQ(veces, 1);
  EXPECT_TRUE(s().pedir("GET", "/api/devices/" + viejo, std::nullopt, token("dueno")).json()["device"]["empleado"].is_null());
}

// The list narrowed to a group or to a person holds exactly their devices; an unknown one, none.
TEST_F(NominaYReglas, LaListaSeAcotaAUnGrupoOAUnaPersona) {
  auto todos = s().pedir("GET", "/api/devices", std::nullopt, token("dueno")).json();
  std::string grupo, persona;
  for (const auto& e : todos) {
    if (grupo.empty() && e["grupo"].is_object()) grupo = e["grupo"]["id"].get<std::string>();
    if (persona.empty() && e["empleado"].is_object()) persona = e["empleado"]["id"].get<std::string>();
  }
  ASSERT_FALSE(grupo.empty() || persona.empty());
  // Pairs each query with the rule that says which devices of the full list belong in its answer.
  // The lambdas hold grupo and persona by reference, and both outlive the array. A group parameter
  // with no value is expected to leave the list whole.
  struct Caso {
    std::string consulta;
    std::function<bool(const Json&)> entra;
  } casos[] = {
      {"grupo=" + grupo, [&](const Json& e) { return e["grupo"].is_object() && e["grupo"]["id"] == grupo; }},
      {"empleado=" + persona, [&](const Json& e) { return e["empleado"].is_object() && e["empleado"]["id"] == persona; }},
      {"grupo=no-existe", [](const Json&) { return false; }},
      {"grupo=", [](const Json&) { return true; }},
  };
  for (const auto& c : casos) {
    std::size_t esperados = 0;
    for (const auto& e : todos) esperados += c.entra(e) ? 1 : 0;
    auto lista = s().pedir("GET", "/api/devices?" + c.consulta, std::nullopt, token("dueno")).json();
    ASSERT_TRUE(lista.is_array()) << c.consulta;
    // The count catches devices that are missing from the answer, and the check after it catches
    // devices that do not belong there.
    EXPECT_EQ(lista.size(), esperados) << c.consulta;
    for (const auto& e : lista) EXPECT_TRUE(c.entra(e)) << c.consulta << " " << e["id"];
  }
}

// A person's past devices name why each one ended, in the words the person's page reads.
TEST_F(NominaYReglas, CadaEquipoQueTuvoDiceComoTermino) {
  // With no delay, an order is already applied at the next read of the device list, so the loop
  // below needs no waiting.
  ASSERT_EQ(s().pedir("POST", "/simulado/agente", Json{{"demoraMs", 0}}).estado, 200);
  auto lista = s().pedir("GET", "/api/devices", std::nullopt, token("dueno")).json();
  const Json& equipos = lista.is_array() ? lista : lista["devices"];
  // Each case ends an assignment, so each needs a device of its own. A device without a "stale"
  // field is treated as stale and left out.
  std::vector<std::pair<std::string, std::string>> asignados;  // device, person
  for (const auto& e : equipos)
    if (e["empleado"].is_object() && e["releasedAt"].is_null() && !e.value("stale", true))
      asignados.emplace_back(e["id"].get<std::string>(), e["empleado"]["id"].get<std::string>());
  // Guards asignados[i] below, which is indexed by the three cases.
  ASSERT_GE(asignados.size(), 3u);

  struct Caso {
    std::string ruta;
    Json cuerpo;
    std::string motivo;
  };
  const std::vector<Caso> casos = {
      {"/commands", Json{{"type", "RETIRAR"}, {"reason", "retirar el equipo del empleado"}, {"idempotencia", "cierre-retiro"}}, "retiro"},
      {"/commands", Json{{"type", "BORRAR"}, {"reason", "borrar el teléfono desde la aplicación"}, {"payload", {{"quitarMuro", false}}}, {"idempotencia", "cierre-borrado"}}, "borrado"},
      {"/desvincular", Json::object(), "desvinculado"},
  };
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const auto& [equipo, persona] = asignados[i];
    auto r = s().pedir("POST", "/api/devices/" + equipo + casos[i].ruta, casos[i].cuerpo, token("dueno"));
    ASSERT_LT(r.estado, 300) << casos[i].motivo << ": " << r.texto;
    // The simulated agent applies orders when the fleet is read.
    s().pedir("GET", "/api/devices", std::nullopt, token("dueno"));
    auto ficha = s().pedir("GET", "/api/empleados/" + persona, std::nullopt, token("dueno")).json();
    // Stays as it is when the assignment is still open, so the failure message says so. The device
    // id is compared too, because a person can have other closed assignments.
    std::string motivo = "(no cerró)";
    for (const auto& a : ficha["asignaciones"])
      if (a["deviceId"] == equipo && !a["hasta"].is_null()) motivo = a["motivoCierre"].get<std::string>();
    EXPECT_EQ(motivo, casos[i].motivo);
  }
  // Sets a delay of 2000 ms again for whatever uses this server afterwards.
  s().pedir("POST", "/simulado/agente", Json{{"demoraMs", 2000}});
}

}  // namespace
}  // namespace vantel::prueba
