// The stand-in's own map images: a plain schematic plan (blocks, streets, parks, water) around a
// position, drawn here as a PNG so no outside tiles are ever fetched.
#pragma once
#include <string>

namespace simulado {

struct PlanoDibujado {
  std::string png;  // the PNG file's bytes
  int ancho = 0, alto = 0, zoom = 0;
  double radioPx = 0;  // the accuracy radius in image pixels
};

// A plan of `ancho` × `alto` pixels centred on the position, at the largest zoom whose accuracy
// circle still fits. The same place always draws the same plan.
PlanoDibujado dibujar_plano(double lat, double lon, double precisionM, int ancho = 480, int alto = 320);

}  // namespace simulado
