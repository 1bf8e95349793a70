#!/usr/bin/env bash
# Exports a session with the installed plug-in from Ardour 7 right after the session opens, as a batch
# render does, several times, and prints what each export holds beside the first one.
#   scripts/ardour/export-check.sh <vst3|vst2|amsynth> [runs] [work folder]
# ARDOUR_CHECK_EQS=N adds N equalizers with 590 parameters each to the session (see make-session.lua).
# Needs Debian's ardour and an installation (scripts/setup.sh, or build/scripts/install-data.sh).
set -euo pipefail
kind=$1
runs=${2:-5}
work=${3:-/tmp/ardour-check}
here=$(cd "$(dirname "$0")" && pwd)
# Ardour's default VST2 path leaves out ~/.vst, where the plug-in is installed.
export LXVST_PATH="$HOME/.vst:/usr/lib/vst"
mkdir -p "$work"
# The 24-bit, undithered wave preset export-later.lua exports with, beside the user's own presets.
mkdir -p "$HOME/.config/ardour7/export"
cp "$here/check-wav24.preset" "$HOME/.config/ardour7/export/mirvo-check-wav24.preset"
# Ardour lists VST plug-ins from its scanners' caches, and takes a cache only when it is at least a second
# newer than the plug-in's library: an installation a moment ago would leave the plug-in unknown (and silent).
sleep 1.1
case $kind in
  vst3) LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$HOME/.vst3/Mirvo TQ 64.vst3" > /dev/null ;;
  vst2) LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f "$HOME/.vst/Mirvo TQ 64.so" > /dev/null ;;
  amsynth) LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f /usr/lib/vst/amsynth_vst.so > /dev/null ;;
esac
if [ "${ARDOUR_CHECK_EQS:-0}" != 0 ]; then
  LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f /usr/lib/vst/lsp-plugins/para-equalizer-x32-lr.so > /dev/null
fi
session="$work/$kind"
# The Lua session tool sometimes crashes as it closes, after saving: the session file is what counts.
for attempt in 1 2 3; do
  rm -rf "$session"
  ARDOUR_CHECK_DIR="$session" ARDOUR_CHECK_NAME=$kind ARDOUR_CHECK_PLUGIN=$kind \
    ardour7-lua "$here/make-session.lua" > "$work/$kind-make.log" 2>&1 || true
  [ -f "$session/$kind.ardour" ] && break
done
[ -f "$session/$kind.ardour" ] || { cat "$work/$kind-make.log"; exit 1; }
grep -E "^plug-in" "$work/$kind-make.log" || true
python3 "$here/add-notes.py" "$session" "$kind"
for i in $(seq 1 "$runs"); do
  rm -f "$work/$kind-$i.wav"
  # ardour7-export now and then never finishes an export (with Debian's amsynth too): give up after 2 minutes.
  timeout 120 ardour7-export -b 24 -o "$work/$kind-$i.wav" "$session" "$kind" > "$work/$kind-$i.log" 2>&1 || echo "export $i failed"
  printf '%s %2d: ' "$kind" "$i"
  python3 "$here/wave-compare.py" "$work/$kind-$i.wav" "$work/$kind-1.wav" 2> /dev/null || echo "no wave written"
done
