#!/usr/bin/env bash
# Runs run.sh as a user does, from a folder of their own with a relative FILE, on a copy of the
# script whose CMake project builds a stand-in editor that prints its folder and the file it is
# handed. The file the editor opens must be the caller's, not one of the repository's.
#   run_script_test.sh
set -uo pipefail
root_dir="$(cd "$(dirname "$0")/../.." && pwd)"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
repo="$tmp/repo"
mkdir -p "$repo/scripts" "$tmp/work"
cp "$root_dir/run.sh" "$repo/run.sh"
cp "$root_dir/scripts/packages.sh" "$repo/scripts/packages.sh"
cat >"$repo/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.22)
project(stand_in NONE)
set(options_of_run_sh ${QUILLMERE_TESTS} ${QUILLMERE_GUI})
file(WRITE ${CMAKE_BINARY_DIR}/quillmere "#!/bin/sh\necho \"folder: $(pwd)\"\ncat -- \"$1\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/quillmere PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
EOF
echo "the repository's stage" >"$repo/stage.dat"
echo "the caller's stage" >"$tmp/work/stage.dat"

# With a display the editor is started with the arguments as given.
out="$(cd "$tmp/work" && DISPLAY=:99 ../repo/run.sh stage.dat 2>&1)"
status=$?
[ "$status" -eq 0 ] || fail "run.sh exited with $status: $out"
grep -qxF "the caller's stage" <<<"$out" || fail "run.sh stage.dat did not open the caller's file: $out"
grep -qxF "folder: $tmp/work" <<<"$out" || fail "the editor did not start in the caller's folder: $out"

# Without one, the command it proposes opens the same file from the same folder.
if command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1; then
  out="$(cd "$tmp/work" && env -u DISPLAY -u WAYLAND_DISPLAY ../repo/run.sh stage.dat 2>&1)"
  status=$?
  [ "$status" -eq 0 ] || fail "run.sh without a display exited with $status: $out"
  proposed="$(grep '^  xvfb-run ' <<<"$out")"
  [ -n "$proposed" ] || fail "run.sh without a display proposed no command: $out"
  editor="$(sed -n 's/^  xvfb-run .* \(\/[^ ]*quillmere\) stage\.dat$/\1/p' <<<"$proposed")"
  [ "$editor" = "$repo/build/release/quillmere" ] ||
    fail "the proposed command does not start $repo/build/release/quillmere stage.dat: $proposed"
else
  echo "xvfb-run is not installed: the command proposed without a display is not checked"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "run.sh: every check passed"
