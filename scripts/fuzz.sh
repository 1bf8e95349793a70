#!/usr/bin/env bash
# Runs the libFuzzer targets for longer than the suite does: MIRVO_FUZZ_SECONDS each (default 300), one after
# the other, each on its working corpus in <build>/libfuzzer/corpus/<name> started from the seeds in the tree.
# Arguments pick targets by name (scripts/fuzz.sh xml_reader registry); none runs them all. A crash or hang
# leaves its input in <build>/libfuzzer/artifacts and makes the script fail; rerun that input with
# <build>/libfuzzer/fuzzers/fuzz_<name> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${MIRVO_BUILD_DIR:-build}"
seconds="${MIRVO_FUZZ_SECONDS:-300}"
dir="$BUILD/libfuzzer"

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${MIRVO_BUILD_TYPE:-Release}"
fi
cmake --build "$BUILD" --target mirvo_libfuzzer
if [ ! -f "$dir/targets.txt" ]; then
  echo "no libFuzzer build here (clang++ missing, or MIRVO_LIBFUZZER is off)" >&2
  exit 1
fi

failed=0
while IFS=$'\t' read -r name seeds; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then
    continue
  fi
  mkdir -p "$dir/corpus/$name" "$dir/artifacts"
  echo "== $name: ${seconds}s"
  if ! "$dir/fuzzers/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
       -artifact_prefix="$dir/artifacts/$name-" "$dir/corpus/$name" $seeds; then
    echo "== $name FAILED" >&2
    failed=1
  fi
done < "$dir/targets.txt"
exit $failed
