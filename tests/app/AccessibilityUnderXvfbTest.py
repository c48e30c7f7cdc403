#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the real program on an X server and a session bus of its own, with a
real accessibility (AT-SPI) bus, and reads its controls as a screen reader
does: the lists "Device lines" and "Log", the push buttons "Redetect" and "Copy
to clipboard", and the device list's description, which is the empty list's
explanation while the list has no rows and empty once it has one. Checks the
library's call log of each run.

usage: AccessibilityUnderXvfbTest.py TARNWICK
"""
import os
import subprocess
import sys
import tempfile
import time

import xvfb_support as xs

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ACCESSIBLE = "org.a11y.atspi.Accessible"
NO_DEVICE = "No device found. Connect a device, then press Redetect."
CASES = [
    ("no device", "", NO_DEVICE, xs.NO_DEVICE_RUN),
    ("one device", "3 8613 1\n", "", ["GetDevices -> 00000008", "QueryDeviceInfo 3 -",
                                      "GenericVendorRead 3 A2 7 0 1"]),
]


def on_a_private_bus():
    """Runs this script again in a session bus of its own, whose runtime
    folder (where the accessibility bus puts its socket) is private too."""
    if os.environ.get("TARNWICK_TEST_PRIVATE_BUS"):
        return None
    xs.require("dbus-run-session", "dbus-bin")
    xs.require(BUS_LAUNCHER, "at-spi2-core")
    with tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ, TARNWICK_TEST_PRIVATE_BUS="1", XDG_RUNTIME_DIR=runtime)
        return subprocess.run(["dbus-run-session", "--", sys.executable, *sys.argv],
                              env=env).returncode


def main():
    from gi.repository import Gio, GLib
    from Xlib import X, display

    def call(bus, name, path, interface, method, args, reply):
        return bus.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                             Gio.DBusCallFlags.NONE, xs.BOUND_SECONDS * 1000, None).unpack()

    def controls(bus, name, path):
        """(role, name, description) of the accessible and all below it."""
        def text(what):
            return call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", (ACCESSIBLE, what)), "(v)")[0]
        found = [(call(bus, name, path, ACCESSIBLE, "GetRoleName", None, "(s)")[0],
                  text("Name"), text("Description"))]
        for child in call(bus, name, path, ACCESSIBLE, "GetChildren", None, "(a(so))")[0]:
            found += controls(bus, *child)
        return found

    program = sys.argv[1]
    failures = []
    server, name = xs.start_server()
    try:
        os.environ["DISPLAY"] = name
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                       None, "(s)")[0]
        a11y = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        d = display.Display(name)
        root = xs.watch_root(d, X.SubstructureNotifyMask)
        for case, devices, description, expected_calls in CASES:
            with tempfile.TemporaryDirectory() as folder:
                process, log = xs.start_program(program, folder, devices, session_bus=True,
                                                QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
                window = None
                try:
                    until = xs.deadline()
                    window, _ = xs.wait_for_caption(d, root, (xs.CAPTION,), until)
                    if window is None:
                        failures.append(f"{case}: no window")
                        continue
                    # The program joins the registry's children once its
                    # bridge is up: ask until it has, within the bound.
                    apps = []
                    while not apps and time.monotonic() < until:
                        apps = call(a11y, "org.a11y.atspi.Registry",
                                    "/org/a11y/atspi/accessible/root", ACCESSIBLE, "GetChildren",
                                    None, "(a(so))")[0]
                    seen = [c for app in apps for c in controls(a11y, *app)]
                    for wanted in (("list", "Device lines", description), ("list", "Log", ""),
                                   ("push button", "Redetect", ""),
                                   ("push button", "Copy to clipboard", "")):
                        if wanted not in seen:
                            failures.append(f"{case}: no {wanted} among {seen}")
                finally:
                    xs.end_program(d, window, process, log, failures, case, expected_calls)
    finally:
        xs.stop_server(server)
    return xs.report(failures)


if __name__ == "__main__":
    code = on_a_private_bus()
    sys.exit(main() if code is None else code)
