#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as .clang-format says (includes grouped as own
# header, project, Qt, test and other libraries, standard library). Run from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
# shellcheck disable=SC2086
clang-format --dry-run -Werror $files
