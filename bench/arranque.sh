#!/usr/bin/env bash
# Start-up benchmarks of the whole program (bench/arranque.cpp), under a virtual display when
# there is none. Usage: bench/arranque.sh [build folder, default build/] [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
carpeta=${1:-build}
shift || true
banco="$carpeta/bench/bench_arranque"
[ -x "$banco" ] || { echo "arranque: falta $banco (cmake --build $carpeta)"; exit 1; }
# A session bus of its own, ended with the run: otherwise each window started without one
# autolaunches a bus that outlives it.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec dbus-run-session -- "$banco" "$@"
fi
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" "$banco" "$@"
