#!/usr/bin/env bash
# Installs what is missing (what building and running need, and what testing and packaging need
# besides), builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (the benchmarks
# too, so they keep building; they are run by hand, see the README), and runs every test through
# CTest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
quillmere_ensure_packages "${quillmere_test_packages[@]}"

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMERE_SANITIZE=ON \
  -DQUILLMERE_TESTS=ON -DQUILLMERE_GUI=ON -DQUILLMERE_BENCH=ON >/dev/null
export QT_QPA_PLATFORM=offscreen
cmake --build "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
