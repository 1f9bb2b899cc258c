#!/usr/bin/env bash
# Installs what is missing, builds a release build and makes the game data.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF -DTARVEX_BENCH=OFF
cmake --build build -j"$(nproc)"
echo "Game data written to build/bin/ (zzzz.vrk)."
