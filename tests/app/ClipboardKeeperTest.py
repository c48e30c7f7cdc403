#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the clipboard keeper alone on an X server of its own: the test owns
CLIPBOARD, starts the keeper with the text on a socket, and checks that it
takes the selection over, answers each target as ICCCM says, leaves its
terminal, exits once another client takes the selection, refuses to take over
from anyone but the owner it was given, and exits when the X server goes away.

usage: ClipboardKeeperTest.py KEEPER
Its helpers also serve ProgramKeepsClipboardUnderXvfbTest.py.
"""
import os
import select
import signal
import socket
import subprocess
import sys
import time

from Xlib import X, Xatom, display
from Xlib.ext import res

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ProgramFaultsUnderXvfbTest import start_server  # noqa: E402
from ProgramUnderXvfbTest import next_event  # noqa: E402

BOUND_SECONDS = 10
UTF8 = "Zähler € (Device #0/SN: 0000 001F 2A3B 4C5D)".encode()
LATIN1 = "Zähler ? (Device #0/SN: 0000 001F 2A3B 4C5D)".encode("latin-1")


def atom_name(d, atom):
    return d.get_atom_name(atom) if atom != X.NONE else None


def convert(d, requestor, target, when=X.CurrentTime, property="_TARNWICK_TEST"):
    """Asks the CLIPBOARD owner for `target` into `requestor`'s property and
    waits for its answer: (type name, format, value), or None on refusal."""
    prop = d.intern_atom(property) if property else X.NONE
    requestor.convert_selection(d.intern_atom("CLIPBOARD"), d.intern_atom(target), prop, when)
    d.flush()
    deadline = time_limit()
    while True:
        event = next_event(d, deadline)
        if event is None:
            raise RuntimeError(f"no answer to {target}")
        if event.type == X.SelectionNotify and event.requestor == requestor:
            break
    if event.property == X.NONE:
        return None
    # An obsolete requestor names no property: the answer comes in the
    # property named after the target.
    got = requestor.get_full_property(event.property, X.AnyPropertyType)
    requestor.delete_property(event.property)
    value = got.value if got.format == 8 else list(got.value)
    if got.format == 32 and atom_name(d, got.property_type) == "ATOM":
        value = [atom_name(d, a) for a in value]
    return atom_name(d, got.property_type), got.format, value


def time_limit():
    return time.monotonic() + BOUND_SECONDS


def server_time(d, window):
    """A timestamp from the server, by a zero-length property change."""
    window.change_property(d.intern_atom("_TARNWICK_TIME"), Xatom.STRING, 8, b"", X.PropModeAppend)
    d.flush()
    deadline = time_limit()
    while True:
        event = next_event(d, deadline)
        if event is None:
            raise RuntimeError("no PropertyNotify")
        if event.type == X.PropertyNotify and event.window == window:
            return event.time


def test_window(d):
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly,
                                           X.CopyFromParent, event_mask=X.PropertyChangeMask)
    d.sync()
    return window


def take_clipboard(d, window):
    """Makes `window` the CLIPBOARD owner, as a program's copy does."""
    clipboard = d.intern_atom("CLIPBOARD")
    window.set_selection_owner(clipboard, server_time(d, window))
    d.sync()
    if d.get_selection_owner(clipboard) != window:
        raise RuntimeError("the test cannot own CLIPBOARD")


def owner(d):
    return d.get_selection_owner(d.intern_atom("CLIPBOARD"))


def client_pid(d, window):
    """The process of the X client that made `window`, as the server knows it."""
    ids = d.res_query_client_ids([{"client": window.id, "mask": res.LocalClientPIDMask}]).ids
    return ids[0].value[0] if ids else None


def wait_exit(pid):
    """True once process `pid` has ended, false if it still runs at the bound."""
    try:
        handle = os.pidfd_open(pid)
    except ProcessLookupError:
        return True
    try:
        return bool(select.select([handle], [], [], BOUND_SECONDS)[0])
    finally:
        os.close(handle)


def detachment_faults(pid):
    """What ties process `pid` to the terminal that started its program."""
    faults = []
    if os.getsid(pid) != pid:
        faults.append("not in a session of its own")
    status = dict(line.split(":\t", 1) for line in open(f"/proc/{pid}/status").read().splitlines())
    if not int(status["SigIgn"], 16) & 1 << (signal.SIGHUP - 1):
        faults.append("SIGHUP not ignored")
    for fd in (0, 1, 2):
        target = os.readlink(f"/proc/{pid}/fd/{fd}")
        if target != "/dev/null":
            faults.append(f"fd {fd} is {target}")
    return faults


def window_faults(d, window):
    """What would let the keeper's window show or take the focus."""
    attributes = window.get_attributes()
    faults = []
    if attributes.win_class != X.InputOnly:
        faults.append("window not InputOnly")
    if attributes.map_state != X.IsUnmapped:
        faults.append("window mapped")
    return faults


def start_keeper(keeper, owner_window, payload):
    ours, theirs = socket.socketpair()
    process = subprocess.Popen([keeper, str(owner_window.id)], stdin=theirs,
                               stderr=subprocess.PIPE)
    theirs.close()
    ours.sendall(payload)
    ours.shutdown(socket.SHUT_WR)
    ours.settimeout(BOUND_SECONDS)
    word = ours.recv(1)
    ours.close()
    return process, word


def text_payload(utf8, latin1):
    return f"{len(utf8)} {len(latin1)}\n".encode() + utf8 + latin1


def main():
    keeper = sys.argv[1]
    failures = []
    server, name = start_server()
    os.environ["DISPLAY"] = name
    try:
        d = display.Display(name)
        program = test_window(d)
        requestor = test_window(d)

        # Malformed input: the keeper says why and takes nothing.
        take_clipboard(d, program)
        for payload in (b"12 3\nshort", b"no header", text_payload(b"x" * 70000, b"x")):
            process, word = start_keeper(keeper, program, payload)
            code = process.wait(timeout=BOUND_SECONDS)
            message = process.stderr.read().decode()
            if word or code != 1 or not message.startswith("tarnwick-clipboard-keeper: "):
                failures.append(f"input {payload[:16]!r}: word {word!r}, exit {code}, {message!r}")
        if owner(d) != program:
            failures.append("malformed input: the clipboard changed hands")

        # The owner has changed since the program's copy: nothing is taken.
        other = test_window(d)
        process, word = start_keeper(keeper, other, text_payload(UTF8, LATIN1))
        code = process.wait(timeout=BOUND_SECONDS)
        if word or code != 0 or owner(d) != program:
            failures.append(f"owner changed: word {word!r}, exit {code}, owner {owner(d)}")

        process, word = start_keeper(keeper, program, text_payload(UTF8, LATIN1))
        if word != b"K":
            failures.append(f"no word from the keeper: {word!r}")
        since = server_time(d, requestor)
        kept = owner(d)
        if not kept or kept == program or client_pid(d, kept) != process.pid:
            failures.append(f"owner {kept} is not the keeper's")
        failures += window_faults(d, kept) + detachment_faults(process.pid)

        # target, time of the request, property, expected answer
        answers = [
            ("TARGETS", X.CurrentTime, "P", ("ATOM", 32, ["TARGETS", "TIMESTAMP", "UTF8_STRING",
                                                          "STRING", "TEXT"])),
            ("UTF8_STRING", X.CurrentTime, "P", ("UTF8_STRING", 8, UTF8)),
            ("STRING", X.CurrentTime, "P", ("STRING", 8, LATIN1)),
            ("TEXT", X.CurrentTime, "P", ("STRING", 8, LATIN1)),
            ("UTF8_STRING", since, "P", ("UTF8_STRING", 8, UTF8)),
            ("UTF8_STRING", X.CurrentTime, None, ("UTF8_STRING", 8, UTF8)),
            ("UTF8_STRING", 1, "P", None),  # before the keeper owned the selection
            ("MULTIPLE", X.CurrentTime, "P", None),
            ("text/html", X.CurrentTime, "P", None),
            ("PIXMAP", X.CurrentTime, "P", None),
        ]
        for target, when, prop, expected in answers:
            got = convert(d, requestor, target, when, prop)
            if got != expected:
                failures.append(f"{target} at {when} into {prop}: {got}, expected {expected}")
        got = convert(d, requestor, "TIMESTAMP")
        if got is None or got[:2] != ("INTEGER", 32) or not 0 < got[2][0] <= since:
            failures.append(f"TIMESTAMP: {got}, taken before {since}")
        read = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                              timeout=BOUND_SECONDS)
        if read.stdout != UTF8:
            failures.append(f"xclip reads {read.stdout!r}")

        # Another client takes the clipboard: the keeper has nothing left to do.
        take_clipboard(d, other)
        if not wait_exit(process.pid) or process.wait(timeout=BOUND_SECONDS) != 0:
            failures.append("the keeper runs on after losing the clipboard")

        # The X server goes away under a keeper that still owns the selection.
        take_clipboard(d, program)
        process, word = start_keeper(keeper, program, text_payload(UTF8, LATIN1))
        if word != b"K":
            failures.append(f"second keeper: word {word!r}")
        d.close()
        server.terminate()
        server.wait(timeout=BOUND_SECONDS)
        if not wait_exit(process.pid):
            failures.append("the keeper runs on after the X server has gone")
    finally:
        if server.poll() is None:
            server.terminate()
            server.wait()

    return report(failures)


def report(failures):
    """Prints the failures; the exit code for them."""
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
