"""Measures what the commands' sandbox costs at a command's start: the wall time of
`textwin-command /c true` in its sandbox with namespaces and in its fallback (Landlock and
the system-call filter alone, as where the kernel refuses namespaces), against `true`
started bare; each the median of the rounds, on a scratch drive.

    python3 -m bench.command_start_bench [BUILD_DIR] [ROUNDS]
"""

import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent


def median_ms(argv, env, cwd, rounds):
    times = []
    for _ in range(rounds):
        started = time.perf_counter()
        subprocess.run(argv, env=env, cwd=cwd, check=True, stdin=subprocess.DEVNULL)
        times.append(time.perf_counter() - started)
    return statistics.median(times) * 1000


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else HERE.parent / "build").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    interpreter = str(build / "bin" / "textwin-command")
    without_namespaces = str(build / "tests" / "without_namespaces")
    with tempfile.TemporaryDirectory(prefix="command-start-") as drive:
        env = dict(os.environ, TEXTWIN_DRIVES=f"C={drive}")
        true = shutil.which("true")
        cases = (
            ("true, bare", [true]),
            ("true, bare behind the namespace filter", [without_namespaces, true]),
            ("textwin-command /c true, namespaces", [interpreter, "/c", "true"]),
            ("textwin-command /c true, fallback",
             [without_namespaces, interpreter, "/c", "true"]),
        )
        for name, argv in cases:
            print(f"{name:<45} {median_ms(argv, env, drive, rounds):7.2f} ms"
                  f" (median of {rounds})")


if __name__ == "__main__":
    main()
