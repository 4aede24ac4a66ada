#!/usr/bin/env python3
"""Writes Vantrel's background music, assets/Audio/bgmMusic.ogg: a light, cheerful
32-second loop (C major, 120 beats a minute, 16 bars) of a bell melody over a
plucked arpeggio, a soft bass and a brush of percussion.

python3 tools/audio/gen_music.py [--wav OUT.wav]
The notes are synthesised here (standard library only) and the file is encoded
by sox (`apt-get install sox libsox-fmt-all`) with its repeatable random
numbers, so the output is the same from run to run. The track loops without a
seam: every note that rings past the end is folded back onto the start, and the
echo runs round the loop, so the last sample leads straight into the first.
"""
import argparse
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "assets", "Audio", "bgmMusic.ogg")

RATE = 44100
BPM = 120
BEAT = 60.0 / BPM
BARS = 16
LENGTH = int(round(BARS * 4 * BEAT * RATE))  # samples in the loop
TAIL = int(2.5 * RATE)  # room for notes that ring on past the end

# chords: root name, then the chord's notes as semitones above C4 (MIDI 60)
CHORDS = {
    "C": (48, [60, 64, 67, 72]),
    "Am": (45, [57, 60, 64, 69]),
    "F": (41, [57, 60, 65, 69]),
    "G": (43, [59, 62, 67, 71]),
    "Em": (40, [59, 64, 67, 71]),
}
PROGRESSION = ["C", "Am", "F", "G", "C", "Am", "F", "G", "F", "G", "Em", "Am", "F", "G", "C", "G"]

# melody per bar: (beat, length in beats, MIDI note); pentatonic, so it never clashes
MELODY = [
    [(0, 1, 76), (1, 0.5, 79), (1.5, 0.5, 76), (2, 1.5, 74), (3.5, 0.5, 72)],
    [(0, 1.5, 72), (1.5, 0.5, 74), (2, 1, 76), (3, 1, 72)],
    [(0, 1, 72), (1, 0.5, 74), (1.5, 0.5, 72), (2, 1, 69), (3, 1, 72)],
    [(0, 2, 74), (2, 0.5, 79), (2.5, 0.5, 76), (3, 1, 74)],
    [(0, 1, 76), (1, 0.5, 79), (1.5, 0.5, 81), (2, 1, 79), (3, 0.5, 76), (3.5, 0.5, 79)],
    [(0, 1.5, 81), (1.5, 0.5, 79), (2, 1, 76), (3, 1, 72)],
    [(0, 1, 74), (1, 1, 76), (2, 0.5, 72), (2.5, 0.5, 69), (3, 1, 72)],
    [(0, 3, 74), (3, 0.5, 76), (3.5, 0.5, 79)],
    [(0, 1, 81), (1, 0.5, 79), (1.5, 0.5, 76), (2, 2, 77)],
    [(0, 1, 79), (1, 0.5, 76), (1.5, 0.5, 74), (2, 2, 79)],
    [(0, 1, 76), (1, 1, 79), (2, 0.5, 83), (2.5, 0.5, 79), (3, 1, 76)],
    [(0, 2, 76), (2, 1, 72), (3, 1, 74)],
    [(0, 1, 72), (1, 0.5, 74), (1.5, 0.5, 76), (2, 1, 77), (3, 1, 76)],
    [(0, 1, 74), (1, 0.5, 76), (1.5, 0.5, 74), (2, 2, 71)],
    [(0, 1.5, 72), (1.5, 0.5, 76), (2, 1, 79), (3, 1, 84)],
    [(0, 2, 79), (2, 1, 74), (3, 1, 71)],
]
ARP = [0, 2, 3, 2, 1, 2, 3, 2]  # chord-note order of the eight quavers of a bar


def freq(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def add(buf, start, samples, gain):
    for i, v in enumerate(samples):
        buf[start + i] += v * gain


def envelope(n, attack, decay):
    """Short attack (no click), then an exponential fall with time constant `decay` seconds."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        t = i / RATE
        e = math.exp(-t / decay)
        if i < a:
            e *= i / a
        if i > n - 256:  # close to zero at the note's end
            e *= (n - i) / 256.0
        out.append(e)
    return out


def bell(midi, seconds):
    """Two-operator FM: a soft bell whose brightness fades faster than its body."""
    n = int(seconds * RATE)
    f = freq(midi)
    env = envelope(n, 0.004, 0.45)
    out = []
    w = 2 * math.pi * f / RATE
    for i in range(n):
        idx = 1.6 * math.exp(-i / (0.12 * RATE))
        out.append(env[i] * math.sin(w * i + idx * math.sin(w * 2.0 * i)))
    return out


def pluck(midi, seconds):
    """A marimba-like pluck: fundamental and a quickly dying fourth partial."""
    n = int(seconds * RATE)
    f = freq(midi)
    env = envelope(n, 0.003, 0.22)
    w = 2 * math.pi * f / RATE
    return [env[i] * (math.sin(w * i) + 0.25 * math.exp(-i / (0.03 * RATE)) * math.sin(4.0 * w * i))
            for i in range(n)]


def bass(midi, seconds):
    n = int(seconds * RATE)
    f = freq(midi)
    env = envelope(n, 0.008, 0.5)
    w = 2 * math.pi * f / RATE
    return [env[i] * (math.sin(w * i) + 0.3 * math.sin(2 * w * i)) for i in range(n)]


def kick(seconds=0.25):
    n = int(seconds * RATE)
    out = []
    ph = 0.0
    for i in range(n):
        t = i / RATE
        ph += 2 * math.pi * (50.0 + 90.0 * math.exp(-t / 0.03)) / RATE
        out.append(math.exp(-t / 0.07) * math.sin(ph) * min(1.0, i / 64.0) * (1.0 if i < n - 256 else (n - i) / 256))
    return out


class Lcg:
    def __init__(self, seed):
        self.s = seed

    def next(self):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return self.s / 1073741823.5 - 1.0


def shaker(rng, seconds=0.09):
    """High-passed noise with a fast fall: a brush on the off-beat."""
    n = int(seconds * RATE)
    out = []
    prev_in = prev_out = 0.0
    for i in range(n):
        x = rng.next()
        y = 0.85 * (prev_out + x - prev_in)
        prev_in, prev_out = x, y
        e = min(1.0, i / 90.0) * math.exp(-i / (0.025 * RATE)) * (1.0 if i < n - 128 else (n - i) / 128)
        out.append(y * e)
    return out


def fold(buf):
    """Puts what rang past the end onto the start, as the next pass of the loop hears it."""
    out = array.array("d", buf[:LENGTH])
    for i in range(LENGTH, len(buf)):
        out[i - LENGTH] += buf[i]
    return out


def circular_echo(buf, delay, feedback, rounds=3):
    d = int(delay * RATE)
    out = array.array("d", buf)
    wet = array.array("d", [0.0]) * LENGTH
    # a feedback echo on a loop: going round a few times settles it to the steady state
    for _ in range(rounds):
        for i in range(LENGTH):
            wet[i] = feedback * (out[(i - d) % LENGTH] * 0.6 + wet[(i - d) % LENGTH])
    for i in range(LENGTH):
        out[i] += wet[i]
    return out


def render():
    n = LENGTH + TAIL
    mel = array.array("d", [0.0]) * n
    arp = array.array("d", [0.0]) * n
    low = array.array("d", [0.0]) * n
    drums = array.array("d", [0.0]) * n
    rng = Lcg(20241224)
    k = kick()
    for bar, name in enumerate(PROGRESSION):
        root, notes = CHORDS[name]
        t0 = bar * 4 * BEAT
        for q in range(8):
            s = int((t0 + q * BEAT / 2) * RATE)
            add(arp, s, pluck(notes[ARP[q]], 0.7), 0.16 if q % 2 == 0 else 0.12)
        for beat, midi in ((0, root), (2, root + (7 if bar % 2 else 12))):
            add(low, int((t0 + beat * BEAT) * RATE), bass(midi, 1.0), 0.32)
        for beat in range(4):
            if beat % 2 == 0:
                add(drums, int((t0 + beat * BEAT) * RATE), k, 0.22)
            add(drums, int((t0 + (beat + 0.5) * BEAT) * RATE), shaker(rng), 0.07)
        for (b, length, midi) in MELODY[bar]:
            add(mel, int((t0 + b * BEAT) * RATE), bell(midi, max(0.6, length * BEAT + 0.5)), 0.2)
    mel = circular_echo(fold(mel), BEAT * 0.75, 0.28)
    arp, low, drums = fold(arp), fold(low), fold(drums)
    left = array.array("d", [0.0]) * LENGTH
    right = array.array("d", [0.0]) * LENGTH
    for i in range(LENGTH):
        c = low[i] + drums[i]
        left[i] = c + 0.6 * arp[i] + 0.4 * mel[i]
        right[i] = c + 0.4 * arp[i] + 0.6 * mel[i]
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    g = 0.7 / peak  # headroom for the encoder's overshoot
    return [v * g for v in left], [v * g for v in right]


def write_wav(path, left, right):
    pcm = array.array("h")
    for a, b in zip(left, right):
        pcm.append(int(round(max(-1.0, min(1.0, a)) * 32767)))
        pcm.append(int(round(max(-1.0, min(1.0, b)) * 32767)))
    if sys.byteorder != "little":
        pcm.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wav", help="also keep the uncompressed loop here")
    args = ap.parse_args()
    left, right = render()
    tmp = tempfile.mkdtemp(prefix="vantrel-music-")
    try:
        wav = os.path.join(tmp, "loop.wav")
        write_wav(wav, left, right)
        if args.wav:
            shutil.copyfile(wav, args.wav)
        if not shutil.which("sox"):
            raise SystemExit("gen_music: sox is needed to encode the ogg (apt-get install sox libsox-fmt-all)")
        os.makedirs(os.path.dirname(OUT), exist_ok=True)
        subprocess.run(["sox", "-R", wav, "-C", "4", OUT], check=True)
    finally:
        shutil.rmtree(tmp)
    print(OUT)


if __name__ == "__main__":
    main()
