// The business's users (memberships of accounts) and the support staff's temporary access.
// The "may act on" rules of the page hold here too: nobody changes themselves from this list,
// only a DUENO or ADMIN manages users, an ADMIN never touches another DUENO or ADMIN, the only
// active DUENO keeps that role and stays active, and nobody here takes over the password or
// second factor of an account that also works for another business.
#include "servidor.h"

namespace simulado {
namespace {

// Neither list holds DUENO, so that role cannot be given through these routes, and an ADMIN cannot
// create another ADMIN. A role outside the lists, misspelled or not, is refused the same way.
bool puede_otorgar(const std::string& actor, const std::string& rol) {
  static const std::set<std::string> dueno = {"ADMIN", "RRHH", "SUPERVISOR", "AUDITOR", "EMPLEADO"};
  static const std::set<std::string> admin = {"RRHH", "SUPERVISOR", "AUDITOR", "EMPLEADO"};
  if (actor == "DUENO") return dueno.count(rol) > 0;
  if (actor == "ADMIN") return admin.count(rol) > 0;
  return false;
}

// Expects a row with the columns of SELECT_USUARIO and looks up the groups and the person
// separately. If the linked person is not found, empleado stays null and the user is still listed.
Json usuario_json(Bd& bd, const Fila& f) {
  Json grupos = Json::array();
  for (const auto& g : bd.filas("SELECT g.id, g.nombre FROM membresia_grupos mg JOIN grupos g ON g.id = mg.grupo_id"
                                " WHERE mg.membresia_id = ? ORDER BY g.nombre",
                                {f.texto("id")}))
    grupos.push_back({{"id", g.texto("id")}, {"nombre", g.texto("nombre")}});
  Json empleado = nullptr;
  if (!f.texto("empleado_id").empty()) {
    auto e = bd.fila("SELECT id, nombre FROM empleados WHERE id = ?", {f.texto("empleado_id")});
    if (e) empleado = {{"id", e->texto("id")}, {"nombre", e->texto("nombre")}};
  }
  return Json{{"id", f.texto("id")},
              {"nombre", f.texto("nombre")},
              {"correo", f.texto("correo")},
              {"rol", f.texto("rol")},
              {"activo", f.booleano("activo")},
              {"ultimoIngresoAt", f.json("ultimo_ingreso_at")},
              {"segundoFactor", f.booleano("segundo_factor")},
              {"grupos", grupos},
              {"puedeUbicar", f.booleano("puede_ubicar")},
              {"empleado", empleado}};
}

// The id the page handles is the membership's, while name, email and second factor come from the
// account. One account can have memberships in several businesses, which is why changes to cuentas
// need more care than changes to membresias.
const char* SELECT_USUARIO =
    "SELECT m.id, m.cuenta_id, m.rol, m.activo, m.puede_ubicar, m.empleado_id, m.ultimo_ingreso_at,"
    " c.nombre, c.correo, c.segundo_factor FROM membresias m JOIN cuentas c ON c.id = m.cuenta_id";

// Asking for the business together with the id makes a membership of another business look the
// same as one that does not exist. Callers must check for an empty result before using it.
std::optional<Fila> usuario_de(Bd& bd, const Sesion& s, const std::string& id) {
  return bd.fila(std::string(SELECT_USUARIO) + " WHERE m.id = ? AND m.negocio_id = ?", {id, s.negocioId});
}

Respuesta listar(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  return Respuesta::json(p.servidor.transaccion([&](Bd& bd) {
    Json items = Json::array();
    for (const auto& f : bd.filas(std::string(SELECT_USUARIO) + " WHERE m.negocio_id = ? ORDER BY c.nombre", {s.negocioId}))
      items.push_back(usuario_json(bd, f));
    return Json{{"items", items}};
  }));
}

// A missing or null list counts as empty. Each id must be an active group of this business, and
// one bad id rejects the whole request instead of being skipped.
std::vector<std::string> grupos_del_cuerpo(Bd& bd, const Sesion& s, const Json& c) {
  std::vector<std::string> ids;
  auto it = c.find("grupos");
  if (it == c.end() || it->is_null()) return ids;
  if (!it->is_array() || it->size() > 200) falla_datos("grupos", "Los grupos tienen que ser una lista.");
  for (const auto& g : *it) {
    if (!g.is_string() || !id_valido(g.get<std::string>())) falla_datos("grupos", "Hay un grupo que no existe.");
    std::string id = g.get<std::string>();
    if (!bd.fila("SELECT id FROM grupos WHERE id = ? AND negocio_id = ? AND activo = 1", {id, s.negocioId}))
      falla_datos("grupos", "Hay un grupo que no existe.");
    // Keeps the first appearance of each id, so g1, g2, g1 becomes g1, g2 and poner_grupos does
    // not insert the same pair twice. The limit of 200 keeps this linear search short.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

// Replaces the whole set and does not merge: an empty list leaves the membership without groups.
// It has to run inside the caller's transaction, or a failed insert would leave the old groups
// already deleted.
void poner_grupos(Bd& bd, const std::string& membresiaId, const std::vector<std::string>& grupos) {
  bd.ejecutar("DELETE FROM membresia_grupos WHERE membresia_id = ?", {membresiaId});
  for (const auto& g : grupos) bd.ejecutar("INSERT INTO membresia_grupos (membresia_id, grupo_id) VALUES (?, ?)", {membresiaId, g});
}

std::string clave_nueva(const Json& c) {
  std::string clave = texto_requerido(c, "clave", 200);
  if (largo_utf8(clave) < 8) falla_datos("clave", "La clave necesita al menos 8 caracteres.");
  return clave;
}

// Checks what can be judged from the request alone before opening the transaction; what depends on
// stored rows is checked inside it.
Respuesta crear(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  const Json& c = p.cuerpo();
  std::string nombre = recortar(texto_requerido(c, "nombre", 80));
  std::string correo = minusculas(recortar(texto_requerido(c, "correo", 254)));
  if (!correo_valido(correo)) falla_datos("correo", "Escribí un correo completo.");
  std::string rol = texto_requerido(c, "rol", 30);
  if (!puede_otorgar(s.rol, rol)) throw Fallo(403, "rol_no_permitido", "Tu rol no puede dar ese rol.");
  std::string clave = clave_nueva(c);
  // For roles other than SUPERVISOR the flag is ignored and saved as 0, without an error.
  bool ubicar = rol == "SUPERVISOR" && booleano_opcional(c, "puedeUbicar").value_or(false);
  auto idem = texto_opcional(c, "idempotencia", 100);
  return p.servidor.transaccion([&](Bd& bd) {
    // The checks and the inserts all run inside the idempotent block, under the key sent by the
    // client, so the answer it handles is that of the complete creation.
    return con_idempotencia(bd, s, "POST /api/usuarios", idem, [&] {
      std::vector<std::string> grupos = rol == "SUPERVISOR" ? grupos_del_cuerpo(bd, s, c) : std::vector<std::string>{};
      std::optional<std::string> empleadoId;
      // This role reads one person's data, so it must be tied to an active person of the same
      // business.
      if (rol == "EMPLEADO") {
        empleadoId = texto_opcional(c, "empleadoId", 64);
        if (!empleadoId || !bd.fila("SELECT id FROM empleados WHERE id = ? AND negocio_id = ? AND activo = 1", {*empleadoId, s.negocioId}))
          falla_datos("empleadoId", "Elegí de quién son los datos que va a ver.");
        // Inactive memberships count too, so a deactivated user still holds the link to the person
        // and a second one cannot be created.
        if (bd.fila("SELECT id FROM membresias WHERE negocio_id = ? AND empleado_id = ?", {s.negocioId, *empleadoId}))
          throw Fallo(409, "empleado_con_usuario", "Esa persona ya tiene usuario.");
      }
      // The account is searched across all businesses, because the email identifies the person and
      // not the membership.
      auto cuenta = bd.fila("SELECT id FROM cuentas WHERE correo = ?", {correo});
      bool existente = cuenta.has_value();
      std::string cuentaId;
      // An existing account only gains a membership: the name and password of the request are not
      // applied, so one business cannot change how that person enters another.
      if (existente) {
        cuentaId = cuenta->texto("id");
        if (bd.fila("SELECT id FROM membresias WHERE cuenta_id = ? AND negocio_id = ?", {cuentaId, s.negocioId}))
          throw Fallo(409, "usuario_existente", "Esa persona ya es usuario de la empresa.");
      } else {
        cuentaId = nuevo_id("cu");
        bd.ejecutar("INSERT INTO cuentas (id, nombre, correo, clave_hash, correo_verificado, creada_at) VALUES (?, ?, ?, ?, 1, ?)",
                    {cuentaId, nombre, correo, hash_de_clave(secreto_entregado("clave", clave)), ahora_iso()});
      }
      std::string id = nuevo_id("us");
      bd.ejecutar("INSERT INTO membresias (id, cuenta_id, negocio_id, rol, puede_ubicar, empleado_id, creada_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {id, cuentaId, s.negocioId, rol, ubicar ? 1 : 0, empleadoId ? Valor(*empleadoId) : Valor(nullptr), ahora_iso()});
      // Comes after the membership because the group rows refer to its id. For other roles the
      // list is empty.
      poner_grupos(bd, id, grupos);
      bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_CREADO", .texto = "Sumó a " + correo + " como " + rol,
                    .actor = s.actor(), .empleadoId = empleadoId});
      if (existente)
        p.servidor.enviar_correo(correo, "Te sumaron a una empresa en Vantel",
                                 s.nombre + " te sumó como usuario. Entrá con tu contraseña de siempre y elegí la empresa.");
      Json u = usuario_json(bd, *usuario_de(bd, s, id));
      // Lets the page tell whether the password just typed took effect; with an existing account
      // the old one still applies.
      u["cuentaExistente"] = existente;
      return Respuesta::json(u, 201);
    });
  });
}

// The first rule that stops the current user from acting on `f`; "" when everything is allowed,
// "clave" when only the password may change.
std::string limite(Bd& bd, const Sesion& s, const Fila& f) {
  // The order matters because the first match gives the message. Acting on oneself is refused
  // before looking at roles, so even a DUENO gets that answer for their own row.
  if (f.texto("cuenta_id") == s.cuentaId) return "Sos vos. Tu clave se cambia en Mi cuenta.";
  if (s.rol != "DUENO" && s.rol != "ADMIN") return "Solo un administrador maneja usuarios.";
  if (f.texto("rol") == "SOPORTE_DOLVAR") return "El soporte de Dolvar entra solo con el acceso temporal que da la empresa.";
  if (s.rol == "ADMIN" && (f.texto("rol") == "DUENO" || f.texto("rol") == "ADMIN"))
    return "Solo el administrador titular cambia a otro administrador.";
  // Only an active DUENO is counted. With one active in the business the result is "clave"; with
  // two it goes on to "", since another would remain.
  if (f.texto("rol") == "DUENO" && f.booleano("activo")) {
    auto n = bd.fila("SELECT COUNT(*) AS n FROM membresias WHERE negocio_id = ? AND rol = 'DUENO' AND activo = 1", {s.negocioId});
    if (n && n->entero("n") <= 1) return "clave";
  }
  return "";
}

// Throws if the account has a membership in any other business, active or not. It guards changes
// to cuentas, which would take effect there as well.
void en_otra_empresa(Bd& bd, const Sesion& s, const Fila& f) {
  if (bd.fila("SELECT id FROM membresias WHERE cuenta_id = ? AND negocio_id != ?", {f.texto("cuenta_id"), s.negocioId}))
    throw Fallo(403, "cuenta_compartida",
                "Esa persona también usa Vantel en otra empresa: la clave y el segundo factor los cambia ella desde Mi cuenta.");
}

// Each part of the body is optional and is applied in turn: role, scope, password, active state.
// They share one transaction, so a refusal in a later part also undoes the earlier ones.
Respuesta cambiar(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  const Json& c = p.cuerpo();
  std::string id = p.param("id");
  return p.servidor.transaccion([&](Bd& bd) {
    auto f = usuario_de(bd, s, id);
    if (!f) falla_no_existe("Ese usuario no existe.");
    std::string motivo = limite(bd, s, *f);
    // "clave" is a marker and not a message: the request goes on, but the role and active blocks
    // refuse it with mensajeTitular.
    bool soloClave = motivo == "clave";
    if (!motivo.empty() && !soloClave) throw Fallo(403, "sin_permiso", motivo);
    const std::string mensajeTitular = "Es el único administrador titular activo: la empresa siempre necesita uno.";
    std::string rolActual = f->texto("rol");

    // Sending the role the user already has is not a change, so it neither fails nor writes a log
    // entry.
    if (auto rol = texto_opcional(c, "rol", 30); rol && *rol != rolActual) {
      if (soloClave) throw Fallo(403, "unico_titular", mensajeTitular);
      // EMPLEADO cannot be entered or left here because that role depends on a link to a person,
      // which this route does not edit.
      if (rolActual == "EMPLEADO" || *rol == "EMPLEADO" || !puede_otorgar(s.rol, *rol))
        throw Fallo(403, "rol_no_permitido", "Tu rol no puede dar ese rol.");
      bd.ejecutar("UPDATE membresias SET rol = ? WHERE id = ?", {*rol, id});
      // Groups and the location permission belong to supervisors. Clearing them on leaving the
      // role means they do not come back if the user is made SUPERVISOR again later.
      if (*rol != "SUPERVISOR") {
        bd.ejecutar("UPDATE membresias SET puede_ubicar = 0 WHERE id = ?", {id});
        poner_grupos(bd, id, {});
      }
      bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_ROL", .texto = "Cambió el rol de " + f->texto("correo") + " a " + *rol,
                    .actor = s.actor()});
      // The next block tests this updated value, so one request can turn someone into SUPERVISOR
      // and give them groups. With the old role it would be refused.
      rolActual = *rol;
    }
    if (c.contains("grupos") || c.contains("puedeUbicar")) {
      if (rolActual != "SUPERVISOR") falla_datos("grupos", "Solo un supervisor tiene grupos.");
      // Sending grupos as null clears the groups, while leaving the key out keeps them as they
      // are.
      if (c.contains("grupos")) poner_grupos(bd, id, grupos_del_cuerpo(bd, s, c));
      if (auto u = booleano_opcional(c, "puedeUbicar")) bd.ejecutar("UPDATE membresias SET puede_ubicar = ? WHERE id = ?", {*u ? 1 : 0, id});
      bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_ALCANCE", .texto = "Cambió lo que ve " + f->texto("correo"),
                    .actor = s.actor()});
    }
    if (c.contains("clave")) {
      std::string clave = clave_nueva(c);
      // Comes before the update because the password belongs to the account, which may be in use
      // by another business.
      en_otra_empresa(bd, s, *f);
      bd.ejecutar("UPDATE cuentas SET clave_hash = ? WHERE id = ?", {hash_de_clave(secreto_entregado("clave", clave)), f->texto("cuenta_id")});
      // Ends the account's sessions so that whoever entered with the previous password has to
      // enter again with the new one.
      cerrar_sesiones_de(bd, f->texto("cuenta_id"));
      bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_CLAVE", .texto = "Le puso una clave nueva a " + f->texto("correo"),
                    .actor = s.actor()});
    }
    if (auto activo = booleano_opcional(c, "activo"); activo && *activo != f->booleano("activo")) {
      if (soloClave) throw Fallo(403, "unico_titular", mensajeTitular);
      // A user tied to a person is reactivated only while that person is active; users without
      // such a link skip this check. Deactivating is not held back by it.
      if (*activo && !f->texto("empleado_id").empty() &&
          !bd.fila("SELECT id FROM empleados WHERE id = ? AND activo = 1", {f->texto("empleado_id")}))
        throw Fallo(409, "empleado_de_baja", "Esa persona está dada de baja en la nómina.");
      bd.ejecutar("UPDATE membresias SET activo = ? WHERE id = ?", {*activo ? 1 : 0, id});
      // Closes the open sessions in this business only, since the account may still be valid in
      // another. Sessions already revoked keep their original time.
      if (!*activo)
        bd.ejecutar("UPDATE sesiones SET revocada_at = ? WHERE cuenta_id = ? AND negocio_id = ? AND revocada_at IS NULL",
                    {ahora_iso(), f->texto("cuenta_id"), s.negocioId});
      bitacora(bd, {.negocioId = s.negocioId, .evento = *activo ? "USUARIO_REACTIVADO" : "USUARIO_DESACTIVADO",
                    .texto = (*activo ? "Reactivó a " : "Desactivó a ") + f->texto("correo"), .actor = s.actor()});
    }
    // Reads the row again because f still holds the values from before the updates.
    return Respuesta::json(usuario_json(bd, *usuario_de(bd, s, id)));
  });
}

// Follows the same checks as a password change, including the one for accounts shared with another
// business. The marker "clave" is let through, so the only active DUENO can be helped too.
Respuesta restablecer_segundo_factor(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  std::string id = p.param("id");
  return p.servidor.transaccion([&](Bd& bd) {
    auto f = usuario_de(bd, s, id);
    if (!f) falla_no_existe("Ese usuario no existe.");
    std::string motivo = limite(bd, s, *f);
    if (!motivo.empty() && motivo != "clave") throw Fallo(403, "sin_permiso", motivo);
    en_otra_empresa(bd, s, *f);
    // Clears the half-finished setup along with the active secret, so a code from either no longer
    // leads anywhere. The recovery codes are deleted next because they belonged to the factor just
    // removed.
    bd.ejecutar("UPDATE cuentas SET segundo_factor = 0, totp_secreto = NULL, totp_pendiente = NULL WHERE id = ?", {f->texto("cuenta_id")});
    bd.ejecutar("DELETE FROM codigos_recuperacion WHERE cuenta_id = ?", {f->texto("cuenta_id")});
    cerrar_sesiones_de(bd, f->texto("cuenta_id"));
    bitacora(bd, {.negocioId = s.negocioId, .evento = "USUARIO_SEGUNDO_FACTOR", .texto = "Restableció el segundo factor de " + f->texto("correo"),
                  .actor = s.actor()});
    return Respuesta::json(usuario_json(bd, *usuario_de(bd, s, id)));
  });
}

Respuesta dar_soporte(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  const Json& c = p.cuerpo();
  // A body that is not an object gives the end position, so it is rejected with the same message
  // as a missing field.
  auto h = c.is_object() ? c.find("horas") : c.end();
  // The type is tested before the value is read: "5" and 2.5 are refused, while 1 and 72 are both
  // accepted.
  if (h == c.end() || !h->is_number_integer() || h->get<std::int64_t>() < 1 || h->get<std::int64_t>() > 72)
    falla_datos("horas", "El acceso dura entre 1 y 72 horas.");
  std::optional<std::int64_t> horas = h->get<std::int64_t>();
  auto motivo = texto_opcional(c, "motivo", 300);
  if (!motivo || recortar(*motivo).empty()) falla_datos("motivo", "Escribí para qué necesitás la ayuda: queda en la bitácora.");
  // The end is fixed from the current moment: 72 hours are 259200 seconds from now.
  std::string hasta = iso(ahora_s() + *horas * 3600);
  return p.servidor.transaccion([&](Bd& bd) {
    // A new grant replaces the earlier one and does not add to it. Giving 2 hours while 50 remain
    // leaves 2.
    bd.ejecutar("UPDATE negocios SET soporte_hasta = ? WHERE id = ?", {hasta, s.negocioId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "SOPORTE_ACCESO", .texto = "Le dio acceso al soporte de Dolvar por " + std::to_string(*horas) + " h",
                  .actor = s.actor(), .motivo = recortar(*motivo)});
    // The business is read after the update, so the answer already shows the new end of the
    // access.
    return Respuesta::json(Json{{"soporteHasta", hasta}, {"negocio", negocio_json(bd, s.negocioId)}});
  });
}

// Can be repeated without failing: with no access in force the column simply stays null, though
// each call adds its log entry.
Respuesta quitar_soporte(Pedido& p) {
  const Sesion& s = p.requiere("usuarios.gestionar");
  return p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("UPDATE negocios SET soporte_hasta = NULL WHERE id = ?", {s.negocioId});
    bitacora(bd, {.negocioId = s.negocioId, .evento = "SOPORTE_QUITADO", .texto = "Le quitó el acceso al soporte de Dolvar", .actor = s.actor()});
    return Respuesta::json(Json{{"soporteHasta", nullptr}, {"negocio", negocio_json(bd, s.negocioId)}});
  });
}

}  // namespace

// The :id in these paths is the membership's id, the one that listar returns, and not the
// account's.
void area_usuarios(Area& a) {
  a.ruta("GET", "/api/usuarios", listar);
  a.ruta("POST", "/api/usuarios", crear);
  a.ruta("PATCH", "/api/usuarios/:id", cambiar);
  a.ruta("POST", "/api/usuarios/:id/segundo-factor/restablecer", restablecer_segundo_factor);
  a.ruta("POST", "/api/negocio/soporte", dar_soporte);
  a.ruta("DELETE", "/api/negocio/soporte", quitar_soporte);
}

}  // namespace simulado
