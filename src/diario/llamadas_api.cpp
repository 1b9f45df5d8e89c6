// API call accounting: one `api` event for every call worth a look, and a summary of the calls of
// each five-minute window, written by the first call after the window has run out.
#include "diario/nucleo.h"

namespace vantel::diario {

namespace {

bool es_id(std::string_view segmento) {
  if (segmento.size() < 12) return false;
  bool cifra = false, letra = false;
  for (unsigned char c : segmento) {
    if (c >= '0' && c <= '9') cifra = true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letra = true;
  }
  return cifra && letra;
}

}  // namespace

std::string ruta_para_el_diario(std::string_view ruta) {
  ruta = ruta.substr(0, ruta.find_first_of("?#"));
  std::string reducida;
  reducida.reserve(ruta.size());
  std::size_t desde = 0;
  while (true) {
    std::size_t barra = ruta.find('/', desde);
    std::string_view segmento = ruta.substr(desde, barra == std::string_view::npos ? std::string_view::npos : barra - desde);
    reducida += es_id(segmento) ? std::string_view(":id") : segmento;
    if (barra == std::string_view::npos) break;
    reducida.push_back('/');
    desde = barra + 1;
  }
  return reducida;
}

void Diario::contar_llamada_api(const LlamadaApi& llamada) noexcept {
  if (!activo()) return;
  try {
    bool bien = llamada.respondio && !llamada.error && llamada.estado >= 200 && llamada.estado <= 299;
    if (!(llamada.metodo == "GET" && bien && llamada.ms < ms_lento)) {
      Json datos = Json::object();
      datos["metodo"] = llamada.metodo;
      datos["ruta"] = ruta_para_el_diario(llamada.ruta);
      datos["estado"] = llamada.respondio ? Json(llamada.estado) : Json(nullptr);
      datos["ms"] = llamada.ms;
      datos["error"] = valor_o_nulo(llamada.error);
      datos["lento"] = llamada.ms >= ms_lento;
      registrar(bien ? Nivel::info : Nivel::warn, "api", datos);
    }

    std::optional<Json> resumen;
    {
      std::lock_guard cerrojo(cerrojo_api_);
      auto ahora = reloj_->monotono();
      if (!ventana_abierta_) {
        ventana_abierta_ = true;
        ventana_desde_ = ahora;
        peticiones_ = fallos_ = ms_suma_ = ms_max_ = 0;
      }
      ++peticiones_;
      if (!bien) ++fallos_;
      ms_suma_ += llamada.ms;
      if (llamada.ms > ms_max_) ms_max_ = llamada.ms;
      if (ahora - ventana_desde_ >= duracion_ventana_api) {
        resumen = Json::object();
        (*resumen)["peticiones"] = peticiones_;
        (*resumen)["fallos"] = fallos_;
        (*resumen)["msMedia"] = ms_suma_ / peticiones_;
        (*resumen)["msMax"] = ms_max_;
        ventana_abierta_ = false;
      }
    }
    // Recorded after the window's lock is let go: no two journal locks are ever held together.
    if (resumen) registrar((*resumen)["fallos"].get<std::int64_t>() > 0 ? Nivel::warn : Nivel::info, "api.resumen", *resumen);
  } catch (...) {
  }
}

}  // namespace vantel::diario
