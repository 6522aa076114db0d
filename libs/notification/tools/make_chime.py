#!/usr/bin/env python3
"""Writes the notification chime: two soft sine notes, a fifth apart, each
with a quick attack and an exponential fade, as 16-bit mono WAV."""

import argparse
import math
import struct
import wave

RATE = 44100
NOTES = [(880.0, 0.0, 0.32), (1318.5, 0.11, 0.42)]  # frequency, start s, length s
LENGTH = 0.56
PEAK = 0.45


def sample(t):
    value = 0.0
    for freq, start, length in NOTES:
        local = t - start
        if 0.0 <= local < length:
            attack = min(1.0, local / 0.006)
            fade = math.exp(-local * 7.0)
            # A little of the octave makes it a chime rather than a beep.
            tone = math.sin(2 * math.pi * freq * local) + 0.25 * math.sin(4 * math.pi * freq * local)
            value += attack * fade * tone
    return value


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    out = parser.parse_args().out
    frames = bytearray()
    count = int(RATE * LENGTH)
    for i in range(count):
        v = max(-1.0, min(1.0, sample(i / RATE) * PEAK))
        frames += struct.pack("<h", int(v * 32767))
    with wave.open(out, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(bytes(frames))


if __name__ == "__main__":
    main()
