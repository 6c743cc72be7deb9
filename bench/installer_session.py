"""Measures a whole scripted installation of the sample package in tmux at 80 x 25, against
running the same unzip commands directly, in one run; and counts the bytes the session wrote
to the terminal.

    python3 -m bench.installer_session [BUILD_DIR] [ROUNDS]

The installation is typed as fast as its screens appear (drive c, a key, 1, 1, Enter on
C:\\TC, Y, Y, a key), so its time is the program's own plus the polling of the screen.
Since that polling is most of it, the run is also timed without it: the installer on a
pseudo-terminal of the benchmark's own, from the key that starts the unpacking to its
closing screen, against the same commands run bare (per archive the archive check's listing,
`unzip -Z`, then cls and unzip), through the command interpreter started on its own (each
command then makes a sandbox of its own; the installer's go to its sandbox host) and, apart,
started directly. The bytes are everything the pane received, less what unzip and cls print themselves (measured by
running them into a pipe), which leaves what the terminal front end wrote. The installer's
standard error (its closing lines, unzip's complaints) goes to /dev/null, not to the pane.
"""

import os
import pathlib
import pty
import select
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


# The answers of the installation, each typed once its screen is drawn (the output has been
# quiet a while: a screen's words may come apart, between the cells that changed); the last
# one starts the unpacking, and the closing screen ends the timed part.
ANSWERS = (b"c\r", b"x", b"1\r", b"1\r", b"\r", b"Y\r", b"Y\r")
DRAWN_S = 0.2
CLOSING = b"is now Install."
CURSOR_REPORT_ASKED, CURSOR_REPORT = b"\x1b[6n", b"\x1b[1;1R"


def read_until(master, output, marker, quiet_s=None):
    """Reads until `marker` has come, or (with `quiet_s`) the output has stopped that long."""
    while marker not in output:
        if not select.select([master], [], [], quiet_s or 30)[0]:
            if quiet_s:
                return output
            raise SystemExit(f"the installer did not show {marker!r}")
        chunk = os.read(master, 65536)
        if CURSOR_REPORT_ASKED in chunk:
            os.write(master, CURSOR_REPORT)
        output += chunk
    return output


def unpacking_on_pty(build, drive, package="QUARVEL"):
    """Seconds from the key that starts the unpacking of the package in C:\\`package` to the
    closing screen."""
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(drive / package)
        os.environ.update(COMSPEC=str(build / "bin" / "textwin-command"),
                          TEXTWIN_DRIVES=f"C={drive}", TERM="xterm-256color", LINES="25",
                          COLUMNS="80")
        os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
        os.execv(str(build / "bin" / "installer"), [str(build / "bin" / "installer")])
    try:
        for keys in ANSWERS:
            read_until(master, b"", b"\0never", DRAWN_S)
            os.write(master, keys)
        started = time.perf_counter()
        read_until(master, b"", CLOSING)
        return time.perf_counter() - started
    finally:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        os.close(master)


def bare_unpacking(build, drive, interpreter, package="QUARVEL", archives=ARCHIVES):
    """The unpacking's commands without the installer: per archive (name, directory) in
    C:\\`package` the check's listing, cls and unzip, through the command interpreter or,
    without it, started directly."""
    environment = dict(os.environ, TEXTWIN_DRIVES=f"C={drive}")
    started = time.perf_counter()
    for archive, directory in archives:
        source = f"C:\\{package}\\{archive}" if interpreter else str(drive / package / archive)
        target = "C:\\" + directory.replace("/", "\\") if interpreter else str(drive / directory)
        for command in (["unzip", "-Z", source], ["clear"] if not interpreter else ["cls"],
                        ["unzip", "-o", source, "-d", target]):
            argv = [str(build / "bin" / "textwin-command"), "/c", *command] if interpreter \
                else command
            subprocess.run(argv, capture_output=True, check=command[0] != "unzip" or
                           command[1] != "-Z", cwd=drive / package, env=environment)
    return time.perf_counter() - started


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
        sessions, directs, unpackings, bares, starts = [], [], [], [], []
        pane_bytes = child_bytes = 0
        for _ in range(rounds):
            log = root / "pane.log"
            log.unlink(missing_ok=True)
            sessions.append(scripted_install(build, fresh_drive(sample, root), log))
            time.sleep(0.2)  # pipe-pane's cat writes the last bytes
            pane_bytes = log.stat().st_size
            elapsed, child_bytes = direct_unzip(build, fresh_drive(sample, root))
            directs.append(elapsed)
            unpackings.append(unpacking_on_pty(build, fresh_drive(sample, root)))
            bares.append(bare_unpacking(build, fresh_drive(sample, root), True))
            starts.append(bare_unpacking(build, fresh_drive(sample, root), False))
        session, direct = statistics.median(sessions), statistics.median(directs)
        print(f"scripted installation: {session * 1000:.0f} ms (median of {rounds})")
        print(f"the same unzip commands directly: {direct * 1000:.0f} ms")
        print(f"ratio: {session / direct:.1f}")
        unpacking, bare, started = (statistics.median(times) for times in (unpackings, bares, starts))
        print(f"the installer's unpacking on a pseudo-terminal, from its key to the closing "
              f"screen: {unpacking * 1000:.1f} ms")
        print(f"the same commands through the command interpreter: {bare * 1000:.1f} ms "
              f"(ratio {unpacking / bare:.2f}); started directly: {started * 1000:.1f} ms "
              f"(ratio {unpacking / started:.2f})")
        print(f"bytes to the terminal: {pane_bytes} in all, {child_bytes} of them from cls "
              f"and unzip, {pane_bytes - child_bytes} from the terminal front end")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
