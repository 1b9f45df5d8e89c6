#!/usr/bin/env bash
# The core's layers: every include of ours points down (or within its own folder). A folder may
# include only folders of a lower floor; folders on the same floor do not see each other. The
# generated build settings (`vantel/ajustes.h`) sit below everything but `base`, which depends
# on nothing of ours. The build declares the same floors (each folder's CMakeLists.txt, through
# cmake/pisos.cmake), where the linker holds the calls to them; this checks that both agree, and
# the includes, which the linker cannot see (a header's inline code). Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../../src"

# Floor of each folder of src/, bottom first; `principal.cpp` (the program's entry) is the top.
declare -A piso=(
  [base]=0
  [vantel]=1
  [plataforma]=2
  [diario]=3
  [adb]=4 [backend]=4
  [actualizacion]=5 [sesion]=5 [google]=5
  [lib]=6
  [ventana]=7
  [.]=8
)

fallos=0
while IFS= read -r fuente; do
  carpeta=$(dirname "$fuente")
  carpeta=${carpeta#./}
  carpeta=${carpeta%%/*}
  if [ -z "${piso[$carpeta]+x}" ]; then
    echo "capas: la carpeta src/$carpeta no tiene piso en scripts/pruebas.d/capas.sh"
    fallos=$((fallos + 1))
    continue
  fi
  while IFS= read -r destino; do
    objetivo=${destino%%/*}
    [ "$objetivo" = "$destino" ] && objetivo=.
    [ "$objetivo" = "$carpeta" ] && continue
    if [ -z "${piso[$objetivo]+x}" ]; then
      continue  # not one of ours (a system header written with quotes)
    fi
    if [ "${piso[$objetivo]}" -ge "${piso[$carpeta]}" ]; then
      echo "capas: src/${fuente#./} incluye \"$destino\", que no está debajo de src/$carpeta"
      fallos=$((fallos + 1))
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$fuente")
done < <(find . -name '*.h' -o -name '*.cpp' | sort)

# Each folder's libraries sit on the floor it has here (the build settings' in the top list).
for carpeta in "${!piso[@]}"; do
  [ "$carpeta" = . ] && continue
  lista=$carpeta/CMakeLists.txt
  [ "$carpeta" = vantel ] && lista=../CMakeLists.txt
  declarados=$(sed -nE 's/^[[:space:]]*vantel_piso\((vantel_[a-z_]+) PISO ([0-9]+).*/\1 \2/p' "$lista" 2>/dev/null)
  [ "$carpeta" = vantel ] && declarados=$(grep '^vantel_ajustes ' <<<"$declarados")
  if [ -z "$declarados" ]; then
    echo "capas: src/$carpeta no declara su biblioteca con vantel_piso en $lista"
    fallos=$((fallos + 1))
  fi
  while read -r nombre numero; do
    [ -z "$nombre" ] && continue
    if [ "$numero" != "${piso[$carpeta]}" ]; then
      echo "capas: $lista pone $nombre en el piso $numero; src/$carpeta está en el piso ${piso[$carpeta]}"
      fallos=$((fallos + 1))
    fi
  done <<<"$declarados"
done

if [ "$fallos" -eq 0 ]; then
  echo "1 passed, 0 failed"
else
  echo "0 passed, $fallos failed"
  exit 1
fi
