# SPDX-License-Identifier: MIT
"""What the tests of the program on a Wayland compositor of their own share:
sway on its headless backend, with XWayland, run as an unprivileged user when
the test runs as root (sway refuses root; CI runs as root), with a runtime
folder of its own, input through wtype; and Mutter nested in an Xvfb of its
own inside a D-Bus session, with XWayland, input through xdotool. The
program is copied where the session's user can read it; the clipboard is
read with wl-paste and with an X client.

Missing tools: scripts/install-deps.sh installs every tool these tests use
(sway, mutter, xwayland, wtype, xdotool, wl-clipboard, xclip, dbus-daemon,
python3-xlib), so a missing one
is a fault of the machine's set-up. A test fails on it, naming the Debian
package; none skips.

usage (inside the compositor's session, as its user):
  wayland_support.py --x-paste   prints the X CLIPBOARD's text, read from a
                                 window of its own that has the focus
"""
import glob
import json
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

import xvfb_support as xs

# The user that runs the compositor and its clients when the test is root;
# no account is created for it.
USER = "nobody"
APP_ID = "org.tarnwick.tarnwick"


def as_user():
    """The command prefix that runs a command as the session's user."""
    if os.getuid() != 0:
        return []
    xs.require("setpriv", "util-linux")
    return ["setpriv", f"--reuid={USER}", f"--regid={pwd.getpwnam(USER).pw_gid}", "--clear-groups"]


def readable_copy(files, folder):
    """Copies `files` into `folder`, which the session's user can read: the
    build tree may not be."""
    os.makedirs(folder, exist_ok=True)
    for path in files:
        shutil.copy2(path, folder)
    os.chmod(folder, 0o755)
    for name in os.listdir(folder):
        os.chmod(os.path.join(folder, name), 0o755)
    return folder


class Sway:
    """sway on the headless backend with one output and XWayland started at
    once; use as a context manager."""

    def __init__(self, scale=1):
        for tool, package in (("sway", "sway"), ("swaymsg", "sway"), ("Xwayland", "xwayland"),
                              ("wtype", "wtype"), ("wl-paste", "wl-clipboard"),
                              ("wl-copy", "wl-clipboard"), ("xclip", "xclip")):
            xs.require(tool, package)
        self.prefix = as_user()
        self.folder = tempfile.mkdtemp(prefix="tarnwick-sway-")
        os.chmod(self.folder, 0o755)
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        if os.getuid() == 0:
            user = pwd.getpwnam(USER)
            os.chown(self.runtime, user.pw_uid, user.pw_gid)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write(f"xwayland force\noutput HEADLESS-1 resolution 1280x1024 scale {scale}\n")
        os.chmod(config, 0o644)
        # The reader below runs as the session's user, who may not read the source tree.
        here = os.path.dirname(os.path.abspath(__file__))
        self.scripts = readable_copy([os.path.join(here, name) for name in
                                      ("wayland_support.py", "xvfb_support.py")],
                                     os.path.join(self.folder, "scripts"))
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime}
        self.log = open(os.path.join(self.folder, "sway.log"), "w")
        self.process = subprocess.Popen(
            self.prefix + ["env", "-i", *self.assignments(WLR_BACKENDS="headless",
                                                        WLR_RENDERER="pixman",
                                                        WLR_LIBINPUT_NO_DEVICES="1"),
                         "sway", "-c", config], stdout=self.log, stderr=subprocess.STDOUT)
        self.join_session()

    def join_session(self):
        """Takes the session's variables once it is up; ends it if it does not come."""
        try:
            self.env.update(self.wait_for_session())
        except BaseException:
            self.__exit__()
            raise

    def assignments(self, **extra):
        return [f"{name}={value}" for name, value in dict(self.env, **extra).items()]

    def wait_for_session(self):
        """The session's variables once `session` finds them all."""
        name = type(self).__name__
        until = xs.deadline()
        while time.monotonic() < until:
            if self.process.poll() is not None:
                raise RuntimeError(f"{name} ended with {self.process.returncode}; see its log")
            sockets = [os.path.basename(p) for p in glob.glob(os.path.join(self.runtime, "wayland-*"))
                       if not p.endswith(".lock")]
            if sockets and (variables := self.session()):
                return {"WAYLAND_DISPLAY": sockets[0], **variables}
            time.sleep(0.05)
        raise RuntimeError(f"{name}'s session did not come up")

    def session(self):
        """SWAYSOCK and XWayland's DISPLAY, or None before both are up."""
        ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
        # XWayland's lock file holds the pid of sway, which opened its socket.
        for lock in glob.glob("/tmp/.X*-lock"):
            try:
                with open(lock) as f:
                    if ipc and int(f.read().strip(" \n\0") or 0) == self.process.pid:
                        return {"SWAYSOCK": ipc[0], "DISPLAY": ":" + os.path.basename(lock)[2:-5]}
            except (OSError, ValueError):
                pass
        return None

    def command(self, args, unset=(), **extra):
        """`args` as the session's user, in the session's environment with
        `extra` set and the variables in `unset` left out."""
        # A sanitizer build's settings go through, for the program and the keepers.
        sanitizers = {k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}
        env = {k: v for k, v in dict(self.env, **sanitizers, **extra).items() if k not in unset}
        return self.prefix + ["env", "-i", *[f"{k}={v}" for k, v in env.items()], *args]

    def run(self, args, **kwargs):
        return subprocess.run(self.command(args), capture_output=True, timeout=xs.BOUND_SECONDS,
                              **kwargs)

    def tree(self):
        return json.loads(self.run(["swaymsg", "-t", "get_tree"]).stdout)

    def windows(self):
        """Every window in sway's tree: app_id (or X class), shell, pid, and
        whether it floats."""
        found = []

        def walk(node, floating):
            if node.get("pid"):
                found.append({"app_id": node.get("app_id") or
                              (node.get("window_properties") or {}).get("class"),
                              "shell": node.get("shell"), "pid": node["pid"],
                              "name": node.get("name"), "floating": floating})
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)

        walk(self.tree(), False)
        return found

    def wait_for_window(self, accept):
        until = xs.deadline()
        while time.monotonic() < until:
            for window in self.windows():
                if accept(window):
                    return window
            time.sleep(0.05)
        return None

    def window_of(self, process, platform):
        """The shell and app id of the main window of `process` once it has mapped."""
        return self.wait_for_window(lambda w: w["pid"] == process.pid and w["name"] == xs.CAPTION)

    def keys(self, *keys):
        """Presses the keys given as xdotool names them, "ctrl+c" say. Each
        wtype makes a keyboard of its own, and a key pressed before the
        window has seen it arrive would be lost: it waits first."""
        args = []
        for key in keys:
            *modifiers, name = key.split("+")
            for modifier in modifiers:
                args += ["-M", modifier]
            args += ["-k", name] if len(name) > 1 else [name]
            for modifier in reversed(modifiers):
                args += ["-m", modifier]
        self.run(["wtype", "-s", "300", *args])

    def close(self, process):
        """Asks the window of `process` to close, as its close button does."""
        self.run(["swaymsg", f"[pid={process.pid}]", "kill"])

    def wayland_paste(self):  # shared with Mutter below
        """The clipboard's text as wl-paste reads it; None when it is empty."""
        done = self.run(["wl-paste", "--no-newline"])
        return done.stdout.decode() if done.returncode == 0 else None

    def x_paste(self):
        """The clipboard's text as an X client reads it. sway lets an X
        client read the Wayland selection only while an X window has the
        focus: the reader maps one of its own first."""
        done = self.run(["/usr/bin/python3", "-B", os.path.join(self.scripts, "wayland_support.py"),
                         "--x-paste"])
        return done.stdout.decode() if done.returncode == 0 else None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        """Ends sway (XWayland ends with it) and removes its folder."""
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


class Mutter(Sway):
    """Mutter nested in an Xvfb of its own, in a D-Bus session of its own,
    with XWayland; as the test's own user (Mutter runs as root)."""

    def __init__(self):
        for tool, package in (("mutter", "mutter"), ("dbus-run-session", "dbus-bin"),
                              ("Xwayland", "xwayland"), ("xdotool", "xdotool"),
                              ("wl-paste", "wl-clipboard"), ("wl-copy", "wl-clipboard"),
                              ("xclip", "xclip")):
            xs.require(tool, package)
        self.prefix = []
        self.folder = tempfile.mkdtemp(prefix="tarnwick-mutter-")
        self.scripts = os.path.dirname(os.path.abspath(__file__))
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.server, self.outer = xs.start_server()
        self.env = {"PATH": "/usr/bin:/bin", "HOME": self.folder, "XDG_RUNTIME_DIR": self.runtime}
        self.log = open(os.path.join(self.folder, "mutter.log"), "w")
        self.process = subprocess.Popen(
            ["env", "-i", *self.assignments(DISPLAY=self.outer), "dbus-run-session", "--",
             "mutter", "--nested", "--wayland"], stdout=self.log, stderr=subprocess.STDOUT)
        self.join_session()

    def session(self):
        """XWayland's DISPLAY and XAUTHORITY, from the arguments that Mutter
        gave it, or None before it runs."""
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    args = f.read().decode().split("\0")
            except OSError:
                continue
            if os.path.basename(args[0]) == "Xwayland" and "-auth" in args and \
                    args[args.index("-auth") + 1].startswith(self.runtime):
                return {"DISPLAY": args[1], "XAUTHORITY": args[args.index("-auth") + 1]}
        return None

    def outer_xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.outer),
                       capture_output=True, timeout=xs.BOUND_SECONDS)

    def window_of(self, process, platform):
        """Mutter has no tree to ask: the window's own requests tell a native
        client's app id (the program runs with WAYLAND_DEBUG), XWayland's
        window list an X client. Keys typed before the window has the
        keyboard would go astray: this waits for that too."""
        until = xs.deadline()
        while time.monotonic() < until and process.poll() is None:
            if platform == "wayland":
                with open(process.trace) as f:
                    trace = f.read()
                found = re.search(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', trace)
                if found and re.search(r"wl_keyboard@\d+\.enter\(", trace):
                    return {"shell": "xdg_shell", "app_id": found.group(1)}
            elif self.run(["xdotool", "getwindowfocus", "getwindowname"]).stdout.decode().strip() \
                    == xs.CAPTION:
                return {"shell": "xwayland", "app_id": None}
            time.sleep(0.05)
        return None

    def keys(self, *keys):
        """Presses the keys on the outer X server, in Mutter's window, which
        passes them to the window that Mutter has focused."""
        # Mutter's window is the outer server's only one on screen.
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""],
                                env=dict(os.environ, DISPLAY=self.outer), capture_output=True,
                                text=True, timeout=xs.BOUND_SECONDS).stdout.split()
        self.outer_xdotool("windowfocus", "--sync", window[0])
        time.sleep(0.3)  # for the focus to reach the client inside
        self.outer_xdotool("key", *keys)

    def close(self, process):
        """Mutter's own key for closing the focused window, again each
        second until the program ends: under load Mutter may pass the first
        to no window."""
        until = xs.deadline()
        while process.poll() is None and time.monotonic() < until:
            self.keys("alt+F4")
            try:
                process.wait(timeout=1)
            except subprocess.TimeoutExpired:
                pass

    def x_paste(self):
        """Mutter lets any X client read the clipboard."""
        done = self.run(["xclip", "-o", "-selection", "clipboard"])
        return done.stdout.decode() if done.returncode == 0 else None

    def __exit__(self, *_):
        super().__exit__()
        xs.stop_server(self.server)


def x_paste_with_focus():
    from Xlib import X, display

    d = display.Display()
    screen = d.screen()
    window = screen.root.create_window(0, 0, 64, 64, 0, screen.root_depth, X.InputOutput,
                                       X.CopyFromParent, background_pixel=screen.white_pixel,
                                       event_mask=X.FocusChangeMask)
    window.set_wm_name("Tarnwick test reader")
    window.map()
    d.flush()
    until = xs.deadline()
    while (event := xs.next_event(d, until)) is not None and event.type != X.FocusIn:
        pass
    if event is None:
        sys.exit("the reader's window got no focus")
    done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                          timeout=xs.BOUND_SECONDS)
    sys.stdout.buffer.write(done.stdout)
    sys.exit(done.returncode)


if __name__ == "__main__" and sys.argv[1:] == ["--x-paste"]:
    x_paste_with_focus()
