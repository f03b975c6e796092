#!/usr/bin/python3
"""Measures the web page in headless Chromium on this machine.
  bench/web/page.py load SITE [RUNS]             time from navigation to the first frame (the banner);
                                                 SITE may be the one-file page (virdanix.html), opened from file://
  bench/web/page.py cpu SITE [SECONDS] [ANSWER] [QUERY] [SIZE]
                                                 Chromium's CPU time (all its processes) while the show runs;
                                                 QUERY is added to the address ("?inspector": with the panel);
                                                 SIZE is the window's (default 640,480: there the panel goes
                                                 below the picture, which it widens; at 1280,620 it stands
                                                 beside a picture of the same size as without it)
  bench/web/page.py pairs SITE [PAIRS] [SECONDS] [ANSWER] [QUERY] [SIZE]
                                                 PAIRS pairs of cpu runs without and with QUERY (default
                                                 6, "?inspector", 1280,620), which goes first alternating,
                                                 each in a fresh Chromium: per run the CPU by process kind
                                                 (browser, renderer, gpu) and the load average; at the end
                                                 the pairs' differences (median, spread) in all, by kind
                                                 and by thread (a kind's threads of one name summed)
  bench/web/page.py toggle SITE [SECONDS] [PERIOD] [ANSWER] [SIZE]
                                                 one Chromium, the show's panel closed and open by turns
                                                 for PERIOD s each (default 5) over SECONDS (default 240)
                                                 at SIZE (default 1280,620): the CPU with it open less the
                                                 mean of the closed turns either side, by turn (median,
                                                 spread), in all, by kind and by thread; the machine's
                                                 load moves both alike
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
import re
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


def kind(pid):
    """Chromium's name for what a process does (renderer, gpu-process, utility, ...); browser for the
    one without, chromedriver for the driver."""
    try:
        command = pathlib.Path(f'/proc/{pid}/cmdline').read_bytes().replace(b'\0', b' ').decode(errors='replace')
    except OSError:
        return 'gone'
    if command.split(' ', 1)[0].endswith('chromedriver'):
        return 'chromedriver'
    # A child process sets its command line as one string, its arguments separated by spaces.
    found = re.search(r' --type=(\S+)', command)
    if found:
        return found.group(1)
    return 'browser'


def thread_ticks(pids):
    """Clock ticks by (process kind, thread name), summed over the threads of that name alive now."""
    ticks = {}
    for pid in pids:
        what = kind(pid)
        try:
            tasks = list(pathlib.Path(f'/proc/{pid}/task').iterdir())
        except OSError:
            continue
        for task in tasks:
            try:
                text = (task / 'stat').read_text()
            except OSError:
                continue
            name = text[text.index('(') + 1:text.rindex(')')]
            fields = text.rsplit(')', 1)[1].split()
            key = (what, re.sub(r'[0-9]+$', '', name))
            ticks[key] = ticks.get(key, 0) + int(fields[11]) + int(fields[12])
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


def into_show(driver, address, answer):
    """Opens the page, answers the question with `answer` and waits for the show's picture."""
    driver.get(address)
    wait_for(driver, lambda s: s['framesDrawn'] > 0, 60, 'the banner')
    time.sleep(1)
    for key in answer:
        tap(driver, key)
    time.sleep(7)  # the dialogue's fade to black and the show's fade-in


def cpu(site, seconds=60.0, answer='n', query='', size='640,480'):
    with served_page(site, size=size) as (driver, base):
        into_show(driver, base + query, answer)
        used, frames = page_cpu(driver, seconds)
    print('page%s, answer %r: %.1f%% of one core over %.1f s (all Chromium processes), %.1f frames drawn a second'
          % (query, answer, used, seconds, frames))


def percent(before, after, seconds):
    """Clock ticks by key from `before` to `after`, as percent of one core over `seconds`."""
    return {key: (after[key] - before.get(key, 0)) / os.sysconf('SC_CLK_TCK') / seconds * 100 for key in after}


def cpu_by_thread(site, seconds, answer, query, size):
    """One run as cpu's: percent of a core by (process kind, thread name), frames drawn a second, and the
    load average over the run."""
    with served_page(site, size=size) as (driver, base):
        into_show(driver, base + query, answer)
        browser = driver.service.process.pid
        before, frames_before, start = thread_ticks(descendants(browser)), stats(driver)['framesDrawn'], time.monotonic()
        time.sleep(seconds)
        after, frames_after, end = thread_ticks(descendants(browser)), stats(driver)['framesDrawn'], time.monotonic()
    return percent(before, after, end - start), (frames_after - frames_before) / (end - start), os.getloadavg()[1]


def pairs(site, count=6, seconds=20.0, answer='y1', query='?inspector', size='1280,620'):
    differences = []
    for pair in range(int(count)):
        runs = {}
        for with_query in ((False, True) if pair % 2 == 0 else (True, False)):
            runs[with_query] = cpu_by_thread(site, seconds, answer, query if with_query else '', size)
        line = []
        for with_query in (False, True):
            used, frames, load_average = runs[with_query]
            kinds = {}
            for (what, _), value in used.items():
                kinds[what] = kinds.get(what, 0) + value
            line.append('%s %.1f%% (renderer %.1f, gpu %.1f, browser %.1f) %.0f frames/s load %.1f'
                        % (query if with_query else 'without', chromium(used), kinds.get('renderer', 0),
                           kinds.get('gpu-process', 0), kinds.get('browser', 0), frames, load_average))
        keys = set(runs[False][0]) | set(runs[True][0])
        differences.append({key: runs[True][0].get(key, 0) - runs[False][0].get(key, 0) for key in keys})
        print('pair %d%s: %s; %+.1f points' % (pair + 1, ' (with first)' if pair % 2 else '', '; '.join(line),
                                                 chromium(differences[-1])), flush=True)

    report('%s against without, pairs of %.0f s' % (query, seconds), differences)


MAIN_THREAD = ('TaskDuration', 'ScriptDuration', 'LayoutDuration', 'RecalcStyleDuration')


def main_thread(driver):
    """Seconds the page's main thread has spent in all, in script, in layout and in style, as Chromium counts."""
    metrics = driver.execute_cdp_cmd('Performance.getMetrics', {})['metrics']
    return {metric['name']: metric['value'] for metric in metrics if metric['name'] in MAIN_THREAD}


def toggle(site, seconds=240.0, period=5.0, answer='y1', size='1280,620'):
    turns = []  # (open, percent by key, frames a second)
    with served_page(site, size=size) as (driver, base):
        into_show(driver, base, answer)
        browser = driver.service.process.pid
        driver.execute_cdp_cmd('Performance.enable', {})
        opened = False
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            before, frames_before, start = thread_ticks(descendants(browser)), stats(driver)['framesDrawn'], time.monotonic()
            main_before = main_thread(driver)
            time.sleep(period)
            after, frames_after, stop = thread_ticks(descendants(browser)), stats(driver)['framesDrawn'], time.monotonic()
            used = percent(before, after, stop - start)
            # The page's main thread as it counts its own work, alongside the threads' ticks.
            used.update({('main', name): (value - main_before[name]) / (stop - start) * 100
                         for name, value in main_thread(driver).items()})
            turns.append((opened, used, (frames_after - frames_before) / (stop - start)))
            driver.execute_script("document.getElementById('inspector-button').click()")
            opened = not opened
    differences = []
    for n in range(1, len(turns) - 1):
        if turns[n][0]:
            keys = set(turns[n - 1][1]) | set(turns[n][1]) | set(turns[n + 1][1])
            differences.append({key: turns[n][1].get(key, 0) - (turns[n - 1][1].get(key, 0) + turns[n + 1][1].get(key, 0)) / 2
                                for key in keys})
    for state in (False, True):
        chosen = [turn for turn in turns if turn[0] == state]
        print('%s: %.1f%% of one core (median of %d turns of %.0f s), %.0f frames/s'
              % ('open' if state else 'closed', statistics.median(chromium(t[1]) for t in chosen), len(chosen),
                 period, statistics.median(t[2] for t in chosen)))
    print('load average at the end %.1f' % os.getloadavg()[1])
    report('open against the closed turns either side', differences)


def chromium(used):
    """The sum over Chromium's threads of what `used` holds by (process kind, thread name)."""
    return sum(value for (what, _), value in used.items() if what != 'main')


def report(title, differences):
    """The differences (percent by (kind, thread)) in all, by kind and for the threads that differ most."""
    def spread(values):
        values = sorted(values)
        return 'median %+.2f (%s)' % (statistics.median(values), ', '.join('%+.1f' % v for v in values))

    print('%s, %d, points of one core:' % (title, len(differences)))
    print('  all Chromium processes: ' + spread([chromium(d) for d in differences]))
    for what in ('renderer', 'gpu-process', 'browser'):
        print('  %s: %s' % (what, spread([sum(v for (k, _), v in d.items() if k == what) for d in differences])))
    for name in MAIN_THREAD:
        if any(('main', name) in d for d in differences):
            print('  the page\'s main thread, %s: %s' % (name, spread([d.get(('main', name), 0) for d in differences])))
    keys = {key for key in set().union(*differences) if key[0] != 'main'}
    biggest = sorted(keys, key=lambda key: -abs(statistics.median([d.get(key, 0) for d in differences])))[:8]
    for key in biggest:
        print('  %s %s: %s' % (key[0], key[1], spread([d.get(key, 0) for d in differences])))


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
    if len(sys.argv) < 3 or sys.argv[1] not in ('load', 'cpu', 'pairs', 'toggle', 'share', 'scripted', 'soak'):
        sys.exit(__doc__)
    mode, site, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    if mode == 'load':
        load(site, *(int(v) for v in rest[:1]))
    elif mode == 'soak':
        sys.exit(soak(site, *(float(v) for v in rest[:2]), *rest[2:3]))
    elif mode == 'share':
        share(site, *([float(rest[0])] if rest else []), *rest[1:2], *(int(v) for v in rest[2:3]))
    elif mode == 'pairs':
        pairs(site, *(int(v) for v in rest[:1]), *(float(v) for v in rest[1:2]), *rest[2:5])
    elif mode == 'toggle':
        toggle(site, *(float(v) for v in rest[:2]), *rest[2:4])
    elif mode == 'cpu':
        cpu(site, *([float(rest[0])] if rest else []), *rest[1:4])
    else:
        scripted(site, rest[0] if rest else 'Y 2 @5000 Esc')
