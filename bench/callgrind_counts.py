# SPDX-License-Identifier: MIT
"""Instruction counts of a window's start under callgrind (Debian's valgrind).

A program runs under callgrind with all its threads counted together, and
callgrind dumps its counts when the program first calls xcb_map_window (Qt's
request to map a window: the first is the top-level's) and each time it puts
an image to the server (xcb_shm_put_image or xcb_put_image: the backing store's
flush). The first dump is the start to the map request, the first two together
the start to the first paint; the trigger of each dump is read back from its
file, so a report can show that two programs stopped at the same call.
"""

import os
import re
import subprocess
import time

MAP = "xcb_map_window"
PUT_IMAGE = ("xcb_shm_put_image", "xcb_put_image")
FUNCTION_LINE = re.compile(r"^\s*([\d,]+)\s+(?:\(\s*[\d.]+%\)\s+)?(\S.*)$")


class Counts:
    """One run: instructions to the map request and to the first paint, by
    function (callgrind_annotate's exclusive counts), and each dump's trigger."""

    def __init__(self, map_total, paint_total, to_map, to_paint, triggers):
        self.map_total = map_total
        self.paint_total = paint_total
        self.to_map = to_map  # {function: instructions}
        self.to_paint = to_paint
        self.triggers = triggers


def _dump_complete(path):
    """Whether callgrind has written the whole dump (its last line is the totals)."""
    try:
        with open(path, "rb") as file:
            file.seek(max(0, os.path.getsize(path) - 200))
            return b"\ntotals:" in file.read()
    except OSError:
        return False


def _total(path):
    with open(path) as file:
        for line in file:
            if line.startswith("summary:"):
                return int(line.split()[1])
    raise SystemExit(f"{path}: no summary line")


def _trigger(path):
    with open(path) as file:
        for line in file:
            if line.startswith("desc: Trigger:"):
                return line.split(":", 2)[2].strip()
            if line.startswith(("fn=", "fl=", "ob=")):
                break
    return "?"


def _without_open_calls(path):
    """A copy of a dump without the calls still running when it was taken
    ("calls=0" and their cost line): callgrind_annotate 3.19 counts those as
    the callers' own instructions, which puts a dump's whole cost on main and
    each function below it."""
    copy = path + ".closed"
    with open(path) as source, open(copy, "w") as target:
        lines = iter(source)
        for line in lines:
            if line.startswith("calls=0 "):
                next(lines, None)
                continue
            target.write(line)
    return copy


def by_function(path, program):
    """callgrind_annotate's exclusive instructions per function of one dump, with
    the program's own path replaced so that two programs' functions compare."""
    output = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100",
                             "--auto=no", _without_open_calls(path)],
                            check=True, capture_output=True, text=True).stdout
    counts = {}
    table = False
    for line in output.splitlines():
        if line.startswith("Ir") and "file:function" in line:
            table = True
            continue
        if not table or line.startswith("--"):
            continue
        if not line.strip():
            break  # the end of the table
        match = FUNCTION_LINE.match(line)
        if match is None:
            continue
        name = match.group(2).replace(program, "[the program]")
        name = re.sub(r"\[/[^]]*/(tarnwick_look_alike|Tarnwick)\]", "[the program]", name)
        if not name.startswith("???"):
            # A named function is one function, whichever object callgrind
            # puts it in (strdup comes out in ld.so in one run, libc in another).
            name = re.sub(r" \[[^]]*\]$", "", name)
        counts[name] = counts.get(name, 0) + int(match.group(1).replace(",", ""))
    return counts


def count(command, env, cwd, out_dir, timeout_s=300):
    """Runs `command` under callgrind until it has put its first image, then ends it."""
    base = os.path.join(out_dir, "callgrind.out")
    for name in os.listdir(out_dir):
        if name.startswith("callgrind.out"):
            os.remove(os.path.join(out_dir, name))
    triggers = [f"--dump-before={name}" for name in (MAP, *PUT_IMAGE)]
    process = subprocess.Popen(
        ["valgrind", "--tool=callgrind", "--separate-threads=no", f"--callgrind-out-file={base}",
         *triggers, *command], env=env, cwd=cwd, stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE)
    first, second = base + ".1", base + ".2"
    started = time.monotonic()
    try:
        while not _dump_complete(second):
            if process.poll() is not None:
                raise SystemExit(f"{command[0]} ended under callgrind before its first paint:\n"
                                 + process.stderr.read().decode(errors="replace"))
            if time.monotonic() - started > timeout_s:
                raise SystemExit(f"{command[0]}: no first paint under callgrind in {timeout_s} s")
            time.sleep(0.05)
    finally:
        if process.poll() is None:
            process.kill()
        process.wait()
        process.stderr.close()
    program = os.path.realpath(command[0])
    to_map = by_function(first, program)
    to_paint = dict(to_map)
    for name, value in by_function(second, program).items():
        to_paint[name] = to_paint.get(name, 0) + value
    return Counts(_total(first), _total(first) + _total(second), to_map, to_paint,
                  [_trigger(first), _trigger(second)])


def largest_differences(a, b, number=5):
    """The functions whose counts differ most between two {function: count}, a - b."""
    names = set(a) | set(b)
    differences = [(a.get(name, 0) - b.get(name, 0), name) for name in names]
    differences.sort(key=lambda item: -abs(item[0]))
    return differences[:number]
