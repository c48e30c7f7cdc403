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
import sys
import tempfile

from Xlib import display

import xvfb_support as xs

NAMED = b"[8002]\nNom=Relay Card\n"
# name, library (None, "real" or "incomplete"), catalogue bytes or None,
# devices file, whether an error box comes first, the calls of the whole run.
CASES = [
    ("library missing", None, NAMED, xs.DEMO_DEVICES, True, []),
    ("library lacking a function", "incomplete", NAMED, xs.DEMO_DEVICES, True, []),
    ("no catalogue", "real", None, xs.DEMO_DEVICES, False, xs.DEMO_UNNAMED_SCAN + xs.DEMO_READ),
    ("catalogue of garbage", "real", bytes(range(256)) * 64 + b"\n" + NAMED + b"\x00\xff[",
     xs.DEMO_DEVICES, False, xs.DEMO_RUN),
    ("catalogue that is a folder", "real", "folder", xs.DEMO_DEVICES, False,
     xs.DEMO_UNNAMED_SCAN + xs.DEMO_READ),
    ("no device, read still pending at close", "real", NAMED, "", False, xs.NO_DEVICE_RUN),
]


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
            os.mkdir(os.path.join(program_folder, xs.CATALOGUE))
        elif catalogue is not None:
            with open(os.path.join(program_folder, xs.CATALOGUE), "wb") as f:
                f.write(catalogue)
        process, log = xs.start_program(
            os.path.join(program_folder, os.path.basename(program)), folder, devices)
        window = None
        try:
            until = xs.deadline()
            # The creation handler runs before the window is first shown, so an
            # error box it raises comes first.
            window, caption = xs.wait_for_caption(d, root, (xs.TITLE, xs.CAPTION), until)
            if (caption == xs.TITLE) != error_box:
                failures.append(f"{name}: first window {caption!r}")
            if caption == xs.TITLE:
                xs.close(d, window)
                window, caption = xs.wait_for_caption(d, root, (xs.CAPTION,), until)
            if window is None:
                failures.append(f"{name}: no window captioned {xs.CAPTION!r}")
        finally:
            calls = xs.end_program(d, window, process, log, failures, name)
        if window is None:
            return failures
        if calls != expected_calls:
            failures.append(f"{name}: calls {calls}, expected {expected_calls}")
    return failures


def main():
    program, real, incomplete = sys.argv[1:4]
    server, name = xs.start_server()
    try:
        os.environ["DISPLAY"] = name
        d = display.Display(name)
        root = xs.watch_root(d)
        failed = 0
        for case in CASES:
            failures = run_case(d, root, program, {"real": real, "incomplete": incomplete}, case)
            xs.report(failures)
            failed += bool(failures)
    finally:
        xs.stop_server(server)
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
