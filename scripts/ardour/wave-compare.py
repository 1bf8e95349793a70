#!/usr/bin/env python3
"""Prints what an exported wave holds: its peak, where sound begins, the level of each half second, and,
given a second file, the largest difference between the two in dB below full scale."""
import math, struct, sys, wave

def read(path):
    with wave.open(path, "rb") as w:
        channels, width, frames = w.getnchannels(), w.getsampwidth(), w.getnframes()
        raw = w.readframes(frames)
        rate = w.getframerate()
    if width == 2:
        data = [v / 32768.0 for v in struct.unpack("<%dh" % (len(raw) // 2), raw)]
    elif width == 4:
        data = list(struct.unpack("<%df" % (len(raw) // 4), raw))
    else:
        data = [int.from_bytes(raw[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, len(raw), 3)]
    return rate, channels, data

def db(v):
    return -240.0 if v <= 0 else 20 * math.log10(v)

rate, channels, a = read(sys.argv[1])
peak = max((abs(v) for v in a), default=0.0)
first = next((i // channels for i, v in enumerate(a) if abs(v) > 0.001), None)
half = rate // 2 * channels
levels = [db(max((abs(v) for v in a[i:i + half]), default=0.0)) for i in range(0, len(a), half)]
line = "peak %.1f dBFS, sound from sample %s, half seconds: %s" % (db(peak), first, " ".join("%.0f" % l for l in levels))
if len(sys.argv) > 2:
    _, _, b = read(sys.argv[2])
    n = min(len(a), len(b))
    diff = max((abs(a[i] - b[i]) for i in range(n)), default=0.0)
    line += ", difference %.1f dB" % db(diff)
print(line)
