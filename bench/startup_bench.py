#!/usr/bin/env python3
"""Measures how fast the programs start and how much they map: the installer from its start
to its first prompt ("Enter Destination drive: ") in the sample package, and the showcase (a
program on the library) from its start to its first window (its main menu); each the wall
time (median of the rounds) and the number of shared objects mapped at that moment.

    bench/startup_bench.py [BIN_DIR ...] [--rounds N]

Each BIN_DIR (build/bin by default) is measured in turn, so that two builds (before and
after a change) can be set side by side. The programs run on a pseudo-terminal of the
benchmark's own, which answers the front end's cursor position report at once.
"""

import argparse
import os
import pathlib
import pty
import select
import shutil
import signal
import statistics
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
BUILD = HERE.parent / "build"
CURSOR_REPORT_ASKED = b"\x1b[6n"
CURSOR_REPORT = b"\x1b[1;1R"
PATIENCE_S = 30


def shared_objects(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return len({line.split()[-1] for line in maps if ".so" in line.split()[-1]})


def start_until(argv, cwd, marker):
    """Runs argv on a pseudo-terminal until `marker` appears in its output; returns the
    seconds that took and the shared objects mapped then."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execv(argv[0], argv)
    started = time.perf_counter()
    output = b""
    try:
        while marker not in output:
            ready, _, _ = select.select([master], [], [], PATIENCE_S)
            if not ready:
                raise TimeoutError(f"{argv[0]} did not show {marker!r}")
            chunk = os.read(master, 65536)
            if CURSOR_REPORT_ASKED in chunk:
                os.write(master, CURSOR_REPORT)
            output += chunk
        elapsed = time.perf_counter() - started
        return elapsed, shared_objects(pid)
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(master)


def measure(bin_dir, rounds):
    package = tempfile.mkdtemp(prefix="startup-bench-")
    try:
        sample = BUILD / "sample" / "quarvel"
        shutil.copytree(sample, package, dirs_exist_ok=True)
        os.environ["COMSPEC"] = str(pathlib.Path(bin_dir) / "textwin-command")
        cases = [("installer to its first prompt", [str(pathlib.Path(bin_dir) / "installer")],
                  b"Enter Destination drive: "),
                 ("showcase to its first window", [str(pathlib.Path(bin_dir) / "showcase")],
                  b"Main menu")]
        for name, argv, marker in cases:
            runs = [start_until(argv, package, marker) for _ in range(rounds)]
            times = [seconds for seconds, _ in runs]
            objects = sorted({count for _, count in runs})
            print(f"{bin_dir}: {name}: median {statistics.median(times) * 1000:.1f} ms "
                  f"(min {min(times) * 1000:.1f}, max {max(times) * 1000:.1f}), "
                  f"shared objects mapped {'/'.join(map(str, objects))}")
    finally:
        shutil.rmtree(package, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dirs", nargs="*", default=[str(BUILD / "bin")])
    parser.add_argument("--rounds", type=int, default=20)
    arguments = parser.parse_args()
    for bin_dir in arguments.bin_dirs:
        measure(os.path.abspath(bin_dir), arguments.rounds)


if __name__ == "__main__":
    main()
