#!/usr/bin/env bash
# Installs what is missing, then builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, so the fuzz targets build too) and runs every
# test, the short fuzz runs and the benchmark smoke runs through ctest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTARVEX_SANITIZE=ON -DTARVEX_FUZZ=ON
cmake --build build-asan -j"$jobs"
cd build-asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# One virtual X server for the whole run; the display tests draw on it. It must not
# reset when its last client leaves, or the next test finds it mid-reset.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" ctest -j"$jobs" --output-on-failure --timeout 300
