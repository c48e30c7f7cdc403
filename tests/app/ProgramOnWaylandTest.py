#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the real program, copied with the stand-in library and both keepers
into a folder of its own, on a compositor of its own (sway headless, or
Mutter nested in Xvfb; each with XWayland), as a native Wayland client and
through XWayland, and checks: the window maps with its app id; Ctrl+C and
Ctrl+Shift+C put the line and the serial alone on the clipboard; once the
window has closed and the program has ended, Wayland and X clients still
read the line, until another client copies: on sway served by the Wayland
keeper, which then ends; on Mutter, which keeps the line itself, with no
keeper started at all; nothing runs on when nothing was copied. On sway also:
the error box on the empty list is the main window's child; and, first of
all, that the check can fail: sway itself keeps no selection whose owner has
gone.

usage: ProgramOnWaylandTest.py sway|mutter TARNWICK LIBOSTREL X11_KEEPER WAYLAND_KEEPER
"""
import os
import re
import subprocess
import sys
import tempfile
import time

import wayland_support as ws
import xvfb_support as xs

CATALOGUE = b"[8002]\nNom=Z\xe4hler \x80\n"
LINE = "Zähler € (Device #0/SN: 0000 001F 2A3B 4C5D)"
SERIAL = "0000 001F 2A3B 4C5D"
# What the keeper gives for each type it offers: STRING is ISO-8859-1, and
# TEXT as the X11 keeper gives it.
KEPT = {"text/plain;charset=utf-8": LINE.encode(), "text/plain": LINE.encode(),
        "UTF8_STRING": LINE.encode(), "STRING": LINE.replace("€", "?").encode("latin-1"),
        "TEXT": LINE.replace("€", "?").encode("latin-1")}
OTHER = "another client's text"

# name, platform, copy before closing
CASES = [
    ("native Wayland", "wayland", True),
    ("XWayland", "xcb", True),
    ("native Wayland, nothing copied", "wayland", False),
    ("XWayland, nothing copied", "xcb", False),
]


def wait_until(check):
    until = xs.deadline()
    while time.monotonic() < until:
        if value := check():
            return value
        time.sleep(0.05)
    return None


def probe_can_fail(sway):
    """An owner that ends takes its selection with it on sway: what the
    keeper is there for."""
    owner = subprocess.Popen(sway.command(["wl-copy", "--foreground", OTHER]))
    failures = []
    if wait_until(lambda: sway.wayland_paste() == OTHER) is None:
        failures.append("probe: wl-copy's text never reached the clipboard")
    owner.kill()
    owner.wait()
    if sway.wayland_paste() is not None:
        failures.append(f"probe: {sway.wayland_paste()!r} left after its owner was killed")
    return failures


def program(sway, folder, platform, devices, **extra):
    """Starts the program as the session's user on `platform`, its devices
    file, call log and standard error (its `trace`, with the Wayland
    requests natively) in a folder that user may write."""
    data = os.path.join(os.path.dirname(folder), "data")
    os.makedirs(data, exist_ok=True)
    os.chmod(data, 0o777)
    env, log = xs.program_environment(data, devices)
    wanted = {k: env[k] for k in ("OSTREL_SIM_DEVICES", "OSTREL_SIM_LOG",
                                  "DBUS_SESSION_BUS_ADDRESS")}
    unset = ("DISPLAY", "XAUTHORITY") if platform == "wayland" else ()
    if platform == "wayland":
        extra["WAYLAND_DEBUG"] = "client"
    command = sway.command([os.path.join(folder, "Tarnwick")], unset=unset,
                           QT_QPA_PLATFORM=platform, **wanted, **extra)
    trace = os.path.join(data, "stderr")
    with open(trace, "w") as f:
        os.chmod(trace, 0o666)
        process = subprocess.Popen(command, stderr=f)
    process.trace = trace
    return process, log


def errors_of(process):
    """The program's own messages on standard error."""
    with open(process.trace) as f:
        return [line for line in f if line.startswith("Tarnwick")]


def shell_faults(name, window, platform):
    faults = []
    shell = "xdg_shell" if platform == "wayland" else "xwayland"
    if window["shell"] != shell:
        faults.append(f"{name}: the window is a {window['shell']} client, not {shell}")
    if platform == "wayland" and window["app_id"] != ws.APP_ID:
        faults.append(f"{name}: app id {window['app_id']!r}")
    return faults


def selections_set(process):
    """How often the native program has set the clipboard, by its trace."""
    with open(process.trace) as f:
        return len(re.findall(r"-> wl_data_device@\d+\.set_selection\(", f.read()))


def copy_keys(sway, process, platform, *keys):
    """Types keys that copy. Natively, it then waits for the program's own
    request: wl-paste on a compositor without data-control (Mutter) reads
    through a surface of its own that takes the keyboard, and a compositor
    refuses the selection of a client that has lost it, so reading before a
    slow (sanitized) program has set it would take its copy away."""
    before = selections_set(process) if platform == "wayland" else 0
    sway.keys(*keys)
    if platform == "wayland":
        wait_until(lambda: selections_set(process) > before)


def record_keeper_starts(folder):
    """Puts a script in the Wayland keeper's place that notes each start in a
    file and runs the keeper; returns the keeper's new path and that file's."""
    keeper = os.path.join(folder, "tarnwick-wayland-keeper")
    real = keeper + ".real"
    os.rename(keeper, real)
    starts = os.path.join(os.path.dirname(folder), "keeper-starts")
    with open(starts, "w"):
        os.chmod(starts, 0o666)
    with open(keeper, "w") as f:
        f.write(f"#!/bin/sh\necho started >>'{starts}'\nexec '{real}' \"$@\"\n")
    os.chmod(keeper, 0o755)
    return real, starts


def keeper_starts(starts):
    with open(starts) as f:
        return len(f.readlines())


def run_case(sway, folder, case, keeper, starts):
    name, platform, copy = case
    name = f"{type(sway).__name__}, {name}"
    failures = []
    started_before = keeper_starts(starts)
    process, _ = program(sway, folder, platform, xs.DEMO_DEVICES)
    try:
        window = sway.window_of(process, platform)
        if window is None:
            return [f"{name}: no window captioned {xs.CAPTION!r}"]
        failures += shell_faults(name, window, platform)
        if copy:
            copy_keys(sway, process, platform, "Tab", "ctrl+c")  # from the log to the list
            if wait_until(lambda: sway.wayland_paste() == LINE) is None:
                failures.append(f"{name}: Ctrl+C: clipboard {sway.wayland_paste()!r}")
            copy_keys(sway, process, platform, "ctrl+shift+c")
            if wait_until(lambda: sway.wayland_paste() == SERIAL) is None:
                failures.append(f"{name}: Ctrl+Shift+C: clipboard {sway.wayland_paste()!r}")
            copy_keys(sway, process, platform, "ctrl+c")
            wait_until(lambda: sway.wayland_paste() == LINE)
        sway.close(process)
        code = process.wait(timeout=xs.BOUND_SECONDS)
        errors = errors_of(process)
        if code != 0 or errors:
            failures.append(f"{name}: exit code {code}, standard error {errors!r}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()

    keepers = xs.processes_of(keeper)
    started = keeper_starts(starts) - started_before
    # Mutter keeps a selection itself and offers no data-control protocol:
    # no keeper starts there.
    wanted = 1 if copy and not isinstance(sway, ws.Mutter) else 0
    if started != wanted:
        failures.append(f"{name}: the Wayland keeper started {started} times, not {wanted}")
    if not copy:
        if keepers:
            failures.append(f"{name}: a keeper runs with nothing copied")
        return failures
    if len(keepers) != wanted:
        return failures + [f"{name}: {len(keepers)} keepers run after the copy"]
    for reader, paste in (("wl-paste", sway.wayland_paste), ("an X client", sway.x_paste)):
        if (got := paste()) != LINE:
            failures.append(f"{name}: after the program's end, {reader} reads {got!r}")
    if keepers:
        offered = sway.run(["wl-paste", "--list-types"]).stdout.decode().split("\n")[:-1]
        if offered != list(KEPT):
            failures.append(f"{name}: the keeper offers {offered}")
        for mime, expected in KEPT.items():
            if (got := sway.run(["wl-paste", "--no-newline", "--type", mime]).stdout) != expected:
                failures.append(f"{name}: the keeper gives {got!r} as {mime}")
    # wl-copy leaves a process of its own to serve the text: no pipes to it.
    subprocess.run(sway.command(["wl-copy", OTHER]), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=xs.BOUND_SECONDS)
    if keepers and not xs.wait_exit(keepers[0]):
        failures.append(f"{name}: the keeper runs on after another client copied")
    if (got := sway.wayland_paste()) != OTHER:
        failures.append(f"{name}: after another client copied, the clipboard holds {got!r}")
    return failures


def error_box_faults(sway, folder):
    """Ctrl+C on the empty list raises the error box: a child of the main
    window (xdg_toplevel.set_parent), which sway floats."""
    process, _ = program(sway, folder, "wayland", "")
    failures = []
    try:
        main = sway.wait_for_window(lambda w: w["pid"] == process.pid and w["name"] == xs.CAPTION)
        if main is None:
            return ["error box: no main window"]
        sway.keys("Tab", "ctrl+c")
        box = sway.wait_for_window(lambda w: w["pid"] == process.pid and w["name"] == xs.TITLE)
        if box is None:
            failures.append("error box: none on Ctrl+C over the empty list")
        elif not box["floating"]:
            failures.append("error box: tiled beside the window, not floating over it")
        sway.keys("Return")
        sway.close(process)
        process.wait(timeout=xs.BOUND_SECONDS)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    with open(process.trace) as f:
        trace = f.read()
    # The box's toplevel names the main window's toplevel as its parent.
    if box is not None and not re.search(r"xdg_toplevel@\d+\.set_parent\(xdg_toplevel@\d+\)", trace):
        failures.append("error box: no xdg_toplevel.set_parent to the main window")
    return failures


def main():
    compositor = {"sway": ws.Sway, "mutter": ws.Mutter}[sys.argv[1]]
    files = sys.argv[2:6]
    failures = []
    with tempfile.TemporaryDirectory() as base, compositor() as sway:
        os.chmod(base, 0o755)
        folder = ws.readable_copy(files, os.path.join(base, "program"))
        with open(os.path.join(folder, xs.CATALOGUE), "wb") as f:
            f.write(CATALOGUE)
        os.chmod(os.path.join(folder, xs.CATALOGUE), 0o644)
        keeper, starts = record_keeper_starts(folder)
        on_sway = compositor is ws.Sway
        if on_sway:
            failures += probe_can_fail(sway)
        for case in CASES:
            failures += run_case(sway, folder, case, keeper, starts)
        if on_sway:
            failures += error_box_faults(sway, folder)
    return xs.report(failures)


if __name__ == "__main__":
    sys.exit(main())
