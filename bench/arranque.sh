#!/usr/bin/env bash
# Start-up benchmarks of the whole program (bench/arranque.cpp), under a virtual display when
# there is none, the window's beside a bare WebKitGTK program built here. Usage: bench/arranque.sh [build folder, default build/] [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
carpeta=${1:-build}
shift || true
banco="$carpeta/bench/bench_arranque"
[ -x "$banco" ] || { echo "arranque: falta $banco (cmake --build $carpeta)"; exit 1; }
# The window's baseline: a bare WebKitGTK program showing the same built page (bench/desnuda/).
desnuda="$carpeta/bench/ventana_desnuda"
if [ ! -x "$desnuda" ] || [ bench/desnuda/ventana_desnuda.c -nt "$desnuda" ]; then
  cc -O2 -Wall -Wextra -Werror -o "$desnuda" bench/desnuda/ventana_desnuda.c $(pkg-config --cflags --libs webkit2gtk-4.1)
fi
export VANTEL_VENTANA_DESNUDA="$desnuda"
# A session bus of its own, ended with the run: otherwise each window started without one
# autolaunches a bus that outlives it.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec dbus-run-session -- "$banco" "$@"
fi
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" "$banco" "$@"
