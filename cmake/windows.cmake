# The Windows program's outside code, in place of the Linux packages that CMakeLists.txt finds:
# libcurl (Schannel) and libsodium cross-built from Debian's sources by scripts/dependencias-windows
# into a cache outside the clone (run here, so `cmake --preset windows` needs nothing else), the
# header-only Debian packages as they are, and the Windows system libraries for the rest.

execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/dependencias-windows
  OUTPUT_VARIABLE _vantel_deps RESULT_VARIABLE _vantel_deps_r)
if(NOT _vantel_deps_r EQUAL 0)
  message(FATAL_ERROR "scripts/dependencias-windows falló")
endif()
string(STRIP "${_vantel_deps}" _vantel_deps)
string(REGEX REPLACE ".*\n" "" VANTEL_MINGW_DEPS "${_vantel_deps}")
message(STATUS "Bibliotecas para Windows: ${VANTEL_MINGW_DEPS}")

add_library(CURL::libcurl STATIC IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES
  IMPORTED_LOCATION ${VANTEL_MINGW_DEPS}/lib/libcurl.a
  INTERFACE_INCLUDE_DIRECTORIES ${VANTEL_MINGW_DEPS}/include
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;secur32;bcrypt;advapi32;normaliz")

add_library(vantel_sodium STATIC IMPORTED)
set_target_properties(vantel_sodium PROPERTIES
  IMPORTED_LOCATION ${VANTEL_MINGW_DEPS}/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${VANTEL_MINGW_DEPS}/include
  INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC)

add_library(PkgConfig::IDN2 STATIC IMPORTED)
set_target_properties(PkgConfig::IDN2 PROPERTIES
  IMPORTED_LOCATION ${VANTEL_MINGW_DEPS}/lib/libidn2.a
  INTERFACE_INCLUDE_DIRECTORIES ${VANTEL_MINGW_DEPS}/include
  INTERFACE_COMPILE_DEFINITIONS IDN2_STATIC)

# nlohmann-json as Debian installs it, seen through a folder of links so that no other header of
# the build machine's /usr/include reaches the cross compiler; cpp-httplib's whole header from
# its source package (in the cache).
set(_vantel_cabeceras ${CMAKE_BINARY_DIR}/cabeceras-debian)
file(MAKE_DIRECTORY ${_vantel_cabeceras})
file(CREATE_LINK /usr/include/nlohmann ${_vantel_cabeceras}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_vantel_cabeceras})
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
set_target_properties(PkgConfig::HTTPLIB PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${VANTEL_MINGW_DEPS}/include
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32")

# The few OpenSSL calls of the core, answered by the system (BCrypt) and libsodium: see
# src/plataforma/windows/compat/.
set(VANTEL_BIBLIOTECAS_SISTEMA vantel_sodium PkgConfig::IDN2 CURL::libcurl bcrypt ws2_32 iphlpapi shell32 ole32 uuid
  normaliz user32 advapi32)
# Wide-character Windows calls everywhere; UTF-8 in the C runtime's narrow calls too.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
# One self-contained program: no libstdc++/libgcc/winpthread DLL to ship beside it.
add_link_options(-static -static-libgcc -static-libstdc++)
