#!/usr/bin/env bash
# Installs what building and running need where it is missing, builds the editor and starts it
# (without a display, says how to start it under a virtual one, and installs that). Arguments go to
# the editor as given: a relative FILE names a file of the folder run.sh was called from.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/packages.sh"
have_display=1
virtual_display=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  have_display=0
  virtual_display=(xvfb xauth)
fi
quillmere_ensure_packages "${virtual_display[@]}"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLMERE_TESTS=OFF \
  -DQUILLMERE_GUI=ON >/dev/null
cmake --build "$build"

if [ "$have_display" -eq 0 ]; then
  echo "No display found. To run the editor without one, start it under a virtual display:"
  printf "  xvfb-run -a -s '-screen 0 1280x800x24' %q" "$build/quillmere"
  [ $# -eq 0 ] || printf ' %q' "$@"
  printf '\n'
  exit 0
fi
exec "$build/quillmere" "$@"
