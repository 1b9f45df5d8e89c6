// The desktop program's own routes: the update manifest and its signed package, the download
// address, and the journal uploads (stored, so a test can read what the program sent).
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "servidor.h"

namespace simulado {

namespace {

const char kDescargas[] = "https://vantel.dolvar.work/descargas/";

// ---------------------------------------------------------------- signing key

struct Firmante {
  EVP_PKEY* clave = nullptr;
  std::string id;  // 8 bytes
  std::string publica;  // 32 bytes
  // Firmante owns the key, so pass it by reference: a copy would free the same key a second time.
  ~Firmante() { EVP_PKEY_free(clave); }
};

// The key given at start, else one made for this run (whose signatures no build trusts).
const Firmante& firmante(const std::string& archivo) {
  // One key serves the whole process. Once it is set, the archivo of later calls has no effect.
  static Firmante f;
  static std::once_flag una;
  // Requests arriving together wait here until the key is ready. If the lambda throws, the flag
  // stays unset and the next call tries again.
  std::call_once(una, [&] {
    if (!archivo.empty()) {
      if (FILE* pem = std::fopen(archivo.c_str(), "rb")) {
        f.clave = PEM_read_PrivateKey(pem, nullptr, nullptr, nullptr);
        std::fclose(pem);
      }
      // One test covers a file that can't be opened, one that isn't a readable PEM key, and a key
      // of another type.
      if (!f.clave || EVP_PKEY_get_id(f.clave) != EVP_PKEY_ED25519)
        throw std::runtime_error("la clave de firma no es una clave Ed25519 en PEM: " + archivo);
    } else {
      f.clave = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    }
    unsigned char pub[32];
    std::size_t n = sizeof pub;
    EVP_PKEY_get_raw_public_key(f.clave, pub, &n);
    f.publica.assign(reinterpret_cast<char*>(pub), n);
    // The key id is the start of the public key's SHA-256: 16 hex digits, which the loop below
    // turns into 8 raw bytes, so that "a3" becomes the byte 163.
    f.id = sha256_hex(f.publica).substr(0, 16);
    std::string id;
    for (std::size_t i = 0; i < 16; i += 2) id += static_cast<char>(std::stoi(f.id.substr(i, 2), nullptr, 16));
    f.id = id;
  });
  return f;
}

// Ed25519 signs in one call: the digest type must be null and there is no update step. The
// signature is 64 bytes.
std::string firmar(const Firmante& f, const std::string& datos) {
  EVP_MD_CTX* c = EVP_MD_CTX_new();
  unsigned char firma[64];
  std::size_t n = sizeof firma;
  bool bien = c && EVP_DigestSignInit(c, nullptr, nullptr, nullptr, f.clave) == 1 &&
              EVP_DigestSign(c, firma, &n, reinterpret_cast<const unsigned char*>(datos.data()), datos.size()) == 1;
  // Freed before the throw, so a failed signature doesn't leak the context. Freeing null does
  // nothing.
  EVP_MD_CTX_free(c);
  if (!bien) throw std::runtime_error("no se pudo firmar el paquete");
  return std::string(reinterpret_cast<char*>(firma), n);
}

// minisign's signature file of `paquete` (prehashed with BLAKE2b-512), as Base64 of its text.
std::string firma_del_paquete(const Firmante& f, const std::string& paquete, const std::string& version) {
  unsigned char resumen[64];
  unsigned int n = 0;
  EVP_Digest(paquete.data(), paquete.size(), resumen, &n, EVP_blake2b512(), nullptr);
  // What gets signed is the 64-byte digest, not the package itself; the "ED" mark below tells the
  // verifier so.
  std::string s = firmar(f, std::string(reinterpret_cast<char*>(resumen), n));
  std::string comentario = "vantel " + version + " (servidor simulado)";
  // The second signature covers the first one plus the comment, without its "trusted comment: "
  // label, so the version written there can't be changed on its own.
  std::string global = firmar(f, s + comentario);
  // The encoded block is 74 bytes: 2 of mark, 8 of key id and 64 of signature. The line breaks and
  // their order are part of the format.
  std::string texto = "untrusted comment: firma del servidor simulado\n" + base64("ED" + f.id + s) + "\ntrusted comment: " +
                      comentario + "\n" + base64(global) + "\n";
  return base64(texto);
}

// Carries the same key id as the signatures, which is how a verifier pairs them. The block is 42
// bytes: 2 of mark, 8 of id and 32 of key.
std::string clave_publica_base64(const Firmante& f) {
  return base64("untrusted comment: clave del servidor simulado\n" + base64("Ed" + f.id + f.publica) + "\n");
}

// ---------------------------------------------------------------- the offered update

struct Oferta {
  std::string modo = "ninguna";  // ninguna | opcional | obligatoria
  std::string version = "1.1.0";
  Json novedades = Json::array();
  std::string paquete;
  std::size_t bytesPorSegundo = 0;  // the package's download pace; 0: at once
};

// Reads the setting that fijar_actualizacion stores. With no row, or a value that isn't an object,
// the defaults of Oferta stand, which means no update; single missing members keep their defaults
// too.
Oferta oferta(Bd& bd) {
  Oferta o;
  auto f = bd.fila("SELECT valor FROM ajustes WHERE clave = 'actualizacion'");
  if (!f) return o;
  Json j = f->json_de("valor");
  if (!j.is_object()) return o;
  o.modo = j.value("modo", o.modo);
  o.version = j.value("version", o.version);
  if (j.contains("novedades") && j["novedades"].is_array()) o.novedades = j["novedades"];
  o.paquete = j.value("paquete", std::string());
  o.bytesPorSegundo = j.value("bytesPorSegundo", std::size_t{0});
  return o;
}

// The package given by the switch, else the file named at start (read at each request, so a test
// may write it after the start), else a small text.
std::string paquete_de(const Oferta& o, const Opciones& opciones) {
  if (!o.paquete.empty()) return o.paquete;
  if (!opciones.paqueteActualizacion.empty()) {
    // Binary mode keeps the bytes exact, as the signature is made over them.
    std::ifstream f(opciones.paqueteActualizacion, std::ios::binary);
    if (!f) throw std::runtime_error("no se puede leer el paquete " + opciones.paqueteActualizacion);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  return "Vantel " + o.version + " — paquete de prueba del servidor simulado\n";
}

// How many times the program asked for the manifest, for tests to tell whether a check ran.
std::atomic<long long> consultas_del_manifiesto{0};

// Answers 204 when there is nothing to offer, else the manifest with a signature made for this
// request. The count goes up first, so checks that end in 204 are counted too.
Respuesta manifiesto(Pedido& p) {
  ++consultas_del_manifiesto;
  Oferta o = p.servidor.transaccion([](Bd& bd) { return oferta(bd); });
  std::string actual = p.consulta("version");
  // An equal version gets 204 as well: with 1.1.0 on offer, a program that sends 1.1.0 is up to
  // date. One that sends no version gets the manifest whenever the mode isn't ninguna.
  if (o.modo == "ninguna" || (!actual.empty() && version_numerica(o.version) <= version_numerica(actual))) return Respuesta::vacia(204);
  const Firmante& f = firmante(p.servidor.opciones().claveFirma);
  // The signature is made over what paquete_de returns now, and the download calls it again. If
  // the file or the setting changes in between, the signature no longer matches.
  Json paquete{{"url", p.servidor.url() + "/api/escritorio/paquete/" + o.version},
               {"firma", firma_del_paquete(f, paquete_de(o, p.servidor.opciones()), o.version)}};
  Json plataformas = Json::object();
  // Each platform gets the same package and signature, since the content is only for tests.
  for (const char* clave : {"windows-x86_64", "linux-x86_64", "linux-aarch64"}) plataformas[clave] = paquete;
  Json novedades = o.novedades;
  if (novedades.empty())
    novedades.push_back({{"version", o.version}, {"fecha", hoy_en("HN")}, {"notas", "Mejoras y arreglos."}});
  return Respuesta::json(Json{{"version", o.version},
                              {"fecha", ahora_iso()},
                              {"obligatoria", o.modo == "obligatoria"},
                              {"novedades", novedades},
                              {"plataformas", plataformas}});
}

Respuesta paquete(Pedido& p) {
  Oferta o = p.servidor.transaccion([](Bd& bd) { return oferta(bd); });
  // Only the version on offer can be downloaded, so an address from an older manifest stops
  // working once the switch changes it.
  if (o.modo == "ninguna" || p.param("version") != o.version) falla_no_existe("No hay un paquete de esa versión.");
  Respuesta r = Respuesta::bytes(paquete_de(o, p.servidor.opciones()), "application/octet-stream");
  r.bytesPorSegundo = o.bytesPorSegundo;
  return r;
}

Respuesta version(Pedido&) { return Respuesta::json(Json{{"url", kDescargas}}); }

// ---------------------------------------------------------------- journal

Respuesta diario(Pedido& p) {
  const std::string& credencial = p.servidor.opciones().credencialDiario;
  // No credential configured means the journal is off, answered with 403 whatever the caller
  // sends. A wrong credential gets 401 below.
  if (credencial.empty())
    return Respuesta::error(403, "credencial_rechazada", "Este servidor no recibe el diario de los programas.");
  auto a = p.cabecera("Authorization").value_or("");
  // rfind from position 0 is a test for a prefix. Without it the credential counts as empty and
  // fails the length test below.
  std::string dada = a.rfind("Bearer ", 0) == 0 ? recortar(a.substr(7)) : "";
  // The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // sides. Its time doesn't depend on where they differ.
  if (dada.size() != credencial.size() || CRYPTO_memcmp(dada.data(), credencial.data(), dada.size()) != 0)
    return Respuesta::error(401, "credencial_rechazada", "La credencial del diario no es válida.");
  const Json& c = p.cuerpo();
  auto lineas = c.find("lineas");
  if (lineas == c.end() || !lineas->is_array()) falla_datos("lineas", "Falta el dato «lineas».");
  // Exactly 200 records pass, and so does an empty list, stored with registros at 0.
  if (lineas->size() > 200) falla_datos("lineas", "Un envío del diario admite hasta 200 registros.");
  for (const auto& l : *lineas)
    if (!l.is_object() || !l.contains("evento") || !l["evento"].is_string())
      falla_datos("lineas", "Cada registro del diario necesita su «evento».");
  auto instalacion = texto_opcional(c, "instalacion", 200);
  auto sesion = texto_opcional(c, "sesion", 100);
  auto negocio = texto_opcional(c, "negocioId", 64);
  // One row per upload, with the whole body kept for lotes. The checks come first, so a single bad
  // record means nothing of the batch is stored.
  p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("INSERT INTO diario_lotes (recibido_at, instalacion, sesion, negocio_id, registros, cuerpo)"
                " VALUES (?, ?, ?, ?, ?, ?)",
                {ahora_iso(), instalacion, sesion, negocio, static_cast<long long>(lineas->size()), c.dump()});
  });
  guardar_para_el_barrido("diario.ndjson", c.dump());
  return Respuesta::vacia(204);
}

// ---------------------------------------------------------------- switches for tests

// {modo: ninguna|opcional|obligatoria, version, novedades, paquete (Base64 of the file),
//  bytesPorSegundo (the package's download pace)}
Respuesta fijar_actualizacion(Pedido& p) {
  // Each call builds the setting anew and replaces the stored one whole. A call with just modo
  // goes back to version 1.1.0 and drops earlier novedades, package and pace.
  const Json& c = p.cuerpo();
  std::string modo = texto_requerido(c, "modo", 20);
  if (modo != "ninguna" && modo != "opcional" && modo != "obligatoria")
    falla_datos("modo", "El modo es ninguna, opcional u obligatoria.");
  Json guardado{{"modo", modo}, {"version", texto_opcional(c, "version", 40).value_or("1.1.0")}};
  if (c.contains("novedades") && c["novedades"].is_array()) guardado["novedades"] = c["novedades"];
  if (auto ritmo = c.find("bytesPorSegundo"); ritmo != c.end()) {
    // A negative number or a fraction is not unsigned and is refused. The limit itself,
    // 4294967296, passes, and 0 means no pacing.
    if (!ritmo->is_number_unsigned() || ritmo->get<std::uint64_t>() > (1ull << 32))
      falla_datos("bytesPorSegundo", "El ritmo de la descarga va en bytes por segundo.");
    guardado["bytesPorSegundo"] = ritmo->get<std::uint64_t>();
  }
  if (auto b = texto_opcional(c, "paquete", 900000)) {
    std::string bytes(b->size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(b->data()), static_cast<int>(b->size()));
    if (n < 0 || b->size() % 4 != 0) falla_datos("paquete", "El paquete va en Base64.");
    // EVP_DecodeBlock counts padding as decoded bytes, so they are cut off afterwards: "TQ=="
    // decodes to 3 bytes, and removing 2 leaves the single byte "M".
    std::size_t relleno = 0;
    while (relleno < b->size() && (*b)[b->size() - 1 - relleno] == '=') ++relleno;
    bytes.resize(static_cast<std::size_t>(n) - relleno);
    guardado["paquete"] = bytes;
  }
  p.servidor.transaccion([&](Bd& bd) {
    bd.ejecutar("INSERT INTO ajustes (clave, valor) VALUES ('actualizacion', ?)"
                " ON CONFLICT(clave) DO UPDATE SET valor = excluded.valor",
                {guardado.dump()});
  });
  return Respuesta::json(Json{{"modo", modo}, {"version", guardado["version"]}});
}

Respuesta ver_actualizacion(Pedido& p) {
  Oferta o = p.servidor.transaccion([](Bd& bd) { return oferta(bd); });
  // The count of manifest requests runs from the start of the process and is never reset, so a
  // test should compare two readings.
  return Respuesta::json(Json{{"modo", o.modo}, {"version", o.version}, {"consultas", consultas_del_manifiesto.load()}});
}

Respuesta clave_publica(Pedido& p) {
  return Respuesta::json(Json{{"clavePublica", clave_publica_base64(firmante(p.servidor.opciones().claveFirma))}});
}

Respuesta lotes(Pedido& p) {
  return Respuesta::json(p.servidor.transaccion([](Bd& bd) {
    Json lista = Json::array();
    // The id gives the order of arrival, which recibido_at alone might not for two uploads at the
    // same instant.
    for (const auto& f : bd.filas("SELECT recibido_at, cuerpo FROM diario_lotes ORDER BY id"))
      lista.push_back({{"recibidoAt", f.texto("recibido_at")}, {"cuerpo", f.json_de("cuerpo")}});
    return Json{{"lotes", lista}};
  }));
}

}  // namespace

void tablas_escritorio(Tablas& t) {
  t.migracion(1, R"sql(
CREATE TABLE diario_lotes (id INTEGER PRIMARY KEY, recibido_at TEXT NOT NULL, instalacion TEXT, sesion TEXT,
  negocio_id TEXT, registros INTEGER NOT NULL, cuerpo TEXT NOT NULL);
)sql");
}

void area_escritorio(Area& a) {
  a.ruta("GET", "/api/escritorio/actualizacion", manifiesto);
  a.ruta("GET", "/api/escritorio/paquete/:version", paquete);
  a.ruta("GET", "/api/escritorio/version", version);
  a.ruta("POST", "/api/diario", diario);
  a.ruta("POST", "/simulado/actualizacion", fijar_actualizacion);
  a.ruta("GET", "/simulado/actualizacion", ver_actualizacion);
  a.ruta("GET", "/simulado/actualizacion/clave-publica", clave_publica);
  a.ruta("GET", "/simulado/diario", lotes);
}

}  // namespace simulado
