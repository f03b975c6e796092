#!/usr/bin/python3
"""The picture of virdanix-play's live screen in the README, taken from a real terminal: the player runs
in tmux (100 x 34, TERM=tmux-256color) until it has played `--at` seconds, tmux's capture of the pane
with its colours is drawn cell by cell in DejaVu Sans Mono. Debian's Python (PIL); sound goes to SDL's
dummy device.
    scripts/play-screen.py BUILD_DIR MODULE OUT.png [--at SECONDS]"""
import argparse
import re
import subprocess
import time

from PIL import Image, ImageDraw, ImageFont

COLS, ROWS = 100, 34
FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf'
BOLD = '/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf'
BACKGROUND, FOREGROUND = (24, 24, 24), (220, 220, 220)
# The eight colours of SGR 30 to 37.
COLOURS = {'black': (24, 24, 24), 'red': (205, 49, 49), 'green': (13, 188, 121), 'yellow': (229, 229, 16),
           'blue': (36, 114, 200), 'magenta': (188, 63, 188), 'cyan': (17, 168, 205), 'white': (229, 229, 229)}

arguments = argparse.ArgumentParser()
arguments.add_argument('build')
arguments.add_argument('module')
arguments.add_argument('out')
arguments.add_argument('--at', type=float, default=12.5)
options = arguments.parse_args()

session = 'virdanix-play-screen'
subprocess.run(['tmux', 'kill-session', '-t', session], stderr=subprocess.DEVNULL)
subprocess.run(['tmux', 'new-session', '-d', '-s', session, '-x', str(COLS), '-y', str(ROWS),
                f'env SDL_AUDIODRIVER=dummy TERM=tmux-256color {options.build}/apps/play/virdanix-play {options.module}'],
               check=True)
capture = ''
try:
    end = time.time() + 60
    while time.time() < end:
        capture = subprocess.run(['tmux', 'capture-pane', '-p', '-e', '-t', session], capture_output=True,
                                 text=True).stdout
        played = re.search(r'(\d+):(\d\d\.\d) of', re.sub(r'\x1b\[[0-9;]*m', '', capture))
        if played and int(played.group(1)) * 60 + float(played.group(2)) >= options.at:
            break
        time.sleep(0.05)
finally:
    subprocess.run(['tmux', 'kill-session', '-t', session], stderr=subprocess.DEVNULL)

font, bold = ImageFont.truetype(FONT, 15), ImageFont.truetype(BOLD, 15)
cell_width, cell_height = round(font.getlength('M')), 19
image = Image.new('RGB', (COLS * cell_width + 8, ROWS * cell_height + 8), BACKGROUND)
draw = ImageDraw.Draw(image)
# tmux writes each change of style as an SGR sequence before the characters it applies to, from one
# line to the next.
style = {}
for y, line in enumerate(capture.split('\n')[:ROWS]):
    x = 0
    for sgr, text in re.findall(r'(?:\x1b\[([0-9;]*)m)?([^\x1b]*)', line):
        for code in (sgr.split(';') if sgr else []):
            code = int(code or 0)
            if code == 0:
                style = {}
            elif code in (1, 2, 7):
                style[code] = True
            elif 30 <= code <= 37:
                style['fg'] = list(COLOURS.values())[code - 30]
            elif code == 39:
                style.pop('fg', None)
        for character in text:
            foreground, background = style.get('fg', FOREGROUND), BACKGROUND
            if style.get(2):
                foreground = tuple(c * 11 // 20 for c in foreground)
            if style.get(7):
                foreground, background = BACKGROUND, FOREGROUND
            position = (4 + x * cell_width, 4 + y * cell_height)
            if background != BACKGROUND:
                draw.rectangle([position, (position[0] + cell_width - 1, position[1] + cell_height - 1)], fill=background)
            if character != ' ':
                draw.text(position, character, font=bold if style.get(1) else font, fill=foreground)
            x += 1
image.save(options.out)
