#!/usr/bin/env python3
"""Writes the alarm tone: two-tone warning beeps, 1.6 s, as WAV on stdout's
path argument; encode to MP3 with `lame -b 64 tone.wav danger_warning.mp3`."""
import math
import struct
import sys
import wave

RATE = 22050
out = wave.open(sys.argv[1], "wb")
out.setnchannels(1)
out.setsampwidth(2)
out.setframerate(RATE)
frames = bytearray()
for beep in range(4):
    freq = 880.0 if beep % 2 == 0 else 660.0
    for i in range(int(RATE * 0.3)):
        env = min(1.0, i / 200.0, (RATE * 0.3 - i) / 200.0)
        v = int(12000 * env * math.sin(2 * math.pi * freq * i / RATE))
        frames += struct.pack("<h", v)
    frames += b"\x00\x00" * int(RATE * 0.1)
out.writeframes(bytes(frames))
out.close()
