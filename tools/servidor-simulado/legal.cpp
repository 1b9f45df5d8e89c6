// The business's legal profile: what it changed of its country's (the privacy notice, the terms
// for rights requests, the consents required) and the country's profile as the service prepares
// it. Read by the people screens and the enrollment form (rutas_personas.cpp), changed in the
// settings (rutas_ajustes.cpp).
#include "servidor.h"

namespace simulado {

namespace {

const char kEsquema[] = R"sql(
CREATE TABLE perfiles_legales (negocio_id TEXT PRIMARY KEY REFERENCES negocios(id), propio TEXT NOT NULL);
)sql";

}  // namespace

Json perfil_de_fabrica(const std::string& pais) {
  Json req = Json::array({"ADMINISTRACION"});
  if (pais == "HN") req.push_back("UBICACION");
  if (pais == "CR") req.push_back("ALOJAMIENTO_FUERA");
  int dias = pais == "CR" ? 5 : 10;
  return {{"avisoPrivacidad",
           "La empresa administra los teléfonos que entrega con Vantel. Registra solo lo que la constancia de entrega "
           "dice, y cada persona puede ver en «Mis datos» lo que se registra y quién lo consultó."},
          {"avisoVersion", "2026-10-18"},
          {"plazosDerechos", {{"ACCESO", dias}, {"RECTIFICACION", dias}, {"OPOSICION", dias}, {"SUPRESION", dias}, {"REVOCACION", dias}}},
          {"consentimientosReq", req},
          {"avisosAutoridad", Json::array()}};
}

void tablas_nomina(Tablas& t) { t.migracion(1, kEsquema); }

}  // namespace simulado
