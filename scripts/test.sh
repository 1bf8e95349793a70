#!/usr/bin/env bash
# Builds everything and runs the whole test suite. Starts its own Xvfb when no display is set,
# so GUI tests and plug-in hosting run headless.
set -euo pipefail
cd "$(dirname "$0")/.."
# The 32-bit set first: the 64-bit build's tests of it are configured from what it found. Both widths compile
# their sources in batches (MIRVO_UNITY_BUILD), test programs included: a fresh build in a fraction of the time.
scripts/build-i386.sh -DMIRVO_BUILD_TESTS=ON -DMIRVO_UNITY_BUILD=ON
# The test programs, benchmarks and AddressSanitizer copies are built here only (scripts/setup.sh leaves
# them out); a build that scripts/setup.sh configured keeps its build type.
scripts/build.sh -DMIRVO_BUILD_TESTS=ON -DMIRVO_BUILD_BENCHMARKS=ON -DMIRVO_ASAN=ON -DMIRVO_UNITY_BUILD=ON
BUILD="${MIRVO_BUILD_DIR:-build}"
# The libFuzzer copy: the same compiler cache settings as the main build, so a clone in another folder still
# hits the cache. Built here with all the machine's jobs before the tests start; its test "libfuzzer.build"
# then finds it up to date.
export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
if ninja -C "$BUILD" -t targets all 2>/dev/null | grep -q '^mirvo_libfuzzer:'; then
  cmake --build "$BUILD" --target mirvo_libfuzzer
fi

. scripts/test-display.sh

jobs="${MIRVO_TEST_JOBS:-$(nproc)}"
ctest --test-dir "$BUILD" --output-on-failure --no-tests=error -j "$jobs" "$@"
