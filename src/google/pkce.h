// The per-attempt secrets of a Google sign-in: the PKCE code verifier and its S256 challenge
// (RFC 7636), the `state`, and the base64url form (RFC 4648 section 5) they are written in.
#pragma once
#include <string>
#include <string_view>

#include "base/resultado.h"

namespace vantel::google {

// base64url without `=` padding.
std::string base64url(std::string_view bytes);
// Decodes base64url; `=` is accepted only as padding at the end of a text whose length is a
// multiple of 4; any other character or length fails (with an empty text).
Resultado<std::string> desde_base64url(std::string_view texto);

// SHA-256 of `bytes` (32 raw bytes).
Resultado<std::string> sha256(std::string_view bytes);

struct SecretosDelIntento {
  std::string verificador;  // 32 random bytes, base64url (43 characters)
  std::string desafio;      // SHA-256 of the verifier's text, base64url (43 characters)
  std::string estado;       // 32 further random bytes, base64url (43 characters)
};

// The S256 challenge of a code verifier.
Resultado<std::string> desafio_s256(std::string_view verificador);

// Fresh values from the system's cryptographic generator. The error is the system's text.
Resultado<SecretosDelIntento> nuevos_secretos();

}  // namespace vantel::google
