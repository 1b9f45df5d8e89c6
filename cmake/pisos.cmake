# The core's floors as libraries. Each floor is a static library that links only libraries of
# lower floors; a declared arrow up (or sideways, to a folder of the same floor) stops the
# configuration. A static library alone would not stop a call up: the program links every floor
# at once, so the symbol is found anyway. So each floor also gets a check: a program made of the
# whole floor and only what it declares below it, which the linker refuses when any function a
# floor calls is defined above it (or nowhere below). `vantel_pisos` links every check.
#
#   vantel_piso(<library> PISO <n> FUENTES <sources...> [USA <floors below...>]
#               [EXTERNAS <outside libraries...>])
#
# USA names floors (they must sit on lower floors); EXTERNAS, outside libraries or stand-ins for
# them, which sit under every floor. A floor without sources (only headers) is an INTERFACE
# library and has no check.

option(VANTEL_COMPROBAR_PISOS "Link each floor of the core against the floors below it alone" ON)

if(NOT TARGET vantel_pisos)
  add_custom_target(vantel_pisos ALL)
  set(VANTEL_PISO_PRINCIPAL ${CMAKE_BINARY_DIR}/generado/piso_principal.cpp)
  file(CONFIGURE OUTPUT ${VANTEL_PISO_PRINCIPAL} CONTENT "int main() { return 0; }\n")
endif()

function(vantel_piso nombre)
  cmake_parse_arguments(PARSE_ARGV 1 _p "" "PISO" "FUENTES;USA;EXTERNAS")
  if(_p_UNPARSED_ARGUMENTS OR NOT DEFINED _p_PISO)
    message(FATAL_ERROR "vantel_piso(${nombre}): se usa como vantel_piso(<nombre> PISO <n> FUENTES ... [USA ...] [EXTERNAS ...])")
  endif()
  foreach(_abajo IN LISTS _p_USA)
    if(NOT TARGET ${_abajo})
      message(FATAL_ERROR "El piso ${nombre} usa ${_abajo}, que no es un piso ya declarado (los pisos se declaran de abajo hacia arriba)")
    endif()
    get_target_property(_piso_abajo ${_abajo} VANTEL_PISO)
    if(NOT _piso_abajo MATCHES "^[0-9]+$")
      message(FATAL_ERROR "El piso ${nombre} usa ${_abajo}, que no es un piso del núcleo (una biblioteca de afuera va en EXTERNAS)")
    endif()
    if(NOT _piso_abajo LESS _p_PISO)
      message(FATAL_ERROR "El piso ${nombre} (piso ${_p_PISO}) usa ${_abajo} (piso ${_piso_abajo}): un piso usa solo los de abajo")
    endif()
  endforeach()

  if(_p_FUENTES)
    add_library(${nombre} STATIC ${_p_FUENTES})
    target_link_libraries(${nombre} PUBLIC ${_p_USA} ${_p_EXTERNAS})
  else()
    add_library(${nombre} INTERFACE)
    target_link_libraries(${nombre} INTERFACE ${_p_USA} ${_p_EXTERNAS})
  endif()
  set_target_properties(${nombre} PROPERTIES VANTEL_PISO ${_p_PISO})

  if(_p_FUENTES AND VANTEL_COMPROBAR_PISOS)
    add_executable(${nombre}_piso ${VANTEL_PISO_PRINCIPAL})
    target_link_libraries(${nombre}_piso PRIVATE $<LINK_LIBRARY:WHOLE_ARCHIVE,${nombre}>)
    # Only its link matters: nothing runs it, so it keeps no symbols.
    target_link_options(${nombre}_piso PRIVATE -s)
    set_target_properties(${nombre}_piso PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pisos)
    add_dependencies(vantel_pisos ${nombre}_piso)
  endif()
endfunction()
