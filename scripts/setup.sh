#!/usr/bin/env bash
# Fresh machine to running product: dependencies, build, then start what the build provides.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD="${MIRVO_BUILD_DIR:-build}"
if [ -x "$BUILD/scripts/install-data.sh" ]; then "$BUILD/scripts/install-data.sh"; fi
standalone=$(find "$BUILD" -path '*Standalone*' -type f -name 'Mirvo TQ 64' 2>/dev/null | head -n1)
if [ -n "$standalone" ]; then
  exec "$standalone"
fi
echo "Built. The standalone synthesizer is not part of this build yet."
