"""The live page in a real browser: `vantrel run --web` on free ports, fed
with liblo's oscsend, opened in headless Chromium through chromedriver.
Checks that the address, its value and its plot appear and follow the
sender, that the report per sender names what the tree does not get, that
the filter box filters with the program's matcher, and saves a screenshot.
With `tap`, the page of `vantrel tap --web` on a port that a socket of this
test owns and reads. Usage: page_test.py VANTREL SCREENSHOT [tap]"""

import json
import math
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

TIMEOUT = 15


def free_port(kind):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Owner:
    """The program that owns the port a tap watches: a socket that reads it."""

    def __init__(self, udp_port):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", udp_port))
        self.socket.settimeout(0.2)
        self.received = 0
        self.stopping = False
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while not self.stopping:
            try:
                self.socket.recv(2048)
                self.received += 1
            except socket.timeout:
                pass

    def stop(self):
        self.stopping = True
        self.thread.join(TIMEOUT)
        self.socket.close()


class Program:
    """vantrel run (or tap), bounded by --seconds and killed when the test ends."""

    def __init__(self, vantrel, command, udp_port, web_port):
        self.ready_line = "vantrel: tapping OSC to " if command == "tap" else "vantrel: receiving OSC on "
        self.process = subprocess.Popen(
            [vantrel, command, "--port", str(udp_port), "--web", f"127.0.0.1:{web_port}",
             "--quiet", "--seconds", "90"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.lines = []
        self.ready = threading.Event()
        threading.Thread(target=self._read, daemon=True).start()
        if not self.ready.wait(TIMEOUT):
            raise AssertionError(f"receiver not ready; stderr: {self.lines}")

    def _read(self):
        for line in self.process.stderr:
            self.lines.append(line.rstrip("\n"))
            if line.startswith(self.ready_line):
                self.ready.set()

    def stop(self):
        self.process.kill()
        self.process.wait(TIMEOUT)


def browser(user_data_dir):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1280,900", f"--user-data-dir={user_data_dir}"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)


SENT = []  # the datagrams sent, one entry each


def send(port, path, types, *values):
    subprocess.run(["oscsend", "127.0.0.1", str(port), path, types, *map(str, values)],
                   check=True, timeout=TIMEOUT)
    SENT.append(path)


def osc(address, tags, payload):
    pad = lambda b: b + b"\0" * (4 - len(b) % 4)
    return pad(address.encode()) + pad(tags.encode()) + payload


def check(holds, what):
    if not holds:
        raise AssertionError(what)


# Inked pixels of a canvas, and its image as a data URL.
INK = """const c = arguments[0], d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
let n = 0; for (let i = 3; i < d.length; i += 4) if (d[i] > 0) ++n; return [n, c.toDataURL()];"""

# The reason lines under the sender whose line is arguments[0], null when none.
SENDER_REASONS = """for (const block of document.querySelectorAll('#senders .sender'))
  if (block.querySelector('.from').textContent === arguments[0])
    return [...block.querySelectorAll('li.reason')].map((li) => li.textContent);
return null;"""


def main(vantrel, screenshot, command="run"):
    udp_port, web_port = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_STREAM)
    owner = Owner(udp_port) if command == "tap" else None
    program = Program(vantrel, command, udp_port, web_port)
    check(f"web http://127.0.0.1:{web_port}/" in program.lines, f"no page address in {program.lines}")
    user_data = tempfile.mkdtemp(prefix="vantrel-chromium-")
    driver = None
    try:
        driver = browser(user_data)
        wait = WebDriverWait(driver, TIMEOUT)
        send(udp_port, "/desk/fader/1", "f", 0.25)
        send(udp_port, "/desk/label", "s", "strings")
        driver.get(f"http://127.0.0.1:{web_port}/")

        row = '#addresses tr[data-address="/desk/fader/1"]'
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, row))
        cell = lambda name: driver.find_element(By.CSS_SELECTOR, f"{row} td.{name}").text
        wait.until(lambda d: cell("arguments") == ",f 0.25")
        check(cell("count") == "1", f"count {cell('count')}")
        canvas = driver.find_element(By.CSS_SELECTOR, f"{row} canvas.plot")
        wait.until(lambda d: driver.execute_script(INK, canvas)[0] > 0)
        ink_before, image_before = driver.execute_script(INK, canvas)
        wait.until(lambda d: "datagrams 2" in d.find_element(By.ID, "receiver").text)
        receiver = driver.find_element(By.ID, "receiver").text
        if owner:
            check(f"tapping UDP port {udp_port} on any" in receiver and "dropped by the owner 0" in receiver
                  and "not tapped 0" in receiver, receiver)
        else:
            check(f"listening on 0.0.0.0:{udp_port}" in receiver, receiver)

        # One sender, from a port of its own, sends a double and an integer
        # beyond 2^24: the report per sender names both, with what to change.
        # (Early: each oscsend is a sender of its own, and the report keeps 32.)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            sender.bind(("127.0.0.1", 0))
            sender.sendto(osc("/desk/gain", ",d", struct.pack(">d", 0.125)), ("127.0.0.1", udp_port))
            sender.sendto(osc("/desk/count", ",i", struct.pack(">i", 20000001)), ("127.0.0.1", udp_port))
            sender_port = sender.getsockname()[1]
        SENT.extend(["/desk/gain", "/desk/count"])
        head = f"127.0.0.1:{sender_port} datagrams=2 messages=2"
        # Read in one script: an update replaces the report's elements.
        reasons = lambda d: d.execute_script(SENDER_REASONS, head)
        wait.until(lambda d: len(reasons(d) or []) == 2)
        texts = reasons(driver)
        check(texts == ["1 messages with d (on /desk/gain): the decoder reads i, f and s only; "
                        "send the double as a float",
                        "1 integers beyond 2^24, which the tree's 32-bit floats round (on /desk/count): "
                        "send integers within 16777216, or a larger one as a string or in parts"],
              f"the sender's reasons {texts}")

        # The fader moves for a few seconds, a pan beside it: value, count,
        # plot and lines follow.
        moves = [round(0.5 + 0.4 * math.sin(i / 3.0), 3) for i in range(24)] + [0.6]
        for i, value in enumerate(moves):
            send(udp_port, "/desk/fader/1", "f", value)
            send(udp_port, "/desk/pan", "ff", round(math.cos(i / 4.0), 3), round(-0.5 + i / 48.0, 3))
            time.sleep(0.12)
        wait.until(lambda d: cell("arguments") == ",f 0.6" and cell("count") == str(1 + len(moves)))
        wait.until(lambda d: int(canvas.get_attribute("data-samples")) >= 2)
        wait.until(lambda d: driver.execute_script(INK, canvas)[1] != image_before)
        # Each argument its own scale: the pan's two arguments move over
        # different ranges, and each is drawn over the plot's full height.
        pan = driver.find_element(By.CSS_SELECTOR, '#addresses tr[data-address="/desk/pan"] canvas.plot')
        scales = lambda: json.loads(pan.get_attribute("data-scales") or "[]")
        wait.until(lambda d: len(scales()) == 2)
        first, second = scales()
        check(first[0] < -0.9 and first[1] > 0.9 and -0.51 < second[0] < second[1] <= 0.0,
              f"the pan's scales {scales()}")
        driver.save_screenshot(screenshot)
        lines = driver.execute_script("return [...document.querySelectorAll('#lines li')].map(l => l.textContent)")
        check(any(line.endswith("/desk/fader/1 ,f 0.6") for line in lines), f"no line for the last value: {lines}")
        # Numbered by message: each line one more than the one before.
        numbers = driver.execute_script("return [...document.querySelectorAll('#lines li')].map(l => l.value)")
        check(numbers == list(range(numbers[0], numbers[0] + len(numbers))), f"line numbers {numbers}")
        # A datagram that no message line shows has its line there too.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as raw:
            raw.sendto(b"hello world", ("127.0.0.1", udp_port))
        SENT.append("hello world")
        wait.until(lambda d: any("datagram of 11 bytes, no OSC" in li.text
                                 for li in d.find_elements(By.CSS_SELECTOR, "#lines li")))

        # A toggle beside a counter, which the tree does not get: the table
        # shows them as sent and plots the toggle as 0 and 1, each on its scale.
        send(udp_port, "/desk/mute", "iT", 1000)
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, '#addresses tr[data-address="/desk/mute"]'))
        send(udp_port, "/desk/mute", "iF", 2000)
        mute = '#addresses tr[data-address="/desk/mute"]'
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, f"{mute} td.arguments"))
        wait.until(lambda d: d.find_element(By.CSS_SELECTOR, f"{mute} td.arguments").text == ",iF 2000 false")
        mute_canvas = driver.find_element(By.CSS_SELECTOR, f"{mute} canvas.plot")
        wait.until(lambda d: json.loads(mute_canvas.get_attribute("data-scales") or "[]") == [[1000, 2000], [0, 1]])

        # A reload: the program kept the plots' last seconds, so the fader's
        # plot is full again before any new message.
        before = int(canvas.get_attribute("data-samples"))
        driver.refresh()
        wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, f"{row} canvas.plot"))
        canvas = driver.find_element(By.CSS_SELECTOR, f"{row} canvas.plot")
        # Page and program count a sample per hand-over that brought one; a
        # busy machine may fold two hand-overs into one event on either side.
        wait.until(lambda d: int(canvas.get_attribute("data-samples")) >= max(2, before // 2))
        # A stream that starts gets the report per sender too.
        wait.until(lambda d: len(reasons(d) or []) == 2)

        # The filter box: the program's matcher, its refusals shown.
        box = driver.find_element(By.ID, "filter")
        box.send_keys("//label")
        wait.until(lambda d: not d.find_elements(By.CSS_SELECTOR, row)
                   and d.find_elements(By.CSS_SELECTOR, '#addresses tr[data-address="/desk/label"]'))
        box.clear()
        box.send_keys("/desk/[1")
        wait.until(lambda d: "unbalanced [" in d.find_element(By.ID, "filter-error").text)
        if owner:
            # The owner got every datagram the tap showed.
            try:
                wait.until(lambda d: owner.received == len(SENT))
            except Exception:
                raise AssertionError(f"the owner got {owner.received} of {len(SENT)} datagrams")
    finally:
        if driver:
            driver.quit()
        program.stop()
        if owner:
            owner.stop()
        shutil.rmtree(user_data, ignore_errors=True)
    print(f"page test passed; screenshot in {screenshot}")


if __name__ == "__main__":
    main(*sys.argv[1:4])
