"""What a user runs first with an installed vantrel, on real UDP of 127.0.0.1:
its version, its modules (found without --plugins) and one received message."""

import os
import re
import select
import socket
import subprocess
import time

PLUGINS = ("Wirecatch", "Tagsifter", "Sheafsifter")
# The installed files alone: no library path that could lend them a build's libraries.
ENV = {name: value for name, value in os.environ.items() if name != "LD_LIBRARY_PATH"}


def run(args, env_extra=None):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, env={**ENV, **(env_extra or {})})


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def read_line(stream, deadline):
    """The next line of a child's pipe, or None once the deadline has passed."""
    line = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([stream], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        byte = os.read(stream.fileno(), 1)
        if not byte:
            break
        if byte == b"\n":
            return line.decode()
        line += byte
    return None


def received_line(vantrel):
    """Runs `vantrel run` on a free port, sends it one message with oscsend,
    and gives the line it shows (None when none comes within 10 s)."""
    port = free_udp_port()
    with subprocess.Popen([vantrel, "run", "--ip", "127.0.0.1", "--port", str(port), "--seconds", "20",
                           "--quiet"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENV) as program:
        try:
            deadline = time.monotonic() + 10
            while True:
                line = read_line(program.stderr, deadline)
                if line is None or "receiving OSC on" in line:
                    break
            if line is None:
                return None
            subprocess.run(["oscsend", "127.0.0.1", str(port), "/installed", "ifs", "1", "2.5", "sent"],
                           check=True, timeout=10)
            return read_line(program.stdout, time.monotonic() + 10)
        finally:
            program.kill()


def check_installed(test, vantrel, version):
    """The checks every installed vantrel passes, as subtests of `test`."""
    with test.subTest("vantrel --version"):
        shown = run([vantrel, "--version"])
        test.assertEqual(shown.returncode, 0, shown.stderr)
        test.assertTrue(shown.stdout.startswith(f"vantrel {version}, built "), shown.stdout)
    with test.subTest("vantrel modules"):
        listed = run([vantrel, "modules"])
        test.assertEqual(listed.returncode, 0, listed.stderr)
        names = re.findall(r"^\s*name\s+(\S+)", listed.stdout, re.MULTILINE)
        test.assertEqual(sorted(names), sorted(PLUGINS))
    with test.subTest("one message received"):
        line = received_line(vantrel)
        test.assertIsNotNone(line, "no line within 10 s")
        test.assertRegex(line, r'^127\.0\.0\.1:\d+ /installed ,ifs 1 2\.5 "sent"$')
