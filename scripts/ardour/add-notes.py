#!/usr/bin/env python3
"""Adds a MIDI region of three notes (C, E and G, one a second; see NOTES), the first at the very start,
and the session range around it, to the MIDI track of an Ardour 7 session that make-session.lua saved: the notes go into a standard MIDI file
in the session's folder, the session file gets its source and a region in the track's playlist."""
import os, re, struct, sys

TICKS = 1920               # per beat, as Ardour counts
NOTES = [(0, 60), (2, 64), (4, 67)]   # (beat, key): each held two beats, at 120 bpm a beat is 0.5 s
LENGTH_BEATS = 8

def smf(notes):
    events = []
    for beat, key in notes:
        events.append((beat * TICKS, bytes([0x90, key, 100])))
        events.append(((beat + 2) * TICKS, bytes([0x80, key, 0])))
    events.sort(key=lambda e: e[0])
    track, now = b"", 0
    def vlq(v):
        out = [v & 0x7F]
        v >>= 7
        while v:
            out.insert(0, (v & 0x7F) | 0x80)
            v >>= 7
        return bytes(out)
    for t, data in events:
        track += vlq(t - now) + data
        now = t
    track += vlq(0) + b"\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS) + b"MTrk" + struct.pack(">I", len(track)) + track

folder, name = sys.argv[1], sys.argv[2]
midi_dir = os.path.join(folder, "interchange", name, "midifiles")
os.makedirs(midi_dir, exist_ok=True)
with open(os.path.join(midi_dir, "notes.mid"), "wb") as f:
    f.write(smf(NOTES))

path = os.path.join(folder, name + ".ardour")
state = open(path).read()
source_id, region_id = "990001", "990002"
source = ('<Source name="notes.mid" take-id="" type="midi" flags="" id="%s" natural-position="b0" origin=""/>'
          % source_id)
state = state.replace("<Sources/>", "<Sources>" + source + "</Sources>", 1) if "<Sources/>" in state \
    else state.replace("</Sources>", source + "</Sources>", 1)
region = ('<Region name="notes" muted="0" opaque="1" locked="0" video-locked="0" automatic="0" whole-file="0"'
          ' import="0" external="0" sync-marked="0" left-of-split="0" right-of-split="0" hidden="0"'
          ' position-locked="0" valid-transients="0" start="b0" length="b%d@b0" position="b0" sync-position="b0"'
          ' ancestral-start="b0" ancestral-length="b0@b0" stretch="1" shift="1" layering-index="0" tags=""'
          ' contents="0" id="%s" type="midi" first-edit="nothing" source-0="%s" master-source-0="%s"'
          ' channels="1"/>' % (LENGTH_BEATS * TICKS, region_id, source_id, source_id))
match = re.search(r'<Playlist [^>]*type="midi"[^>]*?(/>|>)', state)
if not match:
    sys.exit("no MIDI playlist in " + path)
if match.group(1) == "/>":
    state = state[:match.end() - 2] + ">" + region + "</Playlist>" + state[match.end():]
else:
    state = state[:match.end()] + region + state[match.end():]
# The export covers the session range: 4 s (Ardour's clock has 282,240,000 ticks a second).
location = ('<Location id="990003" name="session" start="a0" end="a%d" flags="IsSessionRange" locked="0"'
            ' timestamp="0" cue="0"/>' % (LENGTH_BEATS // 2 * 282240000))
state = state.replace("<Locations/>", "<Locations>" + location + "</Locations>", 1) if "<Locations/>" in state \
    else state.replace("</Locations>", location + "</Locations>", 1)
open(path, "w").write(state)
