#!/usr/bin/env bash
# scripts/demo as a newcomer runs it: without a display it builds without a compiler warning,
# enrolls the simulated phone speaking the operator's words in the screen's order, and the phone
# it shows on the cable is the one the fleet lists; `scripts/demo --panel` keeps the stand-in and
# its web panel up until interrupted. Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."

if [ -z "${VANTEL_DEMO_CON_LIMITE:-}" ]; then
  VANTEL_DEMO_CON_LIMITE=1 timeout -k 10 300 bash "$0" "$@"
  rc=$?
  [ $rc -eq 124 ] && echo "demo: se agotó el tiempo" && echo "0 passed, 1 failed"
  exit $rc
fi

pasaron=0
fallaron=0
bien() { echo "ok: $*"; pasaron=$((pasaron + 1)); }
mal() { echo "FALLA: $*"; fallaron=$((fallaron + 1)); }
trabajo=$(mktemp -d)
panel_pid=""
terminar() {
  if [ -n "$panel_pid" ]; then kill -TERM "$panel_pid" 2>/dev/null; wait "$panel_pid" 2>/dev/null; fi
  rm -rf "$trabajo"
}
trap terminar EXIT

# ---- without a display
env -u DISPLAY -u WAYLAND_DISPLAY scripts/demo >"$trabajo/demo.log" 2>&1 </dev/null
rc=$?
[ $rc -eq 0 ] && bien "scripts/demo termina bien" || { mal "scripts/demo terminó con $rc"; tail -30 "$trabajo/demo.log"; }
if grep -nE 'warning:|advertencia:' "$trabajo/demo.log"; then mal "la compilación de la demo avisa algo"; else bien "sin avisos del compilador"; fi

# What the operator reads: no raw JSON, no adb's own English, the stages before the wait for the
# registration, and the outcome after it.
salida=$(sed -n '/^Entraste como/,$p' "$trabajo/demo.log")
if grep -nE '^\s*[{}"]|Success|Device owner|\[[a-z-]+\]' <<<"$salida"; then
  mal "la demo muestra texto que no es del operador"
else
  bien "la demo habla con las palabras del operador"
fi
orden=$(grep -nE 'Revisando el teléfono antes de empezar\.|Habilitando el registro de uso de apps\.|Esperando que el teléfono se registre\.|^Listo\. .* ya está en tu lista$|^En la lista de equipos de ' <<<"$salida" | cut -d: -f1 | tr '\n' ' ')
if [ "$(wc -w <<<"$orden")" -eq 5 ] && [ "$(tr ' ' '\n' <<<"$orden" | grep . | sort -n | tr '\n' ' ')" = "$orden" ]; then
  bien "los pasos, la espera y el resultado en el orden de la pantalla"
else
  mal "orden de la demo: líneas $orden"
  echo "$salida"
fi
# The phone on the cable and in the fleet go by the same name.
en_cable=$(sed -n '/^Teléfonos en el cable:/{n;p}' <<<"$salida" | sed -E 's/^ +//; s/, Android.*//')
en_flota=$(sed -n '/^En la lista de equipos de /{n;p}' <<<"$salida" | sed -E 's/^ +//; s/, Android.*//')
[ -n "$en_cable" ] && [ "$en_cable" = "$en_flota" ] && bien "el mismo teléfono en el cable y en la lista ($en_cable)" ||
  mal "en el cable «$en_cable», en la lista «$en_flota»"
grep -q 'scripts/demo --panel' "$trabajo/demo.log" && bien "dice qué hacer después" || mal "no dice qué hacer después"

# ---- the panel mode: up until interrupted (job control on, so the demo gets the interrupt as in
# a terminal)
set -m
env -u DISPLAY -u WAYLAND_DISPLAY scripts/demo --panel >"$trabajo/panel.log" 2>&1 </dev/null &
panel_pid=$!
set +m
for _ in $(seq 600); do
  grep -q 'Ctrl-C' "$trabajo/panel.log" && break
  kill -0 "$panel_pid" 2>/dev/null || break
  sleep 0.1
done
url=$(sed -n 's/^demo: el panel web está en \(http[^ ]*\) .*/\1/p' "$trabajo/panel.log")
if [ -n "$url" ] && grep -q 'dueno@vantel-demo.test y la clave vantel-demo' "$trabajo/panel.log"; then
  bien "el modo panel dice la dirección y la cuenta"
else
  mal "modo panel"
  cat "$trabajo/panel.log"
fi
# Still up after the demo's own work is done: the page and the backend answer.
if [ -n "$url" ] && curl -fsS "$url/" | grep -q '<div id="app"\|<div id="raiz"\|<script' &&
  [ "$(curl -s -o /dev/null -w '%{http_code}' "$url/api/auth/yo")" = 401 ]; then
  bien "el panel web y el servidor contestan"
else
  mal "el panel web no contesta en $url"
fi
kill -INT "$panel_pid" 2>/dev/null
wait "$panel_pid"
rc=$?
panel_pid=""
if [ $rc -eq 130 ] && ! curl -s -o /dev/null "$url/" 2>/dev/null; then
  bien "Ctrl-C lo termina y cierra el servidor"
else
  mal "al interrumpirlo terminó con $rc y el servidor $(curl -s -o /dev/null -w '%{http_code}' "$url/" 2>/dev/null)"
fi

echo "$pasaron passed, $fallaron failed"
[ "$fallaron" -eq 0 ]
