#!/usr/bin/env bash
# Configures and builds the 32-bit (i386) set into ${MIRVO_BUILD_DIR:-build}-i386: every program and plug-in
# under its 32-bit name in its stage/, and the tests that need a 32-bit process.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${MIRVO_BUILD_DIR:-build}-i386"
export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386-toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DMIRVO_BUILD_BENCHMARKS=OFF -DMIRVO_ASAN=OFF -DMIRVO_LIBFUZZER=OFF "$@"
cmake --build "$BUILD" --parallel "$(nproc)"
