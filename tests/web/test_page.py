#!/usr/bin/python3
"""The web page in headless Chromium, driven as a visitor drives it: real key events and touches,
screenshots, the page's sound, a hidden tab, the page as one file from file://, and the scripted mode
held against the native recorded run.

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
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from page_browser import phone, served_page, stats, tap, touch, wait_for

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


def one_file_address(query=''):
    return pathlib.Path(ARGS.one_file).resolve().as_uri() + query


def lit_share(picture):
    """The share of the picture's pixels that are not black."""
    colours = picture.getcolors(1 << 24)
    return sum(count for count, colour in colours if max(colour) > 24) / (picture.width * picture.height)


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
        window.resumesAsked = 0;
        window.AudioContext = class {
          constructor(options) { this.sampleRate = (options && options.sampleRate) || 48000; this.state = 'suspended'; }
          resume() { window.resumesAsked++; return new Promise(() => {}); }
          suspend() { return Promise.resolve(); }
          close() { return Promise.resolve(); }
          addEventListener() {}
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
                    # The page says how to start the sound, and a tap on the picture asks the browser.
                    self.assertIn('Tap the picture', driver.find_element(By.ID, 'status').text)
                    asked = driver.execute_script('return resumesAsked')
                    driver.find_element(By.ID, 'screen').click()
                    self.assertEqual(driver.execute_script('return resumesAsked'), asked + 1)

    def test_hidden_tab_stands_still_and_goes_on_from_the_present(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            driver.get(base)
            wait_for(driver, lambda s: s['framesDrawn'] > 0, 30, 'the banner')
            tap(driver, 'y')
            tap(driver, '2')
            wait_for(driver, lambda s: s['loudFrames'] > 0 and s['asks'] == 'Esc', 30, 'the show with its music')
            # A key held down as the page goes into the background never sees its key-up.
            ActionChains(driver).key_down('n').perform()
            wait_for(driver, lambda s: ['N', True] in [k[:2] for k in s['keysGiven']], 10, 'N down on the PC')
            shown = driver.current_window_handle
            before, left = stats(driver), time.monotonic()
            driver.switch_to.new_window('tab')
            time.sleep(30)
            driver.switch_to.window(shown)
            back = time.monotonic()
            time.sleep(2)
            after, end = stats(driver), time.monotonic()
            visible = (end - back) + 0.5  # and the moments around leaving and coming back
            self.assertLessEqual(after['frame'] - before['frame'], visible * 70.086,
                                 f'the show caught up on the time it was hidden (page hidden {back - left:.1f} s)')
            self.assertGreater(after['frame'] - before['frame'], 70, 'the show did not go on')
            self.assertLess(after['soundQueuedMost'], 0.5, 'sound piled up')
            self.assertEqual(driver.execute_script('return audio.state'), 'running')
            self.assertIn(['N', False], [k[:2] for k in after['keysGiven']], 'N stayed down on the PC')

    def test_page_asks_for_nothing_but_its_own_files(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            driver.get(base)
            wait_for(driver, lambda s: s['framesDrawn'] > 0, 30, 'the banner')
            origin = base.rstrip('/')
            fetched = driver.execute_script('return performance.getEntriesByType("resource").map(e => e.name)')
            self.assertEqual([url for url in fetched if not url.startswith(origin)], [])
            problems = [e for e in driver.get_log('browser') if e['level'] == 'SEVERE']
            self.assertEqual(problems, [])


    def test_opened_from_a_file_says_what_serves_it_wherever_the_folder_is(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, _):
            driver.get(pathlib.Path(ARGS.site, 'index.html').resolve().as_uri())
            status = driver.find_element(By.ID, 'status')
            deadline = time.monotonic() + 10
            while 'web server' not in status.text and time.monotonic() < deadline:
                time.sleep(0.1)
            # A published folder holds neither the scripts nor, but in a build, the one-file page.
            self.assertIn('python3 -m http.server', status.text)
            self.assertIn('virdanix.html, which a build makes beside this folder', status.text)
            self.assertNotIn('scripts/', status.text)


def picture_rect(driver):
    """Where the picture stands on the page in CSS pixels: [left, top, right, bottom]."""
    return driver.execute_script("""
        const box = canvas.getBoundingClientRect(), scale = canvas.width / box.width;
        const [x, y, width, height] = virdanixStats.target;
        return [box.left + x / scale, box.top + y / scale, box.left + (x + width) / scale,
                box.top + (y + height) / scale];""")


def pad_buttons(driver):
    """The pad's buttons as shown: [key name or None for full screen, [left, top, right, bottom]]."""
    return driver.execute_script("""
        return [...document.querySelectorAll('#pad button')].filter((b) => b.offsetParent !== null).map((b) => {
          const r = b.getBoundingClientRect();
          return [b.dataset.key || null, [r.left, r.top, r.right, r.bottom]];
        });""")


class PhoneTest(unittest.TestCase):
    """A phone: touch, no keyboard, turned from portrait to landscape."""

    def check_layout(self, driver, keys, portrait):
        width, height = driver.execute_script('return [innerWidth, innerHeight]')
        buttons = pad_buttons(driver)
        # After the keys: full screen and the inspector.
        self.assertEqual([key for key, _ in buttons], keys + [None, None], 'the pad offers other keys')
        for key, (left, top, right, bottom) in buttons:
            self.assertGreaterEqual(min(right - left, bottom - top), 44, f'{key} is too small for a finger')
            self.assertTrue(0 <= left and right <= width and 0 <= top and bottom <= height, f'{key} is off the screen')
        left, top, right, bottom = picture = picture_rect(driver)
        self.assertLessEqual(abs((right - left) * 3 - (bottom - top) * 4), 4, f'the picture is not 4:3: {picture}')
        inside = -0.5 <= left and right <= width + 0.5 and -0.5 <= top and bottom <= height + 0.5  # device pixels
        self.assertTrue(inside, f'the picture is off the screen: {picture}')
        if portrait:
            self.assertGreaterEqual(right - left, width - 1, 'the picture is not as wide as the screen')
            self.assertTrue(all(b[1] >= bottom for _, b in buttons), 'a key is not below the picture')
        else:
            self.assertGreaterEqual(bottom - top, height * 0.9, 'the picture does not fill the height')
            self.assertTrue(all(b[0] >= right for _, b in buttons), 'a key is not beside the picture')
        # Nothing of the page lies over the picture.
        over = driver.execute_script("""
            const [left, top, right, bottom] = arguments[0], found = [];
            for (const fx of [0.02, 0.5, 0.98]) for (const fy of [0.02, 0.5, 0.98]) {
              const element = document.elementFromPoint(left + (right - left) * fx, top + (bottom - top) * fy);
              if (element !== canvas) found.push(element ? element.outerHTML.slice(0, 60) : 'nothing');
            }
            return found;""", picture)
        self.assertEqual(over, [])
        return picture

    def screenshot_of(self, driver, rect):
        """The part of a screenshot of the whole page at `rect` (CSS pixels)."""
        shot = Image.open(io.BytesIO(driver.get_screenshot_as_png())).convert('RGB')
        scale = shot.width / driver.execute_script('return innerWidth')
        return shot.crop(tuple(round(v * scale) for v in rect))

    def tap_key(self, driver, key):
        for name, (left, top, right, bottom) in pad_buttons(driver):
            if name == key:
                touch(driver, (left + right) / 2, (top + bottom) / 2)
                return
        self.fail(f'no {key} on the pad: {pad_buttons(driver)}')

    def test_touch_keys_play_the_show_as_a_recording_with_those_keys(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            phone(driver, 360, 740)
            driver.get(base + '?frames')
            wait_for(driver, lambda s: s['padShown'] and s['asks'] == 'Y N', 30, 'the question with its keys')
            self.check_layout(driver, ['Y', 'N'], portrait=True)
            self.tap_key(driver, 'N')
            shown = wait_for(driver, lambda s: s['asks'] == 'Esc' and s['picture'] == [320, 400], 30, 'the show')
            wait_for(driver, lambda s: s['framesDrawn'] > shown['framesDrawn'] + 500, 40, 'the picture faded in')
            layouts = [('portrait', (360, 740), True), ('320 wide', (320, 568), True), ('landscape', (740, 360), False),
                       ('small landscape', (568, 320), False)]
            for name, size, portrait in layouts:
                with self.subTest(name):
                    phone(driver, *size)
                    time.sleep(0.5)  # a frame or two at the new size
                    picture = self.check_layout(driver, ['Esc'], portrait)
                    self.assertGreater(lit_share(self.screenshot_of(driver, picture)), 0.2, 'the picture is not shown')
            self.tap_key(driver, 'Esc')
            ended = wait_for(driver, lambda s: s['ended'], 20, 'the end after Esc')
            self.assertEqual(ended['returnCode'], 0)
            self.assertEqual([key for key, _ in pad_buttons(driver)], ['Enter', None, None])

            # Each tap pressed and released its key, though the show put another key under the finger as
            # soon as it read the press (Esc's release may come after the show has ended).
            given = [(name, down) for name, down, _ in ended['keysGiven']]
            self.assertEqual(given[:3], [('N', True), ('N', False), ('Esc', True)])
            self.assertEqual(driver.execute_script('return document.querySelectorAll("#pad .down").length'), 0)

            # The keys reached the PC as retraces began, as a key script gives them: the frames drawn
            # are those of the recorded run with the same keys at the same frames.
            presses = [(name, frame) for name, down, frame in ended['keysGiven'] if down]
            self.assertEqual([name for name, _ in presses], ['N', 'Esc'])
            recorded, _ = native_record(' '.join(f'@{frame} {name}' for name, frame in presses))
            recorded = {line.split('\t')[0]: line for line in recorded.splitlines()}
            drawn = [line.rstrip('\n') for line in ended['frameLines']]
            self.assertEqual([line for line in drawn if recorded.get(line.split('\t')[0]) != line][:3], [])
            self.assertTrue({'text', 'planar'} <= {line.split('\t')[1] for line in drawn})
            # Both ended at the frame that Escape reached the PC.
            self.assertEqual(int(max(recorded, key=int)), presses[-1][1])
            self.assertLessEqual(int(drawn[-1].split('\t')[0]), presses[-1][1])

            self.tap_key(driver, 'Enter')
            wait_for(driver, lambda s: not s['ended'] and s['asks'] == 'Y N', 20, 'the question again after Enter')

    def test_a_hardware_key_puts_the_pad_away_and_a_touch_brings_it_back(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            phone(driver, 360, 740)
            driver.get(base)
            wait_for(driver, lambda s: s['padShown'] and s['asks'] == 'Y N', 30, 'the pad')
            tap(driver, 'n')
            wait_for(driver, lambda s: not s['padShown'] and s['asks'] == 'Esc', 30, 'the show without the pad')
            self.assertFalse(driver.find_element(By.ID, 'pad').is_displayed())
            touch(driver, 180, 100)
            wait_for(driver, lambda s: s['padShown'], 10, 'the pad after a touch')
            self.assertEqual([key for key, _ in pad_buttons(driver)], ['Esc', None, None])


class OneFileTest(unittest.TestCase):
    def test_from_a_file_the_scripted_mode_equals_native_recorded_run(self):
        script = 'Y 2 @1600 Esc'
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, _):
            driver.get(one_file_address('?keys=' + urllib.parse.quote(script)))
            page = wait_for(driver, lambda s: s['scripted'] is not None, 120, 'the scripted run')
            frames, tail = native_record(script)
            self.assertEqual(page['scripted']['text'], frames + tail)

    def test_the_page_stays_under_a_mebibyte(self):
        # The README promises this bound for both forms of the page.
        site = sum(path.stat().st_size for path in pathlib.Path(ARGS.site).iterdir() if path.is_file())
        self.assertLess(site, 1 << 20, 'the site folder')
        self.assertLess(pathlib.Path(ARGS.one_file).stat().st_size, 1 << 20, 'the one-file page')

    def test_from_a_file_the_show_starts_and_fetches_nothing(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, _):
            driver.get(one_file_address())
            wait_for(driver, lambda s: s['framesDrawn'] > 0 and s['asks'] == 'Y N', 30, 'the banner')
            self.assertNotIn('problem', driver.find_element(By.ID, 'status').get_attribute('class'))
            self.assertEqual(driver.execute_script('return performance.getEntriesByType("resource").length'), 0)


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

    # Counts the page's paints: an animation frame comes only when the page gets to paint.
    PAINTS = """
        window.paints = 0;
        const painted = () => { window.paints++; requestAnimationFrame(painted); };
        requestAnimationFrame(painted);"""

    def test_a_long_script_leaves_the_page_painting_its_progress_and_still_equals_native_recorded_run(self):
        # A long script held the tab frozen until its last frame (85 s for one to frame 300000): the
        # run now gives the page its turn between slices, and the page says how far the run has come.
        script = 'Y 2 @15000 Esc'
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': self.PAINTS})
            driver.get(base + '?keys=' + urllib.parse.quote(script))
            seen = []  # [frame of the progress, paints, status] as long as the run goes on
            deadline = time.monotonic() + 120
            while time.monotonic() < deadline:
                progress, done, paints, status = driver.execute_script(
                    'return [virdanixStats.scriptProgress, virdanixStats.scripted !== null, paints, status.textContent]')
                if done:
                    break
                if progress and (not seen or progress[0] > seen[-1][0]):
                    seen.append([progress[0], paints, status])
                time.sleep(0.1)
            page = wait_for(driver, lambda s: s['scripted'] is not None, 1, 'the scripted run')
            self.assertGreaterEqual(len(seen), 3, f'the page saw no progress of the run: {seen}')
            self.assertTrue(all(later[1] > earlier[1] for earlier, later in zip(seen, seen[1:])),
                            f'the page did not paint between the slices: {seen}')
            self.assertRegex(seen[-1][2], r'frame \d+ of at most 15706 \(\d+ %\)')
            frames, tail = native_record(script)
            self.assertEqual(page['scripted']['text'], frames + tail)

    def test_a_script_without_an_escape_the_show_reads_ends_as_the_native_run_does(self):
        # Each ran on for good before, growing past a gigabyte; the native run stops 10 s after the
        # script's end with exit 3, and the page stops at the same frame with the same sound and says why.
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            for script in ['', 'N', '  N  @100 Esc ']:
                with self.subTest(script=script):
                    driver.get(base + '?keys=' + urllib.parse.quote(script))
                    page = wait_for(driver, lambda s: s['scripted'] is not None, 120, 'the scripted run')
                    frames, tail = native_record(script)
                    self.assertTrue(tail.endswith('end\t3\n'), tail)
                    text = page['scripted']['text']
                    self.assertEqual(text[:len(frames)], frames)
                    self.assertIn(tail.split('end\t')[0], text)
                    self.assertIn('virdanix: stopped at frame', text.splitlines()[-1])
                    status = driver.find_element(By.ID, 'status')
                    self.assertIn('problem', status.get_attribute('class'))

    def test_a_script_that_is_no_script_is_refused_in_one_short_problem_line(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            for script, says in [('FOO BAR', 'FOO'), ('x' * 30000, 'xxxx'), ('N\x00Esc', 'control character')]:
                with self.subTest(script=script[:20]):
                    driver.get(base + '?keys=' + urllib.parse.quote(script))
                    status = driver.find_element(By.ID, 'status')
                    wait_for(driver, lambda s: 'problem' in status.get_attribute('class'), 60, 'the problem line')
                    self.assertIn(says, status.text)
                    self.assertLess(len(status.text), 400)

    def test_unreadable_script_is_one_clear_line(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            driver.get(base + '?keys=' + urllib.parse.quote('N @soon'))
            page = wait_for(driver, lambda s: s['scripted'] is not None, 60, 'the scripted run')
            lines = page['scripted']['text'].splitlines()
            self.assertEqual(len(lines), 1)
            self.assertTrue(lines[0].startswith('virdanix: ') and '@soon' in lines[0], lines)


def inspector_text(driver):
    return driver.find_element(By.ID, 'inspector-text').get_attribute('textContent')


def element_rect(driver, element_id):
    return driver.execute_script("""
        const r = document.getElementById(arguments[0]).getBoundingClientRect();
        return [r.left, r.top, r.right, r.bottom];""", element_id)


class InspectorTest(unittest.TestCase):
    """The inspector: the machine's figures beside the picture on a wide page, below it on a phone."""

    def wait_for_figures(self, driver):
        """The panel's text once the replay has read a row, as the page holds it for reading."""
        deadline = time.monotonic() + 40
        while time.monotonic() < deadline:
            text = inspector_text(driver)
            if re.search(r'REPLAY order \d\d/19', text):
                return text
            time.sleep(0.2)
        self.fail(f'no row played in the inspector: {inspector_text(driver)!r}')

    def check_figures(self, text):
        self.assertIn('20 voices mixed at 30870 Hz, running', text)
        self.assertRegex(text, r'TIMER +1000\.15 Hz \u00f71193  replay \d+/s  BIOS \d+/s')
        self.assertRegex(text, r'pattern \d\d  row \d\d  speed 6 130 BPM')
        self.assertRegex(text, r'VGA +planar 320x400  shows page [01] @00[05]0')
        self.assertRegex(text, re.compile(r'^[01]\d [A-G][-#][1-3] +-?\d+ ', re.M), 'no voice plays a note')

    def test_beside_the_picture_on_a_wide_page_by_tab(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            driver.get(base)
            wait_for(driver, lambda s: s['framesDrawn'] > 0, 30, 'the banner')
            tap(driver, Keys.TAB)
            tap(driver, 'y')
            tap(driver, '2')
            wait_for(driver, lambda s: s['picture'] == [320, 400] and s['inspectorRows'] > 0, 30, 'the show and the panel')
            self.check_figures(self.wait_for_figures(driver))
            left, top, right, bottom = picture_rect(driver)
            panel = element_rect(driver, 'inspector')
            self.assertGreaterEqual(panel[0], right - 1, f'the panel is not beside the picture: {panel}')
            self.assertLess(abs(panel[1] - top), bottom - top, f'the panel is not beside the picture: {panel}')
            self.assertNotIn('Tab', [k[0] for k in stats(driver)['keysGiven']], 'Tab reached the PC')
            tap(driver, Keys.TAB)
            self.assertFalse(driver.find_element(By.ID, 'inspector').is_displayed())

    def test_below_the_picture_on_a_phone_readable_at_360_css_pixels(self):
        with served_page(ARGS.site, ARGS.chromium, ARGS.chromedriver) as (driver, base):
            phone(driver, 360, 740)
            driver.get(base)
            wait_for(driver, lambda s: s['padShown'] and s['asks'] == 'Y N', 30, 'the question with its keys')
            button = element_rect(driver, 'pad-inspector')
            touch(driver, (button[0] + button[2]) / 2, (button[1] + button[3]) / 2)
            PhoneTest.tap_key(self, driver, 'Y')
            wait_for(driver, lambda s: s['asks'] == '1 2 3 4 5 6', 30, 'the port question')
            PhoneTest.tap_key(self, driver, '2')
            wait_for(driver, lambda s: s['asks'] == 'Esc' and s['inspectorRows'] > 0, 30, 'the show and the panel')
            self.check_figures(self.wait_for_figures(driver))
            picture = picture_rect(driver)
            left, top, right, bottom = element_rect(driver, 'inspector')
            self.assertGreaterEqual(top, picture[3] - 1, 'the panel is not below the picture')
            self.assertAlmostEqual(right - left, 360, delta=1)
            # A glyph row of the panel is 16 of its 816 rows: at least 12 CSS pixels high, as small text is.
            self.assertGreaterEqual((bottom - top) * 16 / 816, 12)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--site', required=True)
    parser.add_argument('--virdanix', required=True, help='the native program, for the recorded runs')
    parser.add_argument('--content', required=True, help='the folder of the generated content sources')
    parser.add_argument('--one-file', help='the page in one file (default: virdanix.html beside the site)')
    parser.add_argument('--chromium', default='/usr/bin/chromium')
    parser.add_argument('--chromedriver', default='/usr/bin/chromedriver')
    ARGS, rest = parser.parse_known_args()
    ARGS.one_file = ARGS.one_file or str(pathlib.Path(ARGS.site).resolve().parent / 'virdanix.html')
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
