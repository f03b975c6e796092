#!/usr/bin/python3
"""Measures the web page in headless Chromium on this machine.
  bench/web/page.py load SITE [RUNS]             time from navigation to the first frame (the banner);
                                                 SITE may be the one-file page (virdanix.html), opened from file://
  bench/web/page.py cpu SITE [SECONDS] [ANSWER] [QUERY]
                                                 Chromium's CPU time (all its processes) while the show runs;
                                                 QUERY is added to the address ("?inspector": with the panel)
  bench/web/page.py share SITE [SECONDS] [ANSWER] [RUNS]
                                                 the page's own share: its CPU against a floor page that
                                                 only puts a 320x400 picture on a canvas at every animation
                                                 frame (what any page that shows a picture costs there),
                                                 in RUNS pairs (default 3), at the question and in the show
  bench/web/page.py scripted SITE KEYS           the scripted mode's speed in frames per second
  bench/web/page.py soak SITE [SECONDS] [INTERVAL] [ANSWER]
                                                 the show for a long while (default 1800 s): the page's
                                                 JavaScript heap, Chromium's resident memory (all its
                                                 processes) and the frames drawn, sampled every INTERVAL s
ANSWER is the keys typed at the question: "n" (default, silent) or "y1" (with the music at port 210h)."""
import os
import pathlib
import statistics
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / 'tests' / 'web'))
from page_browser import served_page, stats, tap, wait_for  # noqa: E402


def descendants(root):
    children = {}
    for entry in pathlib.Path('/proc').iterdir():
        if entry.name.isdigit():
            try:
                fields = (entry / 'stat').read_text().rsplit(')', 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry.name))
    found, pending = [], [root]
    while pending:
        pid = pending.pop()
        found.append(pid)
        pending.extend(children.get(pid, []))
    return found


def cpu_ticks(pids):
    """User and system clock ticks of each process still alive."""
    ticks = {}
    for pid in pids:
        try:
            fields = pathlib.Path(f'/proc/{pid}/stat').read_text().rsplit(')', 1)[1].split()
        except OSError:
            continue
        ticks[pid] = int(fields[11]) + int(fields[12])
    return ticks


def load(site, runs=5):
    times = []
    one_file = site.endswith('.html')
    with served_page(os.path.dirname(site) if one_file else site) as (driver, base):
        for _ in range(runs):
            driver.get(pathlib.Path(site).resolve().as_uri() if one_file else base)
            times.append(wait_for(driver, lambda s: s['firstFrameMs'] is not None, 60, 'the banner')['firstFrameMs'])
    print('load to banner%s: median %.0f ms (min %.0f, max %.0f) over %d loads'
          % (' from file://' if one_file else '', statistics.median(times), min(times), max(times), runs))


FLOOR_PAGE = """<!doctype html><meta charset="utf-8"><title>floor</title>
<style>
  html, body { margin: 0; height: 100%; background: #000; }
  canvas { width: 100%; height: 100%; display: block; }
</style>
<canvas id="screen" width="320" height="400"></canvas>
<script>
const virdanixStats = { framesDrawn: 0 };
const context = document.getElementById('screen').getContext('2d');
const picture = new ImageData(320, 400);
for (let i = 0; i < picture.data.length; i += 4) picture.data.set([i % 256, i / 4 % 320, 128, 255], i);
function draw() {
  context.putImageData(picture, 0, 0);
  virdanixStats.framesDrawn++;
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script>
"""


def page_cpu(driver, seconds):
    """Chromium's CPU time (all its processes) over `seconds` in percent of one core, and frames drawn a second."""
    browser = driver.service.process.pid
    before, frames_before, start = cpu_ticks(descendants(browser)), stats(driver)['framesDrawn'], time.monotonic()
    time.sleep(seconds)
    after, frames_after, end = cpu_ticks(descendants(browser)), stats(driver)['framesDrawn'], time.monotonic()
    used = sum(after[pid] - before.get(pid, 0) for pid in after) / os.sysconf('SC_CLK_TCK')
    return used / (end - start) * 100, (frames_after - frames_before) / (end - start)


def share(site, seconds=20.0, answer='n', runs=3):
    """Pairs of runs, the floor page then ours (the question, then the show after ANSWER), each in a fresh
    Chromium; the medians, and our share above the floor."""
    with tempfile.TemporaryDirectory() as floor_site:
        pathlib.Path(floor_site, 'index.html').write_text(FLOOR_PAGE)
        rows = []
        for run in range(int(runs)):
            with served_page(floor_site, size='640,480') as (driver, base):
                driver.get(base)
                wait_for(driver, lambda s: s['framesDrawn'] > 0, 60, 'the floor page')
                time.sleep(1)
                floor = page_cpu(driver, seconds)
            with served_page(site, size='640,480') as (driver, base):
                driver.get(base)
                wait_for(driver, lambda s: s['framesDrawn'] > 0 and s['asks'] == 'Y N', 60, 'the question')
                time.sleep(1)
                question = page_cpu(driver, seconds)
                for key in answer:
                    tap(driver, key)
                time.sleep(7)  # the dialogue's fade to black and the show's fade-in
                show = page_cpu(driver, seconds)
            rows.append((floor[0], question[0], show[0]))
            print('run %d: floor %.1f%% (%.0f frames/s), question %.1f%% (%.0f frames/s), show %.1f%% (%.0f frames/s)'
                  % (run + 1, floor[0], floor[1], question[0], question[1], show[0], show[1]), flush=True)
    floor, question, show = (statistics.median(column) for column in zip(*rows))
    print('medians over %d pairs of %.0f s: floor page %.1f%%, ours at the question %.1f%% (%+.1f), in the show '
          '%.1f%% (%+.1f), of one core (all Chromium processes)'
          % (len(rows), seconds, floor, question, question - floor, show, show - floor))


def cpu(site, seconds=60.0, answer='n', query=''):
    with served_page(site, size='640,480') as (driver, base):
        driver.get(base + query)
        wait_for(driver, lambda s: s['framesDrawn'] > 0, 60, 'the banner')
        time.sleep(1)
        for key in answer:
            tap(driver, key)
        time.sleep(7)  # the dialogue's fade to black and the show's fade-in
        used, frames = page_cpu(driver, seconds)
    print('page%s, answer %r: %.1f%% of one core over %.1f s (all Chromium processes), %.1f frames drawn a second'
          % (query, answer, used, seconds, frames))


def resident_kib(pids):
    total = 0
    for pid in pids:
        try:
            status = pathlib.Path(f'/proc/{pid}/status').read_text()
        except OSError:
            continue
        total += next((int(line.split()[1]) for line in status.splitlines() if line.startswith('VmRSS')), 0)
    return total


def soak(site, seconds=1800.0, interval=30.0, answer='y1'):
    """Memory must stay flat from the first sample after a minute of the show to the last (within 10%),
    and frames must go on being drawn."""
    samples = []
    with served_page(site, size='640,480') as (driver, base):
        driver.get(base)
        wait_for(driver, lambda s: s['framesDrawn'] > 0, 60, 'the banner')
        time.sleep(1)
        for key in answer:
            tap(driver, key)
        start = time.monotonic()
        print('seconds\tjs_heap_kib\tchromium_rss_kib\tframes_drawn', flush=True)
        while True:
            elapsed = time.monotonic() - start
            heap = driver.execute_script('return performance.memory ? performance.memory.usedJSHeapSize : 0')
            sample = (elapsed, heap // 1024, resident_kib(descendants(driver.service.process.pid)),
                      stats(driver)['framesDrawn'])
            samples.append(sample)
            print('%.0f\t%d\t%d\t%d' % sample, flush=True)
            if elapsed >= seconds:
                break
            time.sleep(min(interval, max(0.0, seconds - elapsed)))
    first = next((s for s in samples if s[0] >= 60), samples[0])
    last = samples[-1]
    rate = (last[3] - first[3]) / max(last[0] - first[0], 1)
    print('%.0f s of the show: JavaScript heap %d -> %d KiB (%+.1f%%), Chromium resident %d -> %d KiB (%+.1f%%), '
          '%.1f frames drawn a second' % (last[0], first[1], last[1], (last[1] / max(first[1], 1) - 1) * 100,
                                          first[2], last[2], (last[2] / max(first[2], 1) - 1) * 100, rate))
    bad = last[1] > first[1] * 1.1 or last[2] > first[2] * 1.1 or rate < 30
    print('FAIL' if bad else 'ok')
    return 1 if bad else 0


def scripted(site, keys):
    with served_page(site) as (driver, base):
        driver.get(base + '?keys=' + urllib.parse.quote(keys))
        run = wait_for(driver, lambda s: s['scripted'] is not None, 600, 'the scripted run')['scripted']
    print('scripted %r: %d frames in %.2f s, %.0f frames a second'
          % (keys, run['frames'], run['milliseconds'] / 1000, run['frames'] / run['milliseconds'] * 1000))


if __name__ == '__main__':
    if len(sys.argv) < 3 or sys.argv[1] not in ('load', 'cpu', 'share', 'scripted', 'soak'):
        sys.exit(__doc__)
    mode, site, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    if mode == 'load':
        load(site, *(int(v) for v in rest[:1]))
    elif mode == 'soak':
        sys.exit(soak(site, *(float(v) for v in rest[:2]), *rest[2:3]))
    elif mode == 'share':
        share(site, *([float(rest[0])] if rest else []), *rest[1:2], *(int(v) for v in rest[2:3]))
    elif mode == 'cpu':
        cpu(site, *([float(rest[0])] if rest else []), *rest[1:3])
    else:
        scripted(site, rest[0] if rest else 'Y 2 @5000 Esc')
