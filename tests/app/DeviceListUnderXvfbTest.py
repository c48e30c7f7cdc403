#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the real program on an X server of its own and uses its device list as
an operator does, through the X server's test extension: clicks and keys that
must keep a row selected, Ctrl+C and Ctrl+Shift+C that copy the line or the
serial number alone, read back from the CLIPBOARD selection; the context menu,
opened once by the right button (on the row it selects), the Menu key and
Shift+F10; the explanation an empty list draws, and the error box that
Ctrl+C raises there, a child of the main window. Checks that no other error
box appears and that the library's call log is that of a run without any of it.
(The menu's entries are picked in the window tests: synthetic keys and clicks
can reach a popup before it holds the keyboard.)

usage: DeviceListUnderXvfbTest.py TARNWICK SCALE_PROBE
"""
import os
import sys
import tempfile
import time

from Xlib import X, XK, Xatom, display, error
from Xlib.ext import xfixes, xtest

import xvfb_support as xs

LINES = ["Relay Card (Device #0/SN: 0000 001F 2A3B 4C5D)", "Blank Device (Device #3)"]
SERIAL = "0000 001F 2A3B 4C5D"


class Desktop:
    """The X server as the test's hands and eyes: keys and clicks through the
    test extension, the CLIPBOARD read and held, the windows mapped."""

    def __init__(self, name):
        self.d = display.Display(name)
        self.root = xs.watch_root(self.d, X.SubstructureNotifyMask)
        self.holder = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.clipboard_atom = self.d.intern_atom("CLIPBOARD")
        # Every copy sets the CLIPBOARD's owner, which the server reports.
        self.d.xfixes_query_version()
        self.d.xfixes_select_selection_input(self.holder, self.clipboard_atom,
                                             xfixes.XFixesSetSelectionOwnerNotifyMask)
        self.owner_set = self.d.query_extension("XFIXES").first_event + xfixes.XFixesSelectionNotify
        self.copies = 0
        self.d.sync()

    def keycode(self, name):
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        if code == 0:
            raise RuntimeError(f"no key for {name} on this server")
        return code

    def key(self, name, *modifiers):
        codes = [self.keycode(m) for m in modifiers] + [self.keycode(name)]
        for code in codes:
            xtest.fake_input(self.d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def click(self, x, y, button=1, modifiers=()):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        for m in modifiers:
            xtest.fake_input(self.d, X.KeyPress, self.keycode(m))
        xtest.fake_input(self.d, X.ButtonPress, button)
        xtest.fake_input(self.d, X.ButtonRelease, button)
        for m in reversed(modifiers):
            xtest.fake_input(self.d, X.KeyRelease, self.keycode(m))
        self.d.sync()

    def wait_for(self, matches, deadline, what):
        while True:
            event = xs.next_event(self.d, deadline)
            if event is None:
                raise RuntimeError(f"waited in vain for {what}")
            if event.type == self.owner_set and event.sub_code == xfixes.XFixesSetSelectionOwnerNotify:
                self.copies += 1
            if matches(event):
                return event

    def copied(self, count, deadline):
        """Waits for `count` copies by the program since the last call, reads
        the CLIPBOARD, and returns its text and how many copies there were
        until the program answered. The program handles keys and clicks in
        order but answers a clipboard request at once, so only a copy seen
        tells that the keys before it were handled."""
        while self.copies < count:
            self.wait_for(lambda e: self.copies >= count, deadline,
                          f"copy {self.copies + 1} of {count}")
        text = self.clipboard(deadline)
        copies, self.copies = self.copies, 0
        return text, copies

    def clipboard(self, deadline):
        """The CLIPBOARD's text as UTF8_STRING."""
        target = self.d.intern_atom("UTF8_STRING")
        prop = self.d.intern_atom("TARNWICK_TEST_CLIPBOARD")
        self.holder.convert_selection(self.clipboard_atom, target, prop, X.CurrentTime)
        self.d.flush()
        event = self.wait_for(lambda e: e.type == X.SelectionNotify and e.requestor == self.holder,
                              deadline, "the clipboard's text")
        if event.property == X.NONE:
            return None
        value = self.holder.get_full_property(prop, X.AnyPropertyType).value
        return value.decode("utf-8") if isinstance(value, bytes) else str(value)

    def wait_for_menu(self, deadline):
        """The next override-redirect window mapped: a popup menu."""
        return self.wait_for(lambda e: e.type == X.MapNotify and e.override, deadline,
                             "a menu").window

    def menus(self):
        count = 0
        for window in self.root.query_tree().children:
            try:
                attributes = window.get_attributes()
            except error.BadWindow:
                continue
            count += attributes.map_state == X.IsViewable and bool(attributes.override_redirect)
        return count

    def error_boxes(self):
        count = 0
        for window in self.root.query_tree().children:
            try:
                count += (window.get_attributes().map_state == X.IsViewable and
                          xs.window_name(self.d, window) == xs.TITLE)
            except error.BadWindow:
                continue
        return count

    def colour(self, x, y, width, height):
        """The commonest colour of the area: its background, whatever text is on it."""
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        pixels = [bytes(image.data[i:i + 3]) for i in range(0, len(image.data), 4)]
        return max(set(pixels), key=pixels.count)

    def ink(self, x, y, width, height):
        """The bounds, relative to x and y, of the pixels unlike the area's
        bottom-left corner, and the darkest grey among them (0 to 255)."""
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        stride = len(data) // height
        def pixel(px, py):
            return data[py * stride + 4 * px:py * stride + 4 * px + 3]
        background = pixel(1, height - 2)
        bounds = None
        darkest = 255
        for py in range(height):
            for px in range(width):
                value = pixel(px, py)
                if value == background:
                    continue
                darkest = min(darkest, max(value))
                bounds = (px, py, px, py) if bounds is None else (
                    min(bounds[0], px), min(bounds[1], py), max(bounds[2], px), max(bounds[3], py))
        return bounds, darkest


def start(desktop, program, folder, devices):
    process, log = xs.start_program(program, folder, devices)
    window, _ = xs.wait_for_caption(desktop.d, desktop.root, (xs.CAPTION,), xs.deadline())
    if window is None:
        process.kill()
        raise RuntimeError(f"no window captioned {xs.CAPTION!r}")
    # No window manager runs: give the window the focus as one would.
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    desktop.d.sync()
    return process, window, log


class List:
    """Points of UnloadedList on the screen. It stands at 1, 1 in the window
    (MainPanel's border), 112 * s high at the start; its rows are at least
    13 * s high."""

    def __init__(self, window, s):
        g = window.get_geometry()
        self.left, self.top, self.s = g.x + round(s), g.y + round(s), s
        self.width = g.width - round(100 * s)

    def row(self, row, x=40):
        return (self.left + round(x * self.s), self.top + round((6 + 14 * row) * self.s))

    def below_rows(self):
        return (self.left + round(40 * self.s), self.top + round(100 * self.s))


def use_the_list(desktop, s, window, failures):
    """Gestures and copies on the list of two devices, row 0 named, row 1 blank."""
    rows = List(window, s)
    deadline = xs.deadline()

    def expect_copies(what, count, expected):
        text, copies = desktop.copied(count, deadline)
        if (text, copies) != (expected, count):
            failures.append(f"{what}: {copies} copies, clipboard {text!r}; expected {count}, "
                            f"{expected!r}")

    # Row 0 is selected; the gestures that emptied the selection keep it.
    desktop.click(*rows.row(0))
    desktop.click(*rows.below_rows())
    desktop.click(*rows.row(0), modifiers=("Control_L",))
    desktop.key("space", "Control_L")
    desktop.key("c", "Control_L")
    expect_copies("Ctrl+C after the gestures", 1, LINES[0])

    for copy in range(3):
        desktop.key("c", "Control_L", "Shift_L")
    expect_copies("Ctrl+Shift+C on the named row", 3, SERIAL)
    # Nothing for the blank row: the one copy seen is Ctrl+C's.
    desktop.click(*rows.row(1))
    desktop.key("c", "Control_L", "Shift_L")
    desktop.key("c", "Control_L")
    expect_copies("Ctrl+Shift+C, then Ctrl+C on the blank row", 1, LINES[1])
    if desktop.error_boxes():
        failures.append("an error box is open")

    # The right button selects the row it is on before the menu opens. The
    # menu opens to the right of the pointer; the rows' first pixels stay seen.
    def looks_selected(row):
        x, y = rows.row(row, x=2)
        return desktop.colour(x, y - 2, round(30 * s), 4) != desktop.colour(*rows.below_rows(), 20, 4)

    desktop.click(*rows.row(0))
    desktop.click(*rows.row(1), button=3)
    desktop.wait_for_menu(deadline)
    if desktop.menus() != 1:
        failures.append(f"right button: {desktop.menus()} menus open")
    # The list may draw after the menu: look until it has, within the bound.
    while not looks_selected(1) and time.monotonic() < deadline:
        pass
    if not looks_selected(1) or looks_selected(0):
        failures.append("right button: the row it is on is not the one selected")


def open_menu_by_key(*keys):
    def use(desktop, s, window, failures):
        deadline = xs.deadline()
        desktop.click(*List(window, s).row(0))  # the list takes the focus
        desktop.key(*keys)
        desktop.wait_for_menu(deadline)
        if desktop.menus() != 1:
            failures.append(f"{'+'.join(keys)}: {desktop.menus()} menus open")
    return use


def check_empty_list(desktop, s, window, failures):
    g = window.get_geometry()
    # The list's inside, without its frame of at most 2 * s pixels.
    frame = round(2 * s) + 1
    x, y = g.x + round(s) + frame, g.y + round(s) + frame
    width, height = g.width - round(100 * s) - 2 * frame, round(112 * s) - 2 * frame
    # The window may be mapped before it has drawn: look until it has, within
    # the bound.
    deadline = xs.deadline()
    bounds, darkest = desktop.ink(x, y, width, height)
    while bounds is None and time.monotonic() < deadline:
        bounds, darkest = desktop.ink(x, y, width, height)
    if bounds is None:
        failures.append("empty list: nothing drawn")
        return
    left, right = bounds[0], width - 1 - bounds[2]
    above, below = bounds[1], height - 1 - bounds[3]
    if abs(left - right) > 3 or abs(above - below) > 3:
        failures.append(f"empty list: text at {bounds} of {width}x{height}, not centred")
    if darkest < 64:
        failures.append(f"empty list: drawn as dark as plain text ({darkest})")

    # Ctrl+C there raises the error box: the main window's child, which the
    # window manager keeps over it.
    desktop.click(x + width // 2, y + height // 2)
    desktop.key("c", "Control_L")
    box, _ = xs.wait_for_caption(desktop.d, desktop.root, (xs.TITLE,), xs.deadline())
    if box is None:
        failures.append("empty list: no error box on Ctrl+C")
        return
    parent = box.get_full_property(desktop.d.intern_atom("WM_TRANSIENT_FOR"), Xatom.WINDOW)
    if parent is None or parent.value[0] != window.id:
        failures.append(f"empty list: the error box is transient for {parent and parent.value}, "
                        f"not the main window {window.id}")
    # Return closes it once it has the keyboard, which a slow (sanitizer)
    # build gives it late: again until it has gone.
    deadline = xs.deadline()
    while desktop.error_boxes() and time.monotonic() < deadline:
        desktop.key("Return")
        time.sleep(0.2)
    if desktop.error_boxes():
        failures.append("empty list: the error box did not close on Return")


def main():
    program, probe = sys.argv[1], sys.argv[2]
    server, name = xs.start_server()
    failures = []
    try:
        os.environ["DISPLAY"] = name
        s = xs.scale_probe(probe)[0]
        desktop = Desktop(name)
        with tempfile.TemporaryDirectory() as folder:
            for devices, use, expected_calls in (
                    (xs.DEMO_DEVICES, use_the_list, xs.DEMO_RUN),
                    (xs.DEMO_DEVICES, open_menu_by_key("Menu"), xs.DEMO_RUN),
                    (xs.DEMO_DEVICES, open_menu_by_key("F10", "Shift_L"), xs.DEMO_RUN),
                    ("", check_empty_list, xs.NO_DEVICE_RUN)):
                process, window, log = start(desktop, program, folder, devices)
                try:
                    use(desktop, s, window, failures)
                except RuntimeError as failure:
                    failures.append(str(failure))
                finally:
                    xs.end_program(desktop.d, window, process, log, failures, "the run",
                                   expected_calls)
    finally:
        xs.stop_server(server)
    return xs.report(failures)


if __name__ == "__main__":
    sys.exit(main())
