"""The live player in daily use on a terminal (a pty read by the pyte terminal emulator): keys that
arrive together each count and escape sequences are read whole, after a seek the time and the bar
say where the song is, speed and tempo are shown, [ and ] go by 10 seconds, Alt+digit solos and !
unmutes, l loops, the mix's meters follow the gain and CLIP says when it clips, pause lets the meters fall and keeps
the bar's width, the header names an untitled file and its place in the list, every part fits a
40 x 10 terminal whole, every sample name is listed; in an interactive shell Ctrl+Z gives the terminal
back and fg takes it again, and a player started with & draws nothing and is not stopped; a terminal
that hangs up ends it with 129; without keys the screen offers none.
Sound goes to SDL's dummy device, which consumes it in real time.
Usage: live_terminal.py VIRDANIX_PLAY MODS_FOLDER"""
import os
import re
import signal
import sys
import tempfile
import time

import made_module
from pty_player import Player

PLAY, MODS = sys.argv[1], sys.argv[2]
MODULE = os.path.join(MODS, 'debian-circuslinux', 'finally.mod')
if not os.path.exists(MODULE):
    print('no modules in', MODS)
    sys.exit(77)

ENTER_SCREEN, LEAVE_SCREEN = b'\x1b[?1049h', b'\x1b[?1049l'
PLACE = r'^pos (\d+)/16 '
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def exit_status(player, seconds=30, reading=True):
    """The player's exit code once it has ended by itself (it is killed after `seconds`)."""
    end = time.time() + seconds
    while time.time() < end:
        if reading:
            player.read_for(0.1)
        else:
            time.sleep(0.1)
        done, status = os.waitpid(player.pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
    os.kill(player.pid, signal.SIGKILL)
    os.waitpid(player.pid, 0)
    return None


def wait_for_bytes(player, pattern, since, seconds=10):
    """Reads until what the player wrote after byte `since` matches `pattern` (pyte keeps no
    alternate screen: what was on it before stays in view until it is drawn over)."""
    end = time.time() + seconds
    while time.time() < end and not re.search(pattern, player.raw[since:], re.S):
        player.read_for(0.05)
    return re.search(pattern, player.raw[since:], re.S)


def meter_empty(player, side):
    meter = player.find(r'%s \[([^\]]*)\]' % side)
    return meter is not None and '=' not in meter.group(1) and '|' not in meter.group(1)


# Four Right arrows in one write move four positions; F5, Ctrl+Right and Shift+Up are no keys of the
# player's (not 5, 5 and 2), and the keys after them in the same read still count.
player = Player(PLAY, [MODULE])
if check(player.wait_for(PLACE + r'.* 0:0[0-2]'), 'no live screen at the start: %r' % player.lines()[:3]):
    player.key(b'\x1b[C' * 4)
    moved = player.wait_for(r'^pos 4/16 .* (\d+):(\d\d\.\d) of 1:41\.6  \[(#*)(-*)\]', 10)
    check(moved, 'four Right arrows in one read: %r' % player.lines()[1])
    # The time and the bar say where the song is (a quarter of its 16 positions), not how long it played.
    check(moved and int(moved.group(1)) * 60 + float(moved.group(2)) > 20
          and len(moved.group(3)) >= 0.2 * len(moved.group(3) + moved.group(4)),
          'after the seek, the time or the bar: %r' % player.lines()[1])
    player.key(b'\x1b[15~\x1b[1;5C\x1b[1;2Ah')
    check(player.wait_for(r'^keys$', 10), 'the key after F5, Ctrl+Right and Shift+Up: %r' % player.lines())
    check(not player.find(r'\bmuted\b') and not player.find(r'gain [+-]'),
          'F5, Ctrl+Right or Shift+Up muted a channel or changed the gain: %r' % player.lines())
    player.key(b'h')

# Speed and tempo shown; ] and [ go 10 seconds on and back; Alt+1 solos channel 1 and ! unmutes all;
# l loops the song.
def song_time():
    shown = player.find(r' (\d+):(\d\d\.\d) of 1:41\.6')
    return int(shown.group(1)) * 60 + float(shown.group(2)) if shown else None


check(player.find(r'^pos .*  speed \d+ at \d+ BPM  '), 'no speed and tempo: %r' % player.lines()[1])
before = song_time()
player.key(b']')
check(player.wait_for(r' 0:3\d\.\d of 1:41\.6', 10), f'] from {before}: {player.lines()[1]!r}')
player.key(b'[[')
check(player.wait_for(r' 0:1\d\.\d of 1:41\.6', 10), f'[[ after ]: {player.lines()[1]!r}')
player.key(b'\x1b1')
check(player.wait_for(r'\| 1 +\| 2 muted +\| 3 muted +\| 4 muted', 10), 'Alt+1 did not solo channel 1: %r' % player.lines()[7])
player.key(b'!')
check(player.wait_for(r'^ +\| 1 +\| 2 +\| 3 +\| 4$', 10), '! did not unmute all: %r' % player.lines()[7])
player.key(b'l')
check(player.wait_for(r'  loop$', 10), 'l did not loop: %r' % player.lines()[0])
player.key(b'l')

# The mix's meters show the output after the gain, and CLIP says when the gain clips it.
def meter_share(side):
    meter = player.find(r'%s \[([^\]]*)\]' % side)
    return meter.group(1).count('=') / len(meter.group(1)) if meter else None


player.key(b'+' * 12)
check(player.wait_for(r'gain \+24 dB  CLIP$', 10), 'no CLIP at +24 dB: %r' % player.lines()[0])
end = time.time() + 10
while time.time() < end and (meter_share('L') or 0) < 0.8:
    player.read_for(0.1)
loud = meter_share('L')
player.key(b'-' * 24)
check(player.wait_for(r'gain -24 dB$', 10), 'no -24 dB: %r' % player.lines()[0])
end = time.time() + 10
while time.time() < end and (meter_share('L') or 1) > 0.5:
    player.read_for(0.1)
check(loud and loud >= 0.8 and meter_share('L') <= 0.5,
      f'the meter of the mix does not follow the gain: {loud} at +24 dB, then {player.lines()[2]!r} at -24 dB')
player.key(b'+' * 12)

# Paused, the meters fall to nothing and the bar keeps its width.
bar = player.find(r'^pos .*\]$')
player.key(b' ')
check(player.wait_for(r'paused$', 10), 'no "paused" in the header: %r' % player.lines()[0])
end = time.time() + 15
while time.time() < end and not (meter_empty(player, 'L') and meter_empty(player, 'R')):
    player.read_for(0.1)
check(meter_empty(player, 'L') and meter_empty(player, 'R'), 'paused, the meters stay up: %r' % player.lines()[2])
paused_bar = player.find(r'^pos .*\]$')
check(bar and paused_bar and len(bar.group(0)) == len(paused_bar.group(0)),
      f'the bar changed its width on pause: {bar and bar.group(0)!r} then {paused_bar and paused_bar.group(0)!r}')
player.key(b' ')

# Every sample name, the empty ones too (the module has 31, most of them empty).
check(player.find(r'^(.* )?31$'), 'not every sample name is listed: %r' % player.lines()[-14:])

# 40 x 10: every part there, none cut within a word.
player.resize(40, 10)
progress = player.wait_for(r'^pos \d+/16  row +\d+  \d:\d\d\.\d of 1:41\.6$', 10)
check(progress, 'the progress line at 40 columns: %r' % player.lines())
check(player.wait_for(r'^finally  M\.K\.(, [^,]+)*$', 10), 'the header at 40 columns: %r' % player.lines()[0])
check(player.wait_for(r'^ 1 \[[= |]+\] ', 10), 'the channel meters lose their bars at 40 columns: %r' % player.lines())
check(player.wait_for(r'^q quit  space pause  h keys', 10), 'the keys at 40 columns: %r' % player.lines()[-1])
check(player.end() == 0, 'q did not end the player')

# Begun at a position, the time says where the song is.
player = Player(PLAY, [MODULE, '--position', '8'])
check(player.wait_for(r'^pos 8/16 .* 0:5[3-9]\.\d of 1:41\.6', 30), '--position 8: %r' % player.lines()[1])
player.end()

# An untitled file is named by its file name, with its place in the list and its length in tenths.
work = tempfile.mkdtemp(prefix='virdanix-live-terminal-')
untitled = os.path.join(work, 'untitled.mod')
with open(untitled, 'wb') as f:
    f.write(bytes(20) + made_module.two_tunes()[20:])
player = Player(PLAY, [untitled, MODULE])
check(player.wait_for(r'^untitled\.mod  M\.K\., .*, file 1 of 2$', 30), 'an untitled file: %r' % player.lines()[:2])
check(player.wait_for(r'of 0:07\.\d  \[', 10), 'the length without tenths: %r' % player.lines()[1])
player.key(b'n')
check(player.wait_for(r'^finally  M\.K\., .*file 2 of 2$', 30), 'the next file: %r' % player.lines()[:2])
player.end()

# In an interactive shell: Ctrl+Z gives the terminal back, fg takes it again and draws everything;
# started with &, the player draws nothing, reads no key and is not stopped by the terminal.
shell = Player('/bin/bash', ['--norc', '--noprofile', '-i'], env={'PS1': '$ '})
shell.wait_for(r'^\$')
shell.key(f'{PLAY} {MODULE}\r'.encode())
if check(shell.wait_for(PLACE, 30), 'no live screen from the shell: %r' % shell.lines()[:3]):
    shell.key(b'\x1a')
    check(shell.wait_for(r'Stopped', 10), 'Ctrl+Z did not stop the player: %r' % shell.lines())
    check(shell.raw.rfind(LEAVE_SCREEN) > shell.raw.rfind(ENTER_SCREEN), 'stopped, the player kept the screen')
    check(not shell.screen.cursor.hidden, 'stopped, the player kept the cursor hidden')
    given_back = len(shell.raw)
    shell.key(b'fg\r')
    check(wait_for_bytes(shell, re.escape(ENTER_SCREEN) + rb'.*pos \d+/16 ', given_back),
          'fg did not draw the screen again: %r' % shell.raw[given_back:][:300])
    shell.key(b'q')
    check(shell.wait_for(r'^\$$', 10), 'q after fg did not end the player: %r' % shell.lines())
    started = len(shell.raw)
    shell.key(f'{PLAY} {MODULE} --seconds 2 & wait $!; echo "status $?"\r'.encode())
    status = shell.wait_for(r'^status (\d+)', 30)
    check(status and status.group(1) == '0', 'started with &: %r' % shell.lines())
    check(ENTER_SCREEN not in shell.raw[started:], 'started with &, the player drew its screen')
shell.key(b'exit\r')
exit_status(shell)

# A terminal that hangs up ends the player with 129, even where SIGHUP is ignored (nohup).
def without_hangup_signal(command):
    signal.signal(signal.SIGHUP, signal.SIG_IGN)
    os.execv(command[0], command)


player = Player(PLAY, [MODULE], child=without_hangup_signal)
check(player.wait_for(PLACE, 30), 'no live screen under nohup: %r' % player.lines()[:3])
os.close(player.fd)
check(exit_status(player, reading=False) == 129, 'a hung-up terminal did not end the player with 129')

# Without keys (stdin not a terminal) the screen offers none.
def without_keys(command):
    os.dup2(os.open(os.devnull, os.O_RDONLY), 0)
    os.execv(command[0], command)


player = Player(PLAY, [MODULE, '--seconds', '3'], child=without_keys)
check(player.wait_for(PLACE, 30), 'no live screen without keys: %r' % player.lines()[:3])
check(not player.find(r'q quit'), 'keys offered without keys: %r' % player.lines()[-1])
check(exit_status(player) == 0, 'without keys the player did not end by itself')

for failure in failures:
    print('FAIL', failure)
sys.exit(1 if failures else 0)
