"""Measures a window moved to and fro on the terminal by this library (`move_window`, shown
at once) against the same loop on ncurses panels (`move_panel`, `update_panels`,
`doupdate`), in one run: CPU time (user and system) and system calls per frame, each the
median of interleaved rounds. A frame's figures are those of a run of 2N frames less those
of a run of N, so that start and end count for nothing. The system calls are counted by
`strace -f -c` in runs of their own.

    python3 -m bench.window_move_bench [BUILD_DIR] [--frames N] [--rounds R]

Both run on a pseudo-terminal of the benchmark's own (TERM=xterm-256color), which answers
the front end's cursor position report at once and reads everything written to it.
"""

import argparse
import os
import pathlib
import pty
import select
import shutil
import statistics
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
CURSOR_REPORT_ASKED = b"\x1b[6n"
CURSOR_REPORT = b"\x1b[1;1R"
SIDES = ("ours", "ncurses")


def run_on_pty(argv, cwd):
    """Runs argv on a pseudo-terminal to its end; its CPU seconds (user + system)."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.environ["TERM"] = "xterm-256color"
        os.execv(argv[0], argv)
    try:
        while True:
            ready, _, _ = select.select([master], [], [], 60)
            if not ready:
                raise TimeoutError(f"{argv} wrote nothing for 60 s")
            try:
                chunk = os.read(master, 65536)
            except OSError:
                break  # the program has ended and closed the terminal
            if not chunk:
                break
            if CURSOR_REPORT_ASKED in chunk:
                os.write(master, CURSOR_REPORT)
    finally:
        _, status, usage = os.wait4(pid, 0)
        os.close(master)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{argv} ended with status {status}")
    return usage.ru_utime + usage.ru_stime


def system_calls(argv, cwd):
    """The number of system calls argv makes, counted by strace on a pseudo-terminal."""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as counts:
        run_on_pty([shutil.which("strace"), "-f", "-c", "-o", counts.name, "--"] + argv, cwd)
        for line in counts.read().splitlines():
            fields = line.split()
            if fields and fields[-1] == "total":
                return int(fields[3 if len(fields) >= 5 else 2])
    raise RuntimeError("strace gave no total")


def per_frame(measure, loop, side, frames, cwd):
    return (measure([loop, side, str(2 * frames)], cwd) - measure([loop, side, str(frames)], cwd)) / frames


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=str(HERE.parent / "build"))
    parser.add_argument("--frames", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=5)
    arguments = parser.parse_args()
    loop = str(pathlib.Path(arguments.build).resolve() / "bench" / "window_move_loop")
    cpu = {side: [] for side in SIDES}
    calls = {side: [] for side in SIDES}
    with tempfile.TemporaryDirectory(prefix="window-move-bench-") as cwd:
        for _ in range(arguments.rounds):
            for side in SIDES:
                cpu[side].append(per_frame(run_on_pty, loop, side, arguments.frames, cwd))
            for side in SIDES:
                calls[side].append(per_frame(system_calls, loop, side, arguments.frames, cwd))
    cpu_us = {side: statistics.median(cpu[side]) * 1e6 for side in SIDES}
    per_call = {side: statistics.median(calls[side]) for side in SIDES}
    print(f"window moved {arguments.frames} times, medians of {arguments.rounds} interleaved rounds")
    for side in SIDES:
        print(f"  {side:8} CPU per frame {cpu_us[side]:7.1f} us, system calls per frame "
              f"{per_call[side]:6.1f}")
    print(f"  ours / ncurses: CPU {cpu_us['ours'] / cpu_us['ncurses']:.2f}x, system calls "
          f"{per_call['ours'] / per_call['ncurses']:.2f}x")


if __name__ == "__main__":
    main()
