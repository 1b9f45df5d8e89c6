/*
 * Finds a compiled-in page file by its path and gives the content type that goes with its
 * extension. The lookup is a binary search, so it depends on the table staying sorted by path.
 */
#include "ventana/recursos.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vantel::ventana {

const Recurso* buscar_recurso(std::string_view ruta) {
  if (ruta.empty() || ruta == "/") ruta = "/index.html";
  auto tabla = recursos_de_la_pagina();
  auto it = std::lower_bound(tabla.begin(), tabla.end(), ruta,
                             [](const Recurso& r, std::string_view buscada) { return r.ruta < buscada; });
  // The search stops at the first path not less than the one asked for: with "/a" and "/c", asking
  // for "/b" lands on "/c".
  if (it == tabla.end() || it->ruta != ruta) return nullptr;
  return &*it;
}

std::string_view tipo_de_contenido(std::string_view ruta) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> tipos{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  }};
  // Case matters; an unlisted ending such as ".map" gets the generic type.
  for (const auto& [extension, tipo] : tipos) {
    if (ruta.ends_with(extension)) return tipo;
  }
  return "application/octet-stream";
}

}  // namespace vantel::ventana
