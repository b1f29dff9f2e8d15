#!/usr/bin/env bash
# Installs what building and running need where it is missing, builds the editor and starts it
# (without a display, says how to start it under a virtual one, and installs that).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
have_display=1
virtual_display=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  have_display=0
  virtual_display=(xvfb xauth)
fi
quillmere_ensure_packages "${virtual_display[@]}"

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF \
  -DQUILLMERE_GUI=ON >/dev/null
cmake --build "$build"

if [ "$have_display" -eq 0 ]; then
  echo "No display found. To run the editor without one, start it under a virtual display:"
  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $build/quillmere"
  exit 0
fi
exec "$build/quillmere" "$@"
