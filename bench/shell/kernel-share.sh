#!/usr/bin/env bash
# The kernel's share of the two audio threads while the shell plays in real time: runs HeldChord of the
# real-time shell benchmark (shell_real_time_bench) at one block size, samples the benchmark's process and
# the engine's with perf (cpu-clock at 2 kHz, with call chains) through the run, and prints for the host's
# audio thread (the thread that plays the shell and the peer plug-in, and makes the bare exchange) and for
# the engine's audio thread ("Mirvo TQP") their samples, how many were in the kernel, and the system calls
# those were in. Kernel samples need root or kernel.perf_event_paranoid <= 1; perf comes with linux-perf.
#   bench/shell/kernel-share.sh [build folder (build)] [block size (512)]
set -euo pipefail
BUILD="${1:-build}"
BLOCK="${2:-512}"
BENCH="$BUILD/bench/shell/shell_real_time_bench"
OUT="$(mktemp -d)"; [ -n "${KEEP:-}" ] && echo "kept in $OUT"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$OUT"' EXIT

"$BENCH" --benchmark_filter="HeldChord/$BLOCK/" > "$OUT/bench.txt" 2>&1 &
BENCH_PID=$!
# The host's audio thread is the benchmark's second real-time thread (the first renders the synthesis alone
# before the plug-ins play); once it runs, the engine it plays is the one to record.
declare -A seen=()
ENGINE_PID=""
for _ in $(seq 1 1800); do
  for stat in /proc/$BENCH_PID/task/*/stat; do
    tid=$(awk '{ sub(/.*\) /, ""); if ($39 == 1) print FILENAME }' "$stat" 2>/dev/null || true)
    [ -n "$tid" ] && seen[$tid]=1
  done
  if [ "${#seen[@]}" -ge 2 ]; then
    for child in $(cat /proc/$BENCH_PID/task/*/children 2>/dev/null); do
      if grep -qx "Mirvo TQP" /proc/$child/task/*/comm 2>/dev/null; then ENGINE_PID=$child; fi
    done
  fi
  [ -n "$ENGINE_PID" ] && break
  sleep 0.1
done
if [ -z "$ENGINE_PID" ]; then
  wait $BENCH_PID || true
  echo "no engine audio thread appeared"; cat "$OUT/bench.txt"; exit 1
fi
perf record -q -e cpu-clock -F 2000 -g -p "$BENCH_PID,$ENGINE_PID" -o "$OUT/perf.data" \
  -- sleep $(( ${MIRVO_BENCH_SECONDS:-15} + 2 )) > "$OUT/perf.log" 2>&1 || cat "$OUT/perf.log"
wait $BENCH_PID
grep -E "^  ours |^  longest block" "$OUT/bench.txt" || true
perf script -i "$OUT/perf.data" -F comm,tid,ip,sym,dso 2> /dev/null > "$OUT/samples.txt"
python3 - "$OUT/samples.txt" <<'PY'
import collections, re, sys

samples, current = [], None
for line in open(sys.argv[1], errors="replace"):
    if not line.strip():
        if current: samples.append(current)
        current = None
    elif not line[0].isspace():
        words = line.split()
        current = {"comm": " ".join(words[:-1]), "tid": int(words[-1].rstrip(":")), "frames": []}
    elif current is not None:
        current["frames"].append(line.strip())
if current: samples.append(current)

threads = collections.defaultdict(list)
for s in samples:
    threads[s["tid"]].append(s)

def describe(ss):
    if any("Mirvo TQ 64.so" in f for s in ss for f in s["frames"]) and any("amsynth" in f for s in ss for f in s["frames"]):
        return "host audio thread"
    if ss[0]["comm"] == "Mirvo TQP":
        return "engine audio thread"
    return None

shown = set()
for tid, ss in sorted(threads.items(), key=lambda kv: -len(kv[1])):
    what = describe(ss)
    # The busiest of each: the host's message thread loads both plug-ins too.
    if what is None or what in shown:
        continue
    shown.add(what)
    kernel = [s for s in ss if s["frames"] and "[kernel.kallsyms]" in s["frames"][0]]
    calls = collections.Counter()
    for s in kernel:
        found = re.search(r"__(?:x64|ia32)_sys_(\w+)", " ".join(s["frames"]))
        calls[found.group(1) if found else "(no system call: interrupts, faults, scheduling)"] += 1
    print(f"{what} (tid {tid}): {len(ss)} samples, {len(kernel)} in the kernel = {100.0 * len(kernel) / len(ss):.1f} %; "
          + ", ".join(f"{name} {n}" for name, n in calls.most_common(4)))
PY
