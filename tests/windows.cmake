# The core's test binary for Windows, run under Wine by scripts/pruebas.d/windows.sh: the suites
# that build on Windows as they are, the headless protocol against the real program, and the
# platform layer's Windows side. GoogleTest from Debian's source (/usr/src/googletest).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# Files whose helpers are written for Linux alone (shell scripts as adb, fork, signals, OpenSSL's
# TLS test servers) stay out, and so do those that set the Linux folders by their XDG names or
# expect HOSTNAME before COMPUTERNAME (the session, relay, cable-log, journal-sending, start-up
# and headless-enrollment tests), and the enrollment run's stage table, whose hundreds of adb
# runs take minutes under Wine: the Windows side of what they cover is in plataforma/windows/.
set(VANTEL_PRUEBAS_WINDOWS
  base/comandos_test.cpp base/json_test.cpp base/texto_test.cpp base/url_test.cpp
  google/pkce_test.cpp google/respuestas_test.cpp
  sesion/etiqueta_test.cpp
  lib/sin_ventana_test.cpp diario/diario_api_test.cpp
  adb/sondas_test.cpp adb/dispositivos_lectura_test.cpp adb/telefonos_test.cpp adb/operaciones_test.cpp
  adb/paquete_agente_test.cpp
  lib/vigilante_test.cpp lib/actualizacion_agente_test.cpp lib/alta_asistente_test.cpp lib/alta_consulta_test.cpp
  apoyo/sin_ventana_lineas.cpp apoyo/sin_ventana_windows.cpp apoyo/secretos_windows.cpp apoyo/entorno_aislado_windows.cpp
  plataforma/windows/plataforma_test.cpp plataforma/windows/protocolo_test.cpp
  plataforma/windows/solo_en_linux_test.cpp
  ventana/pedidos_test.cpp)
list(TRANSFORM VANTEL_PRUEBAS_WINDOWS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_executable(vantel_pruebas ${VANTEL_PRUEBAS_WINDOWS})
target_include_directories(vantel_pruebas PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(vantel_pruebas PRIVATE -include ${CMAKE_CURRENT_SOURCE_DIR}/apoyo/posix_windows.h)
vantel_nucleo_entero(vantel_pruebas)
target_link_libraries(vantel_pruebas PRIVATE gtest gmock gtest_main PkgConfig::HTTPLIB ws2_32)
set_target_properties(vantel_pruebas PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The binary runs under Wine, which sees the build machine's root as drive Z:.
target_compile_definitions(vantel_pruebas PRIVATE
  VANTEL_BINARIO="Z:${CMAKE_BINARY_DIR}/vantel.exe"
  VANTEL_CARPETA_PRUEBAS="Z:${CMAKE_CURRENT_SOURCE_DIR}"
  VANTEL_CARPETA_BUILD="Z:${CMAKE_BINARY_DIR}")
add_dependencies(vantel_pruebas vantel adb-simulado)

# A stand-in for WebView2's loader (tests/windows/webview2_simulado.cpp), beside which the window's
# tests under Wine start the program: Wine has no WebView2 runtime.
add_library(webview2_simulado SHARED ${CMAKE_CURRENT_SOURCE_DIR}/windows/webview2_simulado.cpp)
set_target_properties(webview2_simulado PROPERTIES PREFIX "" OUTPUT_NAME WebView2Loader
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/webview2-simulado)
target_include_directories(webview2_simulado PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(webview2_simulado PRIVATE ole32 shlwapi)
