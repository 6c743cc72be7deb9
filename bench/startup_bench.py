"""Measures how fast the programs start and how much they map: the installer from its start
to its first prompt ("Enter Destination drive:") and to its first full screen (the drive c
typed at once, the main screen drawn) in the sample package, and the showcase (a program on
the library) from its start to its first window (its main menu); each the wall time
(median of the rounds) and the number of shared objects mapped at that moment. Beside them,
in the same rounds, `dialog --msgbox` and `whiptail --msgbox` to their first full screen,
and the installer's full screen as a multiple of each.

    python3 -m bench.startup_bench [BIN_DIR ...] [--rounds N]

Each BIN_DIR (build/bin by default) is measured in turn, so that two builds (before and
after a change) can be set side by side. The programs run on a pseudo-terminal of the
benchmark's own (TERM=xterm-256color, 80 x 25), which answers the front end's cursor
position report at once. A full screen is the last output before the program has been
quiet for QUIET_S: its time is that of the last byte, the waiting not counted.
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
QUIET_S = 0.25
MESSAGE = "The sample package is ready to be installed."


def shared_objects(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return len({line.split()[-1] for line in maps if ".so" in line.split()[-1]})


def start_until(argv, cwd, marker, answers=(), quiet=False):
    """Runs argv on a pseudo-terminal until `marker` appears in its output, typing each
    answer (prompt, keys) once its prompt has appeared; with `quiet`, on until the output
    then stops. Returns the seconds to the marker (or to the last byte) and the shared
    objects mapped then."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.environ["TERM"] = "xterm-256color"
        os.environ["LINES"], os.environ["COLUMNS"] = "25", "80"
        os.execv(argv[0], argv)
    started = time.perf_counter()
    output = b""
    pending = list(answers)
    try:
        while marker not in output:
            ready, _, _ = select.select([master], [], [], PATIENCE_S)
            if not ready:
                raise TimeoutError(f"{argv[0]} did not show {marker!r}")
            chunk = os.read(master, 65536)
            if CURSOR_REPORT_ASKED in chunk:
                os.write(master, CURSOR_REPORT)
            output += chunk
            if pending and pending[0][0] in output:
                os.write(master, pending.pop(0)[1])
        last = time.perf_counter()
        while quiet and select.select([master], [], [], QUIET_S)[0]:
            if not os.read(master, 65536):
                break
            last = time.perf_counter()
        return last - started, shared_objects(pid)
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
        installer = str(pathlib.Path(bin_dir) / "installer")
        prompt = b"Enter Destination drive:"
        cases = [("installer to its first prompt", [installer], prompt, (), False),
                 ("installer to its first full screen", [installer], prompt,
                  ((prompt, b"c\r"),), True),
                 ("showcase to its first window", [str(pathlib.Path(bin_dir) / "showcase")],
                  b"Main menu", (), False)]
        for peer in ("dialog", "whiptail"):
            if shutil.which(peer):
                cases.append((f"{peer} --msgbox to its first full screen",
                              [shutil.which(peer), "--msgbox", MESSAGE, "10", "50"],
                              MESSAGE.split()[-1].encode(), (), True))
            else:
                print(f"{peer} is not installed: no figure for it")
        # The cases take turns in every round, so that each meets the machine as it is.
        runs = {case[0]: [] for case in cases}
        for _ in range(rounds):
            for name, argv, marker, answers, quiet in cases:
                runs[name].append(start_until(argv, package, marker, answers, quiet))
        medians = {}
        for name, measured in runs.items():
            times = [seconds for seconds, _ in measured]
            objects = sorted({count for _, count in measured})
            medians[name] = statistics.median(times)
            print(f"{bin_dir}: {name}: median {medians[name] * 1000:.1f} ms "
                  f"(min {min(times) * 1000:.1f}, max {max(times) * 1000:.1f}), "
                  f"shared objects mapped {'/'.join(map(str, objects))}")
        ours = medians["installer to its first full screen"]
        for peer in ("dialog", "whiptail"):
            theirs = medians.get(f"{peer} --msgbox to its first full screen")
            if theirs:
                print(f"{bin_dir}: installer to its first full screen against {peer} --msgbox: "
                      f"{ours / theirs:.2f}x")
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
