#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the clipboard keeper alone on an X server of its own: the test owns
CLIPBOARD, starts the keeper with the text on a socket, and checks that it
takes the selection over, answers each target as ICCCM says (MULTIPLE too),
leaves its terminal, stays on a SelectionClear that another client sends,
exits once another client takes the selection, refuses to take over from
anyone but the owner it was given, and exits when the X server goes away.

usage: ClipboardKeeperTest.py KEEPER
"""
import os
import signal
import socket
import subprocess
import sys

from Xlib import X, display, protocol

import xvfb_support as xs

UTF8 = "Zähler € (Device #0/SN: 0000 001F 2A3B 4C5D)".encode()
LATIN1 = "Zähler ? (Device #0/SN: 0000 001F 2A3B 4C5D)".encode("latin-1")
TARGETS = ["TARGETS", "MULTIPLE", "TIMESTAMP", "UTF8_STRING", "STRING", "TEXT", "text/plain"]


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
    ours.settimeout(xs.BOUND_SECONDS)
    word = ours.recv(1)
    ours.close()
    return process, word


def convert_multiple(d, requestor, pairs):
    """Asks the CLIPBOARD owner for MULTIPLE, `pairs` of a target and a
    property: for each pair the answer as `xs.convert` gives it (None for a
    refused one), or None if the whole request is refused."""
    prop = d.intern_atom("_TARNWICK_MULTIPLE")
    atoms = [d.intern_atom(name) for pair in pairs for name in pair]
    requestor.change_property(prop, d.intern_atom("ATOM_PAIR"), 32, atoms)
    requestor.convert_selection(d.intern_atom("CLIPBOARD"), d.intern_atom("MULTIPLE"), prop,
                                X.CurrentTime)
    d.flush()
    until = xs.deadline()
    while True:
        event = xs.next_event(d, until)
        if event is None:
            raise RuntimeError("no answer to MULTIPLE")
        if event.type == X.SelectionNotify and event.requestor == requestor:
            break
    if event.property == X.NONE:
        return None
    answered = list(requestor.get_full_property(prop, X.AnyPropertyType).value)
    requestor.delete_property(prop)
    answers = []
    for (target, name), given in zip(pairs, answered[1::2]):
        if given == X.NONE:
            answers.append(None)
            continue
        got = requestor.get_full_property(given, X.AnyPropertyType)
        requestor.delete_property(given)
        value = got.value if got.format == 8 else [xs.atom_name(d, a) for a in got.value]
        answers.append((xs.atom_name(d, got.property_type), got.format, value))
    return answers


def text_payload(utf8, latin1):
    return f"{len(utf8)} {len(latin1)}\n".encode() + utf8 + latin1


def main():
    keeper = sys.argv[1]
    failures = []
    xs.require("xclip", "xclip")
    server, name = xs.start_server()
    os.environ["DISPLAY"] = name
    try:
        d = display.Display(name)
        program = xs.test_window(d)
        requestor = xs.test_window(d)

        # Malformed input: the keeper says why and takes nothing.
        xs.take_clipboard(d, program)
        for payload in (b"12 3\nshort", b"no header", text_payload(b"x" * 70000, b"x")):
            process, word = start_keeper(keeper, program, payload)
            code = process.wait(timeout=xs.BOUND_SECONDS)
            message = process.stderr.read().decode()
            if word or code != 1 or not message.startswith("tarnwick-clipboard-keeper: "):
                failures.append(f"input {payload[:16]!r}: word {word!r}, exit {code}, {message!r}")
        if xs.owner(d) != program:
            failures.append("malformed input: the clipboard changed hands")

        # The owner has changed since the program's copy: nothing is taken.
        other = xs.test_window(d)
        process, word = start_keeper(keeper, other, text_payload(UTF8, LATIN1))
        code = process.wait(timeout=xs.BOUND_SECONDS)
        if word or code != 0 or xs.owner(d) != program:
            failures.append(f"owner changed: word {word!r}, exit {code}, owner {xs.owner(d)}")

        process, word = start_keeper(keeper, program, text_payload(UTF8, LATIN1))
        if word != b"K":
            failures.append(f"no word from the keeper: {word!r}")
        since = xs.server_time(d, requestor)
        kept = xs.owner(d)
        if not kept or kept == program or xs.client_pid(d, kept) != process.pid:
            failures.append(f"owner {kept} is not the keeper's")
        failures += window_faults(d, kept) + detachment_faults(process.pid)

        # target, time of the request, property, expected answer
        answers = [
            ("TARGETS", X.CurrentTime, "P", ("ATOM", 32, TARGETS)),
            ("UTF8_STRING", X.CurrentTime, "P", ("UTF8_STRING", 8, UTF8)),
            # As the program's Qt gives it: UTF-8.
            ("text/plain", X.CurrentTime, "P", ("text/plain", 8, UTF8)),
            ("STRING", X.CurrentTime, "P", ("STRING", 8, LATIN1)),
            ("TEXT", X.CurrentTime, "P", ("STRING", 8, LATIN1)),
            ("UTF8_STRING", since, "P", ("UTF8_STRING", 8, UTF8)),
            ("UTF8_STRING", X.CurrentTime, None, ("UTF8_STRING", 8, UTF8)),
            ("UTF8_STRING", 1, "P", None),  # before the keeper owned the selection
            ("MULTIPLE", X.CurrentTime, None, None),  # MULTIPLE needs a property
            ("text/plain;charset=utf-8", X.CurrentTime, "P", None),  # Qt offered none
            ("text/html", X.CurrentTime, "P", None),
            ("PIXMAP", X.CurrentTime, "P", None),
        ]
        for target, when, prop, expected in answers:
            got = xs.convert(d, requestor, target, when, prop)
            if got != expected:
                failures.append(f"{target} at {when} into {prop}: {got}, expected {expected}")
        got = xs.convert(d, requestor, "TIMESTAMP")
        if got is None or got[:2] != ("INTEGER", 32) or not 0 < got[2][0] <= since:
            failures.append(f"TIMESTAMP: {got}, taken before {since}")
        read = xs.xclip_clipboard()
        if read != UTF8:
            failures.append(f"xclip reads {read!r}")

        # MULTIPLE: each pair answered as its single request, a refused one
        # with None in place of its property.
        pairs = [("UTF8_STRING", "_TARNWICK_A"), ("text/html", "_TARNWICK_B"),
                 ("STRING", "_TARNWICK_C"), ("TARGETS", "_TARNWICK_D"),
                 ("MULTIPLE", "_TARNWICK_E"), ("text/plain", "_TARNWICK_F")]
        got = convert_multiple(d, requestor, pairs)
        expected = [("UTF8_STRING", 8, UTF8), None, ("STRING", 8, LATIN1), ("ATOM", 32, TARGETS),
                    None, ("text/plain", 8, UTF8)]
        if got != expected:
            failures.append(f"MULTIPLE {pairs}: {got}, expected {expected}")

        # A SelectionClear that another client sends changes nothing: the
        # keeper still owns the selection and serves it.
        clear = protocol.event.SelectionClear(window=kept, atom=d.intern_atom("CLIPBOARD"),
                                              time=xs.server_time(d, requestor))
        d.send_event(kept, clear, X.NoEventMask)
        d.sync()
        got = xs.convert(d, requestor, "UTF8_STRING")
        if process.poll() is not None or xs.owner(d) != kept or got != ("UTF8_STRING", 8, UTF8):
            failures.append(f"sent SelectionClear: exit {process.poll()}, owner {xs.owner(d)}, "
                            f"UTF8_STRING {got}")

        # Another client takes the clipboard: the keeper has nothing left to do.
        xs.take_clipboard(d, other)
        if not xs.wait_exit(process.pid) or process.wait(timeout=xs.BOUND_SECONDS) != 0:
            failures.append("the keeper runs on after losing the clipboard")

        # The X server goes away under a keeper that still owns the selection.
        xs.take_clipboard(d, program)
        process, word = start_keeper(keeper, program, text_payload(UTF8, LATIN1))
        if word != b"K":
            failures.append(f"second keeper: word {word!r}")
        d.close()
        server.terminate()
        server.wait(timeout=xs.BOUND_SECONDS)
        if not xs.wait_exit(process.pid):
            failures.append("the keeper runs on after the X server has gone")
    finally:
        xs.stop_server(server)
    return xs.report(failures)


if __name__ == "__main__":
    sys.exit(main())
