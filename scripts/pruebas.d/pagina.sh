#!/usr/bin/env bash
# The page's own tests: its types, and its logic under Vitest. Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../../desktop"

pasaron=0
fallaron=0

if npm run --silent tipos; then
  pasaron=$((pasaron + 1))
else
  echo "pagina: los tipos de TypeScript no cierran"
  fallaron=$((fallaron + 1))
fi

informe=$(mktemp)
trap 'rm -f "$informe"' EXIT
npx vitest run --reporter=default --reporter=json --outputFile.json="$informe" </dev/null
rc=$?
if [ -s "$informe" ]; then
  leer='const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));'
  p=$(node -e "$leer console.log(r.numPassedTests)" "$informe")
  # A run that failed outside any test (a file that does not load) counts as one failure.
  f=$(node -e "$leer console.log(r.numFailedTests + (r.success || r.numFailedTests ? 0 : 1))" "$informe")
  pasaron=$((pasaron + p))
  fallaron=$((fallaron + f))
elif [ $rc -ne 0 ]; then
  echo "pagina: Vitest no terminó (estado $rc)"
  fallaron=$((fallaron + 1))
fi

echo "$pasaron passed, $fallaron failed"
[ "$fallaron" -eq 0 ]
