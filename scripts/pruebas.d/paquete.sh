#!/usr/bin/env bash
# The Linux package: built by scripts/empaquetar from the development build; checked by lintian,
# appstreamcli and desktop-file-validate; installed with dpkg into a scratch root whose package
# database holds this machine's own records of the package's dependencies (so each declared
# dependency must name an installed package in a version that satisfies it); run from there
# headless and in its window under Xvfb; its in-app update answered as a system package's; and
# removed, leaving nothing of it but the user's own folders. Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
raiz_fuente=$PWD

# The whole suite under one time limit.
if [ -z "${VANTEL_PAQUETE_CON_LIMITE:-}" ]; then
  VANTEL_PAQUETE_CON_LIMITE=1 timeout -k 10 600 bash "$0" "$@"
  rc=$?
  [ $rc -eq 124 ] && echo "paquete: se agotó el tiempo" && echo "0 passed, 1 failed"
  exit $rc
fi

pasaron=0
fallaron=0
bien() { echo "ok: $*"; pasaron=$((pasaron + 1)); }
mal() { echo "FALLA: $*"; fallaron=$((fallaron + 1)); }
fin() { echo "$pasaron passed, $fallaron failed"; [ "$fallaron" -eq 0 ]; exit; }

trabajo=$(mktemp -d)
servidor_pid=""
terminar() {
  if [ -n "$servidor_pid" ]; then kill "$servidor_pid" 2>/dev/null; wait "$servidor_pid" 2>/dev/null; fi
  rm -rf "$trabajo"
}
trap terminar EXIT

# ---- the package
if [ ! -f build/CMakeCache.txt ]; then cmake --preset dev >"$trabajo/cfg.log" 2>&1 || { cat "$trabajo/cfg.log"; mal "configurar dev"; fin; }; fi
if ! cmake --build build -j"$(nproc)" --target vantel_programas vantel_instalables >"$trabajo/build.log" 2>&1; then
  tail -30 "$trabajo/build.log"
  mal "compilar"
  fin
fi
if VANTEL_SIN_PREPARAR=1 scripts/empaquetar --compilacion build --salida "$trabajo/dist" >"$trabajo/empaquetar.log" 2>&1; then
  deb=$(tail -1 "$trabajo/empaquetar.log")
  bien "scripts/empaquetar armó $(basename "$deb")"
else
  cat "$trabajo/empaquetar.log"
  mal "scripts/empaquetar"
  fin
fi
version=$(dpkg-deb -f "$deb" Version)
esperada=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/CMakeCache.txt)
[ "$version" = "$esperada" ] && bien "versión del paquete $version" || mal "el paquete dice $version, el programa $esperada"

# Dependencies: the libraries the window links and those the program loads on first use, and
# Debian's adb.
depende=$(dpkg-deb -f "$deb" Depends)
faltan=""
for p in libwebkit2gtk-4.1-0 libgtk-3-0 libcurl4 libarchive13 libssl3 libidn2-0 adb xdg-utils; do
  grep -qE "(^|, )$p( \(|,|$)" <<<"$depende" || faltan+=" $p"
done
[ -z "$faltan" ] && bien "dependencias declaradas" || mal "no declara:$faltan (declara: $depende)"

lintian --fail-on error --tag-display-limit 0 "$deb" >"$trabajo/lintian.log" 2>&1
rc=$?
grep -vx 'running with root privileges is not recommended!' "$trabajo/lintian.log"
[ $rc -eq 0 ] && bien "lintian sin errores" || mal "lintian"

# ---- installed into a scratch root
raiz="$trabajo/raiz"
mkdir -p "$raiz/var/lib/dpkg/info" "$raiz/var/lib/dpkg/updates" "$raiz/var/lib/dpkg/triggers"
touch "$raiz/var/lib/dpkg/available"
# This machine's records of the declared dependencies (names only: dpkg checks their versions).
for p in $(tr ',' '\n' <<<"$depende" | sed -E 's/^ *//; s/ .*//; s/:.*//' | sort -u); do
  dpkg-query -s "$p" 2>/dev/null && echo
done >"$raiz/var/lib/dpkg/status"
if dpkg --root="$raiz" --force-not-root --force-script-chrootless --install "$deb" >"$trabajo/dpkg.log" 2>&1; then
  bien "dpkg lo instala con sus dependencias presentes"
else
  cat "$trabajo/dpkg.log"
  mal "dpkg --install"
  fin
fi

programa="$raiz/usr/lib/vantel/vantel"
comando="$raiz/usr/bin/vantel"
entrada="$raiz/usr/share/applications/work.dolvar.vantel.desktop"
metainfo="$raiz/usr/share/metainfo/work.dolvar.vantel.metainfo.xml"
problemas=""
for f in vantel vantel-ventana.so agente.apk agente-version.json instalado-por-el-sistema; do
  [ -f "$raiz/usr/lib/vantel/$f" ] || problemas+=" falta usr/lib/vantel/$f;"
done
[ "$(readlink "$comando")" = "../lib/vantel/vantel" ] || problemas+=" usr/bin/vantel no apunta al programa;"
[ -f "$raiz/usr/share/icons/hicolor/scalable/apps/work.dolvar.vantel.svg" ] || problemas+=" falta el ícono SVG;"
for t in 16 22 24 32 48 64 128 256 512; do
  icono="$raiz/usr/share/icons/hicolor/${t}x${t}/apps/work.dolvar.vantel.png"
  [ "$(identify -format '%wx%h' "$icono" 2>/dev/null)" = "${t}x${t}" ] || problemas+=" ícono de $t no es ${t}x${t};"
done
[ -f "$raiz/usr/share/man/man1/vantel.1.gz" ] || problemas+=" falta el manual;"
[ -z "$problemas" ] && bien "archivos instalados en su lugar" || mal "instalación:$problemas"

if desktop-file-validate "$entrada" && grep -qx 'StartupWMClass=work.dolvar.vantel' "$entrada" &&
  grep -qx 'Icon=work.dolvar.vantel' "$entrada" && grep -qx 'Exec=vantel' "$entrada" && grep -q '^Comment=.*teléfonos' "$entrada"; then
  bien "entrada del menú válida"
else
  mal "entrada del menú"
fi
if appstreamcli validate --no-net --pedantic "$metainfo"; then bien "appstreamcli validate"; else mal "appstreamcli validate"; fi
ultima=$(grep -oE '<release version="[^"]+"' "$metainfo" | head -1 | sed -E 's/.*"(.*)"/\1/')
[ "$ultima" = "$version" ] && bien "la metainformación anuncia $version" || mal "la metainformación anuncia $ultima, el paquete $version"

# ---- the installed program, headless: a user's folders of its own; the stand-in as backend
usuario="$trabajo/usuario"
export XDG_CONFIG_HOME="$usuario/config" XDG_DATA_HOME="$usuario/datos" XDG_CACHE_HOME="$usuario/cache"
mkdir -p "$XDG_CONFIG_HOME/work.dolvar.vantel" "$XDG_DATA_HOME"
servidor_simulado=build/tools/servidor-simulado/servidor-simulado
# The stand-in stops at the end of its standard input, a pipe this script holds open.
mkfifo "$trabajo/servidor.entrada"
"$servidor_simulado" --datos "$trabajo/servidor" --puerto 0 --sembrar demo <"$trabajo/servidor.entrada" \
  >"$trabajo/servidor.salida" 2>"$trabajo/servidor.err" &
servidor_pid=$!
exec 8>"$trabajo/servidor.entrada"
for _ in $(seq 300); do
  [ -s "$trabajo/servidor.salida" ] && break
  kill -0 "$servidor_pid" 2>/dev/null || break
  sleep 0.1
done
url=$(sed -nE '1s/.*"url":"([^"]+)".*/\1/p' "$trabajo/servidor.salida")
[ -n "$url" ] || { cat "$trabajo/servidor.err"; mal "el servidor simulado no arrancó"; fin; }
printf '{"urlBackend": "%s"}\n' "$url" >"$XDG_CONFIG_HOME/work.dolvar.vantel/configuracion.json"
curl -fsS -o /dev/null -H 'content-type: application/json' -d '{"modo":"obligatoria","version":"1.1.0"}' "$url/simulado/actualizacion" ||
  mal "el simulado no aceptó la oferta"

# Sends the requests given (one a line) to the installed program and prints a reply line per request.
pedir() {
  local n=$# linea
  coproc PROGRAMA { exec timeout 60 "$comando" --sin-ventana --sin-vigilante 2>>"$trabajo/programa.err"; }
  local pid=$PROGRAMA_PID
  for pedido in "$@"; do
    echo "$pedido" >&"${PROGRAMA[1]}"
    while read -r -t 30 linea <&"${PROGRAMA[0]}"; do
      [[ "$linea" == '{"id":'* ]] && { echo "$linea"; break; }
    done
  done
  exec {PROGRAMA[1]}>&-
  wait "$pid" 2>/dev/null
}

respuesta=$(pedir '{"id":1,"comando":"version_del_programa"}')
grep -q "\"version\":\"$version\"" <<<"$respuesta" && bien "el programa instalado contesta sin ventana" || mal "sin ventana: $respuesta"

respuestas=$(pedir '{"id":1,"comando":"buscar_actualizacion"}' '{"id":2,"comando":"instalar_actualizacion"}')
busqueda=$(grep '^{"id":1' <<<"$respuestas")
instalacion=$(grep '^{"id":2' <<<"$respuestas")
if grep -q '"version":"1.1.0","obligatoria":true,' <<<"$busqueda" &&
  grep -q '"comoSeInstala":"Este Vantel se instaló con el instalador de programas de la computadora' <<<"$busqueda"; then
  bien "la búsqueda avisa la versión nueva y dice cómo se instala"
else
  mal "búsqueda: $busqueda"
fi
grep -q 'actualizacion_del_sistema' <<<"$instalacion" && bien "instalar se niega con la explicación" || mal "instalar: $instalacion"
# Nothing of the installation changed (dpkg checks every file against its list) and nothing was
# left beside the program.
cambios=$(dpkg --root="$raiz" --verify vantel 2>&1)
sobrantes=$(find "$raiz/usr/lib/vantel" -mindepth 1 | sed "s|$raiz/usr/lib/vantel/||" | grep -vxE 'vantel|vantel-ventana.so|agente.apk|agente-version.json|instalado-por-el-sistema')
[ -z "$cambios$sobrantes" ] && bien "la instalación quedó como la dejó el paquete" || mal "la instalación cambió: $cambios $sobrantes"

# ---- its window under Xvfb
if dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
  env VANTEL_PROGRAMA_INSTALADO="$comando" VANTEL_ENTRADA_INSTALADA="$entrada" VANTEL_CAPTURAS="$raiz_fuente/build/capturas" \
  node --test --test-timeout="${VANTEL_LIMITE_POR_ARCHIVO_MS:-600000}" --test-concurrency=1 tests/paquete/ >"$trabajo/ventana.log" 2>&1 </dev/null; then
  bien "la ventana del programa instalado"
else
  cat "$trabajo/ventana.log"
  mal "la ventana del programa instalado"
fi
grep -E '^# (pass|fail)' "$trabajo/ventana.log"

exec 8>&-
wait "$servidor_pid" 2>/dev/null
servidor_pid=""

# ---- removed: nothing of it outside the package database, the user's folders as they were
antes=$(find "$usuario" -type f | sort)
if dpkg --root="$raiz" --force-not-root --force-script-chrootless --remove vantel >"$trabajo/quitar.log" 2>&1; then
  bien "dpkg lo quita"
else
  cat "$trabajo/quitar.log"
  mal "dpkg --remove"
fi
quedan=$(find "$raiz" -path "$raiz/var/lib/dpkg" -prune -o \( -type f -o -type l \) -print)
[ -z "$quedan" ] && bien "quitado, no queda nada suyo" || mal "quedó: $quedan"
despues=$(find "$usuario" -type f | sort)
if [ "$antes" = "$despues" ] && grep -q configuracion.json <<<"$despues" && grep -q instalacion.txt <<<"$despues"; then
  bien "la configuración y los registros del usuario quedan"
else
  mal "los archivos del usuario cambiaron: antes $antes, después $despues"
fi

fin
