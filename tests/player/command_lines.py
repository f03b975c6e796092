"""virdanix-play's command lines as a user types them: exit code, the message on stderr, and what is
left on disk. Usage: command_lines.py VIRDANIX_PLAY MODS_FOLDER"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import wave

import made_module

PLAY, MODS = sys.argv[1], sys.argv[2]
if not os.path.isdir(MODS):
    print('no modules in', MODS)
    sys.exit(77)
SHORT = os.path.join(MODS, 'debian-circuslinux', 'hiscreen.mod')  # 7.7 s, 4 channels
FINALLY = os.path.join(MODS, 'debian-circuslinux', 'finally.mod')  # 16 positions, 1:41.6

work = tempfile.mkdtemp(prefix='virdanix-play-cli-')
os.chdir(work)
shutil.copy(SHORT, 'song.mod')
os.chmod('song.mod', 0o644)
with open('exists.wav', 'wb') as f:
    f.write(b'keep me')
with open('notes.txt', 'w') as f:
    f.write('not a module at all\n' * 40)
os.mkfifo('pipe.mod')
with open('two.mod', 'wb') as f:
    f.write(made_module.two_tunes())
with open('tune.mod', 'wb') as f:  # an XM module under a MOD name, as game folders have them
    f.write(b'Extended Module: tune' + bytes(43) + b'\x1a' + bytes(300))
os.mkdir('renders')
os.mkdir('subsongs')
shutil.copy(SHORT, 'odd.mod#2')
with open('list.txt', 'w') as f:
    f.write('song.mod\n# a comment\n' + SHORT + '\n')
with open('tunes.txt', 'w') as f:
    f.write('two.mod#2\n')


def wav_facts(path):
    """(rate, sample bytes, seconds) of a WAV, float ones included."""
    with open(path, 'rb') as f:
        data = f.read()
    fmt = data.find(b'fmt ')
    rate = int.from_bytes(data[fmt + 12:fmt + 16], 'little')
    bits = int.from_bytes(data[fmt + 22:fmt + 24], 'little')
    size = int.from_bytes(data[data.find(b'data') + 4:][:4], 'little')
    return rate, bits // 8, size / (rate * 2 * (bits // 8))


# args, exit code, stderr pattern, files that must exist afterwards (with a check), files that must not
CASES = [
    (['missing.mod'], 1, r'^virdanix-play: cannot read missing\.mod: No such file', {}, []),
    (['notes.txt', '--wav', 'n.wav'], 1, r'notes\.txt: not a module', {}, ['n.wav', 'n.wav.part']),
    ([os.path.join(MODS, 'malformed', 'load_mod_no_valid_orders.mod'), '--wav', 'o.wav'], 1,
     r'no order position points at pattern data', {}, ['o.wav']),
    (['pipe.mod'], 1, r'cannot play pipe\.mod: it is not a regular file', {}, []),
    (['song.mod', '--wav', 'exists.wav'], 1, r'exists\.wav exists; --force replaces it',
     {'exists.wav': lambda p: open(p, 'rb').read() == b'keep me'}, []),
    (['song.mod', '--wav', 'song.mod', '--force'], 2, r'--wav song\.mod is the module song\.mod',
     {'song.mod': lambda p: open(p, 'rb').read() == open(SHORT, 'rb').read()}, []),
    (['song.mod', '--seconds', 'nan', '--wav', 'x.wav'], 2, r'--seconds.*must be a number', {}, ['x.wav']),
    (['song.mod', '--seconds', 'inf', '--wav', 'x.wav'], 2, r'--seconds.*must be a number', {}, ['x.wav']),
    (['song.mod', '--gain', 'nan', '--wav', 'x.wav'], 2, r'--gain.*must be a number', {}, ['x.wav']),
    (['song.mod', 'notes.txt', '--wav', 'one.wav'], 2, r'with several files, --wav takes a folder', {}, ['one.wav']),
    (['song.mod', 'notes.txt', SHORT, '--wav', 'renders'], 1, r'notes\.txt: not a module',
     {'renders/song.wav': None, 'renders/hiscreen.wav': None}, []),
    (['--playlist', 'list.txt', '--wav', 'p%n-%f.wav', '-q'], 0, r'^$',
     {'p1-song.wav': None, 'p2-hiscreen.wav': None}, []),
    (['song.mod', '--wav', 'plain.wav'], 0, r'^length   0:07\.6 \(one pass\)$',
     {'plain.wav': lambda p: wav_facts(p)[0] == 30870 and wav_facts(p)[1] == 2 and abs(wav_facts(p)[2] - 7.74) < 0.05},
     ['plain.wav.part']),
    (['song.mod', '--wav', 'rated.wav', '--rate', '44100', '--gain', '-6', '--float', '-v'], 0,
     r'wrote rated\.wav: \d+ frames at 44100 Hz',
     {'rated.wav': lambda p: wav_facts(p)[:2] == (44100, 4) and abs(wav_facts(p)[2] - 7.75) < 0.05}, []),
    (['song.mod', '--wav', 'twice.wav', '--repeat', '1', '--seconds', '2', '-q'], 0, r'^$',
     {'twice.wav': lambda p: abs(wav_facts(p)[2] - 2.0) < 0.01}, []),
    (['song.mod', '--wav', 'three.wav', '--repeat', '2'], 0, r'^length   0:23\.0 \(3 passes\)$',
     {'three.wav': lambda p: abs(wav_facts(p)[2] - 23.10) < 0.01}, []),
    (['song.mod', '--info'], 0, r'^$', {}, []),
    (['tune.mod', '--wav', 't.wav'], 1, r'\Avirdanix-play: tune\.mod: an XM module; this player plays MOD modules\n\Z',
     {}, ['t.wav']),
    (['two.mod', '--subsong', '2', '--wav', 'second.wav'], 0, r'^sub-song 2, from position 1$',
     {'second.wav': lambda p: abs(wav_facts(p)[2] - 7.75) < 0.05}, []),
    (['--playlist', 'tunes.txt', '--wav', 'listed.wav'], 0, r'^sub-song 2, from position 1$',
     {'listed.wav': None}, []),
    (['two.mod', '--subsong', '3', '--wav', 'third.wav'], 1, r'two\.mod has 2 sub-songs; there is no sub-song 3',
     {}, ['third.wav']),
    (['song.mod', '--rate', '100'], 2, r'--rate', {}, []),
    # FILE#N on the command line as in a playlist; each sub-song's rendering named after it; a file
    # whose name ends so is that file.
    (['two.mod#2', '--wav', 'named.wav'], 0, r'^sub-song 2, from position 1$', {'named.wav': None}, []),
    (['two.mod#1', 'two.mod#2', '--wav', 'subsongs/', '-q'], 0, r'\A\Z',
     {'subsongs/two-1.wav': None, 'subsongs/two-2.wav': None}, []),
    (['odd.mod#2', '--info'], 0, r'\A\Z', {}, []),
    # A beginning asked for: the rendering holds the rest of the song; one the song does not reach is
    # refused.
    (['song.mod', '--start', '5', '--wav', 'late.wav', '-q'], 0, r'\A\Z',
     {'late.wav': lambda p: abs(wav_facts(p)[2] - 2.75) < 0.2}, []),
    ([FINALLY, '--position', '15', '--wav', 'last.wav', '-q'], 0, r'\A\Z',
     {'last.wav': lambda p: 5 < wav_facts(p)[2] < 8}, []),
    (['song.mod', '--start', '0:09', '--wav', 'never.wav'], 1, r'song\.mod lasts 0:07\.\d; it cannot begin at 0:09\.0$',
     {}, ['never.wav']),
    (['two.mod', '--position', '1', '--wav', 'never.wav'], 1, r'two\.mod: the song does not play order position 1$',
     {}, ['never.wav']),
    (['song.mod', '--start', '1:75'], 2, r'--start: must be a time', {}, []),
    (['song.mod', '--wav', 'loud.wav', '--gain', '24'], 0,
     r'^virdanix-play: loud\.wav: \d+ samples clipped at full scale by gain \+24 dB$', {'loud.wav': None}, []),
    (['song.mod', '--wav', 'loud.f32.wav', '--gain', '24', '--float'], 0,
     r'^virdanix-play: loud\.f32\.wav: \d+ samples above full scale with gain \+24 dB$', {'loud.f32.wav': None}, []),
]

# Live, with no sound device: one line of ours for the whole run, none of the audio library's; none
# with -q.
NO_DEVICE = dict(os.environ, SDL_AUDIODRIVER='alsa', ALSA_CARD='virdanix-no-such-card')
CASES += [
    (['song.mod', 'two.mod', '--seconds', '0.3'], 0,
     r'\A(?:(?!ALSA lib|no sound device).)*^virdanix-play: no sound device \([^\n]*\); the module runs silent$'
     r'(?:(?!ALSA lib|no sound device).)*\Z', {}, []),
    (['song.mod', '--seconds', '0.3', '-q'], 0, r'\A\Z', {}, []),
]

failures = 0
for args, code, message, present, absent in CASES:
    env = NO_DEVICE if '--wav' not in args and '--info' not in args else None
    run = subprocess.run([PLAY] + args, capture_output=True, text=True, timeout=120, env=env, stdin=subprocess.DEVNULL)
    problems = []
    if run.returncode != code:
        problems.append(f'exit {run.returncode}, expected {code}')
    if not re.search(message, run.stderr, re.M | re.S):
        problems.append(f'stderr {run.stderr!r} does not match {message!r}')
    for path, check in present.items():
        if not os.path.exists(path):
            problems.append(f'{path} missing')
        elif check is not None and not check(path):
            problems.append(f'{path} is not as expected')
    for path in absent:
        if os.path.exists(path):
            problems.append(f'{path} was left')
    if problems:
        failures += 1
        print('FAIL', ' '.join(args), '::', '; '.join(problems))
    else:
        print('ok  ', ' '.join(args))

# --info prints the header on stdout, one block per file.
info = subprocess.run([PLAY, '--info', 'song.mod', SHORT], capture_output=True, text=True, timeout=60)
for field in ('title    best-in', 'format   M.K., 4 channels, 31 instruments (1 with data)', 'orders   1',
              'length   0:07.6 (one pass)', 'card     30870 Hz, 20 active voices'):
    if info.stdout.count(field) != 2:
        failures += 1
        print('FAIL --info lacks', repr(field), 'for each file:', info.stdout)

# --info lists the sub-songs with where each starts and how long it lasts.
info = subprocess.run([PLAY, '--info', 'two.mod'], capture_output=True, text=True, timeout=60)
if not re.search(r'^sub-songs 2\n +1  from position 0 +0:07\.6\n +2  from position 1 +0:07\.6$', info.stdout, re.M):
    failures += 1
    print('FAIL --info does not list the sub-songs:', info.stdout)

# --info -v lists every instrument: its length, loop, finetune and volume, the empty ones too.
info = subprocess.run([PLAY, '--info', '-v', 'two.mod'], capture_output=True, text=True, timeout=60)
instruments = re.findall(r'^ +(\d+) +(\d+) +(\d+) +(\d+) +([+-]\d+) +(\d+)(?:  .*)?$', info.stdout, re.M)
if len(instruments) != 31 or instruments[0] != ('1', '32', '0', '32', '+0', '64') or instruments[1][1:] != (
        '0', '0', '0', '+0', '0'):
    failures += 1
    print('FAIL --info -v does not list the instruments:', info.stdout)

# --wav - writes the WAV to stdout, a pipe included, and nothing else goes there.
piped = subprocess.run([PLAY, 'song.mod', '--wav', '-', '--seconds', '1'], capture_output=True, timeout=60)
with open('piped.wav', 'wb') as f:
    f.write(piped.stdout)
if piped.returncode != 0 or wave.open('piped.wav').getnframes() != 30870:
    failures += 1
    print('FAIL --wav - to a pipe:', piped.returncode, len(piped.stdout))

# A render maps no SDL: only live sound loads it. The loader's own trace shows what was mapped.
traced = subprocess.run([PLAY, 'song.mod', '--wav', 'traced.wav', '--seconds', '1', '-q'], capture_output=True,
                        text=True, timeout=60, env=dict(os.environ, LD_DEBUG='libs'))
if traced.returncode != 0 or 'calling init' not in traced.stderr or 'libSDL2' in traced.stderr:
    failures += 1
    print('FAIL a render mapped SDL or did not finish:', traced.returncode,
          [line for line in traced.stderr.splitlines() if 'SDL' in line][:3])

# Ctrl+C during a render keeps what was rendered, as a complete file, and says where it stopped.
long_run = subprocess.Popen([PLAY, 'song.mod', '--wav', 'stopped.wav', '--seconds', '80000', '--force'],
                            stderr=subprocess.PIPE, text=True)
for _ in range(200):
    if os.path.exists('stopped.wav.part') and os.path.getsize('stopped.wav.part') > 1000000:
        break
    time.sleep(0.05)
long_run.send_signal(2)
_, err = long_run.communicate(timeout=60)
stopped_ok = (long_run.returncode == 130 and re.search(r'stopped at \d+:\d\d of 1333:20', err)
              and os.path.exists('stopped.wav') and not os.path.exists('stopped.wav.part'))
# The length asked for passes 4 GiB, so the file was begun as RF64; cut short, it is plain WAV again
# whose sizes agree with the file.
if stopped_ok:
    data = open('stopped.wav', 'rb').read()
    at = data.find(b'data')
    stopped_ok = (data[:4] == b'RIFF' and int.from_bytes(data[4:8], 'little') == len(data) - 8
                  and int.from_bytes(data[at + 4:at + 8], 'little') == len(data) - at - 8 > 1000000)
if not stopped_ok:
    failures += 1
    print('FAIL Ctrl+C during a render:', long_run.returncode, err)

shutil.rmtree(work)
sys.exit(1 if failures else 0)
