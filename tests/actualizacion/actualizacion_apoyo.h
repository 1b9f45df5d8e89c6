// Test support for program updates: an Ed25519 key pair made at test time with the updater's key
// and signature file formats, and an HTTPS server on loopback whose self-signed certificate the
// test hands to the updater as its only trust anchor.
#pragma once
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <openssl/pem.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "actualizacion/firma.h"
#include "apoyo/secretos.h"
#include "apoyo/sin_ventana.h"

namespace vantel::prueba {

// Gives update tests all that an update needs on one machine: fresh signing keys, a TLS server,
// tar packages built in memory and a small installation on disk. ofrecer() signs a package and
// places it, with its manifest, where the server's handlers read them, and entorno() hands the
// updater the matching public key, the certificate and the file to replace. buscar() and
// instalar() run the commands, after which tests look at the recorded requests, journal records,
// restarts and folder contents. Handlers run on server threads, so mutex_ guards what they answer
// and record.
class ParDeClaves {
 public:
  ParDeClaves() {
    // EVP_PKEY_keygen allocates the key because clave_ starts as null; from then on this object
    // owns it.
    EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (c == nullptr || EVP_PKEY_keygen_init(c) != 1 || EVP_PKEY_keygen(c, &clave_) != 1) {
      throw std::runtime_error("no se pudo crear la clave de prueba");
    }
    EVP_PKEY_CTX_free(c);
    // The id is random and not derived from the key, which is why usar_id() can give two different
    // keys the same one.
    RAND_bytes(id_.data(), static_cast<int>(id_.size()));
  }
  ~ParDeClaves() { EVP_PKEY_free(clave_); }
  // The raw key pointer is freed in the destructor, so a copy would free it twice.
  ParDeClaves(const ParDeClaves&) = delete;
  ParDeClaves& operator=(const ParDeClaves&) = delete;

  // Another key that claims this one's key id (a forger's).
  void usar_id(const std::array<unsigned char, 8>& id) { id_ = id; }
  const std::array<unsigned char, 8>& id() const { return id_; }

  // The public key file's two lines, and the Base64 of that file (the build setting's form).
  std::string archivo_publico() const {
    std::array<unsigned char, 32> pub{};
    // In and out: it goes in as the room in `pub` and comes back as the bytes written, 32 for
    // Ed25519.
    std::size_t largo = pub.size();
    EVP_PKEY_get_raw_public_key(clave_, pub.data(), &largo);
    // The encoded line is 2 + 8 + 32 = 42 bytes: algorithm letters, key id, raw key.
    std::string linea = "Ed" + bytes(id_) + bytes(pub);
    return "untrusted comment: minisign public key " + id_hex() + "\n" + actualizacion::codificar_base64(linea) + "\n";
  }
  std::string publica() const { return actualizacion::codificar_base64(archivo_publico()); }

  // The signature file of `datos`: prehashed ("ED", BLAKE2b-512) or over the bytes ("Ed").
  std::string archivo_de_firma(const std::string& datos, bool prehash = true,
                               const std::string& comentario = "timestamp:1767225600\tfile:vantel") const {
    // The two letters written below must match this choice, since they tell the reader whether to
    // hash the package before checking the signature.
    std::string mensaje = prehash ? blake2b(datos) : datos;
    std::string firma = firmar(mensaje);
    // The second signature covers the first one followed by the comment, so neither can be changed
    // or paired with another without failing the check.
    std::string global = firmar(firma + comentario);
    return "untrusted comment: signature from minisign secret key\n" +
           actualizacion::codificar_base64(std::string(prehash ? "ED" : "Ed") + bytes(id_) + firma) + "\n" +
           "trusted comment: " + comentario + "\n" + actualizacion::codificar_base64(global) + "\n";
  }
  // The whole four-line file is encoded once more, on top of the Base64 inside it, because the
  // manifest carries it as a single string.
  std::string firma(const std::string& datos, bool prehash = true) const {
    return actualizacion::codificar_base64(archivo_de_firma(datos, prehash));
  }

 private:
  template <std::size_t N>
  static std::string bytes(const std::array<unsigned char, N>& a) {
    return std::string(reinterpret_cast<const char*>(a.data()), N);
  }
  std::string id_hex() const {
    static constexpr char cifras[] = "0123456789ABCDEF";
    std::string s;
    // Runs from the last byte to the first, printing the id as a little-endian number: bytes 01 02
    // 03 04 05 06 07 08 become 0807060504030201.
    for (auto it = id_.rbegin(); it != id_.rend(); ++it) {
      s.push_back(cifras[*it >> 4]);
      s.push_back(cifras[*it & 15]);
    }
    return s;
  }
  std::string firmar(const std::string& mensaje) const {
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    std::string firma(64, '\0');
    std::size_t largo = firma.size();
    // Ed25519 takes no separate digest, hence the null digest argument, and OpenSSL signs with it
    // only in one call over the whole message.
    if (EVP_DigestSignInit(c, nullptr, nullptr, nullptr, clave_) != 1 ||
        EVP_DigestSign(c, reinterpret_cast<unsigned char*>(firma.data()), &largo,
                       reinterpret_cast<const unsigned char*>(mensaje.data()), mensaje.size()) != 1) {
      throw std::runtime_error("no se pudo firmar");
    }
    EVP_MD_CTX_free(c);
    return firma;
  }
  static std::string blake2b(const std::string& datos) {
    // BLAKE2b-512 yields 64 bytes, so the string is sized for it beforehand and needs no trimming.
    std::string resumen(64, '\0');
    unsigned int largo = 0;
    EVP_Digest(datos.data(), datos.size(), reinterpret_cast<unsigned char*>(resumen.data()), &largo, EVP_blake2b512(),
               nullptr);
    return resumen;
  }

  // Owned; null only until the constructor has made the key.
  EVP_PKEY* clave_ = nullptr;
  std::array<unsigned char, 8> id_{};
};

// cpp-httplib's TLS server on 127.0.0.1 with a certificate for that address made at start.
class ServidorHttps {
 public:
  // Makes the key, the certificate and its PEM file, then binds the port but does not listen yet.
  // That leaves time to add routes while base() and autoridad() already give their final values.
  ServidorHttps() {
    EVP_PKEY_CTX* c = EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr);
    if (c == nullptr || EVP_PKEY_keygen_init(c) != 1 ||
        EVP_PKEY_CTX_set_ec_paramgen_curve_nid(c, NID_X9_62_prime256v1) != 1 || EVP_PKEY_keygen(c, &clave_) != 1) {
      throw std::runtime_error("no se pudo crear la clave TLS de prueba");
    }
    EVP_PKEY_CTX_free(c);
    certificado_ = X509_new();
    // X.509 counts versions from zero, so 2 means v3, the version that may carry the extensions
    // added below.
    X509_set_version(certificado_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificado_), 1);
    // Valid from an hour ago until a day from now, so a small clock difference does not make the
    // certificate look not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificado_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificado_), 86400);
    X509_set_pubkey(certificado_, clave_);
    X509_NAME* nombre = X509_get_subject_name(certificado_);
    X509_NAME_add_entry_by_txt(nombre, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed and lets it
    // serve as its own trust anchor.
    X509_set_issuer_name(certificado_, nombre);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, certificado_, certificado_, nullptr, nullptr, 0);
    // A client that connects to an IP address checks it against an IP entry in the alternative
    // names; CA:TRUE lets the same certificate act as the authority.
    for (auto [nid, valor] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
      X509_add_ext(certificado_, e, -1);
      X509_EXTENSION_free(e);
    }
    // Signing comes last because the signature covers the dates, names, key and extensions set
    // above; a later change would invalidate it.
    X509_sign(certificado_, clave_, EVP_sha256());

    pem_ = std::filesystem::path(carpeta_.ruta()) / "autoridad.pem";
    FILE* f = std::fopen(pem_.c_str(), "w");
    PEM_write_X509(f, certificado_);
    std::fclose(f);

    servidor_ = std::make_unique<httplib::SSLServer>(certificado_, clave_);
    // Each connection closes after one request, so no idle one is left open between calls.
    servidor_->set_keep_alive_max_count(1);
    // The system picks a free port, so tests running side by side do not collide; a failure gives
    // a value that is not positive.
    puerto_ = servidor_->bind_to_any_port("127.0.0.1");
    if (puerto_ <= 0) throw std::runtime_error("no se pudo abrir un puerto de prueba");
  }
  ~ServidorHttps() {
    // A server that was bound but never started is started first, so that stop() has a running
    // listener to end and join() has a thread to wait for.
    if (!hilo_.joinable()) iniciar();
    servidor_->stop();
    hilo_.join();
    // Freed only after the join, when the listening thread is no longer at work.
    X509_free(certificado_);
    EVP_PKEY_free(clave_);
  }
  ServidorHttps(const ServidorHttps&) = delete;
  ServidorHttps& operator=(const ServidorHttps&) = delete;

  // Add handlers through this before iniciar(), since the server's threads read them from then on.
  httplib::Server& rutas() { return *servidor_; }
  // Returns only once the server is accepting, so a request made right after cannot arrive too
  // early, nor a stop() go unnoticed. Call it once: assigning over a joinable std::thread
  // terminates the program.
  void iniciar() {
    hilo_ = std::thread([this] { servidor_->listen_after_bind(); });
    while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(puerto_); }
  // The certificate as a PEM file, the trust anchor for the updater.
  const std::filesystem::path& autoridad() const { return pem_; }

 private:
  // Holds the PEM file, so the path from autoridad() is meant for use while this server lives.
  CarpetaTemporal carpeta_;
  EVP_PKEY* clave_ = nullptr;
  X509* certificado_ = nullptr;
  std::filesystem::path pem_;
  std::unique_ptr<httplib::SSLServer> servidor_;
  std::thread hilo_;
  // Set by the constructor, which throws when no port could be bound.
  int puerto_ = -1;
};

}  // namespace vantel::prueba

// ---- the Linux package ----
#include <archive.h>
#include <archive_entry.h>

#include <map>
#include <vector>

namespace vantel::prueba {

// One member of a test package: a regular file unless `tipo` says otherwise (AE_IFLNK with
// `enlace` the target; `enlace` alone on a regular file makes a hard link).
struct Miembro {
  std::string nombre;
  // Written only for a regular file without `enlace`; archivo_tar() ignores it for links.
  std::string contenido;
  unsigned tipo = AE_IFREG;
  std::string enlace;
  // Octal permission bits, stored in the archive entry as they are.
  int modo = 0644;
};

// The tar archive (POSIX format, gzip when `comprimido`) of `miembros`, in their order, written by
// libarchive.
inline std::string archivo_tar(const std::vector<Miembro>& miembros, bool comprimido = false) {
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  if (comprimido) archive_write_add_filter_gzip(a);
  std::size_t tamano = 1u << 20;
  for (const Miembro& m : miembros) tamano += m.contenido.size() + 4096;
  std::vector<char> memoria(tamano);
  std::size_t usado = 0;
  if (archive_write_open_memory(a, memoria.data(), memoria.size(), &usado) != ARCHIVE_OK) {
    throw std::runtime_error("no se pudo abrir el archivo tar de prueba");
  }
  for (const Miembro& m : miembros) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.nombre.c_str());
    archive_entry_set_filetype(e, m.tipo);
    archive_entry_set_perm(e, m.modo);
    if (m.tipo == AE_IFLNK) archive_entry_set_symlink(e, m.enlace.c_str());
    else if (!m.enlace.empty()) archive_entry_set_hardlink(e, m.enlace.c_str());
    bool con_datos = m.tipo == AE_IFREG && m.enlace.empty();
    archive_entry_set_size(e, con_datos ? static_cast<la_int64_t>(m.contenido.size()) : 0);
    if (archive_write_header(a, e) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    if (con_datos && archive_write_data(a, m.contenido.data(), m.contenido.size()) != static_cast<la_ssize_t>(m.contenido.size())) {
      throw std::runtime_error(archive_error_string(a));
    }
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(memoria.data(), usado);
}

// The members of a whole version: the program `programa` and the other three files of an
// installation, their contents marked with `etiqueta`.
inline std::vector<Miembro> version_completa(const std::string& programa, const std::string& etiqueta = "nueva") {
  // The program and the window module are executable, the two agent files are not; tests can
  // compare these modes after an install.
  return {{"vantel", programa, AE_IFREG, "", 0755},
          {"vantel-ventana.so", "modulo de ventana " + etiqueta, AE_IFREG, "", 0755},
          {"agente.apk", "agente " + etiqueta, AE_IFREG, "", 0644},
          {"agente-version.json", "{\"version\": \"" + etiqueta + "\"}", AE_IFREG, "", 0644}};
}

// An uncompressed package whose other three files carry the label "nueva", which tells them from
// the "vieja" ones that SetUp() installs.
inline std::string paquete_de(const std::string& programa) { return archivo_tar(version_completa(programa)); }

}  // namespace vantel::prueba

// ---- the commands' fixture ----
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "actualizacion/actualizacion.h"
#include "actualizacion/pendiente.h"
#include "backend/configuracion.h"
#include "diario/diario.h"
#include "diario/nucleo.h"
#include "diario/diario_apoyo.h"

namespace vantel::prueba {

// Keeps what is emitted.
class EventosGrabados final : public Emisor {
 public:
  // Events may come from a thread other than the test's, hence the lock. The data is copied, so
  // the caller's object may go away afterwards.
  void emitir(std::string_view evento, const Json& datos) noexcept override {
    std::lock_guard l(mutex_);
    eventos_.emplace_back(std::string(evento), datos);
  }
  // Returns copies in the order of emission, or an empty list when no such event came.
  std::vector<Json> de(const std::string& nombre) const {
    std::lock_guard l(mutex_);
    std::vector<Json> r;
    for (const auto& [e, d] : eventos_) if (e == nombre) r.push_back(d);
    return r;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> eventos_;
};

// A test installation (a program file in a folder of its own), a key pair, an HTTPS stand-in for
// the backend's manifest route and for the package, the configuration aimed at it, a journal and
// an application handle with its `Pendiente`.
class PruebaDeActualizacion : public ::testing::Test {
 public:
  static constexpr const char* ruta_manifiesto = "/api/escritorio/actualizacion";

  // The journal is set first so that whatever follows is recorded in it, and the server starts
  // only when its handlers are in place. The configuration comes last because it needs the
  // server's address.
  void SetUp() override {
    diario::ConfiguracionDiario c;
    c.credencial = prueba::secreto("credencial-diario", "credencial-de-prueba-del-diario");
    c.carpeta = std::filesystem::path(registros_.ruta()) / "logs";
    diario_ = std::make_shared<diario::Diario>(std::move(c));
    usar_diario_del_proceso(diario_);

    // The commands and version_pendiente() then look at the same object.
    app_->registrar_estado(pendiente_);
    instalacion_ = std::filesystem::path(carpeta_.ruta()) / "instalacion";
    std::filesystem::create_directories(instalacion_);
    instalado_ = instalacion_ / "vantel";
    escribir_instalado("#!/bin/sh\necho version vieja\n");
    // The rest of an installation, beside the program.
    for (const Miembro& m : version_completa("", "vieja")) {
      // Already written above; the entry here has empty content and would overwrite it.
      if (m.nombre == "vantel") continue;
      std::ofstream(instalacion_ / m.nombre, std::ios::binary | std::ios::trunc) << m.contenido;
      std::filesystem::permissions(instalacion_ / m.nombre, std::filesystem::perms(m.modo));
    }

    servidor_.rutas().Get(ruta_manifiesto, [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard l(mutex_);
      // The target includes the query string, so tests can check the parameters that were sent.
      destinos_.push_back(q.target);
      cabecera_version_.push_back(q.get_header_value("X-Vantel-Version"));
      cabecera_marca_.push_back(q.get_header_value("X-Vantel"));
      r.status = estado_manifiesto_;
      // Any status other than 200 goes out without a body, even though manifiesto_ still holds an
      // offer.
      if (estado_manifiesto_ == 200) r.set_content(manifiesto_.dump(), "application/json");
    });
    servidor_.rutas().Get("/paquetes/vantel", [this](const httplib::Request&, httplib::Response& r) {
      std::lock_guard l(mutex_);
      // Runs while mutex_ is held, so the callback must not take it again, for instance by calling
      // ofrecer(): std::mutex is not recursive and the request would hang.
      if (al_servir_paquete_) al_servir_paquete_();
      r.status = estado_paquete_;
      r.set_content(paquete_servido_, "application/octet-stream");
    });
    servidor_.iniciar();
    configurar_backend(servidor_.base());
  }

  // Detaches this test's journal from the process and removes the configuration, which would
  // otherwise point the next test at a server that is gone.
  void TearDown() override {
    usar_diario_del_proceso(nullptr);
    if (auto ruta = ubicar_configuracion()) std::filesystem::remove(*ruta);
  }

  // Returns nothing because gtest's ASSERT macros need a void function. A failure leaves only this
  // function, so the caller carries on with the test already marked as failed.
  void configurar_backend(const std::string& url) {
    auto ruta = ubicar_configuracion();
    ASSERT_TRUE(ruta) << ruta.error();
    ASSERT_TRUE(guardar_configuracion(*ruta, Configuracion{url, std::nullopt}));
  }

  // Replaces the whole file and sets the mode each time, because a newly created file is not
  // executable.
  void escribir_instalado(const std::string& contenido) {
    std::ofstream(instalado_, std::ios::binary | std::ios::trunc) << contenido;
    std::filesystem::permissions(instalado_, std::filesystem::perms(0755));
  }

  // The manifest offering `version` with `paquete` signed by `firmante` (default: the build's key).
  void ofrecer(const std::string& version, const std::string& paquete, const ParDeClaves* firmante = nullptr,
               Json extra = Json::object()) {
    Json m = Json::object();
    m["version"] = version;
    // Extra fields come after the version and can override it, but the entry for this platform is
    // written last and always stands.
    for (auto& [k, v] : extra.items()) m[k] = v;
    m["plataformas"][actualizacion::sistema_actual() + "-" + actualizacion::arquitectura_actual()] =
        Json{{"url", servidor_.base() + "/paquetes/vantel"}, {"firma", (firmante ? *firmante : par_).firma(paquete)}};
    // Signing is done before the lock, and manifest and package change together under it, so no
    // handler sees half an offer. The status fields stay as they were.
    std::lock_guard l(mutex_);
    manifiesto_ = m;
    paquete_servido_ = paquete;
  }

  // Built anew on each call, so a test can spoil one field of its copy without touching later
  // calls. Its key is the one ofrecer() signs with by default.
  EntornoDeActualizacion entorno() {
    EntornoDeActualizacion e;
    e.clave_publica = par_.publica();
    e.instalado = instalado_;
    e.certificados = servidor_.autoridad();
    // Records the path instead of restarting anything. The lambda holds `this`, so the environment
    // must not outlive the fixture.
    e.reiniciar = [this](const std::filesystem::path& p) -> Hecho {
      reinicios_.push_back(p);
      return {};
    };
    e.reemplazar = reemplazo_;
    return e;
  }

  Respuesta buscar() { return buscar_actualizacion(app_, entorno()); }
  Respuesta instalar() { return instalar_actualizacion(app_, entorno()); }

  // Copies the version under the state's own lock; no value means that no offer is pending.
  std::optional<std::string> version_pendiente() {
    std::lock_guard l(pendiente_->cerrojo);
    if (!pendiente_->actualizacion) return std::nullopt;
    return pendiente_->actualizacion->version;
  }

  // The journal's records (nivel, evento, datos) of the update events.
  std::vector<Json> registros() const {
    std::vector<Json> r;
    // Without a journal file yet there is nothing recorded, which counts as an empty list and not
    // as an error.
    if (!std::filesystem::exists(diario_->ruta_pendiente())) return r;
    for (Json& j : registros_de(diario_->ruta_pendiente())) {
      if (!j["evento"].get<std::string>().starts_with("actualizacion.")) continue;
      // Keeps three fields only, so tests can compare whole records without regard to the others.
      r.push_back(Json{{"nivel", j["nivel"]}, {"evento", j["evento"]}, {"datos", j["datos"]}});
    }
    return r;
  }

  static std::string leer(const std::filesystem::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    std::ostringstream todo;
    todo << f.rdbuf();  // whole blocks: installations may hold the real program
    return std::move(todo).str();
  }
  std::vector<std::string> archivos_de_la_instalacion() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(instalacion_)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  // Every file of the installation folder (hidden ones too): its content and permission bits.
  std::map<std::string, std::pair<std::string, std::filesystem::perms>> instalacion() const {
    std::map<std::string, std::pair<std::string, std::filesystem::perms>> r;
    for (const auto& e : std::filesystem::directory_iterator(instalacion_)) {
      // A folder left behind (an update's staging folder) shows as one.
      std::string contenido = e.is_directory() ? std::string("(carpeta)") : leer(e.path());
      r[e.path().filename().string()] = {contenido, e.status().permissions() & std::filesystem::perms::all};
    }
    return r;
  }

  CarpetaTemporal carpeta_;
  CarpetaTemporal registros_;
  std::shared_ptr<diario::Diario> diario_;
  ParDeClaves par_;
  // What the server answers; before the server, which must stop before these go.
  std::mutex mutex_;
  Json manifiesto_ = Json::object();
  int estado_manifiesto_ = 200;
  std::string paquete_servido_;
  int estado_paquete_ = 200;
  // This and the next two lists grow together, one entry per manifest request, so the same index
  // refers to the same request.
  std::vector<std::string> destinos_;
  std::vector<std::string> cabecera_version_;
  std::vector<std::string> cabecera_marca_;
  std::function<void()> al_servir_paquete_;  // runs as the package is asked for
  ServidorHttps servidor_;
  std::shared_ptr<EventosGrabados> eventos_ = std::make_shared<EventosGrabados>();
  // Built from eventos_, which must therefore be declared before it.
  ManejadorAplicacion app_ = std::make_shared<Aplicacion>(eventos_);
  std::shared_ptr<Pendiente> pendiente_ = std::make_shared<Pendiente>();
  std::filesystem::path instalacion_;
  std::filesystem::path instalado_;
  // One path per restart the updater asked for; empty means it asked for none.
  std::vector<std::filesystem::path> reinicios_;
  // How unpacked files are moved into place (null: the system's rename).
  std::function<Hecho(const std::filesystem::path&, const std::filesystem::path&)> reemplazo_;

};

}  // namespace vantel::prueba
