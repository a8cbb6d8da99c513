#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOTRIX3_TESTS=OFF -DMOTRIX3_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
exec build/release/app/motrix3 "$@"
