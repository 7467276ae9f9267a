"""Headless Chromium driven by its chromedriver, as the browser tests and
the benchmark open a report: Debian's chromium, started here with its
DevTools on 127.0.0.1."""

import os
import shutil
import subprocess
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common import utils

CHROMEDRIVER = os.environ.get("CHROMEDRIVER") or "/usr/bin/chromedriver"
CHROMIUM = os.environ.get("CHROMIUM") or shutil.which("chromium") or "/usr/bin/chromium"
# How long Chromium may take to listen: far past what a loaded machine of two cores needs.
HANG = 300
FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--window-size=1280,900"]


class LoopbackService(Service):
    """The driver addressed as 127.0.0.1 rather than by the name localhost,
    which a minimal machine without a hosts file cannot resolve."""

    @property
    def service_url(self):
        return "http://127.0.0.1:%d" % self.port

    def is_connectable(self):
        return utils.is_connectable(self.port, "127.0.0.1")


class Browser:
    """Headless Chromium with the driver attached to its DevTools on
    127.0.0.1. Chromium is started here, not by the driver, since the driver
    would reach a browser it started by the name localhost."""

    def __init__(self, profile):
        flags = FLAGS + ["--user-data-dir=" + profile, "--remote-debugging-port=0"]
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to run as root.
            flags.append("--no-sandbox")
        self.process = subprocess.Popen([CHROMIUM] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            port = self._devtools_port(Path(profile) / "DevToolsActivePort")
            options = webdriver.ChromeOptions()
            options.debugger_address = "127.0.0.1:%d" % port
            options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
            self.driver = webdriver.Chrome(service=LoopbackService(CHROMEDRIVER), options=options)
        except BaseException:
            self.process.kill()
            self.process.wait()
            raise

    def _devtools_port(self, announced, seconds=HANG):
        # Chromium writes the port it listens on as the first line of this file.
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("chromium ended with %d before it listened" % self.process.returncode)
            lines = announced.read_text().splitlines() if announced.exists() else []
            if lines and lines[0].isdigit():
                return int(lines[0])
            time.sleep(0.05)
        raise RuntimeError("chromium announced no DevTools port within %d s" % seconds)

    def quit(self):
        self.driver.quit()
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
