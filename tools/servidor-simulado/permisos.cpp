// Roles and the permissions the backend grants them; the page never derives them itself.
#include "servidor.h"

namespace simulado {

// The owner, administrator and support roles start from this list, so a permission added here
// reaches them at once; the other roles must name it in permisos_del_rol.
const std::vector<std::string>& todos_los_permisos() {
  static const std::vector<std::string> t = {
      "equipos.ver",        "equipos.alta",        "equipos.ordenes",  "equipos.ubicar",       "equipos.liberar",
      "equipos.renombrar",  "empleados.ver",       "empleados.gestionar", "grupos.gestionar", "politicas.ver",
      "politicas.editar",   "uso.ver",             "uso.detalle",      "bitacora.ver",         "aprobaciones.decidir",
      "exportar.masivo",    "derechos.gestionar",  "negocio.editar",   "negocio.cuentasRescate", "usuarios.gestionar",
      "misdatos.ver"};
  return t;
}

bool rol_valido(const std::string& rol) {
  static const std::set<std::string> roles = {"DUENO", "ADMIN", "RRHH", "SUPERVISOR", "AUDITOR", "EMPLEADO", "SOPORTE_DOLVAR"};
  return roles.count(rol) > 0;
}

std::set<std::string> permisos_del_rol(const std::string& rol, bool puedeUbicar, bool soporteVigente) {
  std::set<std::string> todos(todos_los_permisos().begin(), todos_los_permisos().end());
  // Removed before any role is examined, so only EMPLEADO, which names it, receives it.
  todos.erase("misdatos.ver");
  if (rol == "DUENO") return todos;
  if (rol == "ADMIN") {
    todos.erase("negocio.cuentasRescate");
    return todos;
  }
  if (rol == "RRHH")
    return {"equipos.ver", "empleados.ver", "empleados.gestionar", "grupos.gestionar", "politicas.ver", "uso.ver",
            "exportar.masivo"};
  if (rol == "SUPERVISOR") {
    std::set<std::string> p = {"equipos.ver", "empleados.ver", "uso.ver"};
    if (puedeUbicar) p.insert("equipos.ubicar");
    return p;
  }
  if (rol == "AUDITOR") return {"bitacora.ver", "derechos.gestionar"};
  if (rol == "EMPLEADO") return {"misdatos.ver"};
  if (rol == "SOPORTE_DOLVAR") {
    // The service's support staff act only while the business has granted access; as an
    // administrator, without the rescue accounts.
    if (!soporteVigente) return {};
    todos.erase("negocio.cuentasRescate");
    return todos;
  }
  // An unknown role gets no permissions at all.
  return {};
}

bool Sesion::ve_grupo(const std::optional<std::string>& grupoId) const {
  if (empresaEntera) return true;
  // Something without a group is visible only to a session that covers the whole company.
  if (!grupoId) return false;
  for (const auto& g : grupos)
    if (g.id == *grupoId) return true;
  return false;
}

// Builds a condition to place in a WHERE: "1" for the whole company, otherwise a list such as g IN
// ('a1','b2'). The column name goes in as written, so pass a fixed name. A NULL column matches no
// list, in agreement with ve_grupo.
std::string Sesion::alcance_sql(const std::string& columna) const {
  if (empresaEntera) return "1";
  std::string lista;
  for (const auto& g : grupos) {
    // The ids are written into the SQL and not bound, so any id outside the plain alphabet is left
    // out.
    if (!id_valido(g.id)) continue;
    if (!lista.empty()) lista += ",";
    lista += "'" + g.id + "'";
  }
  // No usable group must mean no rows, not an unrestricted query.
  if (lista.empty()) return "0";
  return columna + " IN (" + lista + ")";
}

Actor Sesion::actor() const {
  Actor a;
  // Keeps the actions of support staff distinguishable from those of the business's own users.
  a.tipo = rol == "SOPORTE_DOLVAR" ? "SOPORTE" : "USUARIO";
  a.id = cuentaId;
  a.nombre = nombre;
  return a;
}

}  // namespace simulado
