"""The live screen on a terminal (a pty read by the pyte terminal emulator), as a user sees it: the
pattern's playing row follows the song (the progress line's place, the file's cells at that place, in
the order the replay plays them), a muted channel's meter falls to zero, a resize redraws in the new
width, < and > move between sub-songs, NO_COLOR and the --no-... options are obeyed, -q shows none of
it, and q gives the terminal back as it was.
Sound goes to SDL's dummy device, which consumes it in real time.
Usage: live_screen.py VIRDANIX_PLAY MODS_FOLDER"""
import os
import re
import sys
import tempfile
import termios

import made_module
from pty_player import Player

PLAY, MODS = sys.argv[1], sys.argv[2]
MODULE = os.path.join(MODS, 'debian-circuslinux', 'finally.mod')
if not os.path.exists(MODULE):
    print('no modules in', MODS)
    sys.exit(77)

NOTES = ['C-', 'C#', 'D-', 'D#', 'E-', 'F-', 'F#', 'G-', 'G#', 'A-', 'A#', 'B-']
PERIODS = [856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269,
           254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113]


def cell_text(cell):
    """A 4-byte MOD cell in tracker notation, as the screen writes it."""
    period = (cell[0] & 0x0F) << 8 | cell[1]
    instrument = cell[0] & 0xF0 | cell[2] >> 4
    command, parameter = cell[2] & 0x0F, cell[3]
    note = '---'
    if period:
        n = min(range(len(PERIODS)), key=lambda i: abs(PERIODS[i] - period))
        note = NOTES[n % 12] + str(n // 12 + 1)
    return '%s %s %s' % (note, '%02d' % instrument if instrument else '..',
                         '%X%02X' % (command, parameter) if command or parameter else '...')


with open(MODULE, 'rb') as f:
    DATA = f.read()
ORDERS = list(DATA[952:952 + DATA[950]])


def expected_row(pattern, row):
    base = 1084 + pattern * 1024 + row * 16
    return [cell_text(DATA[base + 4 * c:base + 4 * c + 4]) for c in range(4)]


PLACE = r'pos (\d+)/\d+ +pattern (\d+) +row +(\d+) '
failures = []

# The playing row follows the song.
player = Player(PLAY, [MODULE])
if not player.wait_for(PLACE):
    failures.append('no live screen: %r' % player.lines()[:5])
seen = []

def playing_place():
    """Where the screen says the song is, and the row it shows as playing; a pty may hand over a frame
    in pieces, and a loaded machine (or a sanitized build) may pause between them, so a screen that
    disagrees with itself is read again before it counts."""
    for _ in range(4):
        player.settle()
        place, playing = player.find(PLACE), player.find(r'^>(\d\d) \| (.*)$')
        if not place or not playing:
            return None
        position, pattern, row = (int(x) for x in place.groups())
        cells = [c.strip() for c in playing.group(2).split('|') if c.strip()]
        if pattern == ORDERS[position] and int(playing.group(1)) == row and cells == expected_row(pattern, row):
            break
        player.read_for(0.03)
    return position, pattern, row, playing, cells


for _ in range(40):
    player.read_for(0.08)
    read = playing_place()
    if read is None:
        continue
    position, pattern, row, playing, cells = read
    if pattern != ORDERS[position] or int(playing.group(1)) != row or cells != expected_row(pattern, row):
        failures.append(f'position {position} row {row} shows pattern {pattern}, row {playing.group(1)}, {cells}; '
                        f'the file has pattern {ORDERS[position]}, {expected_row(ORDERS[position], row)}')
        break
    seen.append((position, row))
if len(set(seen)) < 5 or seen != sorted(seen):
    failures.append(f'the playing row does not go through the song in order: {seen}')
highlighted = [y for y, line in enumerate(player.lines()) if line.startswith('>')]
if not highlighted or not player.screen.buffer[highlighted[0]][1].reverse:
    failures.append('the playing row is not in reverse video')
if b'\x1b[32m' not in player.raw:
    failures.append('no colours on a colour terminal')

# A muted channel's meter falls to zero (after the peak's hold): it says so in the bar's place.
loud = None
for _ in range(40):
    player.read_for(0.1)
    for channel in range(1, 5):
        meter = player.find(r'^ %d \[(.*)\]' % channel)
        if meter and meter.group(1).count('=') > 3:
            loud = channel
            break
    if loud:
        break
if loud is None:
    failures.append('no channel meter shows a level: %r' % player.lines()[:10])
else:
    player.key(str(loud).encode())
    meter = player.wait_for(r'^ %d \[( *muted *)\]' % loud, 10)
    if not meter:
        failures.append(f'channel {loud} muted, its meter shows {meter.group(0) if meter else player.lines()[:10]!r}')

# A resize redraws in the new width: the progress bar ends at the last column.
if len(player.find(r'^pos .*\]$').group(0)) != 100:
    failures.append('the progress bar does not fill 100 columns: %r' % player.find(r'^pos .*').group(0))
player.resize(60, 20)
player.read_for(0.6)
bar = player.find(r'^pos .*\]$')
if not bar or len(bar.group(0)) != 60 or len(player.lines()) != 20:
    failures.append('after a resize to 60 x 20: %r' % player.lines())

# q gives the terminal back: echo and line editing, the cursor, the main screen.
status = player.end()
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    failures.append(f'q ended with status {status}')
attributes = termios.tcgetattr(player.fd)
if not (attributes[3] & termios.ECHO and attributes[3] & termios.ICANON):
    failures.append('the terminal was not restored after q')
raw = player.raw
if raw.rfind(b'\x1b[?1049l') < raw.rfind(b'\x1b[?1049h') or raw.rfind(b'\x1b[?25h') < raw.rfind(b'\x1b[?25l'):
    failures.append('the main screen or the cursor was not given back')
if player.screen.cursor.hidden:
    failures.append('the cursor is hidden after q')

# < and > move between sub-songs.
work = tempfile.mkdtemp(prefix='virdanix-live-screen-')
made = os.path.join(work, 'two.mod')
with open(made, 'wb') as f:
    f.write(made_module.two_tunes())
player = Player(PLAY, [made])
if not player.wait_for(r'sub-song 1 of 2'):
    failures.append('no sub-song in the header: %r' % player.lines()[:3])
player.key(b'>')
if not player.wait_for(r'sub-song 2 of 2', 10) or not player.wait_for(r'^pos 1/2 ', 10):
    failures.append('> did not go to sub-song 2 at position 1: %r' % player.lines()[:3])
player.key(b'<')
if not player.wait_for(r'sub-song 1 of 2', 10):
    failures.append('< did not go back to sub-song 1: %r' % player.lines()[:3])
player.end()

# NO_COLOR takes the colours away; the --no-... options take their parts away.
player = Player(PLAY, [MODULE, '--no-pattern', '--no-channel-meters'], env={'NO_COLOR': '1'})
player.wait_for(PLACE)
player.read_for(0.5)
if re.search(rb'\x1b\[3\dm', player.raw):
    failures.append('colours with NO_COLOR set')
if player.find(r'^>\d\d ') or player.find(r'^ 1 \[') or not player.find(r'^L \['):
    failures.append('--no-pattern --no-channel-meters: %r' % player.lines()[:8])
player.end()

# -q: none of it.
player = Player(PLAY, [MODULE, '-q'])
player.read_for(1.0)
if b'\x1b[?1049h' in player.raw or player.find(PLACE):
    failures.append('-q drew the screen')
player.end()

for failure in failures:
    print('FAIL', failure)
sys.exit(1 if failures else 0)
