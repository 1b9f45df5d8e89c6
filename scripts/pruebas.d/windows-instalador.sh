#!/usr/bin/env bash
# The Windows installer under Wine: install into a fresh prefix, the installed program headless
# and with a window, the update by a signed installer (and one whose signature does not verify),
# the uninstaller. Builds what it needs: the Windows program (preset windows), the stand-in backend
# (preset dev). One Wine prefix per run, under one virtual display (the passive installer shows
# its progress there; the window test runs without it, so Wine's message box returns at once).
# Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."

falla() {
  echo "windows-instalador: $*"
  echo "0 passed, 1 failed"
  exit 1
}
for falta in wine wineserver makensis xvfb-run node cmake x86_64-w64-mingw32-g++-posix; do
  command -v "$falta" >/dev/null || falla "falta $falta (scripts/preparar lo instala)"
done

hilos=${VANTEL_HILOS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
# Configured each run: it is cheap with the cross-built libraries cached, and it builds them
# again when their cache is missing.
cmake --preset windows >/dev/null || falla "no se pudo configurar la build de Windows"
cmake --build --preset windows -j"$hilos" --target vantel vantel_ventana vantel_agente adb-simulado webview2_simulado >/dev/null ||
  falla "no se pudo construir el programa de Windows"
servidor=${VANTEL_SERVIDOR:-$PWD/build/tools/servidor-simulado/servidor-simulado}
if [ ! -x "$servidor" ]; then
  [ -f build/build.ninja ] || cmake --preset dev >/dev/null || falla "no se pudo configurar la build de desarrollo"
  cmake --build --preset dev -j"$hilos" --target servidor-simulado >/dev/null || falla "no se pudo construir el servidor simulado"
fi
adb=$(find build/windows -name adb-simulado.exe -print -quit)
[ -n "$adb" ] || falla "no está adb-simulado.exe en build/windows"

trabajo=$(mktemp -d "${TMPDIR:-/tmp}/vantel-wine.XXXXXX")
informe=$trabajo/informe.txt
export WINEPREFIX=$trabajo/prefijo WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export VANTEL_WINDOWS=$PWD/build/windows VANTEL_ADB_WINDOWS=$PWD/$adb VANTEL_SERVIDOR=$servidor
terminar() {
  WINEPREFIX=$trabajo/prefijo wineserver -k 2>/dev/null
  rm -rf "$trabajo"
}
trap terminar EXIT

# The prefix is made, and its server started, inside the display, before any test.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  wineboot -i >/dev/null 2>&1 || exit 1
  # Forced out once the tests are done: Wine'"'"'s own processes may keep a stream of the last
  # program open after it ended.
  node --test --test-timeout=1200000 --test-concurrency=1 --test-force-exit --test-reporter=spec tests/windows/ </dev/null | tee "$1"
  r=${PIPESTATUS[0]}
  wineserver -k 2>/dev/null
  exit $r' _ "$informe"
rc=$?

p=$(grep -E '^ℹ pass [0-9]+' "$informe" 2>/dev/null | tail -1 | grep -oE '[0-9]+')
f=$(grep -E '^ℹ fail [0-9]+' "$informe" 2>/dev/null | tail -1 | grep -oE '[0-9]+')
c=$(grep -E '^ℹ cancelled [0-9]+' "$informe" 2>/dev/null | tail -1 | grep -oE '[0-9]+')
s=$(grep -E '^ℹ skipped [0-9]+' "$informe" 2>/dev/null | tail -1 | grep -oE '[0-9]+')
[ -n "$f" ] && f=$((f + ${c:-0}))
if [ -z "$p" ] || [ -z "$f" ]; then
  echo "windows-instalador: las pruebas no terminaron (estado $rc)"
  echo "${p:-0} passed, $(( ${f:-0} + 1 )) failed"
  exit 1
fi
# A suite that skipped its tests did not test the installer.
if [ "${s:-0}" -gt 0 ]; then
  echo "windows-instalador: $s pruebas saltadas"
  f=$((f + s))
fi
echo "$p passed, $f failed"
[ "$f" -eq 0 ] && [ "$rc" -eq 0 ]
