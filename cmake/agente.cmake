# The development agent package placed beside the program: a small stand-in `agente.apk` (the
# real agent ships separately) and its `agente-version.json` with the matching digest, so the
# program, the simulated adb and the demo work end to end from a plain build.
#
# Included from CMakeLists.txt after the `vantel` target; the same file, run with -P, writes the
# two files at build time.

set(_vantel_agente_id "work.dolvar.vantel")   # the company agent's package on the phone
set(_vantel_agente_version 100)               # the lowest version code the program accepts

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT DEFINED DESTINO)
    message(FATAL_ERROR "agente.cmake: falta -DDESTINO=<carpeta>")
  endif()
  file(MAKE_DIRECTORY "${DESTINO}")
  file(WRITE "${DESTINO}/agente.apk"
    "Vantel: paquete de agente de desarrollo (no es el agente real).\n"
    "applicationId=${_vantel_agente_id}\nversionCode=${_vantel_agente_version}\n")
  file(SHA256 "${DESTINO}/agente.apk" _digesto)
  # Written to a temporary name and renamed, so a half-written record is never left behind.
  file(WRITE "${DESTINO}/agente-version.json.tmp"
    "{\n  \"versionCode\": ${_vantel_agente_version},\n  \"sha256\": \"${_digesto}\",\n"
    "  \"applicationId\": \"${_vantel_agente_id}\"\n}\n")
  file(RENAME "${DESTINO}/agente-version.json.tmp" "${DESTINO}/agente-version.json")
  return()
endif()

set(VANTEL_AGENTE_APK ${CMAKE_BINARY_DIR}/agente.apk)
set(VANTEL_AGENTE_VERSION ${CMAKE_BINARY_DIR}/agente-version.json)
add_custom_command(
  OUTPUT ${VANTEL_AGENTE_APK} ${VANTEL_AGENTE_VERSION}
  COMMAND ${CMAKE_COMMAND} -DDESTINO=${CMAKE_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Agente de desarrollo junto al programa"
  VERBATIM)
add_custom_target(vantel_agente ALL DEPENDS ${VANTEL_AGENTE_APK} ${VANTEL_AGENTE_VERSION})
add_dependencies(vantel vantel_agente)
