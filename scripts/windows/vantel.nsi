; The Windows installer of Vantel, per user (no administrator rights): the program and the files
; beside it into %LOCALAPPDATA%\Programs\Vantel, a Start-menu entry and an uninstaller. Built by
; scripts/empaquetar-windows, which gives:
;   VERSION  the program's version ("1.0.0")
;   FUENTE   the folder whose files are installed, as they are (the program, its window, the
;            agent package, adb\ ...)
;   SALIDA   the installer file to write
;   LISTA, LISTA_VIEJOS, LISTA_BORRAR  lines written from FUENTE's files: put each in place, remove
;            its leftover ".viejo", remove it on uninstalling
;
; Command line: /S installs without any window; /PASIVO (the program's own update) shows the
; progress and asks nothing. The uninstaller leaves the user's configuration and logs, which live
; in other folders (%APPDATA% and %LOCALAPPDATA%\work.dolvar.vantel).
;
; A running Vantel cannot have its files written over, but they can be moved aside: the new files
; are put in a staging folder first, then each old file is renamed to "<name>.viejo" and the new
; one moved into place; on any failure what was moved is moved back and the installer ends with
; exit code 2, so the installed program stays the old one. Old ".viejo" files go on the next run.

; A 64-bit installer, as the program is (and as Wine without its 32-bit half runs it).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "FileFunc.nsh"

!ifndef VERSION | FUENTE | SALIDA | LISTA | LISTA_VIEJOS | LISTA_BORRAR
  !error "faltan VERSION, FUENTE o SALIDA (los da scripts/empaquetar-windows)"
!endif

!define CLAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantel"

Name "Vantel"
Caption "Instalar Vantel ${VERSION}"
OutFile "${SALIDA}"
InstallDir "$LOCALAPPDATA\Programs\Vantel"
BrandingText "Vantel ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
AutoCloseWindow false

LoadLanguageFile "${NSISDIR}\Contrib\Language files\Spanish.nlf"

Var pasivo

Page directory saltar_en_pasivo
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  StrCpy $pasivo "0"
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PASIVO" $1
  ${IfNot} ${Errors}
    StrCpy $pasivo "1"
    SetAutoClose true
  ${EndIf}
FunctionEnd

Function saltar_en_pasivo
  ${If} $pasivo == "1"
    Abort
  ${EndIf}
FunctionEnd

; Moves one staged file (its path relative to the staging folder) into place, keeping the old one
; as .viejo; on failure puts back what this run moved and ends the installer.
!macro COLOCAR ARCHIVO
  Push "${ARCHIVO}"
  Call colocar
!macroend

Section "Vantel" seccion_programa
  SetDetailsPrint both
  DetailPrint "Instalando Vantel ${VERSION} en $INSTDIR"
  CreateDirectory "$INSTDIR"
  ; What a previous update left aside, now that no program of it runs from there.
  Call borrar_viejos
  RMDir /r "$INSTDIR\.nueva"
  SetOutPath "$INSTDIR\.nueva"
  ClearErrors
  File /r "${FUENTE}\*.*"
  ${If} ${Errors}
    RMDir /r "$INSTDIR\.nueva"
    DetailPrint "No se pudieron copiar los archivos de Vantel."
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetOutPath "$INSTDIR"
  !include "${LISTA}"
  Delete "$INSTDIR\.colocados"
  ; The old files go now unless a running program still holds them (then on the next run). An
  ; update keeps them: the program that ran it puts them back if the new version cannot start.
  ${If} $pasivo != "1"
    Call borrar_viejos
  ${EndIf}
  RMDir /r "$INSTDIR\.nueva"

  WriteUninstaller "$INSTDIR\desinstalar.exe"
  CreateShortCut "$SMPROGRAMS\Vantel.lnk" "$INSTDIR\vantel.exe" "" "$INSTDIR\vantel.exe" 0
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayName" "Vantel"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "Publisher" "Vantel"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\vantel.exe"
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKCU "${CLAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKCU "${CLAVE_DESINSTALAR}" "NoRepair" 1
  DetailPrint "Vantel ${VERSION} quedó instalado."
SectionEnd

; Stack: the file's path relative to $INSTDIR.
Function colocar
  Exch $R1
  Push $R2
  IfFileExists "$INSTDIR\.nueva\$R1" 0 listo
  Delete "$INSTDIR\$R1.viejo"
  ClearErrors
  IfFileExists "$INSTDIR\$R1" 0 mover
  Rename "$INSTDIR\$R1" "$INSTDIR\$R1.viejo"
  IfErrors fallo
  FileOpen $R2 "$INSTDIR\.colocados" a
  FileSeek $R2 0 END
  FileWrite $R2 "$R1$\r$\n"
  FileClose $R2
mover:
  ClearErrors
  Rename "$INSTDIR\.nueva\$R1" "$INSTDIR\$R1"
  IfErrors fallo
  Goto listo
fallo:
  DetailPrint "No se pudo poner en su lugar $R1."
  Call devolver
  RMDir /r "$INSTDIR\.nueva"
  SetErrorLevel 2
  Quit
listo:
  Pop $R2
  Pop $R1
FunctionEnd

; Puts back every old file that was moved aside in this run.
Function devolver
  FileOpen $R2 "$INSTDIR\.colocados" r
  IfErrors fin
siguiente:
  FileRead $R2 $R1
  IfErrors cerrar
  StrCpy $R1 $R1 -2
  Delete "$INSTDIR\$R1"
  Rename "$INSTDIR\$R1.viejo" "$INSTDIR\$R1"
  Goto siguiente
cerrar:
  FileClose $R2
fin:
  Delete "$INSTDIR\.colocados"
FunctionEnd

Function borrar_viejos
  Delete "$INSTDIR\.colocados"
  !include "${LISTA_VIEJOS}"
FunctionEnd

Section "Uninstall"
  !include "${LISTA_BORRAR}"
  RMDir /r "$INSTDIR\adb"
  RMDir /r "$INSTDIR\.nueva"
  Delete "$INSTDIR\.colocados"
  Delete "$INSTDIR\desinstalar.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Vantel.lnk"
  DeleteRegKey HKCU "${CLAVE_DESINSTALAR}"
SectionEnd
