// What the enrollment assistant asks about a phone while the operator prepares it by hand: how
// far it has come (debugging authorised, factory welcome done, brand switches, accounts), and the
// short check made just before an enrollment (OEM unlocking, battery). Both only read the phone.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace vantel {

// The answer of `estado_asistente`. Empty optionals: the phone did not say.
struct EstadoAsistente {
  bool visible = false;
  std::string estado;
  bool autorizado = false;
  std::optional<bool> setupTerminado;
  std::optional<bool> modoArchivos;
  std::optional<bool> instalarViaUsb;
  std::optional<bool> depuracionSeguridad;
  std::optional<std::uint32_t> cuentas;
  bool operator==(const EstadoAsistente&) const = default;
};
Json a_json(const EstadoAsistente& estado);

// The one shell line that asks the phone everything at once; five answers separated by `@@`.
inline constexpr std::string_view sonda_del_asistente =
    "settings get secure user_setup_complete; echo @@; getprop sys.usb.state; echo @@; getprop "
    "persist.security.adbinstall; echo @@; getprop persist.security.adbinput; echo @@; dumpsys account 2>/dev/null | "
    "grep -c 'Account {'";

// What the combined probe printed, read: the state of an authorised phone and the text of its
// `asistente.sonda` entry. Nothing when fewer than five answers came back.
struct LecturaDeSonda {
  EstadoAsistente estado;
  std::string entrada;
};
std::optional<LecturaDeSonda> leer_sonda_del_asistente(std::string_view serial, std::string_view salida);

// `estado_asistente`: never fails; every problem ends in a record (possibly the empty form).
EstadoAsistente estado_asistente(std::string_view serial);

// The answer of `revisar_antes_del_alta`.
struct RevisionPrevia {
  bool oemDesbloqueado = false;
  std::optional<std::uint8_t> bateria;
};
Json a_json(const RevisionPrevia& revision);

RevisionPrevia revisar_antes_del_alta(std::string_view serial);

}  // namespace vantel
