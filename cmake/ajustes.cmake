# Build settings: values fixed at build time, compiled into one generated header.
# Defaults make a working development build; tests that need other values configure another build.

execute_process(COMMAND git rev-parse --short=12 HEAD
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  OUTPUT_VARIABLE _vantel_revision OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_QUIET RESULT_VARIABLE _vantel_git)
if(NOT _vantel_git EQUAL 0 OR _vantel_revision STREQUAL "")
  set(_vantel_revision "sin-git")
endif()

set(VANTEL_URL_BACKEND "https://api.dolvar.work" CACHE STRING "Default backend address")
set(VANTEL_DOMINIO_PRODUCTO "dolvar.work" CACHE STRING "Registered domain of the product's hosts")
set(VANTEL_HOST_WEB "vantel.dolvar.work" CACHE STRING "Host of the product web site")
set(VANTEL_HOSTS_ENLACES "wa.me;api.whatsapp.com;vantel.dolvar.work" CACHE STRING "Hosts abrir_enlace accepts (semicolon list)")
set(VANTEL_URL_MAPAS "https://www.google.com" CACHE STRING "Scheme and host of the map search page")
# The web engine the window draws with: WebKitGTK on Linux, Microsoft's WebView2 runtime on Windows.
if(WIN32)
  set(VANTEL_URL_WEBVIEW "https://developer.microsoft.com/microsoft-edge/webview2/" CACHE STRING
    "Where the web engine is installed from (start-up hint)")
else()
  set(VANTEL_URL_WEBVIEW "https://webkitgtk.org/" CACHE STRING "Where the web engine is installed from (start-up hint)")
endif()
set(VANTEL_CREDENCIAL_DIARIO "" CACHE STRING "Journal credential, 64 hex digits; empty turns the journal off")
set(VANTEL_GOOGLE_CLIENTE_ID "" CACHE STRING "Google OAuth client identifier")
set(VANTEL_GOOGLE_CLIENTE_SECRETO "" CACHE STRING "Google OAuth client secret")
set(VANTEL_GOOGLE_URL_AUTORIZACION "https://accounts.google.com/o/oauth2/v2/auth" CACHE STRING "Google authorization endpoint")
set(VANTEL_GOOGLE_URL_TOKEN "https://oauth2.googleapis.com/token" CACHE STRING "Google token endpoint")
set(VANTEL_CLAVE_PUBLICA_ACTUALIZACION "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRUI3OTVCM0E0MzU0ODlFNQpSV1RsaVZSRE9sdDU2NjdvV1E2elNLdDcwajVHMkdBb3VpRGNsTXQwN2ZqMXFnTnhiRG10cDZRLwo=" CACHE STRING "Updater public key file, Base64 of its two lines (default: a development key whose private half was never kept, so nothing installs; release builds set their own)")
set(VANTEL_BUILD "${_vantel_revision}" CACHE STRING "Build identifier")
option(VANTEL_VARIANTE_MOTOR "Engine build variant" OFF)

if(VANTEL_VARIANTE_MOTOR)
  set(VANTEL_VARIANTE_MOTOR_VALOR "true")
else()
  set(VANTEL_VARIANTE_MOTOR_VALOR "false")
endif()

# Each value goes into the header as a raw string literal, so quotes or backslashes in it stay as typed.
set(VANTEL_GENERADO ${CMAKE_BINARY_DIR}/generado)
configure_file(${CMAKE_SOURCE_DIR}/cmake/ajustes.h.in ${VANTEL_GENERADO}/vantel/ajustes.h @ONLY)
