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

# A hung file (a deadlock in a test's own process) fails within this instead of holding the run:
# node's time-out bounds each test file as a whole.
limite_por_archivo=${VANTEL_LIMITE_POR_ARCHIVO_MS:-600000}
informe=$(mktemp)
trap 'rm -f "$informe"' EXIT
# A session bus of its own, ended with the run: the window's one-per-user check speaks over it,
# and without one every window would autolaunch a bus that outlives the suite.
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
  node --test --test-timeout="$limite_por_archivo" --test-concurrency=1 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$informe" \
  tests/ventana/ </dev/null
rc=$?

p=$(grep -E '^# pass [0-9]+' "$informe" | tail -1 | grep -oE '[0-9]+')
f=$(grep -E '^# fail [0-9]+' "$informe" | tail -1 | grep -oE '[0-9]+')
# A test cut short because its set-up failed is reported as cancelled: it did not pass.
c=$(grep -E '^# cancelled [0-9]+' "$informe" | tail -1 | grep -oE '[0-9]+')
[ -n "$f" ] && f=$((f + ${c:-0}))
if [ -z "$p" ] || [ -z "$f" ]; then
  echo "ventana: las pruebas no terminaron (estado $rc)"
  echo "${p:-0} passed, $(( ${f:-0} + 1 )) failed"
  exit 1
fi
echo "$p passed, $f failed"
[ "$f" -eq 0 ]
