// App usage during working hours: the phones' daily usage summaries and blocked attempts, and a
// month of them for the demo. Read by the log screens (rutas_bitacora.cpp) and my data.
#include <ctime>

#include "servidor.h"

namespace simulado {

namespace {

const char kEsquema[] = R"sql(
CREATE TABLE uso_diario (
  id INTEGER PRIMARY KEY, negocio_id TEXT NOT NULL REFERENCES negocios(id),
  empleado_id TEXT NOT NULL REFERENCES empleados(id), equipo_id TEXT, dia TEXT NOT NULL,
  paquete TEXT NOT NULL DEFAULT '', nombre TEXT NOT NULL DEFAULT '', categoria TEXT NOT NULL,
  lista TEXT NOT NULL, segundos INTEGER NOT NULL);
CREATE INDEX uso_diario_negocio ON uso_diario (negocio_id, dia);
CREATE INDEX uso_diario_empleado ON uso_diario (empleado_id, dia);
CREATE TABLE uso_intentos (
  id INTEGER PRIMARY KEY, negocio_id TEXT NOT NULL REFERENCES negocios(id),
  empleado_id TEXT NOT NULL REFERENCES empleados(id), equipo_id TEXT, dia TEXT NOT NULL,
  paquete TEXT NOT NULL, veces INTEGER NOT NULL);
CREATE INDEX uso_intentos_negocio ON uso_intentos (negocio_id, dia);
)sql";

struct AppDemo {
  const char* paquete;
  const char* nombre;
  const char* categoria;
  const char* lista;
  int minutos;  // a typical day's use
};

const std::vector<AppDemo> kApps = {
    {"hn.lospinos.pedidos", "Pedidos Los Pinos", "trabajo", "trabajo", 140},
    {"hn.lospinos.rutas", "Rutas", "trabajo", "trabajo", 70},
    {"com.google.android.gm", "Gmail", "correo", "trabajo", 25},
    {"com.facebook.katana", "Facebook", "red_social", "bloqueo", 12},
    {"com.dts.freefireth", "Free Fire", "juego", "bloqueo", 6},
    {"", "", "mensajeria", "otras", 35},
    {"", "", "video", "otras", 14},
    {"", "", "navegador", "otras", 10},
    {"", "", "musica", "otras", 8},
};

void sembrar_uso(Semilla& s) {
  Bd& bd = s.bd;
  const std::string negocio = s.ids.at("negocio.principal");
  const std::string hoy = hoy_en("HN");
  // The consenting active people of the large business whose phone records their use: one has to
  // be theirs, and they confirmed its privacy notice (until then it records nothing).
  auto gente = bd.filas(
      "SELECT p.id, a.equipo_id AS equipo FROM empleados p"
      " JOIN asignaciones a ON a.empleado_id = p.id AND a.hasta IS NULL AND a.aviso_confirmado_at IS NOT NULL"
      " WHERE p.negocio_id = ? AND p.activo = 1 AND (SELECT c.otorgado FROM consentimientos c"
      " WHERE c.empleado_id = p.id AND c.finalidad = 'USO_APPS' ORDER BY c.id DESC LIMIT 1) = 1",
      {negocio});
  const std::string uso = "INSERT INTO uso_diario (negocio_id, empleado_id, equipo_id, dia, paquete, nombre, categoria, lista, segundos)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
  for (int atras = 34; atras >= 0; --atras) {
    auto t = leer_iso(hoy + "T12:00:00Z");
    std::string dia = iso(*t - static_cast<std::int64_t>(atras) * 86400).substr(0, 10);
    std::time_t tt = static_cast<std::time_t>(*t - static_cast<std::int64_t>(atras) * 86400);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    if (tm.tm_wday == 0 || tm.tm_wday == 6) continue;  // no working day, nothing recorded
    for (const auto& f : gente) {
      if (s.probabilidad(0.08)) continue;  // a day off
      for (const auto& a : kApps) {
        if (s.probabilidad(0.25)) continue;
        int segundos = a.minutos * 60 * s.entre(40, 160) / 100;
        bd.ejecutar(uso, {negocio, f.texto("id"), f.texto_o_nulo("equipo"), dia, a.paquete, a.nombre, a.categoria, a.lista, segundos});
      }
      if (s.probabilidad(0.12))
        bd.ejecutar("INSERT INTO uso_intentos (negocio_id, empleado_id, equipo_id, dia, paquete, veces) VALUES (?, ?, ?, ?, ?, ?)",
                    {negocio, f.texto("id"), f.texto_o_nulo("equipo"), dia, "com.facebook.katana", s.entre(1, 4)});
    }
  }
  // A phone has usage data up to a day only when it recorded some.
  bd.ejecutar("UPDATE equipos SET uso_hasta = NULL WHERE negocio_id = ? AND id NOT IN"
              " (SELECT DISTINCT equipo_id FROM uso_diario WHERE negocio_id = ? AND equipo_id IS NOT NULL)",
              {negocio, negocio});
}

}  // namespace

void tablas_uso(Tablas& t) {
  t.migracion(1, kEsquema);
  t.sembrar(sembrar_uso);
}

}  // namespace simulado
