"""The web page in a fresh headless Chromium on a local server, and what tests and benchmarks read and
send there. Chromium comes from Debian; nothing is downloaded, and the network stays closed."""
import contextlib
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


@contextlib.contextmanager
def served_page(site, chromium='/usr/bin/chromium', chromedriver='/usr/bin/chromedriver', size='1024,800'):
    """The site on a local server and a fresh headless Chromium; yields (driver, base address). The site
    is served in a folder below the server's root, as a static host may put it."""
    port = free_port()
    root = tempfile.mkdtemp(prefix='virdanix-server-')
    os.makedirs(os.path.join(root, 'demos'))
    os.symlink(os.path.abspath(site), os.path.join(root, 'demos', 'virdanix'))
    server = subprocess.Popen([sys.executable, '-m', 'http.server', '--bind', '127.0.0.1', '--directory', root,
                               str(port)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    profile = tempfile.mkdtemp(prefix='virdanix-chromium-')
    driver = None
    try:
        deadline = time.monotonic() + 10
        while True:
            with contextlib.suppress(OSError), socket.create_connection(('127.0.0.1', port), timeout=1):
                break
            if time.monotonic() > deadline:
                raise RuntimeError('the local web server did not start')
            time.sleep(0.05)
        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--autoplay-policy=no-user-gesture-required', '--window-size=' + size,
                     '--user-data-dir=' + profile]:
            options.add_argument(flag)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        driver = webdriver.Chrome(service=Service(chromedriver), options=options)
        yield driver, f'http://127.0.0.1:{port}/demos/virdanix/'
    finally:
        if driver is not None:
            driver.quit()
        server.terminate()
        server.wait()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(root, ignore_errors=True)


def stats(driver):
    return driver.execute_script('return virdanixStats')


def wait_for(driver, condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = stats(driver)
        if condition(value):
            return value
        time.sleep(0.1)
    raise AssertionError(f'{what} within {seconds} s; the page stands at {stats(driver)}')


def tap(driver, key):
    ActionChains(driver).key_down(key).pause(0.1).key_up(key).perform()


def phone(driver, width, height):
    """Makes the page a phone's: its size in CSS pixels (the wider side decides portrait or landscape),
    twice as many device pixels, a touch screen and no mouse."""
    landscape = width > height
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {
        'width': width, 'height': height, 'deviceScaleFactor': 2, 'mobile': True,
        'screenOrientation': {'type': 'landscapePrimary' if landscape else 'portraitPrimary',
                              'angle': 90 if landscape else 0}})
    driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})


def touch(driver, x, y, seconds=0.1):
    """A finger on the page at (x, y) in CSS pixels, lifted after `seconds`: real touch events."""
    point = {'x': x, 'y': y, 'radiusX': 5, 'radiusY': 5, 'force': 1, 'id': 1}
    driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [point]})
    time.sleep(seconds)
    driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})
