// The journal files a start finds in the log folder (left by an earlier run, or by another
// program): the first byte picks which file holds the input and how the backend answers, then
// the sender's attempts read it back and a new record is appended behind it.
#include "apoyo.h"
#include "diario/nucleo.h"
#include "base/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t largo) {
  using namespace vantel;
  if (largo == 0) return 0;
  static const std::filesystem::path carpeta = fuzz::carpeta_privada() / "logs";
  std::error_code ec;
  std::filesystem::remove_all(carpeta, ec);
  std::filesystem::create_directories(carpeta);
  std::string_view contenido = fuzz::texto(datos + 1, largo - 1);
  bool en_lote = (datos[0] & 1) != 0;
  static constexpr int estados[] = {200, 500, 401, 0};
  int estado = estados[(datos[0] >> 1) % 4];
  fuzz::escribir(carpeta / (en_lote ? diario::nombre_enviando : diario::nombre_pendiente), contenido);

  diario::ConfiguracionDiario c;
  c.credencial = std::string(64, 'a');
  c.carpeta = carpeta;
  c.datos_de_envio = [] {
    return diario::DatosDeEnvio{"https://api.dolvar.work/", "negocio", "instalacion", "sesion", "1.0.0", "b", "Linux"};
  };
  c.subir = [estado](const std::string&, const std::string& cuerpo, const std::string&) {
    auto sobre = leer_json(cuerpo);
    VANTEL_FUZZ_EXIGIR(sobre && sobre->is_object());
    if (estado == 0) return diario::RespuestaDeSubida{std::nullopt, "sin red"};
    return diario::RespuestaDeSubida{estado, ""};
  };
  diario::Diario d(std::move(c));
  d.registrar(Nivel::info, "fuzz", Json::object());
  (void)d.intentar_envio();
  (void)d.intentar_envio();
  return 0;
}
