"""Measures the installer on large packages in tmux at 80 x 25, each run beside the host
doing the same work in the same round:

- a deinstall of 5,000 files that the script lists, out of a directory of 50,000 files with
  lower-case names, from the last Y to the result screen, against rm of the same files;
- an installation of three archives of 1,300 files each, from the last Y to the result
  screen, against the same three unzip commands run directly in a pane of the same size,
  from the key that starts them to the screen that shows they are done.

    python3 -m bench.large_package_sessions [BUILD_DIR] [ROUNDS]

The times from the last Y include the polling of the screen (every 20 ms). Without it, the
installation is also timed on a pseudo-terminal of the benchmark's own, from the key that
starts the unpacking to its closing screen, against the same commands run bare (per archive
the archive check's listing, cls and unzip), through the command interpreter started on its
own (each command making a sandbox of its own; the installer's go to its sandbox host) and,
apart, started directly. Each figure is the median of the rounds.
"""

import os
import pathlib
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from bench.installer_session import bare_unpacking, unpacking_on_pty
from tests.support.tmux_session import TmuxSession

HERE = pathlib.Path(__file__).resolve().parent

DIRECTORY_FILES = 50_000
LISTED_EVERY = 10  # 5,000 of them listed
ARCHIVE_FILES = 1_300
ARCHIVES = (("BIG1.ZIP", "###INMAIN", "TC"), ("BIG2.ZIP", "###INLIBTC", "TC/LIB"),
            ("BIG3.ZIP", "###INHEADER", "TC/INCLUDE"))
HEADER = "Install script of a large package\nQUARVEL 1.4\nA large package\n"


def host_name(n):
    return f"f{n:07d}.txt"


def fresh_drive(root, screen_file):
    drive = root / "c"
    shutil.rmtree(drive, ignore_errors=True)
    (drive / "PKG").mkdir(parents=True)
    shutil.copy(screen_file, drive / "PKG" / "install.scr")
    for directory in ("TC/BIN", "TC/INCLUDE", "TC/LIB"):
        (drive / directory).mkdir(parents=True)
    return drive


def make_directory_files(directory):
    for n in range(DIRECTORY_FILES):
        (directory / host_name(n)).touch()


def listed():
    return [host_name(n) for n in range(0, DIRECTORY_FILES, LISTED_EVERY)]


def installer(build, drive):
    env = dict(os.environ, COMSPEC=str(build / "bin" / "textwin-command"), TEXTWIN_DRIVES=f"C={drive}")
    return TmuxSession([str(build / "bin" / "installer")], cwd=drive / "PKG", env=env)


def timed_dialog(session, action, outcome):
    """Types the dialog through to its last Y; the seconds from that Y to `outcome`."""
    for wait, keys in (("Enter Destination drive:", ("c", "Enter")),
                       ("HIT ANY KEY", ("x",)),
                       ("Default is install", (action, "Enter")),
                       ("Default Turbo C", ("1", "Enter")),
                       ("C:\\TC", ("Enter",)),
                       ("Path Correct Y/N ?", ("Y", "Enter")),
                       ("Continue With", ())):
        session.wait_for(wait, timeout=60)
        session.send_keys(*keys)
    session.send_keys("Y", "Enter")
    started = time.monotonic()
    session.wait_for(outcome, timeout=300)
    elapsed = time.monotonic() - started
    session.send_keys("x")
    if session.wait_exit(timeout=30) != 0:
        raise SystemExit("the installer did not end with status 0")
    return elapsed


def deinstall_round(build, root, screen_file):
    drive = fresh_drive(root, screen_file)
    make_directory_files(drive / "TC")
    names = listed()
    script = HEADER + "###MAIN\n" + "".join(name.upper() + "\n" for name in names) + "###END\n"
    (drive / "PKG" / "install.sys").write_text(script)
    session = installer(build, drive).start()
    try:
        by_installer = timed_dialog(session, "2", "is now Deinstall.")
    finally:
        session.kill()
    left = len(os.listdir(drive / "TC")) - 3  # BIN, INCLUDE, LIB
    if left != DIRECTORY_FILES - len(names):
        raise SystemExit(f"the deinstall left {left} files")

    drive = fresh_drive(root, screen_file)
    make_directory_files(drive / "TC")
    started = time.monotonic()
    subprocess.run(["rm", *names], cwd=drive / "TC", check=True)
    return by_installer, time.monotonic() - started, len(script)


def make_archives(root):
    archives = root / "archives"
    for archive, _, _ in ARCHIVES:
        members = root / "members" / archive
        members.mkdir(parents=True)
        for n in range(ARCHIVE_FILES):
            (members / f"m{n:04d}.dat").write_text(f"{archive} member {n}\n" * 20)
        archives.mkdir(exist_ok=True)
        subprocess.run(["zip", "-q", "-r", str(archives / archive), "."], cwd=members,
                       check=True)
    return archives


def package_drive(root, screen_file, archives):
    drive = fresh_drive(root, screen_file)
    body = "".join(f"{keyword}\n{archive}\n" for archive, keyword, _ in ARCHIVES)
    (drive / "PKG" / "install.sys").write_text(HEADER + body + "###END\n")
    for archive, _, _ in ARCHIVES:
        shutil.copy(archives / archive, drive / "PKG")
    return drive


def unpacked_whole(drive):
    for archive, _, directory in ARCHIVES:
        if len(list((drive / directory).glob("m*.dat"))) != ARCHIVE_FILES:
            raise SystemExit(f"{archive} was not unpacked whole")


def installation_by_installer(build, root, screen_file, archives):
    drive = package_drive(root, screen_file, archives)
    session = installer(build, drive).start()
    try:
        elapsed = timed_dialog(session, "1", "is now Install.")
    finally:
        session.kill()
    unpacked_whole(drive)
    return elapsed


def unpackings_unpolled(build, root, screen_file, archives):
    """The installer's unpacking on a pseudo-terminal, and the same commands through the
    interpreter and started directly: seconds each."""
    drive = package_drive(root, screen_file, archives)
    on_pty = unpacking_on_pty(build, drive, "PKG")
    unpacked_whole(drive)
    commands = [(archive, directory) for archive, _, directory in ARCHIVES]
    return (on_pty, *(bare_unpacking(build, package_drive(root, screen_file, archives), way,
                                     "PKG", commands) for way in (True, False)))


def installation_directly(build, root, screen_file, archives):
    """The same commands typed in a pane, timed the same way: from the key that starts
    them to the screen that shows they are done."""
    drive = fresh_drive(root, screen_file)
    commands = " && ".join(f"unzip -o {shlex.quote(str(archives / archive))} -d "
                           f"{shlex.quote(str(drive / directory))}"
                           for archive, _, directory in ARCHIVES)
    script = f"read go; {commands} && echo UNZIPPED-ALL; read end"
    session = TmuxSession(["sh", "-c", script], cwd=drive).start()
    try:
        session.wait_until(lambda: os.path.exists(os.path.join(session.directory, "pid")),
                           "the shell's start")
        time.sleep(0.2)  # the shell waits at its read
        session.send_keys("Enter")
        started = time.monotonic()
        session.wait_for("UNZIPPED-ALL", timeout=300)
        return time.monotonic() - started
    finally:
        session.kill()


def install_round(build, root, screen_file, archives, round_number):
    """Both ways, taking turns at going first, as the first meets the disk's write-back of
    the round before."""
    ways = [installation_by_installer, installation_directly]
    if round_number % 2:
        ways.reverse()
    times = {way: way(build, root, screen_file, archives) for way in ways}
    return times[installation_by_installer], times[installation_directly]


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else HERE.parent / "build").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    screen_file = build / "sample" / "quarvel" / "install.scr"
    root = pathlib.Path(tempfile.mkdtemp(prefix="large-package-bench-"))
    try:
        deinstalls = [deinstall_round(build, root, screen_file) for _ in range(rounds)]
        installer_time = statistics.median(d[0] for d in deinstalls)
        rm_time = statistics.median(d[1] for d in deinstalls)
        print(f"deinstall of {DIRECTORY_FILES // LISTED_EVERY} listed files (script of "
              f"{deinstalls[0][2]} bytes) out of {DIRECTORY_FILES}: installer "
              f"{installer_time * 1000:.0f} ms from the last Y, rm {rm_time * 1000:.0f} ms; "
              f"bound 2 x rm + 1 s = {(2 * rm_time + 1) * 1000:.0f} ms")

        archives = make_archives(root)
        installs = [install_round(build, root, screen_file, archives, n) for n in range(rounds)]
        installer_time = statistics.median(i[0] for i in installs)
        unzip_time = statistics.median(i[1] for i in installs)
        print(f"installation of {len(ARCHIVES)} archives of {ARCHIVE_FILES} files: installer "
              f"{installer_time * 1000:.0f} ms from the last Y, the unzip commands directly "
              f"{unzip_time * 1000:.0f} ms; ratio {installer_time / unzip_time:.2f}")
        unpolled = [unpackings_unpolled(build, root, screen_file, archives) for _ in range(rounds)]
        on_pty, bare, started = (statistics.median(u[n] for u in unpolled) for n in range(3))
        print(f"the installer's unpacking on a pseudo-terminal, from its key to the closing "
              f"screen: {on_pty * 1000:.0f} ms; the same commands through the command "
              f"interpreter {bare * 1000:.0f} ms (ratio {on_pty / bare:.2f}), started directly "
              f"{started * 1000:.0f} ms (ratio {on_pty / started:.2f})")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
