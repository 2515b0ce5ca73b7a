"""The soak: `vantrel run` with the live page, a recording and a mixed sender
for a given time, sampling the program's memory and descriptors. A page
stream that reads, one that never reads, page loads and a trickling client
keep the server busy; the sender mixes messages, bundles and text at a few
hundred datagrams a second. Prints one row per sample and the figures at the
end; exits 1 when the run did not end well or its memory or descriptors grew
after the first fifth of the run. Usage: soak.py VANTREL SECONDS [INTERVAL]"""

import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import liblo


def free_port(kind):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def status(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def sample(pid, recording):
    fields = status(pid)
    return {
        "rss": int(fields["VmRSS"].split()[0]),
        "hwm": int(fields["VmHWM"].split()[0]),
        "threads": int(fields["Threads"]),
        "fds": len(os.listdir(f"/proc/{pid}/fd")),
        "file": os.path.getsize(recording) if os.path.exists(recording) else 0,
    }


def sender(port, until):
    """Messages, bundles and text, in 10 ms steps until `until`."""
    target = liblo.Address("127.0.0.1", port)
    sent = step = 0
    while time.monotonic() < until:
        channel = step % 32
        liblo.send(target, f"/mix/ch{channel}/fader", ("f", (step % 100) / 100.0))
        liblo.send(target, liblo.Bundle(liblo.Message("/cue/go", step), liblo.Message("/cue/name", "scene"),
                                        liblo.Message(f"/light/{channel}/dim", ("f", 0.5))))
        liblo.send(target, "/text", "x" * (step % 200))
        sent += 3
        step += 1
        time.sleep(0.01)
    return sent


def reader(port, until, stats):
    """A stream that reads, reconnected every 30 s; the page every 5 s."""
    while time.monotonic() < until:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                s.sendall(b"GET /events HTTP/1.1\r\nHost: soak\r\n\r\n")
                end = min(until, time.monotonic() + 30)
                next_page = time.monotonic()
                while time.monotonic() < end:
                    stats["event bytes"] += len(s.recv(65536))
                    if time.monotonic() >= next_page:
                        next_page += 5
                        with socket.create_connection(("127.0.0.1", port), timeout=5) as page:
                            page.sendall(b"GET / HTTP/1.1\r\nHost: soak\r\n\r\n")
                            while page.recv(65536):
                                pass
                        stats["pages"] += 1
        except OSError as error:
            stats["errors"] += 1
            stats["last error"] = str(error)
            time.sleep(1)


def trickler(port, until, stats):
    """A head sent a byte a second: the server closes it after 5 s."""
    while time.monotonic() < until:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                for byte in b"GET / HTTP/1.1\r\n":
                    s.sendall(bytes([byte]))
                    time.sleep(1)
        except OSError:
            stats["trickles closed"] += 1


def main():
    vantrel, seconds = sys.argv[1], float(sys.argv[2])
    interval = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    udp, web = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_STREAM)
    folder = tempfile.mkdtemp(prefix="vantrel-soak-")
    recording = os.path.join(folder, "soak.pcap")
    run = subprocess.Popen([vantrel, "run", "--ip", "127.0.0.1", "--port", str(udp), "--web", f"127.0.0.1:{web}",
                            "--record", recording, "--quiet", "--stats", "--seconds", str(seconds + 60)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    lines, ready = [], threading.Event()

    def read_stderr():
        for line in run.stderr:
            lines.append(line.rstrip("\n"))
            if line.startswith("vantrel: receiving OSC"):
                ready.set()

    threading.Thread(target=read_stderr, daemon=True).start()
    if not ready.wait(15):
        run.kill()
        sys.exit(f"soak: vantrel did not start: {lines}")

    start = time.monotonic()
    until = start + seconds
    stats = {"event bytes": 0, "pages": 0, "errors": 0, "last error": "", "trickles closed": 0}
    sent = []
    threads = [threading.Thread(target=lambda: sent.append(sender(udp, until)), daemon=True),
               threading.Thread(target=reader, args=(web, until, stats), daemon=True),
               threading.Thread(target=trickler, args=(web, until, stats), daemon=True)]
    for thread in threads:
        thread.start()
    # A stream that is never read: the server drops it when its backlog stalls.
    stalled = socket.create_connection(("127.0.0.1", web))
    stalled.sendall(b"GET /events HTTP/1.1\r\nHost: soak\r\n\r\n")

    samples = []
    print(f"{'s':>6} {'RSS KiB':>9} {'peak KiB':>9} {'fds':>4} {'threads':>7} {'file bytes':>11}", flush=True)
    while True:
        now = time.monotonic()
        row = sample(run.pid, recording)
        row["at"] = now - start
        samples.append(row)
        print(f"{row['at']:6.0f} {row['rss']:9} {row['hwm']:9} {row['fds']:4} {row['threads']:7} {row['file']:11}",
              flush=True)
        if now >= until:
            break
        time.sleep(min(interval, max(0.0, until - now)))
    for thread in threads:
        thread.join(15)
    stalled.close()
    run.send_signal(signal.SIGINT)
    code = run.wait(30)
    time.sleep(0.2)

    warm = [s for s in samples if s["at"] >= seconds / 5] or samples
    rss_growth = samples[-1]["rss"] - warm[0]["rss"]
    fd_growth = samples[-1]["fds"] - warm[0]["fds"]
    print()
    print(f"soak: {seconds:.0f} s, {len(samples)} samples, {sum(sent)} datagrams sent, "
          f"{stats['pages']} pages, {stats['event bytes']} bytes of events, "
          f"{stats['trickles closed']} trickling clients closed, {stats['errors']} page errors "
          f"{stats['last error']}".rstrip())
    print(f"soak: RSS {samples[0]['rss']} KiB at the start, {warm[0]['rss']} after the first fifth, "
          f"{samples[-1]['rss']} at the end (peak {max(s['hwm'] for s in samples)}); "
          f"descriptors {samples[0]['fds']} / {warm[0]['fds']} / {samples[-1]['fds']}")
    for line in lines:
        if re.match(r"(vantrel: recorded |stats |vantrel: recording)", line):
            print(f"soak: {line}")
    print(f"soak: exit code {code}")
    os.remove(recording) if os.path.exists(recording) else None
    os.rmdir(folder)
    good = code == 0 and fd_growth <= 2 and rss_growth < 16 * 1024
    sys.exit(0 if good else 1)


if __name__ == "__main__":
    main()
