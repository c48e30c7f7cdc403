#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the real program on an X server of its own, finds its window by its
caption, and checks the caption, the client size for the scale factor, the
centred position, the library calls of the run and the exit code on close.

usage: ProgramUnderXvfbTest.py TARNWICK SCALE_PROBE
"""
import os
import sys
import tempfile

from Xlib import display

import xvfb_support as xs


def main():
    program, probe = sys.argv[1], sys.argv[2]
    failures = []
    server, name = xs.start_server()
    try:
        os.environ["DISPLAY"] = name
        s, width, height = xs.scale_probe(probe)
        if s < 1 or width != round(525 * s) or height != round(150 * s):
            failures.append(f"probe: s={s} gives {width}x{height}")

        d = display.Display(name)
        root = xs.watch_root(d)
        with tempfile.TemporaryDirectory() as folder:
            # Qt's own options stay Qt's: the program starts the same with one.
            process, log = xs.start_program(program, folder, xs.DEMO_DEVICES,
                                            args=("-platform", "xcb"))
            window = None
            try:
                window, _ = xs.wait_for_caption(d, root, (xs.CAPTION,), xs.deadline())
                if window is None:
                    return xs.report([f"no mapped window captioned {xs.CAPTION!r}"])
                geometry = window.get_geometry()
                if (geometry.width, geometry.height) != (width, height):
                    failures.append(f"client {geometry.width}x{geometry.height}, "
                                    f"expected {width}x{height}")
                screen = d.screen()
                centred = (max(0, (screen.width_in_pixels - width) // 2),
                           max(0, (screen.height_in_pixels - height) // 2))
                if (geometry.x, geometry.y) != centred:
                    failures.append(f"at {geometry.x},{geometry.y}, expected {centred}")
            finally:
                calls = xs.end_program(d, window, process, log, failures, "the run")
    finally:
        xs.stop_server(server)

    if calls[:4] != xs.DEMO_SCAN:
        failures.append(f"start-up calls {calls[:4]}")
    if calls[4:] != xs.DEMO_READ:
        failures.append(f"calls after start-up {calls[4:]}")
    print(f"s={s:.4f} client {width}x{height}")
    return xs.report(failures)


if __name__ == "__main__":
    sys.exit(main())
