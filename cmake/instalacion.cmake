# How the program is installed on Linux (`cmake --install`, component `vantel`), following the
# freedesktop conventions: the program and the files it loads from beside it in a folder of its
# own, a command on the search path, the menu entry, the AppStream metadata, the icon in the
# hicolor theme at the usual sizes (made here from the brand symbol) and the manual page. The
# Debian package of scripts/empaquetar is made from these rules.
#
# Such an installation belongs to whoever installed it (the system's package manager), so the
# program is not updated in place: the file `instalado-por-el-sistema` beside it makes the update
# commands say how the new version is installed instead.
#
# Included from CMakeLists.txt after the program's targets.

include(GNUInstallDirs)

# The application identifier (the same as the program's own, in cmake/ajustes.h.in): the name of
# the menu entry, the icon and the metadata, and the window's class.
set(VANTEL_ID_APLICACION "work.dolvar.vantel")
set(VANTEL_CARPETA_PROGRAMA "lib/vantel" CACHE STRING
  "Folder, under the install prefix, of the program and the files beside it")

set(_vantel_linux ${CMAKE_SOURCE_DIR}/instalacion/linux)
set(_vantel_generado_inst ${CMAKE_BINARY_DIR}/instalacion)

# The program's folder: what an update package would replace, and the file that says the system
# installed it.
file(WRITE ${_vantel_generado_inst}/instalado-por-el-sistema
  "Vantel lo instaló el administrador de paquetes del sistema: la versión nueva llega con su paquete.\n")
install(TARGETS vantel RUNTIME DESTINATION ${VANTEL_CARPETA_PROGRAMA} COMPONENT vantel)
install(TARGETS vantel_ventana LIBRARY DESTINATION ${VANTEL_CARPETA_PROGRAMA} COMPONENT vantel)
install(FILES ${VANTEL_AGENTE_APK} ${VANTEL_AGENTE_VERSION} ${_vantel_generado_inst}/instalado-por-el-sistema
  DESTINATION ${VANTEL_CARPETA_PROGRAMA} COMPONENT vantel)

# The command on the search path is a relative link to the program: the program finds the files
# beside it through its own resolved path.
file(RELATIVE_PATH _vantel_enlace /prefijo/${CMAKE_INSTALL_BINDIR} /prefijo/${VANTEL_CARPETA_PROGRAMA}/vantel)
install(CODE "
  set(_destino \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${_destino}\")
  file(CREATE_LINK \"${_vantel_enlace}\" \"\${_destino}/vantel\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_destino}/vantel\")
  message(STATUS \"Installing: \${_destino}/vantel -> ${_vantel_enlace}\")"
  COMPONENT vantel)

# Menu entry and metadata.
configure_file(${_vantel_linux}/${VANTEL_ID_APLICACION}.metainfo.xml.in
  ${_vantel_generado_inst}/${VANTEL_ID_APLICACION}.metainfo.xml @ONLY)
install(FILES ${_vantel_linux}/${VANTEL_ID_APLICACION}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT vantel)
install(FILES ${_vantel_generado_inst}/${VANTEL_ID_APLICACION}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT vantel)

# The icon: the brand symbol as it is, and drawn at each usual size by librsvg (Debian's
# librsvg2-bin). Without it the icons are left out, and scripts/empaquetar refuses to package.
set(_vantel_simbolo ${CMAKE_SOURCE_DIR}/desktop/public/marca/isotipo.svg)
install(FILES ${_vantel_simbolo} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${VANTEL_ID_APLICACION}.svg COMPONENT vantel)
find_program(VANTEL_RSVG_CONVERT rsvg-convert)
set(_vantel_iconos)
if(VANTEL_RSVG_CONVERT)
  foreach(_tamano IN ITEMS 16 22 24 32 48 64 128 256 512)
    set(_carpeta ${_vantel_generado_inst}/iconos/${_tamano}x${_tamano})
    add_custom_command(OUTPUT ${_carpeta}/${VANTEL_ID_APLICACION}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_carpeta}
      COMMAND ${VANTEL_RSVG_CONVERT} --width=${_tamano} --height=${_tamano} --keep-aspect-ratio
        --output=${_carpeta}/${VANTEL_ID_APLICACION}.png ${_vantel_simbolo}
      DEPENDS ${_vantel_simbolo}
      VERBATIM)
    list(APPEND _vantel_iconos ${_carpeta}/${VANTEL_ID_APLICACION}.png)
    install(FILES ${_carpeta}/${VANTEL_ID_APLICACION}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_tamano}x${_tamano}/apps COMPONENT vantel)
  endforeach()
else()
  message(STATUS "rsvg-convert no está (scripts/preparar lo instala): la instalación va sin los íconos en PNG")
endif()

# The manual page, compressed as the system keeps them (no name or time stamp in the archive).
set(_vantel_manual ${_vantel_generado_inst}/vantel.1.gz)
add_custom_command(OUTPUT ${_vantel_manual}
  COMMAND gzip -9 -n -c ${_vantel_linux}/vantel.1 > ${_vantel_manual}
  DEPENDS ${_vantel_linux}/vantel.1)
install(FILES ${_vantel_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT vantel)

# Everything an installation takes besides the program: part of every build, since the install
# rules above name it.
add_custom_target(vantel_instalables ALL DEPENDS ${_vantel_iconos} ${_vantel_manual})
