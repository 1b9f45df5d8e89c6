// Signatures of program updates. The updater trusts one Ed25519 public key, fixed at build time,
// and every package it installs must carry a signature by that key. Both files use minisign's
// text formats, so packages can be signed with the ordinary tool:
//   public key file: "untrusted comment: <free text>\n" + Base64("Ed" + key id (8) + key (32)) + "\n"
//   signature file:  "untrusted comment: <free text>\n"
//                    + Base64(algorithm (2) + key id (8) + signature (64)) + "\n"
//                    + "trusted comment: <text>\n" + Base64(global signature (64)) + "\n"
// The algorithm is "Ed" (the file itself is signed) or "ED" (its BLAKE2b-512 digest is); the
// global signature covers the signature and the trusted comment, so that comment is checked too.
// Both files travel as Base64 of the whole file's text (the build setting, the manifest's field).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"

namespace vantel::actualizacion {

struct ClavePublica {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, 32> clave{};
};

// Standard Base64 (with padding; line ends and blanks around it are ignored). nullopt-like error
// when it is not Base64.
Resultado<std::vector<unsigned char>> decodificar_base64(std::string_view texto);
std::string codificar_base64(const unsigned char* datos, std::size_t largo);
inline std::string codificar_base64(std::string_view datos) {
  return codificar_base64(reinterpret_cast<const unsigned char*>(datos.data()), datos.size());
}

// Reads the public key from the Base64 of its file.
Resultado<ClavePublica> leer_clave_publica(std::string_view base64_del_archivo);

// Checks that `archivo` is signed by `clave` with the signature whose file is given as Base64.
// The error says which check failed (never the key material).
Hecho verificar_firma(const ClavePublica& clave, std::string_view base64_de_la_firma,
                      const std::filesystem::path& archivo);

}  // namespace vantel::actualizacion
