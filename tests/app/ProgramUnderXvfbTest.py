#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the real program on an X server (under xvfb-run), finds its window by
its caption, and checks the caption, the client size for the scale factor, the
centred position, the library calls of the run and the exit code on close.

usage: ProgramUnderXvfbTest.py TARNWICK SCALE_PROBE
"""
import os
import select
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom, display, protocol

CAPTION = "OSTREL Read Device SerialNumbers"
BOUND_SECONDS = 20


def window_name(d, window):
    for atom in (d.intern_atom("_NET_WM_NAME"), Xatom.WM_NAME):
        prop = window.get_full_property(atom, X.AnyPropertyType)
        if prop is not None:
            value = prop.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
    return None


def next_event(d, deadline):
    while d.pending_events() == 0:
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return None
        select.select([d.fileno()], [], [], remaining)
    return d.next_event()


def wait_for_window(d, root, deadline):
    """The top-level window with the caption, once it is mapped."""
    while True:
        for window in root.query_tree().children:
            if window.get_attributes().map_state == X.IsViewable and window_name(d, window) == CAPTION:
                return window
        if next_event(d, deadline) is None:
            return None


def main():
    program, probe = sys.argv[1], sys.argv[2]
    failures = []
    # No session bus: the program needs none, and the test stays off the
    # desktop's (and off what Qt's D-Bus thread would leave behind).
    quiet = dict(os.environ, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/tarnwick-test-bus")

    s, width, height = subprocess.run([probe], check=True, capture_output=True, text=True,
                                      env=quiet).stdout.split()
    s, width, height = float(s), int(width), int(height)
    if s < 1 or width != round(525 * s) or height != round(150 * s):
        failures.append(f"probe: s={s} gives {width}x{height}")

    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask | X.PropertyChangeMask)
    d.sync()

    with tempfile.TemporaryDirectory() as folder:
        devices = os.path.join(folder, "devices")
        log = os.path.join(folder, "calls.log")
        with open(devices, "w") as f:
            f.write("0 8002 1F2A3B4C5D\n3 8613 1\n")
        env = dict(quiet, OSTREL_SIM_DEVICES=devices, OSTREL_SIM_LOG=log)
        # Qt's own options stay Qt's: the program starts the same with one.
        process = subprocess.Popen([program, "-platform", "xcb"], env=env, cwd=folder)
        try:
            deadline = time.monotonic() + BOUND_SECONDS
            window = wait_for_window(d, root, deadline)
            if window is None:
                print(f"no mapped window captioned {CAPTION!r}", file=sys.stderr)
                return 1
            geometry = window.get_geometry()
            if (geometry.width, geometry.height) != (width, height):
                failures.append(f"client {geometry.width}x{geometry.height}, expected {width}x{height}")
            screen = d.screen()
            centred = (max(0, (screen.width_in_pixels - width) // 2),
                       max(0, (screen.height_in_pixels - height) // 2))
            if (geometry.x, geometry.y) != centred:
                failures.append(f"at {geometry.x},{geometry.y}, expected {centred}")

            delete = d.intern_atom("WM_DELETE_WINDOW")
            window.send_event(protocol.event.ClientMessage(
                window=window, client_type=d.intern_atom("WM_PROTOCOLS"), data=(32, [delete, X.CurrentTime, 0, 0, 0])))
            d.flush()
            code = process.wait(timeout=BOUND_SECONDS)
            if code != 0:
                failures.append(f"exit code {code}")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

        with open(log) as f:
            calls = f.read().splitlines()
    expected_start = ["GetDevices -> 00000009", "QueryDeviceInfo 0 -", "GetDeviceSerialNumber 0 -> 0",
                      "QueryDeviceInfo 3 -"]
    if calls[:4] != expected_start:
        failures.append(f"start-up calls {calls[:4]}")
    if calls[4:] != ["GenericVendorRead 0 A2 7 0 1"]:
        failures.append(f"calls after start-up {calls[4:]}")

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    print(f"s={s:.4f} client {width}x{height}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
