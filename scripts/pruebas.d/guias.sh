#!/usr/bin/env bash
# The brand guides' contact sheets: every layer's steps drawn in their phones in Chromium, saved
# under build/capturas/guias/ and checked pixel by pixel. Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."

if [ ! -x /usr/bin/chromium ]; then
  echo "guias: falta /usr/bin/chromium (scripts/preparar lo instala)"
  echo "0 passed, 1 failed"
  exit 1
fi

# A hung file (a deadlock in a test's own process) fails within this instead of holding the run:
# node's time-out bounds each test file as a whole.
limite_por_archivo=${VANTEL_LIMITE_POR_ARCHIVO_MS:-600000}
informe=$(mktemp)
trap 'rm -f "$informe"' EXIT
(cd desktop && node --test --test-timeout="$limite_por_archivo" --test-concurrency=1 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$informe" \
  herramientas/guias/hoja/hoja-de-contactos.prueba.mjs </dev/null)
rc=$?

p=$(grep -E '^# pass [0-9]+' "$informe" | tail -1 | grep -oE '[0-9]+')
f=$(grep -E '^# fail [0-9]+' "$informe" | tail -1 | grep -oE '[0-9]+')
# A test cut short because its set-up failed is reported as cancelled: it did not pass.
c=$(grep -E '^# cancelled [0-9]+' "$informe" | tail -1 | grep -oE '[0-9]+')
[ -n "$f" ] && f=$((f + ${c:-0}))
if [ -z "$p" ] || [ -z "$f" ]; then
  echo "guias: las hojas de contactos no terminaron (estado $rc)"
  echo "${p:-0} passed, $(( ${f:-0} + 1 )) failed"
  exit 1
fi
echo "$p passed, $f failed"
[ "$f" -eq 0 ]
