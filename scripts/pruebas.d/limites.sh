#!/usr/bin/env bash
# No test can hold the run forever: every `node --test` of the suites bounds its files with
# `--test-timeout`, and no test helper exports a key as JWK (Node 20 could deadlock there, in a
# garbage collection, with nothing left to end the file). Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."

pasaron=0
fallaron=0
revisar() {  # name, then the offending lines (empty: passed)
  if [ -z "$2" ]; then
    pasaron=$((pasaron + 1))
  else
    echo "limites: $1:"
    echo "$2"
    fallaron=$((fallaron + 1))
  fi
}

sin_limite=$(grep -rn --include='*.sh' -E 'node[[:space:]]+--test([[:space:]]|$)' scripts .ci 2>/dev/null | grep -v -- '--test-timeout' | grep -v '^scripts/pruebas.d/limites.sh:')
revisar "node --test sin --test-timeout" "$sin_limite"

con_jwk=$(grep -rn -E "format:[[:space:]]*['\"]jwk['\"]" tests desktop/navegador desktop/herramientas bench tools \
  --include='*.mjs' --include='*.js' --include='*.ts' 2>/dev/null | grep -v node_modules)
revisar "claves exportadas como JWK en las pruebas" "$con_jwk"

echo "$pasaron passed, $fallaron failed"
[ "$fallaron" -eq 0 ]
