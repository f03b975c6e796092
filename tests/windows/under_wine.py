#!/usr/bin/env python3
"""The Windows programs under wine, held against the Linux build of the same tree.

    tests/windows/under_wine.py WINDOWS_BUILD LINUX_BUILD MODS

- every module of MODS (but malformed/) rendered by virdanix-play.exe at the card's rate: the WAV and
  the card trace byte-identical to the Linux player's;
- `--wav -` into a pipe: the same bytes as the file (no CR added on the way);
- the show recorded with virdanix.exe: frames.tsv, console.txt and audio.wav identical to the Linux
  show's, for both answers to the sound-card question;
- a short video handed over from virdanix.exe to virdanix-video.exe: a file that ffprobe reads, with
  a picture and a sound stream, and the exit code 0 that only a finished video gives; its name, like
  the names below, holds characters outside the ANSI code page (Greek, CJK, an emoji);
- a module, a playlist, a WAV and a record folder named so: read and written, and every message and
  --info line that quotes them the Linux build's, byte for byte.

Wine's own server must already run (scripts/test.sh starts a persistent one), or every run waits for
its helpers. Prints one line a check and 'N passed, N failed' at the end; exit 1 on any failure.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

WINDOWS, LINUX, MODS = (os.path.abspath(a) for a in sys.argv[1:4])
results = []
# None of these characters is in an ANSI code page that holds the others.
NAME = 'Ωμέγα 音楽 🎵'


def check(name, ok, why=''):
    results.append(ok)
    print(f"{'ok    ' if ok else 'FAILED'} {name}{'' if ok or not why else ': ' + why}", flush=True)


def wine(program, *args, cwd=None, stdout=subprocess.PIPE):
    exe = os.path.join(WINDOWS, 'apps', 'virdanix' if program != 'virdanix-play' else 'play', program + '.exe')
    return subprocess.run(['wine', exe, *args], cwd=cwd, stdout=stdout, stderr=subprocess.PIPE, timeout=900)


def linux(program, *args, cwd=None):
    exe = os.path.join(LINUX, 'apps', 'virdanix' if program != 'virdanix-play' else 'play', program)
    return subprocess.run([exe, *args], cwd=cwd, capture_output=True, timeout=900)


def same_file(a, b):
    return os.path.exists(a) and os.path.exists(b) and open(a, 'rb').read() == open(b, 'rb').read()


def modules():
    for root, _, files in sorted(os.walk(MODS)):
        if os.path.basename(root) == 'malformed':
            continue
        for f in sorted(files):
            if f.lower().endswith('.mod'):
                yield os.path.join(root, f)


def player_renders(tmp):
    for module in modules():
        name = os.path.relpath(module, MODS)
        outputs = {}
        for side, run in (('windows', wine), ('linux', linux)):
            wav, trace = os.path.join(tmp, side + '.wav'), os.path.join(tmp, side + '.trace')
            for p in (wav, trace):
                if os.path.exists(p):
                    os.remove(p)
            done = run('virdanix-play', module, '--wav', wav, '--seconds', '20', '--card-trace', trace)
            outputs[side] = (done.returncode, wav, trace)
        (wcode, wwav, wtrace), (lcode, lwav, ltrace) = outputs['windows'], outputs['linux']
        check(f'play {name}', wcode == lcode and same_file(wwav, lwav) and same_file(wtrace, ltrace),
              f'exit {wcode} (Linux {lcode}), WAV {"same" if same_file(wwav, lwav) else "differs"}, '
              f'trace {"same" if same_file(wtrace, ltrace) else "differs"}')
    module = next(modules())
    piped = wine('virdanix-play', module, '--wav', '-', '--seconds', '5').stdout
    expected = os.path.join(tmp, 'expected.wav')
    linux('virdanix-play', module, '--wav', expected, '--seconds', '5')
    check('play --wav - into a pipe', piped == open(expected, 'rb').read(),
          f'{len(piped)} bytes, Linux file {os.path.getsize(expected)}')


def show_records(tmp):
    for answer, keys in (('N', 'N @3000 Esc'), ('Y2', 'Y 2 @3000 Esc')):
        wdir, ldir = os.path.join(tmp, 'w' + answer), os.path.join(tmp, 'l' + answer)
        wcode = wine('virdanix', '--record', wdir, '--keys', keys).returncode
        lcode = linux('virdanix', '--record', ldir, '--keys', keys).returncode
        differing = [f for f in ('frames.tsv', 'console.txt', 'audio.wav')
                     if not same_file(os.path.join(wdir, f), os.path.join(ldir, f))]
        check(f'virdanix --record, answer {answer}', wcode == lcode == 0 and not differing,
              f'exit {wcode} (Linux {lcode}), differing: {", ".join(differing) or "none"}')


def names(tmp):
    module = next(modules())
    runs = {}
    for side, run in (('windows', wine), ('linux', linux)):
        folder = os.path.join(tmp, 'names-' + side)
        os.makedirs(folder)
        shutil.copy(module, os.path.join(folder, NAME + '.mod'))
        with open(os.path.join(folder, 'λίστα.txt'), 'w', encoding='utf-8') as playlist:
            playlist.write(NAME + '.mod#1\n')
        render = ('--playlist', 'λίστα.txt', '--wav', 'ήχος %f.wav', '--seconds', '5')
        record = ('--record', 'εγγραφή 📼', '--keys', 'N', '--until', '300')
        done = [run('virdanix-play', *render, cwd=folder), run('virdanix-play', *render, cwd=folder),
                run('virdanix-play', NAME + '.mod', '--info', cwd=folder),
                run('virdanix', *record, cwd=folder), run('virdanix', *record, cwd=folder)]
        # stderr is a text stream on Windows: its line ends are CR LF there
        runs[side] = folder, [(d.returncode, d.stdout, d.stderr.replace(b'\r\n', b'\n')) for d in done]
    (wfolder, wdone), (lfolder, ldone) = runs['windows'], runs['linux']
    wav = 'ήχος ' + NAME + '-1.wav'
    frames = os.path.join('εγγραφή 📼', 'frames.tsv')
    made = [f for f in (wav, frames) if not same_file(os.path.join(wfolder, f), os.path.join(lfolder, f))]
    differing = [i for i in range(len(wdone)) if wdone[i] != ldone[i]]
    check('names outside the ANSI code page: module, playlist, WAV, record folder and their messages',
          not made and not differing and ldone[1][0] != 0 and NAME.encode() in ldone[2][1],
          f'not as on Linux: {", ".join(made) or "files same"}; runs {differing}: ' +
          '; '.join(f'{wdone[i]!r} vs {ldone[i]!r}'[:300] for i in differing))


def show_video(tmp):
    video = os.path.join(tmp, 'видео 🎬.mkv')
    done = wine('virdanix', '--video', video, '--keys', 'N @400 Esc')
    streams = []
    if os.path.exists(video):
        probe = subprocess.run(['ffprobe', '-v', 'error', '-show_streams', '-of', 'json', video],
                               capture_output=True, text=True)
        streams = [s['codec_type'] for s in json.loads(probe.stdout or '{}').get('streams', [])]
    check('virdanix --video hands over to virdanix-video', done.returncode == 0 and streams == ['video', 'audio'],
          f'exit {done.returncode}, streams {streams}, {done.stderr.decode(errors="replace").strip()[-200:]}')


with tempfile.TemporaryDirectory() as work:
    player_renders(work)
    show_records(work)
    names(work)
    show_video(work)
print(f'{results.count(True)} passed, {results.count(False)} failed')
sys.exit(0 if all(results) else 1)
