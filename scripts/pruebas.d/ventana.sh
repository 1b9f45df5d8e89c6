#!/usr/bin/env bash
# The real program window under a virtual display, driven by WebKitWebDriver.
# Uses build/vantel (or $VANTEL_BINARIO). Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."

export VANTEL_BINARIO=${VANTEL_BINARIO:-$PWD/build/vantel}
for falta in xvfb-run dbus-run-session WebKitWebDriver node; do
  if ! command -v "$falta" >/dev/null; then
    echo "ventana: falta $falta (scripts/preparar lo instala)"
    echo "0 passed, 1 failed"
    exit 1
  fi
done
if [ ! -x "$VANTEL_BINARIO" ]; then
  echo "ventana: no está el programa en $VANTEL_BINARIO"
  echo "0 passed, 1 failed"
  exit 1
fi

informes=$(mktemp -d)
trap 'rm -rf "$informes"' EXIT
# Two lanes, the test files dealt to them in turn. Each lane has a virtual display and a session
# bus of its own, ended with it: the window's one-per-user check speaks over the bus (without one
# every window would autolaunch a bus that outlives the suite), and a window-manager test owns its
# display, so the windows of one lane never meet those of the other. Within a lane, one file at a
# time.
carriles=2
mapfile -t archivos < <(LC_ALL=C ls tests/ventana/*.test.mjs)
pids=()
for ((c = 0; c < carriles; c++)); do
  lista=()
  for i in "${!archivos[@]}"; do
    if (( i % carriles == c )); then lista+=("${archivos[$i]}"); fi
  done
  [ ${#lista[@]} -gt 0 ] || continue
  # xvfb-run -a takes the first free display number: a moment apart, two lanes never pick the same.
  (( c == 0 )) || sleep 2
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
    node --test --test-concurrency=1 \
    --test-reporter=spec --test-reporter-destination="$informes/carril-$c.txt" \
    --test-reporter=tap --test-reporter-destination="$informes/carril-$c.tap" \
    "${lista[@]}" </dev/null >"$informes/carril-$c.salida" 2>&1 &
  pids+=($!)
done
rc=0
for pid in "${pids[@]}"; do wait "$pid" || rc=$?; done

p=0
f=0
for ((c = 0; c < ${#pids[@]}; c++)); do
  cat "$informes/carril-$c.salida" "$informes/carril-$c.txt" 2>/dev/null
  pc=$(grep -E '^# pass [0-9]+' "$informes/carril-$c.tap" 2>/dev/null | tail -1 | grep -oE '[0-9]+')
  fc=$(grep -E '^# fail [0-9]+' "$informes/carril-$c.tap" 2>/dev/null | tail -1 | grep -oE '[0-9]+')
  if [ -z "$pc" ] || [ -z "$fc" ]; then
    echo "ventana: las pruebas del carril $c no terminaron (estado $rc)"
    fc=$(( ${fc:-0} + 1 ))
  fi
  p=$(( p + ${pc:-0} ))
  f=$(( f + fc ))
done
echo "$p passed, $f failed"
[ "$f" -eq 0 ]
