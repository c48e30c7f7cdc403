#!/usr/bin/python3
"""Start-up benchmark: the real program under Xvfb on the stand-in library.

For each case, over several runs taken in turn, measures the time from
starting the process until the X server maps its window (seen as a MapNotify
on the root window, by caption), for cases with devices also until the first
idle step (the call log gains its GenericVendorRead line), and the process's
peak resident memory (VmHWM) at each of those moments. Prints medians, ratios
against the program with no device and no catalogue and against a bare Qt
window (and one with a single captioned button, the least that shows text),
times the stand-in library alone on the calls of the delayed case, and checks
every call log against the calls the program must make.

    bench/startup.py [--build build] [--runs 15]
"""

import argparse
import json
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

CAPTION = "OSTREL Read Device SerialNumbers"
CATALOGUE = "Tarnwick PID.ini"
DELAY_MS = 2
TIMEOUT_S = 20.0
POLL_S = 0.0005


def big_catalogue(sections=3000):
    """Product sections 1000, 1007, 100E, ... with a Nom each, and a General section."""
    lines = ["; Product catalogue", "", "[General]", "Version=3", ""]
    pids = []
    for i in range(sections):
        pid = 0x1000 + 7 * i
        pids.append(pid)
        lines += [f"[{pid:04X}]", f"Nom=Product {pid:04X} Rev. {i % 5} measuring unit", ""]
    return "\n".join(lines) + "\n", pids


class Case:
    def __init__(self, name, command, devices=None, named=(), delay_ms=None):
        self.name = name
        self.command = command
        self.devices = devices  # [(slot, pid, serial)]; None for the bare windows
        self.named = set(named)  # slots that the catalogue names
        self.delay_ms = delay_ms
        self.reset()

    def reset(self):
        self.mapped = []
        self.idle = []
        self.hwm_mapped = []
        self.hwm_idle = []
        self.calls = []  # call count of each run
        self.log_problems = []

    @property
    def expects_idle(self):
        return bool(self.devices)

    def expected_calls(self):
        mask = 0
        for slot, _, _ in self.devices:
            mask |= 1 << slot
        calls = [f"GetDevices -> {mask:08X}"]
        for slot, _, serial in sorted(self.devices):
            calls.append(f"QueryDeviceInfo {slot} -")
            if slot in self.named:
                status = 1 if serial == "fail" else 0
                calls.append(f"GetDeviceSerialNumber {slot} -> {status}")
        if self.devices:
            first = min(slot for slot, _, _ in self.devices)
            calls.append(f"GenericVendorRead {first} A2 7 0 1")
        return calls


def copy_program(bin_dir, folder, catalogue_text):
    os.makedirs(folder)
    for name in ("Tarnwick", "libOSTREL.so"):
        shutil.copy2(os.path.join(bin_dir, name), folder)
    if catalogue_text is not None:
        with open(os.path.join(folder, CATALOGUE), "w", newline="\n") as file:
            file.write(catalogue_text)
    return os.path.join(folder, "Tarnwick")


def write_devices(path, devices):
    with open(path, "w") as file:
        for slot, pid, serial in devices:
            file.write(f"{slot} {pid:X} {serial}\n")


def vm_hwm_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def start_xvfb():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def caption_of(x, window):
    try:
        name = window.get_full_property(x.intern_atom("_NET_WM_NAME"), 0)
        if name is not None:
            value = name.value
            return value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
        return window.get_wm_name()
    except Exception:  # the window may be gone already
        return None


def run_once(case, x, env, work):
    log = os.path.join(work, "calls.log")
    if os.path.exists(log):
        os.remove(log)
    run_env = dict(env)
    run_env["OSTREL_SIM_LOG"] = log
    if case.devices is not None:
        devices = os.path.join(work, f"devices-{id(case)}")
        write_devices(devices, case.devices)
        run_env["OSTREL_SIM_DEVICES"] = devices
    if case.delay_ms is not None:
        run_env["OSTREL_SIM_DELAY_MS"] = str(case.delay_ms)
    x.sync()
    while x.pending_events():
        x.next_event()

    stderr = open(os.path.join(work, "stderr.txt"), "w")
    start = time.perf_counter()
    process = subprocess.Popen(case.command, env=run_env, cwd=work,
                               stdout=subprocess.DEVNULL, stderr=stderr)
    mapped = idle = None
    hwm_mapped = hwm_idle = None
    try:
        while time.perf_counter() - start < TIMEOUT_S:
            select.select([x.fileno()], [], [], POLL_S)
            while x.pending_events():
                event = x.next_event()
                if event.type == X.MapNotify and mapped is None:
                    now = time.perf_counter() - start
                    if caption_of(x, event.window) == CAPTION:
                        mapped = now
                        hwm_mapped = vm_hwm_kib(process.pid)
            if case.expects_idle and idle is None and os.path.exists(log):
                with open(log) as file:
                    if "GenericVendorRead" in file.read():
                        idle = time.perf_counter() - start
                        hwm_idle = vm_hwm_kib(process.pid)
            if mapped is not None and (idle is not None or not case.expects_idle):
                break
            if process.poll() is not None:
                break
        if case.devices is not None:
            time.sleep(0.3)  # any call after the idle step would land in the log by now
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        stderr.close()

    if mapped is None or (case.expects_idle and idle is None):
        with open(os.path.join(work, "stderr.txt")) as file:
            raise SystemExit(f"{case.name}: no window or no idle step within {TIMEOUT_S} s\n"
                             + file.read())
    case.mapped.append(mapped)
    case.hwm_mapped.append(hwm_mapped)
    if case.expects_idle:
        case.idle.append(idle)
        case.hwm_idle.append(hwm_idle)
    if case.devices is not None:
        calls = []
        if os.path.exists(log):
            with open(log) as file:
                calls = file.read().splitlines()
        case.calls.append(len(calls))
        expected = case.expected_calls()
        if calls != expected:
            case.log_problems.append((calls, expected))


LIBRARY_TIMING = r"""
import ctypes, json, sys, time
library = ctypes.CDLL(sys.argv[1])
u32, u64 = ctypes.c_uint32, ctypes.c_uint64
times = []
for _ in range(int(sys.argv[3])):
    start = time.perf_counter()
    for call in json.loads(sys.argv[2]):
        name, index = call[0], call[1]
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
    made from a small process of their own with the case's settings."""
    calls = [[line.split()[0], int(line.split()[1]) if line.split()[1].isdigit() else -1]
             for line in case.expected_calls()]
    devices = os.path.join(work, "devices-library")
    write_devices(devices, case.devices)
    run_env = dict(env, OSTREL_SIM_DEVICES=devices, OSTREL_SIM_LOG=os.path.join(work, "lib.log"))
    if case.delay_ms is not None:
        run_env["OSTREL_SIM_DELAY_MS"] = str(case.delay_ms)
    output = subprocess.run([sys.executable, "-c", LIBRARY_TIMING, library, json.dumps(calls),
                             str(repeats)], env=run_env, check=True, capture_output=True,
                            text=True).stdout
    return statistics.median(json.loads(output)), len(calls)


def ms(seconds):
    return f"{seconds * 1000:8.1f}"


def mib(kib):
    return f"{kib / 1024:7.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--build", default=os.path.join(here, "..", "build"),
                        help="build folder (default: build/)")
    parser.add_argument("--runs", type=int, default=15, help="runs of each case (default 15)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    bin_dir = os.path.join(build, "bin")
    bare = os.path.join(build, "bench", "tarnwick_bare_window")
    for path in (os.path.join(bin_dir, "Tarnwick"), os.path.join(bin_dir, "libOSTREL.so"), bare):
        if not os.path.exists(path):
            raise SystemExit(f"missing {path}: build first")

    work = tempfile.mkdtemp(prefix="tarnwick-startup-")
    server = None
    try:
        text, pids = big_catalogue()
        big = copy_program(bin_dir, os.path.join(work, "big"), text)
        empty = copy_program(bin_dir, os.path.join(work, "empty"), None)

        # The sample catalogue names 8002, 2A10 and 8001.
        sample = [(0, 0x8002, "1F2A3B4C5D"), (4, 0x2A10, "4"), (17, 0x8001, "FEDCBA9876543210")]
        # 32 devices: products from the start of the catalogue, so that each
        # search from the last entry walks nearly all of it; one blank device,
        # one that no entry names, one whose serial number cannot be read.
        many = []
        for slot in range(32):
            pid = pids[slot]
            serial = f"{0x1000000 + slot:X}"
            if slot == 5:
                pid = 0x8613
            elif slot == 9:
                pid = 0x7FFE
            elif slot == 12:
                serial = "fail"
            many.append((slot, pid, serial))
        named = [slot for slot, _, _ in many if slot not in (5, 9)]

        # Taken in this order in every round: the program with data just
        # before the same program without, the bare windows side by side.
        cases = [
            Case("3 devices, sample catalogue", [os.path.join(bin_dir, "Tarnwick")], sample,
                 named=[0, 4, 17]),
            Case(f"32 devices, 3,000 sections, {DELAY_MS} ms per call", [big], many,
                 named=named, delay_ms=DELAY_MS),
            Case("32 devices, 3,000 sections", [big], many, named=named),
            Case("no device, no catalogue", [empty], []),
            Case("bare Qt window", [bare]),
            Case("bare Qt window with one button", [bare, "--button"]),
        ]
        three, delayed, large, nothing, window, button = cases

        server, name = start_xvfb()
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("OSTREL_SIM_", "QT_", "WAYLAND_"))}
        # No session bus: without one, each start would also try to launch one.
        env.update(DISPLAY=name, QT_QPA_PLATFORM="xcb",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/tarnwick-bench-bus")
        x = display.Display(name)
        x.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        x.sync()

        # One run of each case first, to warm the page cache; not counted.
        for case in cases:
            run_once(case, x, env, work)
            case.reset()
        for _ in range(args.runs):
            for case in cases:
                run_once(case, x, env, work)
        x.close()
        library_s, library_calls = library_time(delayed, os.path.join(bin_dir, "libOSTREL.so"),
                                                env, work, 5)
    finally:
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)

    median = statistics.median
    print(f"Medians of {args.runs} runs, cases taken in turn; load average before: "
          f"{' '.join(f'{v:.2f}' for v in os.getloadavg())}")
    print(f"{'case':44} {'mapped ms':>9} {'idle ms':>8} {'VmHWM MiB at mapped':>20} "
          f"{'at idle':>8}")
    for case in cases:
        idle = ms(median(case.idle)) if case.idle else "       -"
        hwm_idle = mib(median(case.hwm_idle)) if case.hwm_idle else "      -"
        print(f"{case.name:44} {ms(median(case.mapped)):>9} {idle:>8} "
              f"{mib(median(case.hwm_mapped)):>20} {hwm_idle:>8}")
    print(f"  (mapped: min {ms(min(large.mapped))}, max {ms(max(large.mapped))} ms for "
          f"'{large.name}'; bare window min {ms(min(window.mapped))}, max "
          f"{ms(max(window.mapped))} ms)")

    print()
    t_large, t_nothing, t_bare = median(large.mapped), median(nothing.mapped), median(window.mapped)
    print(f"mapped, 32 devices + 3,000 sections / no device, no catalogue: "
          f"{t_large / t_nothing:.3f}  (bound 1.05)")
    paired = [a - b for a, b in zip(large.mapped, nothing.mapped)]
    print(f"  the same difference taken within each round, where the two run back to back: "
          f"median {ms(median(paired)).strip()} ms, or {median(paired) / t_nothing:.1%} "
          f"of the program's time with no device")
    print(f"mapped, 32 devices + 3,000 sections / bare window:            "
          f"{t_large / t_bare:.3f}  (bound 1.25)")
    print(f"mapped, no device, no catalogue / bare window:                "
          f"{t_nothing / t_bare:.3f}")
    print(f"mapped, 3 devices + sample / bare window:                     "
          f"{median(three.mapped) / t_bare:.3f}")
    t_button = median(button.mapped)
    print(f"mapped, bare window with one button / bare window:            "
          f"{t_button / t_bare:.3f}")
    print(f"mapped, 32 devices + 3,000 sections / window with one button: "
          f"{t_large / t_button:.3f}")
    hwm_large = median(large.hwm_idle)
    hwm_bare = median(window.hwm_mapped)
    hwm_button = median(button.hwm_mapped)
    print(f"VmHWM, 32 devices + 3,000 sections at idle - bare window at mapped: "
          f"{(hwm_large - hwm_bare) / 1024:+.2f} MiB  (bound +3 MiB)")
    print(f"VmHWM, bare window with one button - bare window, both at mapped: "
          f"{(hwm_button - hwm_bare) / 1024:+.2f} MiB")
    print(f"VmHWM, 32 devices + 3,000 sections at idle - window with one button: "
          f"{(hwm_large - hwm_button) / 1024:+.2f} MiB")

    calls = median(delayed.calls)
    latency = calls * DELAY_MS / 1000
    spent = median(delayed.idle) - t_bare
    print(f"{DELAY_MS} ms per call: {calls:.0f} calls logged x {DELAY_MS} ms = {ms(latency).strip()} ms "
          f"of library latency; idle step - bare window mapped = {ms(spent).strip()} ms; "
          f"ratio {spent / latency:.3f}  (bound 1.10)")
    print(f"  the stand-in library alone takes {ms(library_s).strip()} ms for those "
          f"{library_calls} calls ({library_s / library_calls * 1000:.3f} ms a call); "
          f"idle step - window with one button mapped = "
          f"{ms(median(delayed.idle) - t_button).strip()} ms")

    failed = False
    for case in cases:
        if case.devices is None:
            continue
        if case.log_problems:
            failed = True
            calls, expected = case.log_problems[0]
            print(f"call log of '{case.name}' differs from the required calls in "
                  f"{len(case.log_problems)} of {len(case.calls)} runs; first one:")
            print("  logged:   " + " | ".join(calls))
            print("  required: " + " | ".join(expected))
        else:
            print(f"call log of '{case.name}': exactly the required "
                  f"{len(case.expected_calls())} calls in every run")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
