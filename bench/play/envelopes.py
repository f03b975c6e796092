#!/usr/bin/env python3
"""How closely virdanix-play's renders follow two other module players, module by module.

  bench/play/envelopes.py PLAY [MODS_DIR] [-- EXTRA PLAY OPTIONS]

Renders one pass of the first sub-song of each module of MODS_DIR (the shared modules; openmpt's
test modules, which test single effects, have a table test of their own) with PLAY (virdanix-play),
openmpt123 and xmp, all at 44100 Hz, and prints for each: the lengths of that pass (ours as
rendered, openmpt123's by its --info for sub-song 1), and how well the loudness envelopes agree: 20 ms
RMS windows of the mono mix, in dB with a floor 60 dB under the peak, compared 10 s at a time, each
stretch aligned by the lag that fits it best within half a second, to the millisecond (players round
the tick's length to their mix rate differently, which adds up to a drift over minutes, and a
sound repeated every row beats against windows that are a fraction of a window apart), correlations
averaged: ours-openmpt, ours-xmp, xmp-openmpt. Extra options after -- go to PLAY (for example --replay
intro). Needs openmpt123, xmp and sox (scripts/deps.sh).
"""
import array
import math
import os
import re
import subprocess
import sys
import tempfile

RATE = 44100
ENV_RATE = 8000          # the mix is brought down to this before the windows are taken
WINDOW = ENV_RATE // 50  # 20 ms
FINE = ENV_RATE // 1000  # 1 ms: the step of the alignment within a window
MAX_LAG = 25             # windows: half a second either way
STRETCH = 500            # windows: 10 s


def modules(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if d not in ('openmpt-tests', 'malformed'))
        found += [os.path.join(root, f) for f in sorted(files) if f.lower().endswith('.mod')]
    return found


class Loudness:
    """The mono mix's energy, so that a 20 ms window's level can be taken at any sample."""

    def __init__(self, wav):
        raw = subprocess.run(['sox', wav, '-t', 's16', '-c', '1', '-r', str(ENV_RATE), '-'], check=True,
                             capture_output=True).stdout
        samples = array.array('h')
        samples.frombytes(raw[:len(raw) // 2 * 2])
        self.energy = [0]
        for s in samples:
            self.energy.append(self.energy[-1] + s * s)
        self.windows = len(samples) // WINDOW
        peak = max((self.rms(i * WINDOW) for i in range(self.windows)), default=0.0)
        self.peak = peak if peak > 0 else 1.0

    def rms(self, start):
        return math.sqrt((self.energy[start + WINDOW] - self.energy[start]) / WINDOW)

    def envelope(self, start, count):
        """`count` windows in dB from sample `start`, as many as lie inside the mix."""
        if start < 0:
            return []
        last = min(count, (len(self.energy) - 1 - WINDOW - start) // WINDOW + 1)
        return [20 * math.log10(max(self.rms(start + i * WINDOW) / self.peak, 1e-3)) for i in range(last)]


def pearson(a, b):
    n = min(len(a), len(b))
    if n < 2:
        return float('nan')
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    return cov / math.sqrt(va * vb) if va > 0 and vb > 0 else float('nan')


def best_fit(a, b, stretch):
    """The best correlation of b's stretch with a's, a moved by whole windows, then by milliseconds."""
    target = b.envelope(stretch, STRETCH)

    def fit(offset):
        r = pearson(a.envelope(offset, STRETCH), target)
        return -math.inf if math.isnan(r) else r

    coarse = max((stretch + lag * WINDOW for lag in range(-MAX_LAG, MAX_LAG + 1)), key=fit)
    best = max(fit(coarse + shift) for shift in range(-WINDOW, WINDOW + 1, FINE))
    return best if best > -math.inf else float('nan')


def aligned(a, b):
    n = min(a.windows, b.windows)
    scores = [best_fit(a, b, s * WINDOW) for s in range(0, max(n - STRETCH // 2, 1), STRETCH)]
    scores = [s for s in scores if not math.isnan(s)]
    return sum(scores) / len(scores) if scores else float('nan')


def seconds_of(wav):
    return float(subprocess.run(['soxi', '-D', wav], check=True, capture_output=True, text=True).stdout)


def openmpt_length(module):
    out = subprocess.run(['openmpt123', '--subsong', '0', '--info', module], capture_output=True, text=True).stdout
    m = re.search(r'Duration\.*:\s*(?:(\d+):)?(\d+):(\d+(?:\.\d+)?)', out)
    if not m:
        return float('nan')
    return int(m.group(1) or 0) * 3600 + int(m.group(2)) * 60 + float(m.group(3))


def main():
    args = sys.argv[1:]
    extra = []
    if '--' in args:
        extra = args[args.index('--') + 1:]
        args = args[:args.index('--')]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    play = args[0]
    folder = args[1] if len(args) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', '..', 'shared', 'mods')
    print(f"{'module':34} {'ours s':>8} {'openmpt s':>9} {'diff':>6}  {'ours-mpt':>8} {'ours-xmp':>8} {'xmp-mpt':>8}")
    with tempfile.TemporaryDirectory() as work:
        for module in modules(folder):
            ours, mpt, xmp = (os.path.join(work, n + '.wav') for n in ('ours', 'mpt', 'xmp'))
            subprocess.run([play, '-q', '-f', '--rate', str(RATE), '--wav', ours, *extra, module], check=True)
            length = seconds_of(ours)
            subprocess.run(['openmpt123', '--batch', '-q', '--force', '--no-float', '--samplerate', str(RATE),
                            '--subsong', '0', '-o', mpt, module], check=True, capture_output=True)
            # xmp plays until its own end of the song; cut at the same length.
            subprocess.run(['xmp', '-q', '-f', str(RATE), '-o', xmp, module], check=True, capture_output=True)
            e_ours, e_mpt, e_xmp = Loudness(ours), Loudness(mpt), Loudness(xmp)
            other = openmpt_length(module)
            print(f"{os.path.basename(module)[:34]:34} {length:8.2f} {other:9.2f} {length - other:6.2f}  "
                  f"{aligned(e_ours, e_mpt):8.4f} {aligned(e_ours, e_xmp):8.4f} {aligned(e_xmp, e_mpt):8.4f}",
                  flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
