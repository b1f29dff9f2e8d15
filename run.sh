#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
quillmere_ensure_packages

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF \
  -DQUILLMERE_GUI=ON >/dev/null
cmake --build "$build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. To run the editor without one, start it under a virtual display:"
  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $build/quillmere"
  exit 0
fi
exec "$build/quillmere" "$@"
