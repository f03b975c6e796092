"""The live player on a terminal (a pty), keys pressed as a user would: pause stops the clock, Right
moves to the next order position, a digit mutes its channel, q and SIGTERM end it with the terminal
as it was. The terminal is one that cannot draw the live screen (TERM=dumb), so the player shows its
plain progress line; live_screen.py reads the screen.
Sound goes to SDL's dummy device, which consumes it in real time.
Usage: live_keys.py VIRDANIX_PLAY MODS_FOLDER"""
import os
import pty
import re
import select
import sys
import termios
import time

PLAY, MODS = sys.argv[1], sys.argv[2]
MODULE = os.path.join(MODS, 'debian-circuslinux', 'finally.mod')
if not os.path.exists(MODULE):
    print('no modules in', MODS)
    sys.exit(77)

pid, fd = pty.fork()
if pid == 0:
    os.environ.update(SDL_AUDIODRIVER='dummy', TERM='dumb')
    os.execv(PLAY, [PLAY, MODULE])

screen = b''


def read_for(seconds):
    global screen
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                screen += os.read(fd, 65536)
            except OSError:
                return


def wait_for_progress(seconds=30):
    """Reads until a progress line is on the screen (a sanitizer build starts slowly)."""
    end = time.time() + seconds
    while time.time() < end and last_status() is None:
        read_for(0.1)
    return last_status() is not None


def end_child(pid):
    """The child's exit status; a child that did not end by itself is killed, never waited on for ever."""
    for _ in range(100):
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        time.sleep(0.1)
    os.kill(pid, 9)
    return os.waitpid(pid, 0)[1]


def last_status():
    lines = re.findall(rb'pos (\d+)/\d+ +pattern \d+ +row +\d+ +(\d+:\d\d\.\d)([^\r\n\x1b]*)', screen)
    return lines[-1] if lines else None


failures = []
if not wait_for_progress():
    failures.append('no progress line: %r' % screen[-400:])
else:
    echo_on = termios.tcgetattr(fd)[3] & termios.ECHO
    if echo_on:
        failures.append('the terminal echoes while playing')
    os.write(fd, b' ')
    read_for(0.4)
    paused_at = last_status()
    read_for(0.8)
    still = last_status()
    if paused_at[1] != still[1] or b'paused' not in still[2]:
        failures.append(f'pause did not stop the clock: {paused_at} then {still}')
    os.write(fd, b' ')
    read_for(0.5)
    if last_status()[1] == still[1]:
        failures.append('the clock did not go on after the second space')
    position = int(last_status()[0])
    os.write(fd, b'\x1b[C')
    read_for(0.5)
    if int(last_status()[0]) != position + 1:
        failures.append(f'Right went from position {position} to {last_status()[0]}')
    os.write(fd, b'1')
    read_for(0.4)
    if b'mute 1' not in last_status()[2]:
        failures.append('channel 1 is not shown muted: %r' % (last_status(),))
    os.write(fd, b'q')
read_for(1.0)
status = end_child(pid)
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
    failures.append(f'q ended with status {status}')
attributes = termios.tcgetattr(fd)
if not (attributes[3] & termios.ECHO and attributes[3] & termios.ICANON):
    failures.append('the terminal was not restored after q')

# SIGTERM ends it the same way: the terminal as it was, and the place it stopped at.
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(SDL_AUDIODRIVER='dummy', TERM='dumb')
    os.execv(PLAY, [PLAY, MODULE])
screen = b''
wait_for_progress()
os.kill(pid, 15)
read_for(1.0)
status = end_child(pid)
if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 143:
    failures.append(f'SIGTERM ended with status {status}')
if not re.search(rb'stopped at 0:0\d of 1:41', screen):
    failures.append('SIGTERM did not say where it stopped: %r' % screen[-300:])
attributes = termios.tcgetattr(fd)
if not (attributes[3] & termios.ECHO and attributes[3] & termios.ICANON):
    failures.append('the terminal was not restored after SIGTERM')

# Muting every channel of a 4-channel song silences what reaches the sound device (SDL's disk
# device, which writes it to a file as fast as a real one would take it).
sound_file = '/tmp/virdanix-live-keys-%d.raw' % os.getpid()
pid, fd = pty.fork()
if pid == 0:
    os.environ.update(SDL_AUDIODRIVER='disk', SDL_DISKAUDIOFILE=sound_file, TERM='dumb')
    os.execv(PLAY, [PLAY, MODULE])
screen = b''
wait_for_progress()
read_for(1.0)
heard = os.path.getsize(sound_file) if os.path.exists(sound_file) else 0
for key in b'1234':
    os.write(fd, bytes([key]))
read_for(1.5)
os.write(fd, b'q')
read_for(1.0)
end_child(pid)
sound = b''
if os.path.exists(sound_file):
    with open(sound_file, 'rb') as f:
        sound = f.read()
    os.remove(sound_file)
# The device takes up to a few buffers ahead; the last sixth is well after the keys.
before, after = sound[:heard], sound[-max(len(sound) // 6, 1):]
if not any(before):
    failures.append('nothing was heard before muting')
if any(after) or len(sound) < heard + 100000:
    failures.append('the muted channels still sound (%d bytes after the keys)' % (len(sound) - heard))

for failure in failures:
    print('FAIL', failure)

sys.exit(1 if failures else 0)
