#!/usr/bin/env python3
"""Runs the real program, copied with the stand-in library and the clipboard
keeper into a folder of its own, on an X server of its own and in a terminal
of its own, and checks what is left of a copy once its window has closed:
the keeper serving the same answers as the program did, through the closing
of the terminal, until another client takes the clipboard; nothing running
when nothing was copied or when another client took the clipboard first; and
the clipboard manager keeping the text, with no keeper, when one runs. The
library calls of every run are the same as without a copy.

usage: ProgramKeepsClipboardUnderXvfbTest.py TARNWICK LIBOSTREL KEEPER
"""
import fcntl
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import termios
import time

from Xlib import X, XK, display
from Xlib.ext import xfixes, xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ClipboardKeeperTest import (BOUND_SECONDS, client_pid, convert, owner,  # noqa: E402
                                 report, take_clipboard, test_window, wait_exit)
from ProgramFaultsUnderXvfbTest import close, start_server, wait_for_caption  # noqa: E402
from ProgramUnderXvfbTest import CAPTION, next_event  # noqa: E402

# A name in Windows-1252, as catalogues written on Windows have it: "ä" is in
# ISO-8859-1 as well, "€" (0x80) is not.
CATALOGUE = b"[8002]\nNom=Z\xe4hler \x80\n"
DEVICES = "0 8002 1F2A3B4C5D\n3 8613 1\n"
CALLS = ["GetDevices -> 00000009", "QueryDeviceInfo 0 -", "GetDeviceSerialNumber 0 -> 0",
         "QueryDeviceInfo 3 -", "GenericVendorRead 0 A2 7 0 1"]
LINE = "Zähler € (Device #0/SN: 0000 001F 2A3B 4C5D)"
ANSWERS = {"UTF8_STRING": ("UTF8_STRING", 8, LINE.encode()),
           "STRING": ("STRING", 8, LINE.replace("€", "?").encode("latin-1")),
           "TEXT": ("STRING", 8, LINE.replace("€", "?").encode("latin-1"))}
MANAGER = ["dbus-run-session", "--", "xfce4-clipman"]

# name, clipboard manager running, copy, another client takes the clipboard
# before the window closes
CASES = [
    ("copy, close", False, True, False),
    ("close without a copy", False, False, False),
    ("copy, another client takes the clipboard, close", False, True, True),
    ("copy, close, with a clipboard manager", True, True, False),
]


def press(d, *names):
    codes = [d.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def wait_for_owner(d, selection, accept):
    """The owner of `selection` once `accept` takes it, waiting on XFixes'
    owner-change events; None at the bound."""
    atom = d.intern_atom(selection)
    d.xfixes_select_selection_input(d.screen().root, atom, xfixes.XFixesSetSelectionOwnerNotifyMask)
    d.sync()
    deadline = time.monotonic() + BOUND_SECONDS
    while True:
        current = d.get_selection_owner(atom)
        if current and accept(current):
            return current
        if next_event(d, deadline) is None:
            return None


def keepers(path):
    """The processes that run the keeper at `path`."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == path:
                found.append(int(entry))
        except OSError:  # gone, or not ours to read
            pass
    return found


def same_client(d, a, b):
    mask = d.display.info.resource_id_mask
    return (a.id & ~mask) == (b.id & ~mask)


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
    kept = owner(d)
    pid = client_pid(d, kept) if kept else None
    if pid is None or os.readlink(f"/proc/{pid}/exe") != keeper:
        return [f"{name}: the clipboard's owner {kept} is not the keeper"]
    maps = open(f"/proc/{pid}/maps").read()
    for library in ("libOSTREL", "libQt6"):
        if library in maps:
            failures.append(f"{name}: the keeper holds {library}")
    status = open(f"/proc/{pid}/status").read()
    print(f"keeper {[line for line in status.splitlines() if line.startswith('VmRSS')]}")

    requestor = test_window(d)
    after = {target: convert(d, requestor, target) for target in ANSWERS}
    if after != ANSWERS:
        failures.append(f"{name}: the keeper gives {after}")
    terminal.close()
    read = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          timeout=BOUND_SECONDS)
    if read.stdout != LINE.encode():
        failures.append(f"{name}: xclip reads {read.stdout!r} once the terminal has closed")

    take_clipboard(d, requestor)
    if not wait_exit(pid):
        failures.append(f"{name}: the keeper runs on after another client took the clipboard")
    return failures


def run_case(d, root, files, case):
    name, manager, copy, taken = case
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        program_folder = os.path.join(folder, "program")
        os.mkdir(program_folder)
        for path in files:
            shutil.copy2(path, program_folder)
        with open(os.path.join(program_folder, "Tarnwick PID.ini"), "wb") as f:
            f.write(CATALOGUE)
        keeper = os.path.join(program_folder, os.path.basename(files[2]))
        devices = os.path.join(folder, "devices")
        log = os.path.join(folder, "calls.log")
        with open(devices, "w") as f:
            f.write(DEVICES)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/tarnwick-test-bus",
                   OSTREL_SIM_DEVICES=devices, OSTREL_SIM_LOG=log, XDG_RUNTIME_DIR=runtime)
        env.pop("OSTREL_SIM_DELAY_MS", None)

        manager_process = None
        if manager:
            manager_env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=folder)
            manager_process = subprocess.Popen(MANAGER, env=manager_env, cwd=folder,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, start_new_session=True)
            if wait_for_owner(d, "CLIPBOARD_MANAGER", lambda _: True) is None:
                failures.append(f"{name}: the clipboard manager did not start")
        terminal = Terminal([os.path.join(program_folder, os.path.basename(files[0]))], env, folder)
        process = terminal.process
        try:
            window, _ = wait_for_caption(d, root, (CAPTION,), time.monotonic() + BOUND_SECONDS)
            if window is None:
                return failures + [f"{name}: no window captioned {CAPTION!r}"]
            if copy:
                window.set_input_focus(X.RevertToParent, X.CurrentTime)
                press(d, "Tab")  # from the log to the device list
                press(d, "Control_L", "c")
                if wait_for_owner(d, "CLIPBOARD", lambda w: client_pid(d, w) == process.pid) is None:
                    return failures + [f"{name}: the copy did not reach the clipboard"]
                requestor = test_window(d)
                before = {target: convert(d, requestor, target) for target in ANSWERS}
                # Only the bytes: Qt gives TEXT the type TEXT, which ICCCM
                # leaves to the encoding (the keeper says STRING).
                if {t: a and a[1:] for t, a in before.items()} != {
                        t: a[1:] for t, a in ANSWERS.items()}:
                    failures.append(f"{name}: the program gives {before}")
            if taken:
                take_clipboard(d, test_window(d))
            taker = owner(d)

            close(d, window)
            code = process.wait(timeout=BOUND_SECONDS)
            if code != 0:
                failures.append(f"{name}: exit code {code}")

            if copy and not taken and not manager:
                failures += kept_text_faults(d, name, keeper, terminal)
            elif keepers(keeper):
                failures.append(f"{name}: a keeper runs")
            if taken and owner(d) != taker:
                failures.append(f"{name}: the clipboard went from {taker} to {owner(d)}")
            if manager:
                manager_window = d.get_selection_owner(d.intern_atom("CLIPBOARD_MANAGER"))
                kept = owner(d)
                if not kept or not manager_window or not same_client(d, kept, manager_window):
                    failures.append(f"{name}: the clipboard's owner {kept} is not the manager")
                read = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                                      capture_output=True, timeout=BOUND_SECONDS)
                if read.stdout != LINE.encode():
                    failures.append(f"{name}: xclip reads {read.stdout!r} from the manager")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            terminal.close()
            if b"Tarnwick:" in terminal.output:
                failures.append(f"{name}: the program says {terminal.output!r}")
            if manager_process is not None:
                os.killpg(manager_process.pid, 15)
                manager_process.wait(timeout=BOUND_SECONDS)
        calls = open(log).read().splitlines()
        if calls != CALLS:
            failures.append(f"{name}: calls {calls}, expected {CALLS}")
    return failures


def main():
    files = sys.argv[1:4]
    if shutil.which(MANAGER[2]) is None:
        print(f"FAIL: {MANAGER[2]} is not installed (Debian package xfce4-clipman)",
              file=sys.stderr)
        return 1
    server, name = start_server()
    failures = []
    try:
        os.environ["DISPLAY"] = name
        d = display.Display(name)
        d.xfixes_query_version()
        root = d.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask | X.PropertyChangeMask)
        d.sync()
        for case in CASES:
            failures += run_case(d, root, files, case)
    finally:
        server.terminate()
        server.wait()
    return report(failures)


if __name__ == "__main__":
    sys.exit(main())
