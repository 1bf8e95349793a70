#!/usr/bin/env bash
# Configures and builds everything into ${MIRVO_BUILD_DIR:-build}.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${MIRVO_BUILD_DIR:-build}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${MIRVO_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$BUILD" --parallel "$(nproc)"
