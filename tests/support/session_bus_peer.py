#!/usr/bin/env python3
"""A private D-Bus session bus for tests, run as a PeerProcess.

Starts dbus-daemon with session_bus.conf, listening on a unix socket in
$TMPDIR, prints the bus address as its first stdout line, and stops the bus
when stdin ends (also when the test process is killed) or on SIGTERM.
"""
import os
import signal
import subprocess
import sys


def main():
    config = os.path.join(os.path.dirname(os.path.abspath(__file__)), "session_bus.conf")
    folder = os.environ.get("TMPDIR", "/tmp")
    bus = subprocess.Popen(
        ["/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork", "--print-address",
         "--address=unix:dir=" + folder],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)

    def stop(*_):
        bus.terminate()
        try:
            bus.wait(timeout=5)
        except subprocess.TimeoutExpired:
            bus.kill()
            bus.wait()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    # dbus-daemon prints the address once it listens. When it ends first the
    # peer ends without a line, which the test sees as a bus that never came.
    address = bus.stdout.readline().strip()
    if not address:
        stop()
    print(address, flush=True)
    sys.stdin.read()
    stop()


if __name__ == "__main__":
    main()
