#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Start-up benchmark: the program, its look-alike floor and usbview under Xvfb.

Per case and round it takes, from the moment the process is started: mapped
(the MapNotify of the process's top-level window), painted (the last damage
report of the first burst of drawing after the map, through the X DAMAGE
extension), the CPU time of all the process's threads at both moments (from
/proc/PID/task/*/schedstat), and the peak memory (VmHWM) after painting.
Command-line cases (tarnwick-list, /bin/true) take the time to their exit.

One X connection is held for the whole run, one round is run first and not
recorded, the cases of each round are taken in a shuffled order, and every
comparison is the median of its per-round ratios. The compared cases run
without the stand-in library's call log; logged twins of the same runs check
the calls. The bounds are printed with the figures, and the exit status is 1
when one does not hold or a call log is wrong.

usbview is run on 32 devices of a generated USB tree that a private mount
namespace lays over /sys/bus; the script re-runs itself in that namespace.

With --instructions it counts instructions instead of taking times: each of
the program's cases and the look-alike's runs under callgrind on an X server
of its own, to the map request and to the first paint (callgrind_counts.py),
`--repeats` times; it prints the counts, their bounds and the five functions
whose counts differ most from the look-alike's.

    bench/startup.py [--build build] [--rounds 150] [--extras]
    bench/startup.py --instructions [--build build] [--repeats 3] [--extras]
"""

import argparse
import json
import os
import random
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display
from Xlib.ext import damage

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "app"))
sys.dont_write_bytecode = True  # nothing is written into the source tree

import callgrind_counts  # noqa: E402  (beside this script)
from xvfb_support import NO_SESSION_BUS, start_server, stop_server  # noqa: E402

CATALOGUE = "Tarnwick PID.ini"
EXTRAS = ("--library", "--catalogue", "--scan", "--busy", "--panel", "--idle-read")
DELAY_MS = 2
TIMEOUT_S = 20.0
QUIET_S = 0.08  # no damage for this long ends the first burst
NAMESPACE_MARK = "TARNWICK_STARTUP_NAMESPACE"


def big_catalogue(sections=3000):
    """Product sections 1000, 1007, 100E, ... with a Nom each, and a General section."""
    lines = ["; Product catalogue", "", "[General]", "Version=3", ""]
    pids = []
    for i in range(sections):
        pid = 0x1000 + 7 * i
        pids.append(pid)
        lines += [f"[{pid:04X}]", f"Nom=Product {pid:04X} Rev. {i % 5} measuring unit", ""]
    return "\n".join(lines) + "\n", pids


def write_fake_usb_tree(root, devices):
    """A sysfs-like /sys/bus/usb/devices with one root hub and `devices` devices
    below it, each with one interface: what usbview walks."""
    def attributes(path, values):
        os.makedirs(path, exist_ok=True)
        for name, value in values.items():
            with open(os.path.join(path, name), "w") as file:
                file.write(f"{value}\n")

    def device(path, number, vendor, product, name, children, serial, device_class):
        attributes(path, dict(
            busnum=1, devnum=number, idVendor=f"{vendor:04x}", idProduct=f"{product:04x}",
            speed=480, maxchild=children, version=" 2.00", bDeviceClass=device_class,
            bDeviceSubClass="00", bDeviceProtocol="00", bMaxPacketSize0=64, bNumConfigurations=1,
            bNumInterfaces=" 1", bConfigurationValue=1, bmAttributes="80", bMaxPower="100mA",
            bcdDevice="0100", manufacturer="Tarnwick bench", product=name, serial=serial))

    hub = os.path.join(root, "usb", "devices", "usb1")
    device(hub, 1, 0x1D6B, 0x0002, "EHCI Host Controller", devices, "0000:00:1d.0", "09")
    for i in range(devices):
        path = os.path.join(hub, f"1-{i + 1}")
        device(path, i + 2, 0x1234, 0x1000 + 7 * i, f"Product {0x1000 + 7 * i:04X}", 0,
               f"{0x1000000 + i:X}", "00")
        attributes(os.path.join(path, f"1-{i + 1}:1.0"), dict(
            bInterfaceNumber="00", bAlternateSetting=" 0", bNumEndpoints="02",
            bInterfaceClass="ff", bInterfaceSubClass="00", bInterfaceProtocol="00"))


def lay_fake_usb_tree(work):
    """In this process's private mount namespace: /sys/bus becomes a folder of
    the generated USB tree, with every real /sys/bus entry bound back into it
    through a descriptor of the real folder, so that no path under `work`
    ever leads into the real /sys."""
    fake = os.path.join(work, "sys-bus")
    write_fake_usb_tree(fake, 32)
    real = os.open("/sys/bus", os.O_RDONLY | os.O_DIRECTORY)
    entries = [name for name in os.listdir(real) if name != "usb"]
    for name in entries:
        os.makedirs(os.path.join(fake, name), exist_ok=True)
    subprocess.run(["mount", "--bind", fake, "/sys/bus"], check=True)
    for name in entries:
        subprocess.run(["mount", "--bind", f"/proc/{os.getpid()}/fd/{real}/{name}",
                        os.path.join("/sys/bus", name)], check=True)
    os.close(real)


def remove_work(work):
    """Removes the temporary folder, unless something is still mounted in it."""
    if os.environ.get(NAMESPACE_MARK) == "1":
        subprocess.run(["umount", "-R", "-l", "/sys/bus"], stderr=subprocess.DEVNULL)
    for folder, names, _ in os.walk(work):
        if any(os.path.ismount(os.path.join(folder, name)) for name in names):
            print(f"left {work} in place: a mount is still in it")
            return
    shutil.rmtree(work, ignore_errors=True)


class Case:
    def __init__(self, name, command, kind="window", devices=None, named=(), delay_ms=None,
                 log=False, scan_only=False, compared=True):
        self.name = name
        self.command = command
        self.kind = kind  # "window" or "exit"
        self.devices = devices  # [(slot, pid, serial)] for the stand-in library, or None
        self.named = set(named)  # slots that the catalogue names
        self.delay_ms = delay_ms
        self.log = log
        self.scan_only = scan_only  # tarnwick-list: the scan's calls, no idle read
        self.compared = compared
        self.rounds = []  # one dict of figures per recorded round
        self.log_problems = []

    def expected_calls(self):
        mask = 0
        for slot, _, _ in self.devices:
            mask |= 1 << slot
        calls = [f"GetDevices -> {mask:08X}"]
        for slot, _, serial in sorted(self.devices):
            calls.append(f"QueryDeviceInfo {slot} -")
            if slot in self.named:
                calls.append(f"GetDeviceSerialNumber {slot} -> {1 if serial == 'fail' else 0}")
        if self.devices and not self.scan_only:
            calls.append(f"GenericVendorRead {min(s for s, _, _ in self.devices)} A2 7 0 1")
        return calls

    def figure(self, key):
        return [r[key] for r in self.rounds if r.get(key) is not None]


def copy_program(bin_dir, folder, catalogue_text, extra=()):
    os.makedirs(folder)
    for path in [os.path.join(bin_dir, "Tarnwick"), os.path.join(bin_dir, "libOSTREL.so"), *extra]:
        if os.path.exists(path):
            shutil.copy2(path, folder)
    if catalogue_text is not None:
        with open(os.path.join(folder, CATALOGUE), "w", newline="\n") as file:
            file.write(catalogue_text)
    return folder


def write_devices(path, devices):
    with open(path, "w") as file:
        for slot, pid, serial in devices:
            file.write(f"{slot} {pid:X} {serial}\n")


def cpu_ns(pid):
    """CPU time of all threads of `pid` so far."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as file:
                    total += int(file.read().split()[0])
            except OSError:
                pass  # the thread ended meanwhile
    except OSError:
        return None
    return total


def vm_hwm_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def window_pid(x, window):
    try:
        prop = window.get_full_property(x.intern_atom("_NET_WM_PID"), X.AnyPropertyType)
        return prop.value[0] if prop is not None and len(prop.value) else None
    except Exception:  # the window may be gone already
        return None


def prepare_env(case, env, work):
    run_env = dict(env)
    log = os.path.join(work, "calls.log")
    if os.path.exists(log):
        os.remove(log)
    if case.log:
        run_env["OSTREL_SIM_LOG"] = log
    if case.devices is not None:
        devices = os.path.join(work, f"devices-{id(case)}")
        if not os.path.exists(devices):
            write_devices(devices, case.devices)
        run_env["OSTREL_SIM_DEVICES"] = devices
    if case.delay_ms is not None:
        run_env["OSTREL_SIM_DELAY_MS"] = str(case.delay_ms)
    return run_env, log


def check_log(case, log):
    if not case.log:
        return
    calls = []
    if os.path.exists(log):
        with open(log) as file:
            calls = file.read().splitlines()
    if calls != case.expected_calls():
        case.log_problems.append(calls)


def run_window(case, x, env, work):
    run_env, log = prepare_env(case, env, work)
    x.sync()
    while x.pending_events():
        x.next_event()
    stderr_path = os.path.join(work, "stderr.txt")
    with open(stderr_path, "w") as stderr:
        start = time.perf_counter()
        process = subprocess.Popen(case.command, env=run_env, cwd=work,
                                   stdout=subprocess.DEVNULL, stderr=stderr)
    result = dict(mapped=None, painted=None, cpu_mapped=None, cpu_painted=None, hwm=None,
                  idle=None)
    windows = set()
    top = None
    last_damage = None
    try:
        while time.perf_counter() - start < TIMEOUT_S:
            select.select([x.fileno()], [], [], 0.0005 if case.log else 0.002)
            while x.pending_events():
                event = x.next_event()
                now = time.perf_counter()
                if event.type == X.CreateNotify and not event.override:
                    # Damage is tracked from the window's creation, before it can draw.
                    event.window.damage_create(damage.DamageReportRawRectangles)
                    windows.add(event.window.id)
                elif (event.type == X.MapNotify and top is None and not event.override
                      and event.window.id in windows
                      and window_pid(x, event.window) == process.pid):
                    top = event.window.id
                    result["mapped"] = now - start
                    result["cpu_mapped"] = cpu_ns(process.pid)
                elif (event.type == x.extension_event.DamageNotify and top is not None
                      and event.drawable.id == top):
                    last_damage = now
                    result["painted"] = now - start
                    result["cpu_painted"] = cpu_ns(process.pid)
            if case.log and result["idle"] is None and os.path.exists(log):
                with open(log) as file:
                    if "GenericVendorRead" in file.read():
                        result["idle"] = time.perf_counter() - start
            if last_damage is not None and time.perf_counter() - last_damage >= QUIET_S:
                if not case.log or result["idle"] is not None or not case.devices:
                    break
            if process.poll() is not None:
                break
        result["hwm"] = vm_hwm_kib(process.pid)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    if result["mapped"] is None or result["painted"] is None:
        with open(stderr_path) as file:
            raise SystemExit(f"{case.name}: no window painted within {TIMEOUT_S} s\n" + file.read())
    check_log(case, log)
    return result


def run_exit(case, env, work):
    run_env, log = prepare_env(case, env, work)
    start = time.perf_counter()
    completed = subprocess.run(case.command, env=run_env, cwd=work, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if completed.returncode != 0:
        raise SystemExit(f"{case.name}: exit status {completed.returncode}\n"
                         + completed.stderr.decode(errors="replace"))
    check_log(case, log)
    return dict(wall=elapsed)


LIBRARY_TIMING = r"""
import ctypes, json, sys, time
library = ctypes.CDLL(sys.argv[1])
u32, u64 = ctypes.c_uint32, ctypes.c_uint64
times = []
for _ in range(int(sys.argv[3])):
    start = time.perf_counter()
    for name, index in json.loads(sys.argv[2]):
        if name == "GetDevices":
            library.GetDevices()
        elif name == "QueryDeviceInfo":
            library.QueryDeviceInfo(index, ctypes.byref(u32()), None, None, 0, 0)
        elif name == "GetDeviceSerialNumber":
            library.GetDeviceSerialNumber(index, ctypes.byref(u64()))
        elif name == "GenericVendorRead":
            length, data = u32(1), ctypes.c_uint8()
            library.GenericVendorRead(index, 0xA2, 7, 0, ctypes.byref(length), ctypes.byref(data))
    times.append(time.perf_counter() - start)
print(json.dumps(times))
"""


def library_time(case, library, env, work, repeats):
    """Median time that the stand-in library alone takes for the case's calls,
    made from a small process of its own with the case's settings, no log."""
    calls = [[line.split()[0], int(line.split()[1]) if len(line.split()) > 1
              and line.split()[1].isdigit() else -1] for line in case.expected_calls()]
    run_env, _ = prepare_env(case, env, work)
    run_env.pop("OSTREL_SIM_LOG", None)
    output = subprocess.run([sys.executable, "-c", LIBRARY_TIMING, library, json.dumps(calls),
                             str(repeats)], env=run_env, check=True, capture_output=True,
                            text=True).stdout
    return statistics.median(json.loads(output)), len(calls)


PHASES = ("process start and dynamic linking, to main", "application object: platform plugin, "
          "X connection and its set-up", "first font: fontconfig", "catalogue load, 3,000 sections",
          "binding the device library", "scan of 32 devices with their 32 rows")


def startup_phases(case, program, env, work, runs):
    """Medians of the steps of the program's start, each timed inside a fresh process."""
    times = []
    for _ in range(runs):
        run_env, _ = prepare_env(case, env, work)
        started = time.monotonic_ns()
        output = subprocess.run([program, str(started)], env=run_env, check=True,
                                capture_output=True, text=True).stdout.split()
        times.append([float(value) for value in output[:len(PHASES)]])
    return [statistics.median(column) for column in zip(*times)]


def median_ratio(a, b, key_a, key_b=None):
    """Median over the rounds of a's figure divided by b's."""
    key_b = key_b or key_a
    ratios = [ra[key_a] / rb[key_b] for ra, rb in zip(a.rounds, b.rounds)
              if ra.get(key_a) is not None and rb.get(key_b)]
    return statistics.median(ratios)


def median_difference(a, b, key_a, key_b=None):
    key_b = key_b or key_a
    return statistics.median([ra[key_a] - rb[key_b] for ra, rb in zip(a.rounds, b.rounds)
                              if ra.get(key_a) is not None and rb.get(key_b) is not None])


def load_average():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"),
                        help="build folder (default: build/)")
    parser.add_argument("--rounds", type=int, default=150, help="recorded rounds (default 150)")
    parser.add_argument("--extras", action="store_true",
                        help="also run the look-alike with each of the program's extras alone")
    parser.add_argument("--seed", type=int, default=1, help="seed of the shuffled case order")
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions under callgrind instead of taking times")
    parser.add_argument("--repeats", type=int, default=3,
                        help="callgrind runs of each case with --instructions (default 3)")
    return parser.parse_args()


def rerun_in_namespace():
    """Re-runs the script in a private mount namespace, where the fake USB tree
    can be laid over /sys/bus without touching the real one; its exit status,
    or None when there is no such namespace (usbview is then left out)."""
    command = ["unshare", "--mount", "--propagation", "private"]
    if os.geteuid() != 0:
        command.append("--map-root-user")
    if not shutil.which("unshare") or subprocess.run(command + ["true"]).returncode != 0:
        print("no private mount namespace: usbview is left out")
        return None
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    child = subprocess.Popen(command + [sys.executable, os.path.abspath(__file__)]
                             + sys.argv[1:], env=env)
    # A stopped run still ends its X server and removes its folder.
    signal.signal(signal.SIGTERM, lambda *_: child.terminate())
    return child.wait()


class Setup:
    """The programs copied into the run's folder, the 32 devices and the lines
    the program shows for them."""

    def __init__(self, build, work):
        self.work = work
        bin_dir = os.path.join(build, "bin")
        self.library = os.path.join(bin_dir, "libOSTREL.so")
        self.look_alike = os.path.join(build, "bench", "tarnwick_look_alike")
        phases = os.path.join(build, "bench", "tarnwick_startup_phases")
        lister = os.path.join(bin_dir, "tarnwick-list")
        for path in (os.path.join(bin_dir, "Tarnwick"), self.library, self.look_alike, phases,
                     lister):
            if not os.path.exists(path):
                raise SystemExit(f"missing {path}: build first")
        text, pids = big_catalogue()
        big = copy_program(bin_dir, os.path.join(work, "big"), text,
                           [lister, self.look_alike, phases])
        empty = copy_program(bin_dir, os.path.join(work, "empty"), None)
        self.program = os.path.join(big, "Tarnwick")
        self.nothing = os.path.join(empty, "Tarnwick")
        self.lister = os.path.join(big, "tarnwick-list")
        self.phases = os.path.join(big, "tarnwick_startup_phases")
        # The look-alike beside the catalogue and the library, for its extras.
        self.look_alike_beside = os.path.join(big, "tarnwick_look_alike")
        # 32 devices: products from the start of the catalogue, so that each
        # search from the last entry walks nearly all of it; one blank device,
        # one that no entry names, one whose serial number cannot be read.
        self.many = []
        for slot in range(32):
            pid, serial = pids[slot], f"{0x1000000 + slot:X}"
            if slot == 5:
                pid = 0x8613
            elif slot == 9:
                pid = 0x7FFE
            elif slot == 12:
                serial = "fail"
            self.many.append((slot, pid, serial))
        self.named = [slot for slot, _, _ in self.many if slot not in (5, 9)]
        self.lines = None  # the program's device lines, once an environment is known

    def program_lines(self, env):
        """The device lines the program shows for the 32 devices, from
        tarnwick-list, which prints them as the window shows them."""
        case = Case("lines", [self.lister], kind="exit", devices=self.many)
        run_env, _ = prepare_env(case, env, self.work)
        output = subprocess.run([self.lister], env=run_env, cwd=self.work, check=True,
                                capture_output=True, text=True).stdout
        self.lines = output.splitlines()
        if len(self.lines) != len(self.many):
            raise SystemExit(f"tarnwick-list printed {len(self.lines)} lines for "
                             f"{len(self.many)} devices")


class Cases:
    """Every case of a run, and the ones that the bounds name."""

    def __init__(self, setup, usbview, extras, timed):
        many, named = setup.many, setup.named
        self.tarnwick = Case("Tarnwick, 32 devices, 3,000 sections", [setup.program],
                             devices=many, named=named)
        self.no_data = Case("Tarnwick, no device, no catalogue", [setup.nothing], devices=[])
        self.floor = Case("look-alike floor", [setup.look_alike, *setup.lines])
        self.all_six = Case("look-alike, all six extras", [setup.look_alike_beside, *EXTRAS],
                            devices=many, named=named)
        self.all = [self.tarnwick, self.no_data, self.floor, self.all_six]
        self.extras = []
        if extras:
            self.extras = [Case(f"look-alike {option}", [setup.look_alike_beside, option,
                                                         *setup.lines],
                                devices=many, named=named, compared=False)
                           for option in EXTRAS]
        self.viewer = self.delayed = self.lister = self.true = self.floor_empty = None
        self.twins = []
        if not timed:
            # The no-data program draws no line, and so does its look-alike.
            self.floor_empty = Case("look-alike floor, no rows", [setup.look_alike])
            self.all.insert(3, self.floor_empty)
            self.all += self.extras
            return
        self.delayed = Case(f"Tarnwick, 32 devices, 3,000 sections, {DELAY_MS} ms a call",
                            [setup.program], devices=many, named=named, delay_ms=DELAY_MS)
        self.all.append(self.delayed)
        if usbview:
            self.viewer = Case("usbview, 32 devices", [usbview])
            self.all.append(self.viewer)
        self.twins = [Case(c.name + ", call log", c.command, devices=c.devices, named=c.named,
                           delay_ms=c.delay_ms, log=True, compared=False)
                      for c in (self.tarnwick, self.no_data, self.delayed)]
        self.lister = Case("tarnwick-list, 32 devices, 3,000 sections", [setup.lister],
                           kind="exit", devices=many, named=named, scan_only=True)
        self.true = Case("/bin/true", ["/bin/true"], kind="exit")
        self.all += self.twins + [self.lister, self.true,
                                  Case(self.lister.name + ", call log", self.lister.command,
                                       kind="exit", devices=many, named=named, scan_only=True,
                                       log=True, compared=False)]
        self.all += self.extras


def bench_environment(display_name):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("OSTREL_SIM_", "QT_", "WAYLAND_", NAMESPACE_MARK))}
    # No session bus: without one, each start would also try to launch one.
    env.update(NO_SESSION_BUS, DISPLAY=display_name, QT_QPA_PLATFORM="xcb")
    return env


def open_display(name):
    """One connection, held to the end (a server without clients resets), that
    watches the root's substructure and can ask for damage reports."""
    x = display.Display(name)
    # A window may be gone before its damage is asked for; that is no fault.
    x.set_error_handler(lambda error, request: None)
    if not x.has_extension("DAMAGE"):
        raise SystemExit("the X server has no DAMAGE extension")
    x.damage_query_version()
    x.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
    x.sync()
    return x


def run_rounds(cases, x, env, work, rounds, seed):
    """One unrecorded round, then `rounds` recorded ones, each in a shuffled order."""
    order = random.Random(seed)
    for round_number in range(rounds + 1):
        shuffled = list(cases)
        order.shuffle(shuffled)
        for case in shuffled:
            if case.kind == "window":
                result = run_window(case, x, env, work)
            else:
                result = run_exit(case, env, work)
            if round_number > 0:  # the first round warms caches and probes, unrecorded
                case.rounds.append(result)
            else:
                case.log_problems.clear()


def print_case_table(cases):
    median = statistics.median
    print(f"{'case':58} {'mapped':>8} {'painted':>8} {'CPU map':>8} {'CPU pnt':>8} "
          f"{'VmHWM':>8}")
    print(f"{'':58} {'ms':>8} {'ms':>8} {'ms':>8} {'ms':>8} {'MiB':>8}")
    for case in cases:
        if case.kind == "exit":
            print(f"{case.name:58} {median(case.figure('wall')) * 1000:8.2f} (to its exit)")
            continue
        print(f"{case.name:58} {median(case.figure('mapped')) * 1000:8.1f} "
              f"{median(case.figure('painted')) * 1000:8.1f} "
              f"{median(case.figure('cpu_mapped')) / 1e6:8.1f} "
              f"{median(case.figure('cpu_painted')) / 1e6:8.1f} "
              f"{median(case.figure('hwm')) / 1024:8.1f}")


def timed_bounds(c, library_s):
    """(text, value, limit, unit) of every bound of the timed run."""
    bounds = []
    for key, label in (("mapped", "mapped"), ("painted", "painted"), ("cpu_mapped", "CPU at map")):
        bounds.append((f"{label}: Tarnwick / look-alike with all six extras",
                       median_ratio(c.tarnwick, c.all_six, key), 1.02, ""))
    bounds.append(("peak memory: Tarnwick - look-alike floor",
                   median_difference(c.tarnwick, c.floor, "hwm") / 1024, 1.0, " MiB"))
    if c.viewer is not None:
        for key in ("mapped", "painted"):
            bounds.append((f"{key}: Tarnwick / usbview", median_ratio(c.tarnwick, c.viewer, key),
                           0.5, ""))
    bounds.append(("data cost, painted: Tarnwick / no device, no catalogue",
                   median_ratio(c.tarnwick, c.no_data, "painted"), 1.15, ""))
    bounds.append(("data cost, CPU to map: Tarnwick / no device, no catalogue",
                   median_ratio(c.tarnwick, c.no_data, "cpu_mapped"), 1.10, ""))
    # The idle read is seen only in the call log; a delayed call takes its time
    # with its log write included, so the log changes no time in this case.
    idle = [(rl["idle"] - rn["mapped"]) / library_s
            for rl, rn in zip(c.twins[2].rounds, c.no_data.rounds) if rl.get("idle") is not None]
    bounds.append((f"{DELAY_MS} ms a call: (idle read - no-data program's map) / library's own "
                   "time", statistics.median(idle), 1.05, ""))
    bounds.append(("tarnwick-list - /bin/true",
                   median_difference(c.lister, c.true, "wall") * 1000, 5.0, " ms"))
    return bounds


def print_bounds(bounds):
    """Prints each bound with its figure; whether all hold."""
    held_all = True
    for text, value, limit, unit in bounds:
        held = value <= limit
        held_all &= held
        print(f"  {text:78} {value:7.3f}{unit} <= {limit}{unit}  {'holds' if held else 'MISSED'}")
    return held_all


def print_call_logs(cases):
    """Prints whether each logged case made exactly the required calls; whether all did."""
    right = True
    for case in cases:
        if not case.log:
            continue
        if case.log_problems:
            right = False
            print(f"call log of '{case.name}' differs from the required calls in "
                  f"{len(case.log_problems)} of {len(case.rounds)} rounds; first one:")
            print("  logged:   " + " | ".join(case.log_problems[0]))
            print("  required: " + " | ".join(case.expected_calls()))
        else:
            print(f"call log of '{case.name}': exactly the required "
                  f"{len(case.expected_calls())} calls in every round")
    return right


def timed_run(args, setup, usbview):
    server, name = start_server()
    try:
        env = bench_environment(name)
        setup.program_lines(env)
        c = Cases(setup, usbview, args.extras, timed=True)
        x = open_display(name)
        load_before = load_average()
        started = time.time()
        run_rounds(c.all, x, env, setup.work, args.rounds, args.seed)
        elapsed = time.time() - started
        load_after = load_average()
        library_s, library_calls = library_time(c.delayed, setup.library, env, setup.work, 9)
        phases = startup_phases(c.tarnwick, setup.phases, env, setup.work, 31)
        x.close()
    finally:
        stop_server(server)

    print(f"{args.rounds} rounds of {len(c.all)} cases, shuffled in each round, after one "
          f"unrecorded round; {elapsed:.0f} s")
    print(f"load average (1, 5, 15 min): {load_before} before, {load_after} after; "
          f"{os.cpu_count()} processors")
    print()
    print_case_table(c.all)
    print()
    print("bounds (medians of per-round ratios or differences):")
    held = print_bounds(timed_bounds(c, library_s))
    if c.viewer is None:
        print("  usbview: not run (not installed or no private mount namespace), bounds skipped")

    median = statistics.median
    logged_delay = c.twins[2]
    print()
    print(f"the stand-in library alone: {library_s * 1000:.1f} ms for the {library_calls} calls "
          f"of the {DELAY_MS} ms case ({library_s / library_calls * 1000:.3f} ms a call)")
    before_paint = sum(1 for r in logged_delay.rounds
                       if r.get("idle") is not None and r["idle"] <= r["painted"])
    spent = [(rd["painted"] - rn["painted"]) / library_s
             for rd, rn in zip(c.delayed.rounds, c.no_data.rounds)]
    print(f"  without the log: (painted - no-data program's painted) / library's own time "
          f"{median(spent):.3f}; the idle read came before the end of painting in "
          f"{before_paint} of {len(logged_delay.rounds)} logged rounds")
    print(f"  painted, Tarnwick / no device, no catalogue: "
          f"{median_ratio(c.tarnwick, c.no_data, 'painted'):.3f}; with call logs "
          f"{median_ratio(c.twins[0], c.twins[1], 'painted'):.3f}")
    for key, label in (("mapped", "mapped"), ("painted", "painted"), ("cpu_mapped", "CPU at map")):
        print(f"  {label}: Tarnwick / look-alike floor {median_ratio(c.tarnwick, c.floor, key):.3f}"
              f"; look-alike with all six / floor {median_ratio(c.all_six, c.floor, key):.3f}")
    print()
    print("the program's start step by step (tarnwick_startup_phases, medians of 31 fresh "
          "processes, same X server):")
    for label, value in zip(PHASES, phases):
        print(f"  {label:70} {value:7.2f} ms")
    if c.extras:
        print()
        print("the look-alike with each of the program's extras, / the plain look-alike:")
        for case in c.extras:
            print(f"  {case.name:40} mapped {median_ratio(case, c.floor, 'mapped'):.3f}  "
                  f"painted {median_ratio(case, c.floor, 'painted'):.3f}  "
                  f"CPU at map {median_ratio(case, c.floor, 'cpu_mapped'):.3f}  "
                  f"VmHWM {median_difference(case, c.floor, 'hwm') / 1024:+.2f} MiB")
    print()
    right = print_call_logs(c.all)
    return 0 if held and right else 1


def count_cases(cases, env, work, repeats):
    """Each case's callgrind runs, the runs of a case one after another."""
    out_dir = os.path.join(work, "callgrind")
    os.makedirs(out_dir, exist_ok=True)
    counted = {}
    for case in cases:
        run_env, _ = prepare_env(case, env, work)
        counted[case.name] = [callgrind_counts.count(case.command, run_env, work, out_dir)
                              for _ in range(repeats)]
    return counted


def median_run(runs):
    """The run whose count to the first paint is the median."""
    return sorted(runs, key=lambda run: run.paint_total)[len(runs) // 2]


def print_differences(name, runs_a, runs_b):
    a, b = median_run(runs_a), median_run(runs_b)
    for label, counts_a, counts_b in (("map", a.to_map, b.to_map),
                                      ("first paint", a.to_paint, b.to_paint)):
        total = (a.map_total - b.map_total) if label == "map" else (a.paint_total - b.paint_total)
        print(f"  {name}, to the {label}: {total / 1e6:+.3f} M; the five largest differences:")
        for difference, function in callgrind_counts.largest_differences(counts_a, counts_b):
            print(f"    {difference / 1e6:+8.3f} M  {function}")


def instruction_run(args, setup):
    for tool in ("valgrind", "callgrind_annotate"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is missing: scripts/install-deps.sh valgrind installs it")
    server, name = start_server()
    try:
        env = bench_environment(name)
        setup.program_lines(env)
        c = Cases(setup, None, args.extras, timed=False)
        x = open_display(name)  # held: a server without clients resets
        load_before = load_average()
        started = time.time()
        counted = count_cases(c.all, env, setup.work, args.repeats)
        elapsed = time.time() - started
        x.close()
    finally:
        stop_server(server)

    median = statistics.median
    print(f"instructions of all threads under callgrind, {args.repeats} runs of each of "
          f"{len(c.all)} cases; {elapsed:.0f} s, load average {load_before} before")
    print()
    print(f"{'case':48} {'to map':>10} {'spread':>7} {'to paint':>10} {'spread':>7}  dumped at")
    for case in c.all:
        runs = counted[case.name]
        maps = [run.map_total for run in runs]
        paints = [run.paint_total for run in runs]
        triggers = sorted({" then ".join(run.triggers) for run in runs})
        print(f"{case.name:48} {median(maps) / 1e6:9.3f}M {(max(maps) - min(maps)) / median(maps):7.2%}"
              f" {median(paints) / 1e6:9.3f}M {(max(paints) - min(paints)) / median(paints):7.2%}"
              f"  {'; '.join(triggers)}")

    def ratio(a, b, key):
        return median([getattr(r, key) for r in counted[a.name]]) / median(
            [getattr(r, key) for r in counted[b.name]])

    bounds = []
    for key, label in (("map_total", "to map"), ("paint_total", "to first paint")):
        bounds.append((f"{label}: Tarnwick / look-alike with all six extras (own code)",
                       ratio(c.tarnwick, c.all_six, key), 1.005, ""))
        bounds.append((f"{label}: Tarnwick / look-alike floor (with the data work)",
                       ratio(c.tarnwick, c.floor, key), 1.03, ""))
        bounds.append((f"{label}: no-data program / look-alike floor without rows",
                       ratio(c.no_data, c.floor_empty, key), 1.005, ""))
    print()
    print("bounds (medians of the runs' counts):")
    held = print_bounds(bounds)
    print()
    print("where the counts differ (callgrind_annotate, exclusive, the median run of each):")
    print_differences("Tarnwick - look-alike with all six", counted[c.tarnwick.name],
                      counted[c.all_six.name])
    print_differences("Tarnwick - look-alike floor", counted[c.tarnwick.name],
                      counted[c.floor.name])
    print_differences("no-data program - look-alike floor without rows", counted[c.no_data.name],
                      counted[c.floor_empty.name])
    for case in c.extras:
        print(f"  {case.name}: to map {ratio(case, c.floor, 'map_total'):.4f}, to first paint "
              f"{ratio(case, c.floor, 'paint_total'):.4f} x the look-alike floor")
    return 0 if held else 1


def main():
    args = parse_arguments()
    usbview = None if args.instructions else shutil.which("usbview")
    if usbview and os.environ.get(NAMESPACE_MARK) is None:
        code = rerun_in_namespace()
        if code is not None:
            return code
        usbview = None

    # A stopped run still ends its X server and removes its folder.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    work = tempfile.mkdtemp(prefix="tarnwick-startup-")
    try:
        if usbview and os.environ.get(NAMESPACE_MARK) == "1":
            try:
                lay_fake_usb_tree(work)
            except (subprocess.CalledProcessError, OSError) as error:
                print(f"the fake USB tree could not be laid over /sys/bus ({error}): "
                      "usbview is left out")
                usbview = None
        setup = Setup(os.path.abspath(args.build), work)
        if args.instructions:
            return instruction_run(args, setup)
        return timed_run(args, setup, usbview)
    finally:
        remove_work(work)


if __name__ == "__main__":
    sys.exit(main())
