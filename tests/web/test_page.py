#!/usr/bin/python3
"""The web page in headless Chromium, driven as a visitor drives it: real key events, screenshots of
the canvas, the page's sound, and the scripted mode held against the native recorded run.

Run with Debian's Python (its selenium and PIL):
  /usr/bin/python3 tests/web/test_page.py --site build-web/site --virdanix build-test/apps/virdanix/virdanix \
      --content build-web/native/generated/content
"""
import argparse
import io
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import zlib

from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_browser import served_page, stats, tap, wait_for

ARGS = None


def canvas_picture(driver):
    png = driver.find_element(By.ID, 'screen').screenshot_as_png
    return Image.open(io.BytesIO(png)).convert('RGB')


def picture_colours():
    """The picture's palette colours as the canvas shows them (6-bit DAC values widened to 8 bits)."""
    text = pathlib.Path(ARGS.content, 'PictureColours.cpp').read_text()
    values = [int(v, 16) for v in re.findall(r'0x([0-9A-Fa-f]{2})', text)]
    widen = lambda v: v << 2 | v >> 4
    return {tuple(widen(v) for v in values[i:i + 3]) for i in range(0, len(values), 3)}


def native_record(script):
    """frames.tsv, the CRC of audio.wav's data chunk with its length in frames, and the return code of
    `virdanix --record` with these keys."""
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run([ARGS.virdanix, '--record', folder, '--keys', script], capture_output=True)
        frames = pathlib.Path(folder, 'frames.tsv').read_text()
        wav = pathlib.Path(folder, 'audio.wav').read_bytes()
    at = 12
    while wav[at:at + 4] != b'data':
        at += 8 + struct.unpack_from('<I', wav, at + 4)[0]
    size = struct.unpack_from('<I', wav, at + 4)[0]
    data = wav[at + 8:at + 8 + size]
    return frames, f'audio\t{zlib.crc32(data):08x}\t{len(data) // 4}\nend\t{run.returncode}\n'


class LiveShowTest(unittest.TestCase):
    def test_picture_at_four_thirds_then_end_screen_on_escape(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            driver.get(base)
            wait_for(driver, lambda s: s['framesDrawn'] > 0 and s['picture'] == [720, 400], 30,
                     'the banner in text mode')
            tap(driver, 'n')
            shown = wait_for(driver, lambda s: s['picture'] == [320, 400], 20, 'the planar picture after N')
            # The picture fades in; well after that the logo stands in its own colours.
            wait_for(driver, lambda s: s['framesDrawn'] > shown['framesDrawn'] + 600, 40, '600 more frames')
            page = stats(driver)
            x, y, width, height = page['target']
            self.assertLessEqual(abs(width * 3 - height * 4), 4, f'the picture is not 4:3: {page["target"]}')
            picture = canvas_picture(driver)
            inside = picture.crop((x, y, x + width, y + height))
            colours = {colour for count, colour in inside.getcolors(1 << 24)}
            lit = sum(count for count, colour in inside.getcolors(1 << 24) if max(colour) > 24)
            self.assertGreater(lit / (width * height), 0.2, 'the picture is mostly black')
            found = picture_colours() & colours
            self.assertGreaterEqual(len(found), 20, f'only {len(found)} of the picture\'s colours are shown')
            if x > 0 or y > 0:  # the bars around a letterboxed picture stay black
                bar = picture.crop((0, 0, x, picture.height) if x > 0 else (0, 0, picture.width, y))
                self.assertEqual(max(max(c) for _, c in bar.getcolors(1 << 24)), 0)

            tap(driver, Keys.ESCAPE)
            ended = wait_for(driver, lambda s: s['ended'], 20, 'the end after Escape')
            self.assertEqual(ended['returnCode'], 0)
            self.assertEqual(ended['picture'], [720, 400], 'the end screen is not in text mode')
            end_screen = canvas_picture(driver)
            self.assertGreater(len(end_screen.getcolors(1 << 24)), 2, 'the end screen is blank')
            self.assertIn('start it again', driver.find_element(By.ID, 'status').text)

            # Enter starts the show again from its banner.
            drawn = stats(driver)['framesDrawn']
            tap(driver, Keys.ENTER)
            wait_for(driver, lambda s: not s['ended'] and s['framesDrawn'] > drawn + 10, 20, 'a new run after Enter')

    # A browser that keeps its sound suspended (an autoplay rule): the show goes on, silent, on the
    # page's clock.
    SUSPENDED_AUDIO = """
        window.AudioContext = class {
          constructor(options) { this.sampleRate = (options && options.sampleRate) || 48000; this.state = 'suspended'; }
          resume() { return new Promise(() => {}); }
          close() { return Promise.resolve(); }
        };"""

    def test_y_then_port_plays_the_card_while_the_page_may_play_sound(self):
        cases = [('sound allowed', None, True), ('sound kept suspended', self.SUSPENDED_AUDIO, False)]
        for name, before_page, sound in cases:
            with self.subTest(name), served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
                if before_page:
                    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': before_page})
                driver.get(base)
                wait_for(driver, lambda s: s['framesDrawn'] > 0, 30, 'the banner')
                tap(driver, 'y')
                tap(driver, '2')
                shown = wait_for(driver, lambda s: s['picture'] == [320, 400], 30, 'the show after Y 2')
                if sound:
                    wait_for(driver, lambda s: s['loudFrames'] > 0, 30, 'sound other than silence from the card')
                    self.assertEqual(driver.execute_script('return audio.state'), 'running')
                else:
                    wait_for(driver, lambda s: s['framesDrawn'] > shown['framesDrawn'] + 300, 30, 'the silent show')
                    self.assertEqual(stats(driver)['soundFrames'], 0)

    def test_page_asks_for_nothing_but_its_own_files(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            driver.get(base)
            wait_for(driver, lambda s: s['framesDrawn'] > 0, 30, 'the banner')
            origin = base.rstrip('/')
            fetched = driver.execute_script('return performance.getEntriesByType("resource").map(e => e.name)')
            self.assertEqual([url for url in fetched if not url.startswith(origin)], [])
            problems = [e for e in driver.get_log('browser') if e['level'] == 'SEVERE']
            self.assertEqual(problems, [])


    def test_opened_from_a_file_says_to_serve_it(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, _):
            driver.get(pathlib.Path(ARGS.site, 'index.html').resolve().as_uri())
            status = driver.find_element(By.ID, 'status')
            deadline = time.monotonic() + 10
            while 'serve this folder' not in status.text and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertIn('scripts/web.sh --serve', status.text)


class ScriptedModeTest(unittest.TestCase):
    SCRIPTS = ['N @1500 Esc', 'Y 2 @1600 Esc']

    def test_equals_native_recorded_run(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            for script in self.SCRIPTS:
                with self.subTest(script=script):
                    driver.get(base + '?keys=' + urllib.parse.quote(script))
                    page = wait_for(driver, lambda s: s['scripted'] is not None, 120, 'the scripted run')
                    frames, tail = native_record(script)
                    self.assertGreaterEqual(frames.count('\n'), 1500)
                    self.assertEqual(page['scripted']['text'], frames + tail)

    def test_unreadable_script_is_one_clear_line(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            driver.get(base + '?keys=' + urllib.parse.quote('N @soon'))
            page = wait_for(driver, lambda s: s['scripted'] is not None, 60, 'the scripted run')
            lines = page['scripted']['text'].splitlines()
            self.assertEqual(len(lines), 1)
            self.assertTrue(lines[0].startswith('virdanix: ') and '@soon' in lines[0], lines)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--site', required=True)
    parser.add_argument('--virdanix', required=True, help='the native program, for the recorded runs')
    parser.add_argument('--content', required=True, help='the folder of the generated content sources')
    parser.add_argument('--chromium', default='/usr/bin/chromium')
    parser.add_argument('--chromedriver', default='/usr/bin/chromedriver')
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
