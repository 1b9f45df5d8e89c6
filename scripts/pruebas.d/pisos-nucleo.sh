#!/usr/bin/env bash
# The core's floors at link time (cmake/pisos.cmake): every source of src/ is in one list of the
# build, and the floors' mechanism refuses, on a small project of its own, a call up, a call to a
# folder of the same floor and a declared arrow up, while it lets a call down through (the real
# floors are linked the same way by every build). Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
raiz=$PWD

pasaron=0
fallaron=0
bien() { pasaron=$((pasaron + 1)); }
mal() { echo "pisos-nucleo: $*"; fallaron=$((fallaron + 1)); }

# 1. No globs: a source missing from its folder's list would not be built at all. Each source is
# named by its folder's CMakeLists.txt (relative to it) or, from above, by its path.
sin_lista=0
while IFS= read -r fuente; do
  encontrada=0
  carpeta=$(dirname "$fuente")
  relativa=$(basename "$fuente")
  while :; do
    lista=$carpeta/CMakeLists.txt
    [ "$carpeta" = . ] && lista=CMakeLists.txt
    if [ -f "$lista" ] && grep -qE "(^|[[:space:](/])${relativa//./\\.}([[:space:])]|$)" "$lista"; then
      encontrada=1
      break
    fi
    [ "$carpeta" = . ] && break
    relativa=$(basename "$carpeta")/$relativa
    carpeta=$(dirname "$carpeta")
  done
  if [ "$encontrada" -eq 0 ]; then
    mal "$fuente no está en la lista de fuentes de ningún CMakeLists.txt"
    sin_lista=1
  fi
done < <(find src -name '*.cpp' | sort)
[ "$sin_lista" -eq 0 ] && bien

# 2. The mechanism, on a project of its own: floor 0 `abajo`, floor 1 `arriba` and `vecino`.
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT
generador=()
command -v ninja >/dev/null && generador=(-G Ninja)

mkdir -p "$trabajo/proyecto"
cd "$trabajo/proyecto" || exit 1
cat >abajo.cpp <<'EOF'
int abajo() { return 1; }
EOF
# A floor-0 source that calls up, into floor 1: the arrow the floors must refuse.
cat >sube.cpp <<'EOF'
int arriba();
int sube() { return arriba(); }
EOF
cat >arriba.cpp <<'EOF'
int abajo();
int arriba() { return abajo() + 1; }
EOF
# A floor-1 source that calls a folder of its own floor.
cat >vecino.cpp <<'EOF'
int arriba();
int vecino() { return arriba() + 1; }
EOF
cat >programa.cpp <<'EOF'
int sube();
int main() { return sube() == 2 ? 0 : 1; }
EOF
cat >CMakeLists.txt <<EOF
cmake_minimum_required(VERSION 3.25)
project(pisos_prueba CXX)
include("$raiz/cmake/pisos.cmake")
vantel_piso(abajo PISO 0 FUENTES abajo.cpp)
vantel_piso(con_flecha PISO 0 FUENTES sube.cpp)
vantel_piso(arriba PISO 1 FUENTES arriba.cpp USA abajo)
vantel_piso(arriba_sobre_flecha PISO 1 FUENTES arriba.cpp USA abajo con_flecha)
vantel_piso(vecino PISO 1 FUENTES vecino.cpp USA abajo)
# A program with every floor whole, as the real program links them: it links, arrow and all.
add_executable(programa programa.cpp)
target_link_libraries(programa PRIVATE arriba_sobre_flecha)
set_property(TARGET programa PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,arriba_sobre_flecha,con_flecha,abajo")
EOF
if ! timeout 120 cmake -S . -B build "${generador[@]}" >"$trabajo/cfg.log" 2>&1; then
  mal "el proyecto de prueba no se configura"
  tail -20 "$trabajo/cfg.log"
else
  construir() { timeout 120 cmake --build build --target "$1" >"$trabajo/$1.log" 2>&1; }
  # Calls down link.
  for objetivo in abajo_piso arriba_piso arriba_sobre_flecha_piso programa; do
    if construir "$objetivo"; then bien; else
      mal "$objetivo debía enlazar"
      tail -20 "$trabajo/$objetivo.log"
    fi
  done
  # A call up, or sideways, does not; the linker names the function.
  for objetivo in con_flecha_piso vecino_piso; do
    if construir "$objetivo"; then
      mal "$objetivo enlazó con una llamada a arriba() sin tenerla debajo"
    elif ! grep -q 'arriba()' "$trabajo/$objetivo.log"; then
      mal "$objetivo no enlazó, pero no por arriba()"
      tail -20 "$trabajo/$objetivo.log"
    else
      bien
    fi
  done
  # The build's own target of every check stops on the arrow too.
  if construir vantel_pisos; then mal "vantel_pisos enlazó con la flecha hacia arriba"; else bien; fi
fi

# 3. Declared arrows: a floor that names a floor of its own level or above, or something that is
# not a floor, stops the configuration (with `abajo` on floor 0 and `tope` on floor 2).
while IFS='|' read -r declaracion esperado; do
  mkdir -p "$trabajo/declarado"
  cat >"$trabajo/declarado/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(pisos_declarados NONE)
include("$raiz/cmake/pisos.cmake")
add_library(afuera INTERFACE)
vantel_piso(abajo PISO 0)
vantel_piso(tope PISO 2 USA abajo)
vantel_piso($declaracion)
EOF
  rm -rf "$trabajo/declarado/build"
  if timeout 60 cmake -S "$trabajo/declarado" -B "$trabajo/declarado/build" >"$trabajo/declarado.log" 2>&1; then
    if [ -z "$esperado" ]; then bien; else mal "vantel_piso($declaracion) no detuvo la configuración"; fi
  elif [ -z "$esperado" ]; then
    mal "vantel_piso($declaracion) detuvo la configuración"
    tail -20 "$trabajo/declarado.log"
  elif grep -qF "$esperado" "$trabajo/declarado.log"; then
    bien
  else
    mal "vantel_piso($declaracion) detuvo la configuración sin decir «$esperado»"
    tail -20 "$trabajo/declarado.log"
  fi
done <<'CASOS'
medio PISO 1 USA abajo EXTERNAS afuera|
medio PISO 1 USA tope|usa tope (piso 2)
medio PISO 0 USA abajo|usa abajo (piso 0)
medio PISO 1 USA afuera|no es un piso del núcleo
medio PISO 1 USA nadie|no es un piso ya declarado
CASOS

echo "$pasaron passed, $fallaron failed"
[ "$fallaron" -eq 0 ]
