// The page's files, compiled into the program (the table is generated from the built page by
// cmake/pagina.cmake) and looked up by the path the page asks for.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace vantel::ventana {

struct Recurso {
  std::string_view ruta;  // "/index.html", "/assets/index-….js", "/fuentes/….woff2"
  const unsigned char* datos;
  std::size_t tamano;
};

// Every file of the built page, sorted by path.
std::span<const Recurso> recursos_de_la_pagina();

// The file at `ruta` ("/" is the page itself); null when the page has no such file.
const Recurso* buscar_recurso(std::string_view ruta);

// The Content-Type for a file, from its extension.
std::string_view tipo_de_contenido(std::string_view ruta);

}  // namespace vantel::ventana
