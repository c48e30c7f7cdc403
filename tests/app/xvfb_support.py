# SPDX-License-Identifier: MIT
"""What the tests of the program on an X server of their own share: the
server, the program started on the stand-in library with a devices file and a
call log, the windows found by their captions, the waits, the clipboard
requests, and the demo devices with the calls a run of them makes.

Missing tools: scripts/install-deps.sh installs every tool these tests use
(Xvfb, python3-xlib, xclip, xfce4-clipman, dbus-run-session, at-spi2-core,
python3-gi), so a missing one is a fault of the machine's set-up. A test fails
on it, naming the Debian package; none skips.
"""
import os
import select
import shutil
import subprocess
import sys
import time

from Xlib import X, Xatom, error, protocol
from Xlib.ext import res

# The one bound on every wait for the program, the server or a client. A
# passing run never waits it out: every wait ends on the event it waits for.
BOUND_SECONDS = 30

CAPTION = "OSTREL Read Device SerialNumbers"
TITLE = "Tarnwick"  # the application title, caption of the error box
CATALOGUE = "Tarnwick PID.ini"
# The program needs no session bus; this keeps it off the desktop's.
NO_SESSION_BUS = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/tarnwick-test-bus"}

# Two devices: slot 0 is a Relay Card in the sample catalogue, with a serial
# number; slot 3 is a Blank Device. The calls that the start-up scan of them
# makes with that catalogue, without a name for either, and the idle read.
DEMO_DEVICES = "0 8002 1F2A3B4C5D\n3 8613 1\n"
DEMO_SCAN = ["GetDevices -> 00000009", "QueryDeviceInfo 0 -", "GetDeviceSerialNumber 0 -> 0",
             "QueryDeviceInfo 3 -"]
DEMO_UNNAMED_SCAN = ["GetDevices -> 00000009", "QueryDeviceInfo 0 -", "QueryDeviceInfo 3 -"]
DEMO_READ = ["GenericVendorRead 0 A2 7 0 1"]
DEMO_RUN = DEMO_SCAN + DEMO_READ
NO_DEVICE_RUN = ["GetDevices -> 00000000"]


def deadline():
    return time.monotonic() + BOUND_SECONDS


def require(tool, package):
    """Fails the test, saying which package to install, when `tool` (a command
    or a path) is missing."""
    if shutil.which(tool) is None and not os.path.exists(tool):
        print(f"FAIL: {tool} is not installed (Debian package {package}; "
              "scripts/install-deps.sh installs it)", file=sys.stderr)
        sys.exit(1)


def start_server():
    """An Xvfb of its own, on a display that the server picks, so that no
    other server can take the same number; the process and the display."""
    require("Xvfb", "xvfb")
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                               "-screen", "0", "1280x1024x24"], pass_fds=[write_end],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def stop_server(server):
    if server.poll() is None:
        server.terminate()
        server.wait()


def watch_root(d, mask=X.SubstructureNotifyMask | X.PropertyChangeMask):
    """The screen's root window, its events selected."""
    root = d.screen().root
    root.change_attributes(event_mask=mask)
    d.sync()
    return root


def scale_probe(probe):
    """The scale factor, client width and client height the window takes on
    the display, as the probe program works them out."""
    s, width, height = subprocess.run([probe], check=True, capture_output=True, text=True,
                                      env=dict(os.environ, **NO_SESSION_BUS)).stdout.split()
    return float(s), int(width), int(height)


def program_environment(folder, devices, session_bus=False, **env):
    """The environment that runs the program on the stand-in library serving
    `devices` (a devices file's text, written into `folder`), at full speed
    and with its calls logged; the environment and the call log's path."""
    devices_file = os.path.join(folder, "devices")
    log = os.path.join(folder, "calls.log")
    with open(devices_file, "w") as f:
        f.write(devices)
    if os.path.exists(log):
        os.remove(log)
    environment = dict(os.environ, **({} if session_bus else NO_SESSION_BUS), **env,
                       OSTREL_SIM_DEVICES=devices_file, OSTREL_SIM_LOG=log)
    environment.pop("OSTREL_SIM_DELAY_MS", None)
    return environment, log


def start_program(program, folder, devices, args=(), session_bus=False, **env):
    """Starts `program` in `folder` as `program_environment` sets it up;
    the process and the call log's path."""
    environment, log = program_environment(folder, devices, session_bus, **env)
    return subprocess.Popen([program, *args], env=environment, cwd=folder), log


def read_calls(log):
    """The lines of the call log, none if the library never wrote it."""
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return f.read().splitlines()


def window_name(d, window):
    for atom in (d.intern_atom("_NET_WM_NAME"), Xatom.WM_NAME):
        prop = window.get_full_property(atom, X.AnyPropertyType)
        if prop is not None:
            value = prop.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
    return None


def next_event(d, until):
    """The next event, or None once the monotonic time `until` has come."""
    while d.pending_events() == 0:
        remaining = until - time.monotonic()
        if remaining <= 0:
            return None
        select.select([d.fileno()], [], [], remaining)
    return d.next_event()


def wait_for_caption(d, root, captions, until):
    """The first mapped top-level window with one of the captions, and its
    caption; (None, None) at `until`. `root` must report substructure events."""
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
        if next_event(d, until) is None:
            return None, None


def close(d, window):
    """Asks the window to close, as its close button does."""
    delete = d.intern_atom("WM_DELETE_WINDOW")
    window.send_event(protocol.event.ClientMessage(
        window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
        data=(32, [delete, X.CurrentTime, 0, 0, 0])))
    d.flush()


def end_program(d, window, process, log, failures, name, expected_calls=None):
    """Closes the window (when there is one) and waits, within the bound, for
    the program to end with code 0; returns the run's call log, checked
    against `expected_calls` when they are given."""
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
    calls = read_calls(log)
    if expected_calls is not None and calls != expected_calls:
        failures.append(f"{name}: calls {calls}, expected {expected_calls}")
    return calls


def atom_name(d, atom):
    return d.get_atom_name(atom) if atom != X.NONE else None


def test_window(d):
    """An unmapped window of the test's own, reporting its property changes."""
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly,
                                           X.CopyFromParent, event_mask=X.PropertyChangeMask)
    d.sync()
    return window


def convert(d, requestor, target, when=X.CurrentTime, property="_TARNWICK_TEST"):
    """Asks the CLIPBOARD owner for `target` into `requestor`'s property and
    waits for its answer: (type name, format, value), or None on refusal."""
    prop = d.intern_atom(property) if property else X.NONE
    requestor.convert_selection(d.intern_atom("CLIPBOARD"), d.intern_atom(target), prop, when)
    d.flush()
    until = deadline()
    while True:
        event = next_event(d, until)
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


def server_time(d, window):
    """A timestamp from the server, by a zero-length property change."""
    window.change_property(d.intern_atom("_TARNWICK_TIME"), Xatom.STRING, 8, b"", X.PropModeAppend)
    d.flush()
    until = deadline()
    while True:
        event = next_event(d, until)
        if event is None:
            raise RuntimeError("no PropertyNotify")
        if event.type == X.PropertyNotify and event.window == window:
            return event.time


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


def processes_of(path):
    """The processes that run the executable at `path`."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == path:
                found.append(int(entry))
        except OSError:  # gone, or not ours to read
            pass
    return found


def xclip_clipboard():
    """The CLIPBOARD's bytes as xclip, another client, reads them."""
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          timeout=BOUND_SECONDS).stdout


def report(failures):
    """Prints the failures; the exit code for them."""
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0
