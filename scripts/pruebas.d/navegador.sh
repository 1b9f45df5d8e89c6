#!/usr/bin/env bash
# The page in Chromium (browser mode) against a fresh stand-in backend per test file, in
# parallel workers; axe on every screen and dialog, PNGs under build/capturas/.
# Uses the built page (build/pagina) and the stand-in (build/tools/servidor-simulado).
# Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."

for falta in node "${VANTEL_CHROMIUM:-/usr/bin/chromium}"; do
  if ! command -v "$falta" >/dev/null; then
    echo "navegador: falta $falta (scripts/preparar lo instala)"
    echo "0 passed, 1 failed"
    exit 1
  fi
done
export VANTEL_SERVIDOR_SIMULADO=${VANTEL_SERVIDOR_SIMULADO:-$PWD/build/tools/servidor-simulado/servidor-simulado}
export VANTEL_PAGINA=${VANTEL_PAGINA:-$PWD/build/pagina}
for hace_falta in "$VANTEL_SERVIDOR_SIMULADO" "$VANTEL_PAGINA/index.html"; do
  if [ ! -e "$hace_falta" ]; then
    echo "navegador: falta $hace_falta (cmake --build --preset dev)"
    echo "0 passed, 1 failed"
    exit 1
  fi
done

# Each file has its own stand-in and browser; on a 2-core machine two or three at a time.
nucleos=$(nproc 2>/dev/null || echo 2)
trabajadores=${VANTEL_TRABAJADORES_NAVEGADOR:-$(( nucleos > 6 ? 6 : (nucleos < 2 ? 2 : nucleos + 1) ))}

archivos=(desktop/navegador/*.test.mjs)
if [ ! -e "${archivos[0]}" ]; then
  echo "0 passed, 0 failed"
  exit 0
fi

# A hung file (a deadlock in a test's own process) fails within this instead of holding the run:
# node's time-out bounds each test file as a whole.
limite_por_archivo=${VANTEL_LIMITE_POR_ARCHIVO_MS:-600000}
informe=$(mktemp)
trap 'rm -f "$informe"' EXIT
node --test --test-timeout="$limite_por_archivo" --test-concurrency="$trabajadores" \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$informe" \
  "${archivos[@]}" </dev/null
rc=$?

p=$(grep -E '^# pass [0-9]+' "$informe" | tail -1 | grep -oE '[0-9]+')
f=$(grep -E '^# fail [0-9]+' "$informe" | tail -1 | grep -oE '[0-9]+')
# A test cut short because its set-up failed is reported as cancelled: it did not pass.
c=$(grep -E '^# cancelled [0-9]+' "$informe" | tail -1 | grep -oE '[0-9]+')
[ -n "$f" ] && f=$((f + ${c:-0}))
if [ -z "$p" ] || [ -z "$f" ]; then
  echo "navegador: las pruebas no terminaron (estado $rc)"
  echo "${p:-0} passed, $(( ${f:-0} + 1 )) failed"
  exit 1
fi
echo "$p passed, $f failed"
[ "$f" -eq 0 ]
