#include "adb/paquete_agente.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "adb/agente.h"
#include "base/json.h"
#include "base/texto.h"
#include "plataforma/archivos.h"
#include "plataforma/plataforma.h"
#include "vantel/ajustes.h"

namespace vantel::adb {

namespace fs = std::filesystem;

namespace {

// The application id the record must name: the company agent's package.
constexpr std::string_view id_del_agente = agente::paquete;

// Operator texts of the check, quoted as the operator reads them.
constexpr std::string_view texto_falta_apk =
    "Falta el archivo de la aplicación que se instala en el teléfono.\n\n"
    "Volvé a instalar Vantel. Si el problema sigue, avisale a Dolvar.";
constexpr std::string_view texto_falta_version = "Falta la información de versión del agente incluida en el programa.";
constexpr std::string_view texto_no_coinciden = "El agente incluido y su información de versión no coinciden.";
constexpr std::string_view texto_no_es_la_correcta_antes =
    "La aplicación para teléfonos que trae esta versión de Vantel no es la correcta, así que no se instala en "
    "ningún equipo.\n\nVolvé a instalar Vantel desde ";
constexpr std::string_view texto_no_es_la_correcta_despues = ". Si sigue igual, avisale a Dolvar.";

std::string no_es_la_correcta() {
  return std::string(texto_no_es_la_correcta_antes) + std::string(ajustes::host_web) +
         std::string(texto_no_es_la_correcta_despues);
}

bool existe(const fs::path& ruta) {
  std::error_code ec;
  auto estado = fs::status(ruta, ec);
  // A path whose status can't be read counts as absent, so the search moves on to the next folder
  // and does not throw.
  return !ec && fs::exists(estado);
}

Resultado<std::string, std::string> leer_texto(const fs::path& ruta) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(plataforma::abrir_para_leer(ruta), &std::fclose);
  if (!f) return unexpected(plataforma::texto_de_error(errno));
  std::string texto;
  char bloque[65536];
  for (;;) {
    std::size_t n = std::fread(bloque, 1, sizeof bloque, f.get());
    texto.append(bloque, n);
    if (n < sizeof bloque) {
      if (std::ferror(f.get())) return unexpected(plataforma::texto_de_error(errno ? errno : EIO));
      break;
    }
  }
  return texto;
}

bool iguales_sin_mayusculas(std::string_view a, std::string_view b) {
  // Lets a digest recorded as "AB12" equal a computed "ab12". Texts of different length are
  // settled without lowering either of them.
  return a.size() == b.size() && texto::minusculas(a) == texto::minusculas(b);
}

}  // namespace

Resultado<MetaAgente, std::string> leer_meta_agente(std::string_view texto) {
  Json j;
  try {
    // Malformed text makes parse throw; catching it here keeps to the rule that failures come back
    // as values.
    j = Json::parse(texto.begin(), texto.end());
  } catch (const Json::exception& e) {
    return unexpected(std::string(e.what()));
  }
  if (!j.is_object()) return unexpected(std::string("agente-version.json no es un objeto JSON"));
  MetaAgente meta;
  auto version = j.find("versionCode");
  if (version == j.end()) return unexpected(std::string("agente-version.json: falta el campo `versionCode`"));
  // Refuses -1, 1.5 and a quoted "100", so the conversion below can neither wrap nor round.
  if (!version->is_number_unsigned())
    return unexpected(std::string("agente-version.json: `versionCode` no es un número entero sin signo"));
  meta.versionCode = version->get<std::uint64_t>();
  auto digesto = j.find("sha256");
  if (digesto == j.end()) return unexpected(std::string("agente-version.json: falta el campo `sha256`"));
  if (!digesto->is_string()) return unexpected(std::string("agente-version.json: `sha256` no es un texto"));
  meta.sha256 = digesto->get<std::string>();
  // Optional for reading (null counts as absent); the acceptance rules require it later.
  if (auto id = j.find("applicationId"); id != j.end() && !id->is_null()) {
    if (!id->is_string()) return unexpected(std::string("agente-version.json: `applicationId` no es un texto"));
    meta.applicationId = id->get<std::string>();
  }
  return meta;
}

std::optional<fs::path> ubicar_archivo_incluido(std::string_view nombre, const std::optional<fs::path>& carpeta_programa,
                                                const fs::path& carpeta_actual) {
  // The program's folder takes precedence over the current one. Each file is looked up separately,
  // so package and record may come from different folders; the digest comparison in
  // verificar_agente is what ties them together.
  if (carpeta_programa) {
    fs::path junto = *carpeta_programa / nombre;
    if (existe(junto)) return junto;
  }
  fs::path relativo = carpeta_actual / nombre;
  if (existe(relativo)) return relativo;
  return std::nullopt;
}

Resultado<std::string, std::string> sha256_de_archivo(const fs::path& ruta) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(plataforma::abrir_para_leer(ruta), &std::fclose);
  if (!f) return unexpected(plataforma::texto_de_error(errno));
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    return unexpected(std::string("no se pudo calcular el SHA-256"));
  std::vector<unsigned char> bloque(64 * 1024);
  for (;;) {
    std::size_t n = std::fread(bloque.data(), 1, bloque.size(), f.get());
    if (n > 0) EVP_DigestUpdate(ctx.get(), bloque.data(), n);
    if (n < bloque.size()) {
      if (std::ferror(f.get())) return unexpected(plataforma::texto_de_error(errno ? errno : EIO));
      break;
    }
  }
  unsigned char digesto[EVP_MAX_MD_SIZE];
  unsigned largo = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digesto, &largo) != 1) return unexpected(std::string("no se pudo calcular el SHA-256"));
  static constexpr char hex[] = "0123456789abcdef";
  std::string r;
  for (unsigned i = 0; i < largo; ++i) {
    r.push_back(hex[digesto[i] >> 4]);
    r.push_back(hex[digesto[i] & 0xf]);
  }
  return r;
}

Resultado<AgenteIncluido, std::string> verificar_agente(const std::optional<fs::path>& carpeta_programa,
                                                        const fs::path& carpeta_actual) {
  auto apk = ubicar_archivo_incluido(archivo_apk_agente, carpeta_programa, carpeta_actual);
  if (!apk) return unexpected(std::string(texto_falta_apk));
  auto registro = ubicar_archivo_incluido(archivo_version_agente, carpeta_programa, carpeta_actual);
  if (!registro) return unexpected(std::string(texto_falta_version));
  auto texto = leer_texto(*registro);
  if (!texto) return unexpected(texto.error());
  auto meta = leer_meta_agente(*texto);
  if (!meta) return unexpected(meta.error());
  auto digesto = sha256_de_archivo(*apk);
  if (!digesto) return unexpected(digesto.error());
  // The computed digest is in lower case, while the recorded one may have capitals or blanks
  // around it; neither difference counts as a mismatch.
  if (!iguales_sin_mayusculas(*digesto, texto::recortar(meta->sha256))) return unexpected(std::string(texto_no_coinciden));
  bool id_correcto = meta->applicationId && texto::recortar(*meta->applicationId) == id_del_agente;
  // A matching digest is not enough: a missing or different id is refused, and so is a version
  // below 100, so 99 fails and 100 passes.
  if (!id_correcto || meta->versionCode < 100) return unexpected(no_es_la_correcta());
  return AgenteIncluido{*apk, meta->versionCode};
}

Resultado<AgenteIncluido, std::string> meta_agente() {
  // A function-local static is initialised exactly once, and concurrent first callers wait.
  static const Resultado<AgenteIncluido, std::string> resultado = [] {
    std::error_code ec;
    fs::path actual = fs::current_path(ec);
    // When the current folder can't be told, "." leaves it to the system to resolve the relative
    // search.
    if (ec) actual = ".";
    return verificar_agente(plataforma::carpeta_del_programa(), actual);
  }();
  return resultado;
}

}  // namespace vantel::adb
