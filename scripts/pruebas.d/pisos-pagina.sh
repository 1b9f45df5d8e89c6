#!/usr/bin/env bash
# The page's floors, as capas.sh checks the core's: the entry and the one list of areas; the
# areas; the pieces several areas show; the frame; the domain records; shared widgets; clients,
# session, formats and bridge. An area never imports another area, the frame never imports an
# area, every import points down, and no imports run in a circle (desktop/herramientas/pisos.mjs
# says how each file is placed). Needs only node. Last line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../../desktop"
if ! command -v node >/dev/null; then
  echo "pisos-pagina: falta node (scripts/preparar lo instala)"
  echo "0 passed, 1 failed"
  exit 1
fi
node herramientas/pisos.mjs </dev/null
