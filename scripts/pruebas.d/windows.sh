#!/usr/bin/env bash
# The Windows program under Debian's Wine: builds the `windows` preset (its libraries from the
# cache outside the clone, built when missing), makes one Wine prefix for the run, and runs the
# Windows core test binary: the suites that build on Windows, the platform layer's Windows side,
# and the headless protocol of the installed layout against the simulated adb (adb\adb.exe) and
# the Linux stand-in backend on loopback. Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."

pasaron=0
fallaron=0
fin() {
  echo "$pasaron passed, $fallaron failed"
  exit 0
}
hilos=$(nproc)
[ "$hilos" -gt 6 ] && hilos=6

if ! cmake --preset windows >"${TMPDIR:-/tmp}/windows-cfg.log" 2>&1 ||
  ! cmake --build --preset windows -j"$hilos" >"${TMPDIR:-/tmp}/windows-build.log" 2>&1; then
  echo "windows: no compila el preset windows"
  tail -40 "${TMPDIR:-/tmp}/windows-build.log" "${TMPDIR:-/tmp}/windows-cfg.log" 2>/dev/null
  fallaron=1
  fin
fi
# The stand-in backend is the Linux one (scripts/pruebas builds it in the dev preset first).
servidor=build/tools/servidor-simulado/servidor-simulado
if [ ! -x "$servidor" ]; then
  if ! { cmake --preset dev && cmake --build --preset dev -j"$hilos" --target servidor-simulado; } \
    >"${TMPDIR:-/tmp}/windows-dev.log" 2>&1; then
    echo "windows: no compila el servidor simulado"
    tail -20 "${TMPDIR:-/tmp}/windows-dev.log"
    fallaron=1
    fin
  fi
fi

trabajo=$(mktemp -d "${TMPDIR:-/tmp}/vantel-windows.XXXXXX")
export WINEPREFIX="$trabajo/prefijo" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# No display: Wine draws nothing, and a message box returns at once.
unset DISPLAY WAYLAND_DISPLAY
coproc SERVIDOR { exec "$servidor" --datos "$trabajo/servidor" --sembrar demo 2>"$trabajo/servidor.log"; }
# The prefix (some 700 MB) goes with the run's Wine server; the tests' own folders stay in
# "$trabajo/temp" for the secrets sweep.
terminar() {
  exec {SERVIDOR[1]}>&- 2>/dev/null
  wineserver -k 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WINEPREFIX"
}
trap terminar EXIT
inicio=$(date +%s)
if ! wineboot -i >"$trabajo/wineboot.log" 2>&1; then
  echo "windows: wineboot falló"
  tail -20 "$trabajo/wineboot.log"
  fallaron=1
  fin
fi
wineserver -w
echo "windows: prefijo de Wine en $(($(date +%s) - inicio)) s"

url=""
if read -r -t 30 linea <&"${SERVIDOR[0]}"; then
  url=$(printf '%s' "$linea" | sed -nE 's/.*"url":"([^"]+)".*/\1/p')
fi
if [ -z "$url" ]; then
  echo "windows: el servidor simulado no arrancó"
  tail -20 "$trabajo/servidor.log"
  fallaron=1
  fin
fi

# The test binary's own temporary folders go under the run's TMPDIR (Wine's drive Z: is /; Wine
# sets TEMP itself, so the binary takes this name instead).
export VANTEL_TEMP_WINDOWS="Z:$(printf '%s' "$trabajo/temp" | tr / '\\')"
mkdir -p "$trabajo/temp"
# Most tests wait on child programs and loopback peers (slower to start under Wine), so the
# binary runs as several shards at once, each test in exactly one.
partes=${VANTEL_PARTES_WINDOWS:-4}
inicio=$(date +%s)
pids=()
for ((i = 0; i < partes; i++)); do
  GTEST_TOTAL_SHARDS=$partes GTEST_SHARD_INDEX=$i VANTEL_SERVIDOR_SIMULADO_URL="$url" \
    timeout 900 wine build/windows/vantel_pruebas.exe --gtest_brief=1 >"$trabajo/nucleo.$i.log" 2>&1 &
  pids+=($!)
done
for ((i = 0; i < partes; i++)); do
  wait "${pids[$i]}"
  rc=$?
  log="$trabajo/nucleo.$i.log"
  grep -E '^\[  FAILED  \]|Failure' -A3 "$log" | head -80
  p=$(grep -E '^\[  PASSED  \] [0-9]+ test' "$log" | tail -1 | grep -oE '[0-9]+' | head -1)
  f=$(grep -cE '^\[  FAILED  \] .* \([0-9]+ ms\)$' "$log")
  pasaron=$((pasaron + ${p:-0}))
  fallaron=$((fallaron + ${f:-0}))
  if [ $rc -ne 0 ] && [ "${f:-0}" -eq 0 ]; then
    echo "windows: vantel_pruebas.exe (parte $i de $partes) terminó con $rc"
    tail -20 "$log"
    fallaron=$((fallaron + 1))
  fi
done
echo "windows: núcleo en $(($(date +%s) - inicio)) s"

# The program itself: `--sin-ventana` answers its first request, and a start with a window but
# without the window module (there is no WebView2 here either) says so and ends with 1.
respuesta=$(echo '{"id":1,"comando":"ritmo_vigilante","argumentos":{"activa":true}}' |
  timeout 60 wine build/windows/vantel.exe --sin-ventana --sin-vigilante 2>/dev/null)
if [ "$respuesta" = '{"id":1,"resultado":null}' ]; then
  pasaron=$((pasaron + 1))
else
  echo "windows: vantel.exe --sin-ventana respondió «$respuesta»"
  fallaron=$((fallaron + 1))
fi
errores=$(timeout 60 wine build/windows/vantel.exe </dev/null 2>&1 >/dev/null)
rc=$?
if [ $rc -eq 1 ] && printf '%s' "$errores" | grep -q "Vantel no pudo abrir su ventana"; then
  pasaron=$((pasaron + 1))
else
  echo "windows: vantel.exe con ventana terminó con $rc: «$errores»"
  fallaron=$((fallaron + 1))
fi
fin
