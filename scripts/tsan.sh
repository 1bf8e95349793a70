#!/usr/bin/env bash
# Builds the processor (its worker threads and job queue), block and editor test programs with ThreadSanitizer,
# JUCE's modules included but for the rasteriser (cmake/MirvoJuce.cmake), into ${MIRVO_TSAN_BUILD_DIR:-build-tsan}
# and runs them once; not part of scripts/test.sh (a second full build and a slow run). Every report lands in
# <build>/tsan-logs, one file per process, and the script ends with a list of the reported places (the top
# frames of both accesses), once each; it fails when there is a report or a test fails. Arguments go to the
# test programs (--gtest_filter=...). Real-time scheduling may be refused in this build: the tests do not
# depend on it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${MIRVO_TSAN_BUILD_DIR:-build-tsan}"
jobs="${MIRVO_TSAN_JOBS:-$(nproc)}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# Line numbers in the stacks: RelWithDebInfo.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIRVO_TSAN=ON -DMIRVO_ASAN=OFF \
  -DMIRVO_BUILD_TESTS=ON -DMIRVO_BUILD_BENCHMARKS=OFF
programs=(mirvo_processor_tests mirvo_processor_block_tests mirvo_editor_tests)
cmake --build "$BUILD" --target "${programs[@]}" --parallel "$jobs"

. scripts/test-display.sh

logs="$PWD/$BUILD/tsan-logs"
rm -rf "$logs"
mkdir -p "$logs"
# No suppressions file: one belongs here only for a race inside JUCE or a system library, with the reason.
export TSAN_OPTIONS="log_path=$logs/report history_size=7 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"

# Each program in its turn, split into MIRVO_TSAN_SHARDS shards (GoogleTest's sharding; default: one per job)
# that run at once: an instrumented test runs several times slower, the editor's most (each paints a whole
# default skin). Each shard's own output goes next to the reports.
shards="${MIRVO_TSAN_SHARDS:-$jobs}"
failed=0
for p in "${programs[@]}"; do
  exe=$(find "$BUILD/tests" -type f -name "$p" -perm -u+x | head -n1)
  start=$SECONDS
  pids=()
  for ((i = 0; i < shards; ++i)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$exe" "$@" >"$logs/$p.$i.out" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "== FAILED: $logs/$p.$i.out" >&2
      failed=1
    fi
  done
  passed=$(awk '/^\[  PASSED  \]/ { n += $4 } END { print n + 0 }' "$logs/$p".*.out)
  echo "== $p: ${passed:-0} tests passed in $((SECONDS - start)) s"
done

# One line per report kind and pair of accesses: each access's top frame, and its first frame in the tree's
# own code when that is further down (reports of other kinds show their first stack only).
shopt -s nullglob
reports=("$logs"/report.*)
if [ ${#reports[@]} -gt 0 ]; then
  echo "== ThreadSanitizer reports, by place (count | kind | first access | second access):"
  awk '
    # A frame ends in "<file>:<line> (<module>+<offset>)"; function names may hold spaces.
    function where(frame,   f, n, at) { n = split(frame, f, " "); at = f[n - 1]; sub(/^(\.\.\/)+/, "", at); return at }
    function own(frame) { return frame !~ / \/usr\// && frame !~ /libsanitizer/ && frame !~ / <null>/ }
    function emit() { if (kind != "") seen[kind " | " place[1] " | " place[2]]++; kind = "" }
    /^WARNING: ThreadSanitizer:/ { emit(); kind = $0; sub(/^WARNING: ThreadSanitizer: /, "", kind);
                                   sub(/ \(pid=.*/, "", kind); n = 0; delete place; top = ""; next }
    kind != "" && /^  [A-Z]/ { stack = (n < 2); top = ""; mine = ""; next }
    kind != "" && stack && /^    #[0-9]+ / {
      if (top == "") { top = where($0); place[++n] = top }
      if (mine == "" && own($0)) { mine = where($0); if (mine != top) place[n] = top " <- " mine }
      next }
    kind != "" && /^$/ { stack = 0 }
    /^SUMMARY: ThreadSanitizer/ { emit() }
    END { emit(); for (k in seen) printf "%4d | %s\n", seen[k], k }
  ' "${reports[@]}" | sort -rn
  failed=1
else
  echo "== no ThreadSanitizer reports"
fi
exit $failed
