// A stand-in for the adb client, for tests and the demo: answers the command lines the program
// sends from a scenario file, keeps a call log, and keeps the phones' changes in a state file so
// that successive runs see them. It knows phone behaviour only as data; see README.md.
#include <httplib.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr const char* agente = "work.dolvar.vantel";

// What one run prints and how it ends. demora is in seconds and main sleeps it before printing.
// With colgar the texts are still printed, but the process then waits forever and codigo is not
// used.
struct Respuesta {
  std::string salida, errores;
  int codigo = 0;
  double demora = 0;
  bool colgar = false;
};

// Adds the final newline itself, so callers pass the error text without one.
Respuesta falla(std::string errores, int codigo = 1) { return {"", std::move(errores) + "\n", codigo}; }
// Prints the text exactly as given, so callers put in their own line ends.
Respuesta bien(std::string salida) { return {std::move(salida), "", 0}; }

// Wall-clock seconds since the epoch. The "hasta" times are saved in the state file and compared
// by later processes, so the clock has to mean the same in each run.
double ahora() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A variable that is set but empty counts as set and does not give the default. So an empty
// VANTEL_ADB_ESTADO turns the state file off even when a scenario is given.
std::string variable(const char* nombre, const std::string& por_defecto = "") {
  const char* v = std::getenv(nombre);
  return v ? v : por_defecto;
}

// A file that cannot be opened reads as an empty string. Callers parse the result as JSON without
// exceptions, so a missing file ends up in their branch for text that is not an object.
std::string leer_archivo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Splits on runs of white space, so no word is empty, and a blank text gives an empty list.
std::vector<std::string> palabras(const std::string& texto) {
  std::istringstream s(texto);
  std::vector<std::string> r;
  for (std::string p; s >> p;) r.push_back(p);
  return r;
}

// "*" matches one argument, a final "**" any rest (also none); anything else matches itself.
bool coincide(const Json& patron, const std::vector<std::string>& args) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < patron.size(); ++k) {
    std::string p = patron[k].get<std::string>();
    // Tested before the argument count, so ["shell", "**"] also matches a bare "shell". A "**"
    // that is not last is compared as plain text.
    if (p == "**" && k + 1 == patron.size()) return true;
    if (i >= args.size()) return false;
    if (p != "*" && p != args[i]) return false;
    ++i;
  }
  // Without a final "**" the lengths must agree: ["devices"] does not match "devices -l".
  return i == args.size();
}

// Used for the scenario's command rules and for timeline events alike. Fields left out mean no
// text, exit code 0, no delay and no hang.
Respuesta respuesta_fija(const Json& j) {
  Respuesta r;
  r.salida = j.value("salida", "");
  r.errores = j.value("errores", "");
  r.codigo = j.value("codigo", 0);
  r.demora = j.value("demora", 0.0);
  r.colgar = j.value("colgar", false);
  return r;
}

class Simulador {
 public:
  Simulador(Json escenario, Json estado) : escenario_(std::move(escenario)), estado_(std::move(estado)) {}

  Json& estado() { return estado_; }

  Respuesta atender(const std::vector<std::string>& args) {
    // Each call counts, also one answered by a rule or an event. The first call is number 1, and
    // the timeline and the call log use this number.
    int n = estado_["llamadas"].get<int>() + 1;
    estado_["llamadas"] = n;
    // The timeline goes before the rules, so a change fired by this command already shows in its
    // own answer. An answer from an event ends the call here, and no rule's use count is spent.
    aplicar_linea_de_tiempo(n, args);
    if (respuesta_de_evento_) return *respuesta_de_evento_;

    double demora = 0;
    Json& usos = estado_["usos"];
    const Json comandos = escenario_.value("comandos", Json::array());
    // The first rule that matches and has uses left wins, so the order in the scenario matters:
    // put narrow patterns before wide ones.
    for (std::size_t i = 0; i < comandos.size(); ++i) {
      const Json& c = comandos[i];
      if (!coincide(c.value("args", Json::array()), args)) continue;
      // Uses are stored by the rule's position in the list. Inserting or moving rules while
      // keeping an old state file gives the counts to other rules.
      std::string clave = std::to_string(i);
      int usado = usos.value(clave, 0);
      // With "veces": 2 a rule serves the calls that find 0 and 1 uses. The third finds 2, skips
      // it and may match a later rule or get the usual answer.
      if (c.contains("veces") && usado >= c["veces"].get<int>()) continue;
      usos[clave] = usado + 1;
      // The presence of a field is what counts, so "codigo": 0 alone is a fixed answer with no
      // output.
      if (c.contains("codigo") || c.contains("salida") || c.contains("errores") || c.value("colgar", false))
        return respuesta_fija(c);
      demora = c.value("demora", 0.0);  // only slower: answered as usual
      break;
    }
    Respuesta r = normal(args);
    r.demora += demora;
    return r;
  }

 private:
  Json escenario_;
  Json estado_;
  // Holds for this run only. It is not part of the saved state, so the next run starts without it.
  std::optional<Respuesta> respuesta_de_evento_;

  // The pointer leads into estado_, so changes made through it are saved with the state. A phone
  // marked "ausente" is treated like one that was never listed.
  Json* telefono(const std::string& serial) {
    for (auto& t : estado_["telefonos"])
      if (t.value("serial", "") == serial && t.value("estado", "device") != "ausente") return &t;
    return nullptr;
  }

  // Changes that come with time: after a number of calls, at a given command (for a while).
  void aplicar_linea_de_tiempo(int n, const std::vector<std::string>& args) {
    Json& pendientes = estado_["reversiones"];
    Json quedan = Json::array();
    for (auto& rev : pendientes) {
      if (rev["hasta"].get<double>() > ahora()) {
        quedan.push_back(rev);
        continue;
      }
      for (auto& t : estado_["telefonos"]) {
        if (t.value("serial", "") != rev["serial"]) continue;
        for (auto& [k, v] : rev["antes"].items()) {
          if (v.is_null()) t.erase(k);
          else t[k] = v;
        }
      }
    }
    pendientes = quedan;

    const Json eventos = escenario_.value("linea_de_tiempo", Json::array());
    Json& disparados = estado_["disparados"];
    for (std::size_t i = 0; i < eventos.size(); ++i) {
      const Json& e = eventos[i];
      std::string clave = std::to_string(i);
      if (disparados.contains(clave)) continue;
      bool toca = false;
      if (e.contains("tras_llamadas")) toca = n > e["tras_llamadas"].get<int>();
      if (e.contains("al_comando")) toca = coincide(e["al_comando"], args);
      if (e.contains("cuando_exista")) {
        std::error_code ec;
        toca = fs::exists(e["cuando_exista"].get<std::string>(), ec);
      }
      if (!toca) continue;
      disparados[clave] = true;
      std::string serial = e.value("serial", "");
      Json cambios = e.value("cambios", Json::object());
      for (auto& t : estado_["telefonos"]) {
        if (t.value("serial", "") != serial) continue;
        if (e.contains("durante_segundos")) {
          Json antes = Json::object();
          for (auto& [k, v] : cambios.items()) antes[k] = t.contains(k) ? t[k] : Json();
          if (!antes.contains("estado")) antes["estado"] = t.value("estado", "device");
          pendientes.push_back({{"serial", serial}, {"antes", antes},
                                {"hasta", ahora() + e["durante_segundos"].get<double>()}});
        }
        t.update(cambios);
      }
      if (e.contains("respuesta")) respuesta_de_evento_ = respuesta_fija(e["respuesta"]);
    }
  }

  std::string version() const {
    return escenario_.value("version",
                            "Android Debug Bridge version 1.0.41\nVersion 35.0.2-simulado\nInstalled as " +
                                programa() + "\n");
  }

  static std::string programa() {
#ifdef _WIN32
    wchar_t ruta[32768];
    DWORD n = GetModuleFileNameW(nullptr, ruta, 32768);
    return n == 0 || n >= 32768 ? "adb.exe" : fs::path(std::wstring(ruta, n)).string();
#else
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "adb" : p.string();
#endif
  }

  // The port only appears in the start message. Nothing listens on it.
  std::string puerto() const { return variable("ANDROID_ADB_SERVER_PORT", "5037"); }

  Respuesta dispositivos(bool largo) {
    std::string s = "List of devices attached\n";
    int i = 0;
    for (auto& t : estado_["telefonos"]) {
      // Counted before absent phones are skipped, so numbers stay with their phones: when the
      // first is unplugged, the second still shows usb:1-2 and transport_id:2.
      ++i;
      std::string estado = t.value("estado", "device");
      if (estado == "ausente") continue;
      std::string serial = t.value("serial", "");
      if (estado == "no permissions")
        estado = "no permissions (missing udev rules? user is in the plugdev group); see "
                 "[http://developer.android.com/tools/device.html]";
      if (!largo) {
        s += serial + "\t" + estado + "\n";
        continue;
      }
      std::string extra;
      // A scenario can give the whole tail of the line, which replaces all the fields built below.
      if (t.contains("extra_devices")) {
        extra = t["extra_devices"].get<std::string>();
      } else if (t.value("estado", "device") == "device") {
        Json props = t.value("propiedades", Json::object());
        std::string modelo = props.value("ro.product.model", "Telefono");
        // Spaces separate the fields of the line, so a model "Uno Dos" has to be printed as
        // Uno_Dos to stay one field.
        for (auto& c : modelo)
          if (c == ' ') c = '_';
        extra = "usb:1-" + std::to_string(i) + " product:" + props.value("ro.product.name", "producto") +
                " model:" + modelo + " device:" + props.value("ro.product.device", "equipo") +
                " transport_id:" + std::to_string(i);
      } else {
        extra = "usb:1-" + std::to_string(i) + " transport_id:" + std::to_string(i);
      }
      // Pads the serial to 22 columns: 10 characters get 12 spaces. From 22 on a single space
      // remains, so the state never touches the serial.
      std::string relleno = serial.size() < 22 ? std::string(22 - serial.size(), ' ') : " ";
      s += serial + relleno + estado + " " + extra + "\n";
    }
    return bien(s + "\n");
  }

  Respuesta normal(const std::vector<std::string>& todos) {
    std::vector<std::string> args = todos;
    std::optional<std::string> serial;
    // The serial option is cut off so that args[0] is the order in both forms. It is recognised
    // only at the very start of the line.
    if (args.size() >= 2 && args[0] == "-s") {
      serial = args[1];
      args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) return falla("adb-simulado: falta la orden");
    const std::string& orden = args[0];

    // These four orders concern the server and not a phone, so they are answered before one is
    // chosen and work with none connected.
    if (orden == "devices") return dispositivos(args.size() > 1 && args[1] == "-l");
    if (orden == "version") return bien(version());
    if (orden == "start-server") {
      // Only the start that finds the server down prints the daemon lines, on the error stream but
      // with code 0. kill-server makes them appear again, while an order to a phone starts the
      // server silently.
      if (estado_.value("servidor", false)) return bien("");
      estado_["servidor"] = true;
      return {"", "* daemon not running; starting now at tcp:" + puerto() + "\n* daemon started successfully\n", 0};
    }
    if (orden == "kill-server") {
      estado_["servidor"] = false;
      return bien("");
    }

    // Everything else talks to one phone.
    estado_["servidor"] = true;
    Json* t = nullptr;
    if (serial) {
      t = telefono(*serial);
      if (!t) return falla("error: device '" + *serial + "' not found");
    } else {
      // Without -s exactly one phone may be present. Offline or unauthorized ones count too, so
      // one of them beside a working phone makes the choice ambiguous.
      std::vector<Json*> presentes;
      for (auto& x : estado_["telefonos"])
        if (x.value("estado", "device") != "ausente") presentes.push_back(&x);
      if (presentes.empty()) return falla("error: no devices/emulators found");
      if (presentes.size() > 1) return falla("error: more than one device/emulator");
      t = presentes[0];
    }
    std::string estado = t->value("estado", "device");
    if (estado == "offline") return falla("error: device offline");
    if (estado == "unauthorized")
      return falla(
          "error: device unauthorized.\nThis adb server's $ADB_VENDOR_KEYS is not set\nTry 'adb kill-server' if "
          "that seems wrong.\nOtherwise check for a confirmation dialog on your device.");
    if (estado == "no permissions") return falla("error: insufficient permissions for device");
    if (estado == "connecting" || estado == "authorizing") return falla("error: device still connecting");
    // A state name not handled above is reported as offline. Below this point the phone is
    // connected and ready.
    if (estado != "device") return falla("error: device offline");

    // The arguments are joined with spaces and then cut at each ';', so it makes no difference
    // whether the line came as one argument or several.
    if (orden == "shell") {
      std::string linea;
      for (std::size_t i = 1; i < args.size(); ++i) linea += (i > 1 ? " " : "") + args[i];
      Respuesta total;
      std::size_t inicio = 0;
      // The <= lets an empty line through once, so a bare "shell" gives an empty answer with code
      // 0. It also admits the empty part after a final ';'.
      while (inicio <= linea.size()) {
        std::size_t fin = linea.find(';', inicio);
        std::string parte = linea.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
        Respuesta r = shell(*t, palabras(parte));
        total.salida += r.salida;
        total.errores += r.errores;
        // The output adds up, but only the last part's code counts, as in sh: an unknown command
        // followed by "echo a" ends with 0, not 127.
        total.codigo = r.codigo;
        if (fin == std::string::npos) break;
        inicio = fin + 1;
      }
      return total;
    }
    if (orden == "install") return instalar(*t, args);
    // The package is the last argument, so options before it are ignored. With none, the empty
    // name is refused by desinstalar.
    if (orden == "uninstall") return desinstalar(*t, args.size() > 1 ? args.back() : "");
    return falla("adb: unknown command " + orden);
  }

  // Creates the object when it is missing or of another type, so even the readers below may add an
  // empty "agente" to the state. The reference points into the phone and writes through it are
  // saved.
  static Json& agente_de(Json& t) {
    if (!t.contains("agente") || !t["agente"].is_object()) t["agente"] = Json::object();
    return t["agente"];
  }
  static bool instalado(Json& t) { return agente_de(t).value("instalado", false); }
  // The owner flag counts only while the agent is installed.
  static bool dueno(Json& t) { return instalado(t) && agente_de(t).value("dueno", false); }

  Respuesta shell(Json& t, const std::vector<std::string>& p) {
    if (p.empty()) return bien("");
    Json props = t.value("propiedades", Json::object());
    Json volcados = t.value("volcados", Json::object());
    const std::string& c = p[0];
    if (c == "echo") {
      std::string s;
      for (std::size_t i = 1; i < p.size(); ++i) s += (i > 1 ? " " : "") + p[i];
      return bien(s + "\n");
    }
    if (c == "getprop") {
      if (p.size() < 2) {
        std::string s;
        for (auto& [k, v] : props.items()) s += "[" + k + "]: [" + v.get<std::string>() + "]\n";
        return bien(s);
      }
      return bien(props.value(p[1], "") + "\n");
    }
    if (c == "pm" && p.size() >= 3 && p[1] == "list" && p[2] == "packages") {
      std::string filtro = p.size() > 3 ? p[3] : "";
      std::vector<std::string> todos = t.value("paquetes", std::vector<std::string>{});
      if (instalado(t)) todos.push_back(agente);
      if (t.contains("dueno_ajeno")) todos.push_back(t["dueno_ajeno"].get<std::string>());
      std::string s;
      for (auto& x : todos)
        if (x.find(filtro) != std::string::npos) s += "package:" + x + "\n";
      return bien(s);
    }
    if (c == "dumpsys" && p.size() >= 2) {
      if (volcados.contains(p[1])) return bien(volcados[p[1]].get<std::string>());
      if (p[1] == "device_policy") return bien(politica(t));
      if (p[1] == "package") {
        if (p.size() > 2 && p[2] == agente && instalado(t))
          return bien("Packages:\n  Package [work.dolvar.vantel] (5f1e2a7):\n    userId=10234\n    versionCode=" +
                      std::to_string(agente_de(t).value("version", 0)) +
                      " minSdk=29 targetSdk=34\n    versionName=simulada\n");
        return bien("");
      }
      if (p[1] == "battery") {
        std::string s = "Current Battery Service state:\n  AC powered: false\n  USB powered: true\n";
        if (t.contains("bateria") && !t["bateria"].is_null())
          s += "  status: 2\n  health: 2\n  present: true\n  level: " + t["bateria"].dump() + "\n  scale: 100\n";
        return bien(s);
      }
      if (p[1] == "deviceidle" && p.size() >= 3 && p[2] == "whitelist") return lista_blanca(t, p);
      if (p[1] == "account") return cuentas(t, p);
      return bien("");
    }
    if (c == "settings" && p.size() >= 4 && p[1] == "get") {
      Json ajustes = t.value("ajustes", Json::object());
      std::string clave = p[2] + "/" + p[3];
      if (p[3] == "oem_unlock_allowed" && t.contains("oem_desbloqueo")) return bien(t["oem_desbloqueo"].get<std::string>() + "\n");
      return bien(ajustes.value(clave, "null") + "\n");
    }
    if (c == "appops" && p.size() >= 4) return appops(t, p);
    if (c == "dpm" && p.size() >= 3 && p[1] == "set-device-owner") return hacer_dueno(t, p[2]);
    if (c == "am" && p.size() >= 2 && p[1] == "broadcast") return difusion(t, p);
    return {"", "/system/bin/sh: " + c + ": inaccessible or not found\n", 127};
  }

  // `dumpsys account`, alone or counted with `| grep -c 'Account {'`, from the phone's accounts.
  static Respuesta cuentas(Json& t, const std::vector<std::string>& p) {
    Json lista = t.value("cuentas", Json::array());
    bool contar = false;
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
      if (p[i] == "grep" && p[i + 1] == "-c") contar = true;
    if (contar) return bien(std::to_string(lista.size()) + "\n");
    std::string s = "Accounts: " + std::to_string(lista.size()) + "\n";
    for (const auto& c : lista) s += "    Account {name=" + (c.is_string() ? c.get<std::string>() : c.dump()) + ", type=com.google}\n";
    return bien(s);
  }

  static std::string politica(Json& t) {
    std::string s = "Current Device Policy Manager state:\n  Immutable state:\n    mHasFeature=true\n";
    std::string duenio;
    if (dueno(t)) duenio = std::string(agente) + "/com.dolvar.lock.DeviceAdminReceiver";
    // A foreign owner goes before the agent in this dump. With no owner at all, the block is
    // missing and the provisioning state below is 0 instead of 3.
    if (t.contains("dueno_ajeno")) duenio = t["dueno_ajeno"].get<std::string>() + "/.Receptor";
    if (!duenio.empty())
      s += "\n  Device Owner: \n    admin=ComponentInfo{" + duenio + "}\n    name=\n    package=" +
           duenio.substr(0, duenio.find('/')) + "\n    User ID: 0\n";
    s += "\n  Enabled Device Admins (User 0, provisioningState: " + std::string(duenio.empty() ? "0" : "3") +
         "):\n";
    return s;
  }

  static Respuesta lista_blanca(Json& t, const std::vector<std::string>& p) {
    if (p.size() >= 4) {
      std::string x = p[3];
      if (!x.empty() && (x[0] == '+' || x[0] == '-')) {
        bool agregar = x[0] == '+';
        // Only the agent's entry is remembered. For another package the confirmation is printed
        // but the list stays as it was.
        if (x.substr(1) == agente) t["lista_blanca"] = agregar;
        return bien(std::string(agregar ? "Added: " : "Removed: ") + x.substr(1) + "\n");
      }
    }
    std::string s = "system-excidle,com.android.phone,1001\nsystem,com.android.shell,2000\n";
    // The uid is the same 10234 that "dumpsys package" reports for the agent, so the two answers
    // agree. Change them together.
    if (t.value("lista_blanca", false)) s += std::string("user,") + agente + ",10234\n";
    return bien(s);
  }

  static Respuesta appops(Json& t, const std::vector<std::string>& p) {
    Json& a = t["appops"];
    if (!a.is_object()) a = Json::object();
    // The operation names this phone accepts. A scenario can shorten the list to play a phone that
    // knows just one spelling. An unknown name is reported in the normal output with code 0.
    std::vector<std::string> nombres =
        a.value("nombres", std::vector<std::string>{"android:get_usage_stats", "GET_USAGE_STATS"});
    const std::string& op = p[3];
    bool conocida = false;
    for (auto& n : nombres) conocida = conocida || n == op;
    if (!conocida) return bien("Error: Unknown operation string: " + op + "\n");
    if (p[1] == "set" && p.size() >= 5) {
      // One mode is kept for the phone, whichever accepted name was used, so a set with one
      // spelling is seen by a get with the other.
      a["modo"] = p[4];
      return bien("");
    }
    if (p[1] == "get") {
      std::string s;
      // A uid mode comes only from the phone's data. It is printed first, and set does not change
      // it.
      if (a.contains("modo_uid") && !a["modo_uid"].is_null())
        s += "Uid mode: GET_USAGE_STATS: " + a["modo_uid"].get<std::string>() + "\n";
      s += "GET_USAGE_STATS: " + a.value("modo", "default") + "; time=+3m12s ago\n";
      return bien(s);
    }
    return falla("Error: Unknown command: " + p[1], 255);
  }

  static Respuesta hacer_dueno(Json& t, const std::string& componente) {
    std::string paquete = componente.substr(0, componente.find('/'));
    auto excepcion = [](const std::string& texto) {
      return Respuesta{"", "Exception occurred while executing 'set-device-owner':\n" + texto + "\n", 255};
    };
    // The checks run in this order and the first that fails picks the message: with both an owner
    // and accounts present, the caller hears about the owner. None of the refusals changes the
    // phone.
    if (paquete != agente || !instalado(t))
      return excepcion("java.lang.IllegalArgumentException: Unknown admin: ComponentInfo{" + componente + "}");
    if (dueno(t) || t.contains("dueno_ajeno"))
      return excepcion("java.lang.IllegalStateException: Trying to set the device owner (" + componente +
                       "), but device owner is already set.");
    if (!t.value("cuentas", Json::array()).empty())
      return excepcion(
          "java.lang.IllegalStateException: Not allowed to set the device owner because there are already some "
          "accounts on the device");
    if (t.value("usuarios", 1) > 1)
      return excepcion(
          "java.lang.IllegalStateException: Not allowed to set the device owner because there are already several "
          "users on the device");
    // From here on the policy dump names the agent as owner and desinstalar refuses to remove it.
    agente_de(t)["dueno"] = true;
    return bien("Success: Device owner set to package ComponentInfo{" + componente +
                "}\nActive admin set to component {" + componente + "}\n");
  }

  // The agent's answers come from the phone's "difusion" lists, one item per broadcast (the last
  // one repeats); without a list the agent answers as a fresh agent would. When the scenario or
  // the environment names a stand-in backend, a fresh agent registers its phone there with the
  // ticket, as the real agent does over the internet, and answers by what the backend said.
  Respuesta difusion(Json& t, const std::vector<std::string>& p) {
    std::string tipo, boleto;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      // The value follows its key, so in "--es boleto abc" the ticket is two places after the
      // flag. A missing value leaves the ticket empty, but the broadcast still counts as one with
      // a ticket.
      if (p[i] == "--es" && p[i + 1] == "boleto") {
        tipo = "boleto";
        if (i + 2 < p.size()) boleto = p[i + 2];
      }
      if (p[i] == "--ez" && p[i + 1] == "consulta") tipo = "consulta";
    }
    std::string s =
        "Broadcasting: Intent { act=work.dolvar.vantel.ALTA flg=0x400010 "
        "cmp=work.dolvar.vantel/com.dolvar.lock.alta.AltaReceiver (has extras) }\n";
    // Without the agent, or without a known extra, nobody answers the broadcast: the result is 0
    // and nothing is recorded.
    if (!instalado(t) || tipo.empty()) return bien(s + "Broadcast completed: result=0\n");
    Json item;
    Json lista = t.value("difusion", Json::object()).value(tipo, Json::array());
    // The environment goes before the scenario, and setting it to empty turns the backend off even
    // if the scenario names one.
    std::string servidor = variable("VANTEL_ADB_SERVIDOR", escenario_.value("servidor_simulado", std::string()));
    if (!lista.empty()) {
      int i = t.value("difusiones_" + tipo, 0);
      // The index stops at the last item: with two items, broadcasts 1, 2 and 3 get items 0, 1 and
      // 1. Tickets and queries have separate counters.
      item = lista[std::min<std::size_t>(static_cast<std::size_t>(i), lista.size() - 1)];
      t["difusiones_" + tipo] = i + 1;
    } else if (tipo == "boleto" && !t.value("registrado", false) && !servidor.empty()) {
      item = registrar_en(servidor, t, boleto);
    } else if (tipo == "boleto") {
      // Without a backend, the first ticket is taken with 1 and later ones get 2, because the
      // phone is then registered. Queries below answer 2 once registered and 4 before that.
      item = t.value("registrado", false) ? 2 : 1;
    } else if (t.value("registrado", false)) {
      item = 2;
    } else if (t.contains("rechazo")) {
      item = Json{{"resultado", 4}, {"datos", "rechazado:" + t["rechazo"].get<std::string>()}};
    } else {
      item = 4;
    }
    int codigo = item.is_object() ? item.value("resultado", 0) : item.get<int>();
    // An item can be a bare number or an object. An object with result 1 and "registrado": false
    // means the ticket was received but the phone stays unregistered. A bare 1, or an object
    // without that field, registers it.
    bool sinRegistro = item.is_object() && !item.value("registrado", true);
    if (tipo == "boleto" && codigo == 1 && !sinRegistro) t["registrado"] = true;
    s += "Broadcast completed: result=" + std::to_string(codigo);
    if (item.is_object() && item.contains("datos")) s += ", data=\"" + item["datos"].get<std::string>() + "\"";
    return bien(s + "\n");
  }

  // POST <servidor>/simulado/agente/registrar. Taken: 1. Refused (unknown, used or expired
  // ticket, a phone already registered): 3, and the phone keeps the reason for the enrollment
  // query. No answer: 1, and the phone stays unregistered, as an agent without internet would.
  static Json registrar_en(const std::string& servidor, Json& t, const std::string& boleto) {
    Json props = t.value("propiedades", Json::object());
    Json cuerpo = {{"boleto", boleto},
                   {"serial", t.value("serial", "")},
                   {"fabricante", props.value("ro.product.manufacturer", "")},
                   {"modelo", props.value("ro.product.model", "")},
                   {"versionAndroid", props.value("ro.build.version.release", "")},
                   {"versionAgente", agente_de(t).value("version", 0)}};
    httplib::Client cliente(servidor);
    // Limits in seconds. The request runs while main still holds the state lock, so they also bear
    // on how long other runs wait.
    cliente.set_connection_timeout(3);
    cliente.set_read_timeout(10);
    auto r = cliente.Post("/simulado/agente/registrar", cuerpo.dump(), "application/json");
    if (!r) {
      t["registro_pendiente"] = true;
      return Json{{"resultado", 1}, {"registrado", false}};
    }
    if (r->status >= 200 && r->status < 300) {
      // The status alone decides success. The body is parsed without exceptions, and one that is
      // not JSON only means that no deviceId is kept.
      auto j = Json::parse(r->body, nullptr, false);
      if (j.is_object() && j.contains("deviceId")) t["deviceId"] = j["deviceId"];
      // Drops the reason of an earlier refusal. The 1 returned below is what makes difusion mark
      // the phone as registered.
      t.erase("rechazo");
      return 1;
    }
    auto j = Json::parse(r->body, nullptr, false);
    std::string motivo = j.is_object() ? j.value("error", "rechazado") : "rechazado";
    t["rechazo"] = motivo;
    return 3;
  }

  Respuesta instalar(Json& t, const std::vector<std::string>& args) {
    bool reemplazar = false, bajar = false;
    std::string ruta;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "-r") reemplazar = true;
      else if (args[i] == "-d") bajar = true;
      else if (!args[i].empty() && args[i][0] == '-') {
        // These two options are accepted and change nothing.
        if (args[i] != "-t" && args[i] != "-g") return falla("adb: unknown option " + args[i]);
      } else ruta = args[i];
    }
    std::error_code ec;
    if (ruta.empty() || !fs::exists(ruta, ec))
      return falla("adb: failed to stat " + ruta + ": No such file or directory");
    // The version comes from the phone, then the scenario, then the JSON file beside the package,
    // and at last is 1. A negative number means not given.
    long version = t.value("version_apk", escenario_.value("version_apk", -1L));
    if (version < 0) {
      auto meta = Json::parse(leer_archivo(fs::path(ruta).parent_path() / "agente-version.json"), nullptr, false);
      version = meta.is_object() ? meta.value("versionCode", 1L) : 1L;
    }
    Json& a = agente_de(t);
    if (a.value("instalado", false)) {
      if (!reemplazar)
        return falla("adb: failed to install " + ruta +
                     ": Failure [INSTALL_FAILED_ALREADY_EXISTS: Attempt to re-install work.dolvar.vantel without "
                     "first uninstalling.]");
      // With version 7 installed, installing 5 needs -d besides -r. The same version passes with
      // -r alone.
      if (version < a.value("version", 0L) && !bajar)
        return falla("adb: failed to install " + ruta +
                     ": Failure [INSTALL_FAILED_VERSION_DOWNGRADE: Downgrade detected: Update version code " +
                     std::to_string(version) + " is older than current " + std::to_string(a.value("version", 0L)) +
                     "]");
    }
    // Only these two fields are written, so an update keeps the agent's device owner flag.
    a["instalado"] = true;
    a["version"] = version;
    return bien("Performing Streamed Install\nSuccess\n");
  }

  static Respuesta desinstalar(Json& t, const std::string& paquete) {
    if (paquete != agente || !instalado(t)) return falla("Failure [DELETE_FAILED_INTERNAL_ERROR]");
    // A device owner cannot be removed, so the agent stays installed and nothing changes.
    if (dueno(t)) return falla("Failure [DELETE_FAILED_DEVICE_POLICY_MANAGER]");
    t["agente"] = {{"instalado", false}, {"version", 0}, {"dueno", false}};
    // Forgets the registration too, so an agent installed again takes its next ticket as a new
    // one.
    t["registrado"] = false;
    return bien("Success\n");
  }
};

void escribir_todo(int fd, const std::string& s) {
  const char* p = s.data();
  std::size_t resta = s.size();
  while (resta > 0) {
#ifdef _WIN32
    int n = ::_write(fd, p, static_cast<unsigned>(resta));
#else
    ssize_t n = ::write(fd, p, resta);
#endif
    if (n <= 0) return;
    p += n;
    resta -= static_cast<std::size_t>(n);
  }
}

// The state's lock: one run at a time, let go however the run ends.
int tomar_candado(const std::string& ruta) {
#ifdef _WIN32
  HANDLE h = CreateFileW(fs::path(ruta).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  OVERLAPPED o{};
  LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &o);
  return _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
#else
  int fd = ::open(ruta.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return fd;
#endif
}

void soltar(int fd) {
#ifdef _WIN32
  ::_close(fd);
#else
  ::close(fd);
#endif
}

// One line appended with one write, so the lines of runs at once never mix.
void agregar_linea(const std::string& ruta, const std::string& linea) {
#ifdef _WIN32
  HANDLE h = CreateFileW(fs::path(ruta).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  WriteFile(h, linea.data(), static_cast<DWORD>(linea.size()), &n, nullptr);
  CloseHandle(h);
#else
  int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    escribir_todo(fd, linea);
    ::close(fd);
  }
#endif
}

[[noreturn]] void colgar() {
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    ::pause();
#endif
  }
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // adb's output as it is on every system: "\n" line ends, no text-mode translation.
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
  // The arguments as UTF-8, as adb takes them (argv holds them in the system's code page).
  args.clear();
  int cuantos = 0;
  if (wchar_t** anchos = CommandLineToArgvW(GetCommandLineW(), &cuantos)) {
    for (int i = 1; i < cuantos; ++i) {
      std::u8string u = fs::path(anchos[i]).u8string();
      args.emplace_back(u.begin(), u.end());
    }
    LocalFree(anchos);
  }
#endif
  const std::string ruta_escenario = variable("VANTEL_ADB_ESCENARIO");
  Json escenario = Json::object();
  if (!ruta_escenario.empty()) {
    escenario = Json::parse(leer_archivo(ruta_escenario), nullptr, false);
    if (!escenario.is_object()) {
      std::cerr << "adb-simulado: el escenario " << ruta_escenario << " no es un objeto JSON\n";
      return 2;
    }
  }
  const std::string ruta_estado =
      variable("VANTEL_ADB_ESTADO", ruta_escenario.empty() ? "" : ruta_escenario + ".estado");

  // One run at a time reads and changes the state; the lock is let go before any delay, so
  // a slow or hung command never holds up the others.
  int candado = -1;
  Json estado;
  if (!ruta_estado.empty()) {
    candado = tomar_candado(ruta_estado + ".candado");
    estado = Json::parse(leer_archivo(ruta_estado), nullptr, false);
  }
  if (!estado.is_object()) {
    estado = {{"llamadas", 0}, {"servidor", false}, {"telefonos", escenario.value("telefonos", Json::array())},
              {"usos", Json::object()}, {"disparados", Json::object()}, {"reversiones", Json::array()}};
  }

  Simulador sim(escenario, estado);
  Respuesta r = sim.atender(args);

  if (!ruta_estado.empty()) {
    std::string temporal = ruta_estado + ".nuevo";
    std::ofstream(temporal, std::ios::trunc) << sim.estado().dump(2);
    fs::rename(temporal, ruta_estado);
  }
  if (const std::string registro = variable("VANTEL_ADB_LLAMADAS"); !registro.empty()) {
    Json linea = {{"n", sim.estado()["llamadas"]}, {"t", ahora()}, {"args", args}};
    for (const char* v : {"ANDROID_ADB_SERVER_PORT", "ADB_MDNS", "ADB_MDNS_OPENSCREEN"}) {
      const char* valor = std::getenv(v);
      linea["entorno"][v] = valor ? Json(valor) : Json();
    }
    agregar_linea(registro, linea.dump() + "\n");
  }
  if (candado >= 0) soltar(candado);

  if (r.demora > 0) std::this_thread::sleep_for(std::chrono::duration<double>(r.demora));
  escribir_todo(1, r.salida);
  escribir_todo(2, r.errores);
  if (r.colgar) colgar();
  return r.codigo;
}
