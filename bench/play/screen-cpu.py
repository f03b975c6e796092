#!/usr/bin/env python3
"""CPU use of virdanix-play's live screen on a terminal against its plain progress line: the same module
played live on a pty for S seconds (SDL's dummy sound device takes the sound in real time), with a
terminal that draws the screen (TERM=xterm-256color, 100 x 40) and with one that cannot (TERM=dumb),
in turn, R pairs. What the player itself uses, user and system, as a share of one core; the terminal
emulator's work is not in it.
    bench/play/screen-cpu.py BUILD_DIR [MODULE] [SECONDS] [PAIRS]"""
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import termios
import time

build = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
module = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, '..', '..', '..', 'shared', 'mods', 'debian-freedroid',
                                                          'starpaws.mod')
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 30.0
pairs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
play = os.path.join(build, 'apps', 'play', 'virdanix-play')


def cpu_share(term):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(SDL_AUDIODRIVER='dummy', TERM=term)
        os.execv(play, [play, module, '--loop'])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', 40, 100, 0, 0))
    written = 0
    end = time.time() + seconds
    while time.time() < end:
        if select.select([fd], [], [], 0.05)[0]:
            written += len(os.read(fd, 65536))
    os.write(fd, b'q')
    while select.select([fd], [], [], 0.5)[0]:
        try:
            os.read(fd, 65536)
        except OSError:
            break
    _, _, usage = os.wait4(pid, 0)
    os.close(fd)
    return (usage.ru_utime + usage.ru_stime) / seconds * 100, written / seconds


screen, plain = [], []
for _ in range(pairs):
    screen.append(cpu_share('xterm-256color'))
    plain.append(cpu_share('dumb'))
for name, runs in (('live screen', screen), ('progress line', plain)):
    shares = sorted(r[0] for r in runs)
    print(f'{name:14} {statistics.median(shares):5.2f}% of a core (runs {", ".join(f"{s:.2f}" for s in shares)}), '
          f'{statistics.median(r[1] for r in runs) / 1024:.1f} KiB/s to the terminal')
differences = sorted(s[0] - p[0] for s, p in zip(screen, plain))
print(f'the screen adds {statistics.median(differences):.2f}% of a core (median of {pairs} pairs)')
