#!/usr/bin/env bash
# The guide's step-switch benchmarks: the phone picture in Chromium (bench/guias.mjs) and the
# same switch in the real program window (bench/guias-ventana.mjs, under a virtual display when
# there is none). Usage: bench/guias.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
node bench/guias.mjs "$@"
export VANTEL_BINARIO=${VANTEL_BINARIO:-$PWD/build/vantel}
[ -x "$VANTEL_BINARIO" ] || { echo "guias: falta $VANTEL_BINARIO para medir en la ventana (cmake --build --preset dev)"; exit 1; }
XDG_CONFIG_HOME=$(mktemp -d) XDG_DATA_HOME=$(mktemp -d)
export XDG_CONFIG_HOME XDG_DATA_HOME
trap 'rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"' EXIT
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  dbus-run-session -- node bench/guias-ventana.mjs "$@"
else
  dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" node bench/guias-ventana.mjs "$@"
fi
