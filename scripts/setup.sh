#!/usr/bin/env bash
# Fresh machine to running product: dependencies, build, install, then start the standalone synthesizer when
# there is a display to show it on (without one it says how to start it later and ends successfully).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only what is installed and started: the programs, the plug-ins and the data folder, optimised, in both
# widths. The test programs, their AddressSanitizer copies and the libFuzzer copy are scripts/test.sh's.
# The product's sources compile in batches (MIRVO_UNITY_BUILD): a fresh build in a fraction of the time.
scripts/build-i386.sh -DMIRVO_BUILD_TESTS=OFF -DMIRVO_UNITY_BUILD=ON
MIRVO_BUILD_TYPE="${MIRVO_BUILD_TYPE:-Release}" scripts/build.sh \
  -DMIRVO_BUILD_TESTS=OFF -DMIRVO_BUILD_BENCHMARKS=OFF -DMIRVO_ASAN=OFF -DMIRVO_UNITY_BUILD=ON
BUILD="${MIRVO_BUILD_DIR:-build}"
if [ -x "$BUILD/scripts/install-data.sh" ]; then "$BUILD/scripts/install-data.sh"; fi
standalone=$(find "$BUILD" -path '*Standalone*' -type f -name 'Mirvo TQ 64' 2>/dev/null | head -n1)
if [ -z "$standalone" ]; then
  echo "Built. The standalone synthesizer is not part of this build yet."
  exit 0
fi

# An X display this script can reach: DISPLAY names one and, for a local one, its server's socket exists.
display_reachable() {
  local display="${DISPLAY:-}"
  [ -n "$display" ] || return 1
  case "$display" in
    :*)
      local number="${display#:}"
      number="${number%%.*}"
      [ -S "/tmp/.X11-unix/X$number" ]
      ;;
    *) return 0 ;;
  esac
}

if display_reachable; then
  exec "$standalone"
fi
standalone_path=$(cd "$(dirname "$standalone")" && pwd)/$(basename "$standalone")
echo "Installed. No display is available (DISPLAY is unset or its X server is not running), so the"
echo "synthesizer was not started. To start it, run this in a desktop session:"
echo "  '$standalone_path'"
echo "or load \"Mirvo TQ 64\" from ~/.vst3 or ~/.vst in a plug-in host."
exit 0
