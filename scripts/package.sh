#!/usr/bin/env bash
# Makes the Debian package: a Release build with Debian's hardening flags, then cpack -G DEB.
#   scripts/package.sh [BUILD_DIR [OUT_DIR]]   (default build/package and build/package/out)
# Prints the path of the .deb it made as its last line.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/package}"
out="${2:-$build/out}"
# cpack runs in the build folder: relative folders are taken from the caller's.
mkdir -p "$build" "$out"
build="$(cd "$build" && pwd)"
out="$(cd "$out" && pwd)"
source "$root/scripts/packages.sh"
quillmere_ensure_packages "${quillmere_package_packages[@]}"

# The flags Debian builds its own packages with, so the programs carry the same hardening.
if command -v dpkg-buildflags >/dev/null 2>&1; then
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
  export CXXFLAGS LDFLAGS
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_TESTS=OFF \
  -DQUILLMERE_GUI=ON >/dev/null
cmake --build "$build"
# cpack keeps its staging tree in the output folder; only the .deb is of use afterwards.
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb="$(ls -t "$out"/quillmere_*.deb | head -n 1)"
echo "$deb"
