"""The web page in a fresh headless Chromium on a local server, and what tests and benchmarks read and
send there. Chromium comes from Debian; nothing is downloaded, and the network stays closed."""
import contextlib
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
    """The site on a local server and a fresh headless Chromium; yields (driver, base address)."""
    port = free_port()
    server = subprocess.Popen([sys.executable, '-m', 'http.server', '--bind', '127.0.0.1', '--directory', site,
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
        yield driver, f'http://127.0.0.1:{port}/'
    finally:
        if driver is not None:
            driver.quit()
        server.terminate()
        server.wait()
        shutil.rmtree(profile, ignore_errors=True)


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
