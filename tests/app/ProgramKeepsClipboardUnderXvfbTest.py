#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the real program, copied with the stand-in library and the clipboard
keeper into a folder of its own, on an X server of its own and in a terminal
of its own, and checks what is left of a copy once its window has closed:
the keeper serving the same answers as the program did, through the closing
of the terminal, until another client takes the clipboard; nothing running
when nothing was copied or when another client took the clipboard first; and
a clipboard manager keeping the text, with no keeper, when one runs: Debian's
xfce4-clipman, which copies each new clipboard text for itself, and one of the
test's own that waits for the program to hand the text over (SAVE_TARGETS).
The library calls of every run are the same as without a copy.

usage: ProgramKeepsClipboardUnderXvfbTest.py TARNWICK LIBOSTREL KEEPER
       ProgramKeepsClipboardUnderXvfbTest.py --save-targets-manager
"""
import fcntl
import os
import pty
import queue
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

from Xlib import X, XK, display, error, protocol
from Xlib.ext import record, xfixes, xtest

import xvfb_support as xs

# A name in Windows-1252, as catalogues written on Windows have it: "ä" is in
# ISO-8859-1 as well, "€" (0x80) is not.
CATALOGUE = b"[8002]\nNom=Z\xe4hler \x80\n"
LINE = "Zähler € (Device #0/SN: 0000 001F 2A3B 4C5D)"
ANSWERS = {"UTF8_STRING": ("UTF8_STRING", 8, LINE.encode()),
           "STRING": ("STRING", 8, LINE.replace("€", "?").encode("latin-1")),
           "TEXT": ("STRING", 8, LINE.replace("€", "?").encode("latin-1"))}
XFCE4_CLIPMAN = ["dbus-run-session", "--", "xfce4-clipman"]
SAVE_TARGETS_MANAGER = [sys.executable, os.path.abspath(__file__), "--save-targets-manager"]

MISSING_KEEPER = b"Tarnwick: Cannot start "

# name, clipboard manager (None or its command), copy, another client takes
# the clipboard before the window closes, keeper beside the program
CASES = [
    ("copy, close", None, True, False, True),
    ("close without a copy", None, False, False, True),
    ("copy, another client takes the clipboard, close", None, True, True, True),
    ("copy, close, with xfce4-clipman", XFCE4_CLIPMAN, True, False, True),
    ("copy, close, with a SAVE_TARGETS manager", SAVE_TARGETS_MANAGER, True, False, True),
    ("copy, close, no keeper beside the program", None, True, False, False),
]


def save_targets_manager():
    """A clipboard manager as freedesktop.org's clipboard-manager convention
    has it, and no more: asked for SAVE_TARGETS, it fetches UTF8_STRING,
    takes CLIPBOARD, answers, and says on standard output what it saved."""
    d = display.Display()
    window = xs.test_window(d)
    atom = d.intern_atom
    window.set_selection_owner(atom("CLIPBOARD_MANAGER"), xs.server_time(d, window))
    d.sync()
    saved, asked = None, None
    while True:
        event = d.next_event()
        if event.type == X.SelectionRequest:
            target = d.get_atom_name(event.target)
            prop = event.property
            if event.selection == atom("CLIPBOARD_MANAGER") and target == "SAVE_TARGETS":
                asked = event
                window.convert_selection(atom("CLIPBOARD"), atom("UTF8_STRING"), atom("_SAVED"),
                                         event.time)
                prop = None
            elif event.selection == atom("CLIPBOARD") and saved is not None and target == "UTF8_STRING":
                event.requestor.change_property(prop, atom("UTF8_STRING"), 8, saved)
            else:
                prop = X.NONE
            if prop is not None:
                event.requestor.send_event(protocol.event.SelectionNotify(
                    time=event.time, requestor=event.requestor, selection=event.selection,
                    target=event.target, property=prop))
        elif event.type == X.SelectionNotify and asked is not None and event.property:
            saved = window.get_full_property(atom("_SAVED"), X.AnyPropertyType).value
            window.set_selection_owner(atom("CLIPBOARD"), asked.time)
            asked.requestor.change_property(asked.property, atom("NULL"), 32, [])
            asked.requestor.send_event(protocol.event.SelectionNotify(
                time=asked.time, requestor=asked.requestor, selection=asked.selection,
                target=asked.target, property=asked.property))
            print("saved", saved.decode(), flush=True)
        d.flush()


def press(d, *names):
    codes = [d.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def wait_for_owner(d, selection, accept):
    """Whether `accept` takes the owner of `selection` (a window, or 0 for
    none) within the bound, waiting on XFixes' owner-change events."""
    atom = d.intern_atom(selection)
    mask = (xfixes.XFixesSetSelectionOwnerNotifyMask | xfixes.XFixesSelectionWindowDestroyNotifyMask
            | xfixes.XFixesSelectionClientCloseNotifyMask)
    d.xfixes_select_selection_input(d.screen().root, atom, mask)
    d.sync()
    until = xs.deadline()
    while not accept(d.get_selection_owner(atom)):
        if xs.next_event(d, until) is None:
            return False
    return True


def started_by(d, window, process):
    """Whether `window` is a window of `process` or of one it started."""
    pid = xs.client_pid(d, window) if window else None
    try:
        return pid is not None and os.getpgid(pid) == process.pid
    except ProcessLookupError:
        return False


CHANGE_PROPERTY = 18  # the core request's opcode


class PropertyWrites:
    """Every ChangeProperty request that any client makes, as the server's
    RECORD extension reports it: (window, bytes) in a queue. A selection
    owner hands its text over by writing it into the requestor's property,
    so this shows when a clipboard manager has been given the text."""

    def __init__(self, name):
        self.writes = queue.Queue()
        control, self.data = display.Display(name), display.Display(name)
        self.context = control.record_create_context(0, [record.AllClients], [{
            "core_requests": (CHANGE_PROPERTY, CHANGE_PROPERTY), "core_replies": (0, 0),
            "ext_requests": (0, 0, 0, 0), "ext_replies": (0, 0, 0, 0), "delivered_events": (0, 0),
            "device_events": (0, 0), "errors": (0, 0), "client_started": False,
            "client_died": False}])
        control.sync()
        threading.Thread(target=self.record, daemon=True).start()

    def record(self):
        try:
            self.data.record_enable_context(self.context, self.got)
        except (error.ConnectionClosedError, OSError):  # the server has gone
            pass

    def got(self, reply):
        if reply.category != record.FromClient:
            return
        data = reply.data
        while len(data) >= 24:
            units, window = struct.unpack_from("=HI", data, 2)
            if units == 0:  # a big request; a text of a line is never one
                break
            count = struct.unpack_from("=I", data, 20)[0]
            self.writes.put((window, bytes(data[24:24 + count])))
            data = data[4 * units:]

    def clear(self):
        while not self.writes.empty():
            self.writes.get()

    def wait_for(self, accept):
        """Whether a write that `accept(window, bytes)` takes comes within the bound."""
        until = xs.deadline()
        while True:
            try:
                write = self.writes.get(timeout=max(0, until - time.monotonic()))
            except queue.Empty:
                return False
            if accept(*write):
                return True


class Terminal:
    """A new pseudo-terminal that a started command has as its controlling
    terminal, as a shell in a terminal window would."""

    def __init__(self, command, env, cwd):
        self.master, slave = pty.openpty()
        self.output = b""

        def take_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(command, env=env, cwd=cwd, stdin=slave, stdout=slave,
                                        stderr=slave, start_new_session=True,
                                        preexec_fn=take_terminal)
        os.close(slave)

    def close(self):
        """Closes the terminal, as closing its window does, keeping what was
        written to it."""
        if self.master is None:
            return
        while True:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # EIO: nobody holds the terminal any more
                break
            if not chunk:
                break
            self.output += chunk
        os.close(self.master)
        self.master = None


def kept_text_faults(d, name, keeper, terminal):
    """With the keeper serving: the same text as the program's, through
    the closing of the terminal, until another client takes the clipboard."""
    failures = []
    kept = xs.owner(d)
    pid = xs.client_pid(d, kept) if kept else None
    if pid is None or os.readlink(f"/proc/{pid}/exe") != keeper:
        return [f"{name}: the clipboard's owner {kept} is not the keeper"]
    maps = open(f"/proc/{pid}/maps").read()
    for library in ("libOSTREL", "libQt6"):
        if library in maps:
            failures.append(f"{name}: the keeper holds {library}")
    status = open(f"/proc/{pid}/status").read()
    print(f"keeper {[line for line in status.splitlines() if line.startswith('VmRSS')]}")

    requestor = xs.test_window(d)
    after = {target: xs.convert(d, requestor, target) for target in ANSWERS}
    if after != ANSWERS:
        failures.append(f"{name}: the keeper gives {after}")
    terminal.close()
    read = xs.xclip_clipboard()
    if read != LINE.encode():
        failures.append(f"{name}: xclip reads {read!r} once the terminal has closed")

    xs.take_clipboard(d, requestor)
    if not xs.wait_exit(pid):
        failures.append(f"{name}: the keeper runs on after another client took the clipboard")
    return failures


def run_case(d, root, writes, files, case):
    name, manager, copy, taken, with_keeper = case
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        program_folder = os.path.join(folder, "program")
        os.mkdir(program_folder)
        for path in files if with_keeper else files[:2]:
            shutil.copy2(path, program_folder)
        with open(os.path.join(program_folder, "Tarnwick PID.ini"), "wb") as f:
            f.write(CATALOGUE)
        keeper = os.path.join(program_folder, os.path.basename(files[2]))
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        env, log = xs.program_environment(folder, xs.DEMO_DEVICES, XDG_RUNTIME_DIR=runtime)

        manager_process = None
        if manager:
            manager_env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=folder)
            manager_process = subprocess.Popen(manager, env=manager_env, cwd=folder,
                                               stdout=subprocess.PIPE,
                                               stderr=subprocess.DEVNULL, start_new_session=True)
            if not wait_for_owner(d, "CLIPBOARD_MANAGER",
                                  lambda w: started_by(d, w, manager_process)):
                failures.append(f"{name}: the clipboard manager did not start")
        writes.clear()
        terminal = Terminal([os.path.join(program_folder, os.path.basename(files[0]))], env, folder)
        process = terminal.process
        try:
            window, _ = xs.wait_for_caption(d, root, (xs.CAPTION,), xs.deadline())
            if window is None:
                return failures + [f"{name}: no window captioned {xs.CAPTION!r}"]
            if copy:
                window.set_input_focus(X.RevertToParent, X.CurrentTime)
                press(d, "Tab")  # from the log to the device list
                press(d, "Control_L", "c")
                if not wait_for_owner(d, "CLIPBOARD", lambda w: w and xs.client_pid(d, w) == process.pid):
                    return failures + [f"{name}: the copy did not reach the clipboard"]
                requestor = xs.test_window(d)
                before = {target: xs.convert(d, requestor, target) for target in ANSWERS}
                # Only the bytes: Qt gives TEXT the type TEXT, which ICCCM
                # leaves to the encoding (the keeper says STRING).
                if {t: a and a[1:] for t, a in before.items()} != {
                        t: a[1:] for t, a in ANSWERS.items()}:
                    failures.append(f"{name}: the program gives {before}")
                # xfce4-clipman fetches each new clipboard text for itself, in
                # its own time; closing before it has would test nothing.
                if manager is XFCE4_CLIPMAN and not writes.wait_for(
                        lambda window, data: data in (ANSWERS["UTF8_STRING"][2],
                                                      ANSWERS["STRING"][2]) and started_by(
                            d, d.create_resource_object("window", window), manager_process)):
                    failures.append(f"{name}: the clipboard manager never fetched the text")
            if taken:
                xs.take_clipboard(d, xs.test_window(d))
            taker = xs.owner(d)

            xs.close(d, window)
            code = process.wait(timeout=xs.BOUND_SECONDS)
            if code != 0:
                failures.append(f"{name}: exit code {code}")

            if copy and not taken and not manager and with_keeper:
                failures += kept_text_faults(d, name, keeper, terminal)
            elif xs.processes_of(keeper):
                failures.append(f"{name}: a keeper runs")
            if taken and xs.owner(d) != taker:
                failures.append(f"{name}: the clipboard went from {taker} to {xs.owner(d)}")
            # A manager may take the clipboard only once the program has gone.
            if manager and not wait_for_owner(d, "CLIPBOARD",
                                              lambda w: started_by(d, w, manager_process)):
                failures.append(f"{name}: the clipboard's owner {xs.owner(d)} is not the manager")
            if manager:
                read = xs.xclip_clipboard()
                if read != LINE.encode():
                    failures.append(f"{name}: xclip reads {read!r} from the manager")
                if manager is SAVE_TARGETS_MANAGER:
                    said = ""
                    if select.select([manager_process.stdout], [], [], xs.BOUND_SECONDS)[0]:
                        said = manager_process.stdout.readline().decode()
                    if said != f"saved {LINE}\n":
                        failures.append(f"{name}: the manager says {said!r}")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            terminal.close()
            # The program says why the copy goes with it, and only then.
            if (b"Tarnwick:" in terminal.output) != (not with_keeper) or (
                    not with_keeper and MISSING_KEEPER not in terminal.output):
                failures.append(f"{name}: the program says {terminal.output!r}")
            elif process.returncode != 0:  # such as a sanitizer's report
                failures.append(f"{name}: the program wrote {terminal.output[-16000:]!r}")
            if manager_process is not None:
                os.killpg(manager_process.pid, 15)
                manager_process.wait(timeout=xs.BOUND_SECONDS)
                if not wait_for_owner(d, "CLIPBOARD_MANAGER", lambda w: not w):
                    failures.append(f"{name}: the clipboard manager does not end")
        calls = xs.read_calls(log)
        if calls != xs.DEMO_RUN:
            failures.append(f"{name}: calls {calls}, expected {xs.DEMO_RUN}")
    return failures


def main():
    if sys.argv[1] == "--save-targets-manager":
        return save_targets_manager()
    files = sys.argv[1:4]
    xs.require(XFCE4_CLIPMAN[2], "xfce4-clipman")
    xs.require("xclip", "xclip")
    server, name = xs.start_server()
    failures = []
    try:
        os.environ["DISPLAY"] = name
        d = display.Display(name)
        d.xfixes_query_version()
        root = xs.watch_root(d)
        writes = PropertyWrites(name)
        for case in CASES:
            failures += run_case(d, root, writes, files, case)
    finally:
        xs.stop_server(server)
    return xs.report(failures)


if __name__ == "__main__":
    sys.exit(main())
