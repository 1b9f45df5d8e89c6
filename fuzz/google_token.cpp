// Google's side of the account connection: the token endpoint's reply (status from the first
// byte, body after it), the account inside its identity token, and the browser's request line
// on the loopback listener.
#include "apoyo.h"
#include "google/canal.h"
#include "google/conexion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace vantel;
  if (largo == 0) return 0;
  static constexpr long estados[] = {200, 400, 401, 500};
  std::string_view cuerpo = fuzz::texto(datos + 1, largo - 1);
  if (auto id = google::id_token_de_respuesta(estados[datos[0] % 4], cuerpo)) (void)google::cuenta_de_id_token(*id);
  (void)google::cuenta_de_id_token(cuerpo);
  (void)google::leer_vuelta(cuerpo);
  return 0;
}
