#!/usr/bin/env bash
# Configures and builds everything into ${MIRVO_BUILD_DIR:-build}; arguments go to the configure step
# (scripts/setup.sh turns the test programs off, scripts/test.sh on). MIRVO_BUILD_TYPE picks the build type;
# without it a configured build keeps its own and a new one is RelWithDebInfo.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${MIRVO_BUILD_DIR:-build}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
type=()
if [ -n "${MIRVO_BUILD_TYPE:-}" ]; then
  type=(-DCMAKE_BUILD_TYPE="$MIRVO_BUILD_TYPE")
elif [ ! -f "$BUILD/CMakeCache.txt" ]; then
  type=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S . -B "$BUILD" -G Ninja "${type[@]}" "$@"
cmake --build "$BUILD" --parallel "$(nproc)"
