// The stand-in backend as a child process for contract tests: started on a free port with a
// folder of its own, spoken to over loopback HTTP, stopped by closing its standard input.
#pragma once
#include <fcntl.h>
#include <httplib.h>
#include <openssl/hmac.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "apoyo/secretos.h"
#include "apoyo/sin_ventana.h"
#include "base/json.h"

// Runs a server binary as a child behind two pipes and gives tests an HTTP client for it. The
// ServidorSimulado constructor spawns the child and blocks until its first output line, a JSON
// object with `url`, so requests can be made as soon as the object exists. Requests go through
// pedir, which entrar builds on, while mail and error text are read back from files tied to the
// data folder. parar waits for the child to end, and the destructor kills one that is still there.
// codigo_totp stands apart and computes the second-factor codes that tests send.
extern char** environ;

namespace vantel::prueba {

inline std::string ruta_servidor_simulado() { return VANTEL_SERVIDOR_SIMULADO; }

struct RespuestaHttp {
  // Stays 0 when no HTTP answer came back, so a test expecting a real status fails instead of
  // reading a missing response.
  int estado = 0;
  std::string texto;
  std::multimap<std::string, std::string> cabeceras;
  Json json() const {
    auto j = leer_json(texto);
    return j ? *j : Json(nullptr);
  }
};

class ServidorSimulado {
 public:
  // `datos`: the folder (kept by the caller, so a second start sees the same data). `entorno`:
  // "NAME=value" entries that replace those of this process in the server's environment.
  ServidorSimulado(const std::string& datos, std::vector<std::string> extra = {"--sembrar", "demo"},
                   std::vector<std::string> entorno = {})
      : datos_(datos) {
    std::vector<std::string> args = {ruta_servidor_simulado(), "--datos", datos, "--puerto", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    int entrada[2], salida[2];
    // Close-on-exec keeps the original descriptors out of the child, which gets just the dup2
    // copies. If it inherited entrada[1], it would hold its own input open and closing our end
    // would never reach it as end of file.
    if (::pipe2(entrada, O_CLOEXEC) != 0 || ::pipe2(salida, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, entrada[0], 0);
    posix_spawn_file_actions_adddup2(&acciones, salida[1], 1);
    std::string errores = datos + ".stderr";
    // The file lies beside the data folder, not inside it, and O_APPEND keeps the text of an
    // earlier start on the same folder.
    posix_spawn_file_actions_addopen(&acciones, 2, errores.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // argv holds pointers into the strings of `args`, so `args` must not change between here and
    // the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
      std::string_view v = *e;
      bool reemplazada = false;
      // Compares up to and including '=', so "TZ=UTC" replaces TZ but leaves TZDIR alone. Each
      // entry needs its '=': without one the prefix is empty and matches every variable.
      for (const auto& n : entorno) reemplazada = reemplazada || v.starts_with(n.substr(0, n.find('=') + 1));
      if (!reemplazada) env.push_back(*e);
    }
    for (auto& n : entorno) env.push_back(n.data());
    env.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &acciones, nullptr, argv.data(), env.data()) != 0) throw std::runtime_error("spawn");
    // From here the parent drops the child's pipe ends. With salida[1] still open on this side, a
    // child that died early would not show as end of file in primera_linea.
    posix_spawn_file_actions_destroy(&acciones);
    ::close(entrada[0]);
    ::close(salida[1]);
    entrada_ = entrada[1];
    salida_ = salida[0];
    auto linea = primera_linea(std::chrono::seconds(60));
    auto j = leer_json(linea);
    if (!j || !j->contains("url")) throw std::runtime_error("el servidor simulado no dijo su dirección: " + linea);
    url_ = (*j)["url"].get<std::string>();
  }
  ~ServidorSimulado() {
    // parar sets pid_ to -1 once the child is reaped, and kill(-1, ...) would signal every process
    // this user may signal. Waiting here also means the error file is complete when it is read
    // below.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (entrada_ >= 0) ::close(entrada_);
    if (salida_ >= 0) ::close(salida_);
    // Its standard error, for the secrets sweep: it must name no token, pass, ticket or code.
    if (barrido_activo()) guardar_para_el_barrido("servidor-simulado.stderr", errores());
  }
  // A copy would kill the same process and close the same descriptors a second time.
  ServidorSimulado(const ServidorSimulado&) = delete;
  ServidorSimulado& operator=(const ServidorSimulado&) = delete;

  const std::string& url() const { return url_; }

  // Closes standard input (or sends `senal`) and waits for the exit status.
  int parar(int senal = 0) {
    if (senal)
      ::kill(pid_, senal);
    else {
      ::close(entrada_);
      // Marks the end as closed, so the destructor does not close a descriptor number that may
      // since belong to something else.
      entrada_ = -1;
    }
    int estado = 0;
    // Polls 1000 times with 10 ms pauses, about ten seconds in all. On timeout pid_ is kept, which
    // leaves the child for the destructor to kill.
    for (int i = 0; i < 1000; ++i) {
      if (::waitpid(pid_, &estado, WNOHANG) == pid_) {
        pid_ = -1;
        // Death by signal is reported the shell's way: SIGKILL, number 9, gives 137.
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
      }
      ::usleep(10000);
    }
    return -1;
  }

  RespuestaHttp pedir(const std::string& metodo, const std::string& ruta, const std::optional<std::string>& cuerpo = std::nullopt,
                      const std::optional<std::string>& token = std::nullopt,
                      httplib::Headers cabeceras = {}) const {
    httplib::Client c(url_);
    c.set_read_timeout(30);
    if (token) cabeceras.emplace("Authorization", "Bearer " + *token);
    // Sent on each request made here; a test that must leave it out needs its own httplib client.
    cabeceras.emplace("X-Vantel", "1");
    httplib::Result r = [&] {
      std::string tipo = "application/json";
      if (metodo == "GET") return c.Get(ruta.c_str(), cabeceras);
      if (metodo == "POST") return c.Post(ruta.c_str(), cabeceras, cuerpo.value_or(""), tipo.c_str());
      if (metodo == "PUT") return c.Put(ruta.c_str(), cabeceras, cuerpo.value_or(""), tipo.c_str());
      if (metodo == "PATCH") return c.Patch(ruta.c_str(), cabeceras, cuerpo.value_or(""), tipo.c_str());
      // Any method name other than the four above is sent as DELETE.
      return c.Delete(ruta.c_str(), cabeceras, cuerpo.value_or(""), tipo.c_str());
    }();
    RespuestaHttp h;
    if (!r) return h;
    h.estado = r->status;
    h.texto = r->body;
    // A multimap keeps repeated headers, but lookups in this copy are case-sensitive, unlike in
    // httplib's own.
    for (const auto& [k, v] : r->headers) h.cabeceras.emplace(k, v);
    return h;
  }
  RespuestaHttp pedir(const std::string& metodo, const std::string& ruta, const Json& cuerpo,
                      const std::optional<std::string>& token = std::nullopt) const {
    // The explicit optional selects the overload above.
    return pedir(metodo, ruta, std::optional<std::string>(cuerpo.dump()), token);
  }

  // Signs in with password (and code); the token, or "" when refused.
  std::string entrar(const std::string& correo, const std::string& clave = "vantel-demo", const Json& extra = Json::object()) const {
    Json c{{"correo", correo}, {"clave", clave}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
    auto r = pedir("POST", "/api/auth/entrar", c);
    auto j = r.json();
    // A 200 that asks for a choice of business carries no token, so it gives "" as well.
    return r.estado == 200 && j.contains("token") ? j["token"].get<std::string>() : "";
  }

  // What it wrote to standard error so far.
  std::string errores() const {
    std::ifstream f(datos_ + ".stderr", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // The mail the stand-in "sent", oldest first.
  std::vector<Json> correos() const {
    std::vector<Json> r;
    std::ifstream f(datos_ + "/correo.ndjson");
    for (std::string l; std::getline(f, l);)
      if (auto j = leer_json(l)) r.push_back(*j);
    return r;
  }
  // The code of the last mail to `para`.
  std::string ultimo_codigo(const std::string& para) const {
    std::string c;
    // The mail is read oldest first, so the last match wins; a later mail without a code resets
    // the result to "".
    for (const auto& m : correos())
      if (m.value("para", "") == para) c = m["datos"].value("codigo", "");
    return c;
  }

 private:
  std::string primera_linea(std::chrono::milliseconds espera) {
    std::string linea;
    auto fin = std::chrono::steady_clock::now() + espera;
    while (std::chrono::steady_clock::now() < fin) {
      pollfd p{salida_, POLLIN, 0};
      // Waits in slices of 100 ms so that the deadline is checked again even when the child stays
      // silent.
      if (::poll(&p, 1, 100) <= 0) continue;
      char c;
      // End of file returns the partial line, which the constructor then puts in its exception
      // text.
      if (::read(salida_, &c, 1) != 1) break;
      if (c == '\n') return linea;
      linea += c;
    }
    return linea;
  }

  std::string datos_;
  std::string url_;
  pid_t pid_ = -1;
  int entrada_ = -1, salida_ = -1;
};

// RFC 6238 code of a base32 secret at `t` seconds.
inline std::string codigo_totp(const std::string& secreto, std::time_t t = std::time(nullptr)) {
  static const std::string alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::string clave;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : secreto) {
    auto v = alfabeto.find(c);
    if (v == std::string::npos) continue;
    // Each character adds 5 bits and a byte leaves once 8 are held. "MZ" is 12 and 25: 12 * 32 +
    // 25 = 409 with 10 bits, so 409 >> 2 = 102 is the byte and 2 bits wait. Older bits shifted out
    // at the top have already been used.
    buffer = buffer << 5 | static_cast<unsigned>(v);
    bits += 5;
    if (bits >= 8) {
      clave += static_cast<char>(buffer >> (bits - 8) & 0xFF);
      bits -= 8;
    }
  }
  std::uint64_t paso = static_cast<std::uint64_t>(t) / 30;
  unsigned char mensaje[8];
  // Filled from the last byte back, because the counter is hashed in big-endian order: t = 59
  // gives step 1, seven zero bytes and then 1.
  for (int i = 7; i >= 0; --i, paso >>= 8) mensaje[i] = static_cast<unsigned char>(paso & 0xFF);
  unsigned char d[20];
  unsigned int n = 0;
  HMAC(EVP_sha1(), clave.data(), static_cast<int>(clave.size()), mensaje, 8, d, &n);
  int o = d[19] & 0x0F;
  // The low four bits of the last byte choose the offset, at most 15, so o + 3 stays inside the 20
  // bytes. The top bit is cleared to keep the number positive in any reading.
  std::uint32_t v = (d[o] & 0x7Fu) << 24 | d[o + 1] << 16 | d[o + 2] << 8 | d[o + 3];
  char b[8];
  std::snprintf(b, sizeof b, "%06u", v % 1000000u);
  return b;
}

}  // namespace vantel::prueba
