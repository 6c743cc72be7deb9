"""Measures a whole scripted installation of the sample package in tmux at 80 x 25, against
running the same unzip commands directly, in one run; and counts the bytes the session wrote
to the terminal.

    python3 -m bench.installer_session [BUILD_DIR] [ROUNDS]

The installation is typed as fast as its screens appear (drive c, a key, 1, 1, Enter on
C:\\TC, Y, Y, a key), so its time is the program's own plus the polling of the screen. The
bytes are everything the pane received, less what unzip and cls print themselves (measured by
running them into a pipe), which leaves what the terminal front end wrote. The installer's
standard error (its closing lines, unzip's complaints) goes to /dev/null, not to the pane.
"""

import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from tests.support.sample_drive import lay_out_drive_c
from tests.support.tmux_session import TmuxSession

HERE = pathlib.Path(__file__).resolve().parent

ARCHIVES = (("QMAIN.ZIP", "TC"), ("QLIBTC.ZIP", "TC/LIB"), ("QHEAD.ZIP", "TC/INCLUDE"),
            ("QSHARED.ZIP", "TC"))


def fresh_drive(sample, root):
    drive = root / "c"
    shutil.rmtree(drive, ignore_errors=True)
    lay_out_drive_c(drive, sample)
    return drive


def scripted_install(build, drive, log):
    env = dict(os.environ, COMSPEC=str(build / "bin" / "textwin-command"), TEXTWIN_DRIVES=f"C={drive}")
    session = TmuxSession(["sh", "-c", 'exec "$0" 2>/dev/null', str(build / "bin" / "installer")],
                          cwd=drive / "QUARVEL", env=env)
    started = time.monotonic()
    session.start()
    try:
        session._tmux("pipe-pane", "-o", "-t", session.target, f"cat >> {log}")
        for wait, keys in (("Enter Destination drive:", ("c", "Enter")),
                           ("HIT ANY KEY", ("x",)),
                           ("Default is install", ("1", "Enter")),
                           ("Default Turbo C", ("1", "Enter")),
                           ("C:\\TC", ("Enter",)),
                           ("Path Correct Y/N ?", ("Y", "Enter")),
                           ("Continue With", ("Y", "Enter")),
                           ("is now Install.", ("x",))):
            session.wait_for(wait, timeout=30)
            session.send_keys(*keys)
        status = session.wait_exit(timeout=30)
        elapsed = time.monotonic() - started
    finally:
        session.kill()
    if status != 0:
        raise SystemExit(f"the installer ended with {status}")
    return elapsed


def direct_unzip(build, drive):
    """The same commands the installation runs, cls included, without the installer."""
    started = time.monotonic()
    printed = 0
    for archive, directory in ARCHIVES:
        # DOS paths, as the installer writes them: the interpreter keeps to the drives.
        for command in (["cls"], ["unzip", "-o", f"C:\\QUARVEL\\{archive}", "-d",
                                  "C:\\" + directory.replace("/", "\\")]):
            run = subprocess.run([str(build / "bin" / "textwin-command"), "/c", *command],
                                 capture_output=True, check=True, cwd=drive / "QUARVEL",
                                 env=dict(os.environ, TEXTWIN_DRIVES=f"C={drive}"))
            printed += len(run.stdout)
    return time.monotonic() - started, printed


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else HERE.parent / "build").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sample = build / "sample" / "quarvel"
    root = pathlib.Path(tempfile.mkdtemp(prefix="installer-bench-"))
    try:
        sessions, directs = [], []
        pane_bytes = child_bytes = 0
        for _ in range(rounds):
            log = root / "pane.log"
            log.unlink(missing_ok=True)
            sessions.append(scripted_install(build, fresh_drive(sample, root), log))
            time.sleep(0.2)  # pipe-pane's cat writes the last bytes
            pane_bytes = log.stat().st_size
            elapsed, child_bytes = direct_unzip(build, fresh_drive(sample, root))
            directs.append(elapsed)
        session, direct = statistics.median(sessions), statistics.median(directs)
        print(f"scripted installation: {session * 1000:.0f} ms (median of {rounds})")
        print(f"the same unzip commands directly: {direct * 1000:.0f} ms")
        print(f"ratio: {session / direct:.1f}")
        print(f"bytes to the terminal: {pane_bytes} in all, {child_bytes} of them from cls "
              f"and unzip, {pane_bytes - child_bytes} from the terminal front end")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
