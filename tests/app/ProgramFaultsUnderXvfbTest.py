#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the real program, copied into a folder of its own, under faults on an X
server of its own: a device library that is missing or lacks a function, no
catalogue, a catalogue of garbage, no device (so the idle read is still pending
when the window closes). For each it checks the error box, the library calls
and the exit code once the window has been closed.

usage: ProgramFaultsUnderXvfbTest.py TARNWICK LIBOSTREL INCOMPLETE_LIBOSTREL
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, error, protocol

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ProgramUnderXvfbTest import CAPTION, next_event, window_name  # noqa: E402

BOUND_SECONDS = 30
TITLE = "Tarnwick"  # the application title, caption of the error box
CATALOGUE = "Tarnwick PID.ini"
DEVICES = "0 8002 1F2A3B4C5D\n3 8613 1\n"
SCAN = ["GetDevices -> 00000009", "QueryDeviceInfo 0 -", "GetDeviceSerialNumber 0 -> 0",
        "QueryDeviceInfo 3 -"]
UNNAMED_SCAN = ["GetDevices -> 00000009", "QueryDeviceInfo 0 -", "QueryDeviceInfo 3 -"]
READ = ["GenericVendorRead 0 A2 7 0 1"]

# name, library (None, "real" or "incomplete"), catalogue bytes or None,
# devices file, whether an error box comes first, the calls of the whole run.
CASES = [
    ("library missing", None, b"[8002]\nNom=Relay Card\n", DEVICES, True, []),
    ("library lacking a function", "incomplete", b"[8002]\nNom=Relay Card\n", DEVICES, True, []),
    ("no catalogue", "real", None, DEVICES, False, UNNAMED_SCAN + READ),
    ("catalogue of garbage", "real",
     bytes(range(256)) * 64 + b"\n[8002]\nNom=Relay Card\n\x00\xff[", DEVICES, False, SCAN + READ),
    ("catalogue that is a folder", "real", "folder", DEVICES, False, UNNAMED_SCAN + READ),
    ("no device, read still pending at close", "real", b"[8002]\nNom=Relay Card\n", "", False,
     ["GetDevices -> 00000000"]),
]


def start_server():
    """An Xvfb of its own, on a display that the server picks, so that no other
    test's server can take the same number."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                               "-screen", "0", "1280x1024x24"],
                              pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def wait_for_caption(d, root, captions, deadline):
    """The first mapped top-level window with one of the captions, and its caption."""
    while True:
        for window in root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                caption = window_name(d, window)
            except error.BadWindow:  # gone since the query, like a closed error box
                continue
            if caption in captions:
                return window, caption
        if next_event(d, deadline) is None:
            return None, None


def close(d, window):
    delete = d.intern_atom("WM_DELETE_WINDOW")
    window.send_event(protocol.event.ClientMessage(
        window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
        data=(32, [delete, X.CurrentTime, 0, 0, 0])))
    d.flush()


def start_program(program, folder, devices, **env):
    """Starts `program` in `folder` on the stand-in library serving `devices`
    (a devices file's text), at full speed and with its calls logged; returns
    the process and the call log's path."""
    devices_file = os.path.join(folder, "devices")
    log = os.path.join(folder, "calls.log")
    with open(devices_file, "w") as f:
        f.write(devices)
    if os.path.exists(log):
        os.remove(log)
    environment = dict(os.environ, **env, OSTREL_SIM_DEVICES=devices_file, OSTREL_SIM_LOG=log)
    environment.pop("OSTREL_SIM_DELAY_MS", None)
    return subprocess.Popen([program], env=environment, cwd=folder), log


def end_program(d, window, process, log, failures, name):
    """Closes the window (when there is one) and waits, within the bound, for
    the program to end with code 0; returns the run's call log."""
    try:
        if window is not None:
            close(d, window)
            code = process.wait(timeout=BOUND_SECONDS)
            if code != 0:
                failures.append(f"{name}: exit code {code}")
    except subprocess.TimeoutExpired:
        failures.append(f"{name}: the program did not end when its window was closed")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return open(log).read().splitlines() if os.path.exists(log) else []


def run_case(d, root, program, libraries, case):
    name, library, catalogue, devices, error_box, expected_calls = case
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        program_folder = os.path.join(folder, "program")
        os.mkdir(program_folder)
        shutil.copy2(program, program_folder)
        if library is not None:
            shutil.copy2(libraries[library], os.path.join(program_folder, "libOSTREL.so"))
        if catalogue == "folder":
            os.mkdir(os.path.join(program_folder, CATALOGUE))
        elif catalogue is not None:
            with open(os.path.join(program_folder, CATALOGUE), "wb") as f:
                f.write(catalogue)
        process, log = start_program(
            os.path.join(program_folder, os.path.basename(program)), folder, devices,
            DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/tarnwick-test-bus")
        window = None
        try:
            deadline = time.monotonic() + BOUND_SECONDS
            # The creation handler runs before the window is first shown, so an
            # error box it raises comes first.
            window, caption = wait_for_caption(d, root, (TITLE, CAPTION), deadline)
            if (caption == TITLE) != error_box:
                failures.append(f"{name}: first window {caption!r}")
            if caption == TITLE:
                close(d, window)
                window, caption = wait_for_caption(d, root, (CAPTION,), deadline)
            if window is None:
                failures.append(f"{name}: no window captioned {CAPTION!r}")
        finally:
            calls = end_program(d, window, process, log, failures, name)
        if window is None:
            return failures
        if calls != expected_calls:
            failures.append(f"{name}: calls {calls}, expected {expected_calls}")
    return failures


def main():
    program, real, incomplete = sys.argv[1:4]
    server, name = start_server()
    try:
        os.environ["DISPLAY"] = name
        d = display.Display(name)
        root = d.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask | X.PropertyChangeMask)
        d.sync()
        failed = 0
        for case in CASES:
            failures = run_case(d, root, program, {"real": real, "incomplete": incomplete}, case)
            for failure in failures:
                print("FAIL:", failure, file=sys.stderr)
            failed += bool(failures)
    finally:
        server.terminate()
        server.wait()
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
