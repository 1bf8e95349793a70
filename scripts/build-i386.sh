#!/usr/bin/env bash
# Configures and builds the 32-bit (i386) set into ${MIRVO_BUILD_DIR:-build}-i386, optimised: every program and
# plug-in under its 32-bit name in its stage/, and the tests that need a 32-bit process. Arguments go to the
# configure step, as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
MIRVO_BUILD_DIR="${MIRVO_BUILD_DIR:-build}-i386" MIRVO_BUILD_TYPE=Release exec scripts/build.sh \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/i386-toolchain.cmake" \
  -DMIRVO_BUILD_BENCHMARKS=OFF -DMIRVO_ASAN=OFF -DMIRVO_LIBFUZZER=OFF "$@"
