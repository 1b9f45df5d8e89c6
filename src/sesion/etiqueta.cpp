/*
 * Turns the computer's raw name into a short, readable label in one pass over its characters, with
 * a fixed word when nothing usable remains.
 */
#include "sesion/etiqueta.h"

#include "base/texto.h"
#include "plataforma/plataforma.h"

namespace vantel {

namespace {
constexpr std::size_t kLargoMaximo = 60;
constexpr std::string_view kSinNombre = "Computadora";
}  // namespace

std::string etiqueta_de_nombre(std::string_view crudo) {
  std::string utf8 = texto::utf8_con_reemplazo(crudo);
  std::string_view nombre = texto::recortar(utf8);
  if (nombre.ends_with(".local")) nombre.remove_suffix(6);

  // Controls dropped, then white space runs (and the ends) collapsed, counting characters.
  std::string etiqueta;
  std::size_t caracteres = 0;
  bool blanco_pendiente = false;
  for (std::size_t pos = 0; pos < nombre.size() && caracteres < kLargoMaximo;) {
    char32_t c = texto::siguiente_punto(nombre, pos);
    if (texto::es_control(c)) continue;
    if (texto::es_blanco(c)) {
      // A blank is only remembered here and written once another character follows, so blanks at
      // the start or end add nothing.
      blanco_pendiente = !etiqueta.empty();
      continue;
    }
    if (blanco_pendiente) {
      etiqueta.push_back(' ');
      blanco_pendiente = false;
      if (++caracteres == kLargoMaximo) break;
    }
    texto::agregar_utf8(etiqueta, c);
    ++caracteres;
  }
  // Reached, for example, by an empty name, by ".local" alone or by one made only of control
  // characters.
  if (etiqueta.empty()) return std::string(kSinNombre);
  return etiqueta;
}

std::string etiqueta_del_equipo() { return etiqueta_de_nombre(plataforma::nombre_del_equipo().value_or("")); }

}  // namespace vantel
