"""virdanix-play on a pty, its output read by the pyte terminal emulator as a terminal shows it."""
import fcntl
import os
import pty
import re
import select
import struct
import termios
import time

import pyte

# A terminal type that says what pyte emulates: screen's has colours but no repeat (REP) or scroll
# (SU) sequences, which pyte lacks and ncurses would use on an xterm.
TERMINAL = 'screen-256color'


class Player:
    """virdanix-play on a pty of `cols` x `rows`, its output fed to a pyte screen of the same size."""

    def __init__(self, play, args, cols=100, rows=40, env=None, child=None):
        """Runs `play` with `args`; `child`, when given, runs in the pty's session in its place and is
        handed the command line to start."""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(SDL_AUDIODRIVER='dummy', TERM=TERMINAL)
            os.environ.pop('NO_COLOR', None)
            os.environ.update(env or {})
            if child:
                child([play] + args)
                os._exit(0)
            os.execv(play, [play] + args)
        self.raw = b''
        self.closed = False
        self.screen = pyte.Screen(cols, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.resize(cols, rows)

    def resize(self, cols, rows):
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack('HHHH', rows, cols, 0, 0))
        self.screen.resize(rows, cols)

    def read_for(self, seconds):
        end = time.time() + seconds
        while time.time() < end and not self.closed:
            self._take(0.02)

    def settle(self):
        """Reads until the output pauses: a frame is written at once, so the screen is then whole."""
        while self._take(0.015):
            pass

    def _take(self, timeout):
        """Feeds the screen what the player writes within `timeout` seconds; whether anything came."""
        if self.closed or not select.select([self.fd], [], [], timeout)[0]:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # the player has ended: its side of the pty is closed
            self.closed = True
            return False
        self.raw += data
        self.stream.feed(data)
        return True

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def find(self, pattern):
        for line in self.lines():
            found = re.search(pattern, line)
            if found:
                return found
        return None

    def wait_for(self, pattern, seconds=30):
        """Reads until a line matches (a sanitizer build starts slowly)."""
        end = time.time() + seconds
        while time.time() < end and self.find(pattern) is None:
            self.read_for(0.05)
        return self.find(pattern)

    def key(self, key):
        os.write(self.fd, key)

    def end(self):
        """Presses q; the exit status (a player that does not end is killed, never waited on for ever)."""
        self.key(b'q')
        for _ in range(100):
            self.read_for(0.1)
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                return status
        os.kill(self.pid, 9)
        return os.waitpid(self.pid, 0)[1]


