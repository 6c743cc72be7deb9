"""A soak run of the installer: the sample package installed into C:\\TC and deinstalled
again, CYCLES times each (500 unless told), one run after the other in one terminal (a
shell in one tmux pane at 80 x 25 starts each run as the last one ends).

    python3 -m bench.installer_soak [BUILD_DIR] [CYCLES]

At the closing screen of every run, while the installer still waits for its last key, it
reads the program's open descriptors and resident memory from /proc; after the run, the
swap files left in C:\\QUARVEL, the files left in the pane's temporary directory, and the
exit statuses and terminal modes after every run so far (the modes as before the first).
It prints these for the first cycle, every 50th and the last: nothing should grow from one
to the next, and nothing should be left. A cycle is one installation and one deinstallation.
"""

import os
import pathlib
import shutil
import sys
import tempfile
import time

from tests.support.tmux_session import TmuxSession

HERE = pathlib.Path(__file__).resolve().parent

SWAP_FILES = ("WIN.DAT", "MENUTEMP.DAT", "SCREEN.DAT")
# The keys of each run, each after the text it waits for, and the closing screen.
INSTALLATION = ((("Enter Destination drive:", ("c", "Enter")), ("HIT ANY KEY", ("x",)),
                 ("Default is install", ("1", "Enter")), ("Default Turbo C", ("1", "Enter")),
                 ("Main path:", ("Enter",)), ("Path Correct Y/N ?", ("Y", "Enter")),
                 ("Continue With", ("Y", "Enter"))), "is now Install.")
DEINSTALLATION = ((("Enter Destination drive:", ("c", "Enter")), ("HIT ANY KEY", ("x",)),
                   ("Default is install", ("2", "Enter")), ("Default Turbo C", ("1", "Enter")),
                   ("Deinstall Path", ("Enter",)), ("Path Correct Y/N ?", ("Y", "Enter")),
                   ("Continue With", ("Y", "Enter"))), "is now Deinstall.")

# The shell of the pane: the installer again and again, and after each run a line of its exit
# status and the terminal's modes.
LOOP = ('i=0; while [ $i -lt "$1" ]; do "$0" 2>/dev/null; echo "$? $(stty -g)" >> "$2"; '
        'i=$((i + 1)); done')


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as listing:
            return [int(child) for child in listing.read().split()]
    except OSError:
        return []


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class soak:
    def __init__(self, build, cycles):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="installer-soak-"))
        self.drive = self.root / "c"
        shutil.copytree(build / "sample" / "quarvel", self.drive / "QUARVEL")
        for directory in ("BIN", "INCLUDE", "LIB"):
            (self.drive / "TC" / directory).mkdir(parents=True)
        self.temporary = self.root / "tmp"
        self.temporary.mkdir()
        self.statuses = self.root / "statuses"
        env = dict(os.environ, COMSPEC=str(build / "bin" / "textwin-command"),
                   TEXTWIN_DRIVES=f"C={self.drive}", TMPDIR=str(self.temporary))
        self.session = TmuxSession(["sh", "-c", LOOP, str(build / "bin" / "installer"),
                                    str(2 * cycles), str(self.statuses)],
                                   cwd=self.drive / "QUARVEL", env=env)
        self.runs = 0
        self.installer = None

    def after_runs(self):
        """The exit status and the terminal's modes after each finished run."""
        if not self.statuses.exists():
            return []
        return [line.split() for line in self.statuses.read_text().splitlines()]

    def next_installer(self):
        """The process of the run that has started after the last one."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            shells = children(self.session.pid())
            if shells and shells[0] != self.installer:
                self.installer = shells[0]
                return
            time.sleep(0.01)
        raise RuntimeError("no installer started")

    def run(self, steps):
        keys, closing = steps
        self.next_installer()
        for text, typed in keys:
            self.session.wait_for(text, timeout=30)
            self.session.send_keys(*typed)
        self.session.wait_for(closing, timeout=60)
        figures = (len(os.listdir(f"/proc/{self.installer}/fd")), resident_kb(self.installer))
        self.session.send_keys("x")
        self.runs += 1
        deadline = time.monotonic() + 30
        while len(self.after_runs()) < self.runs:
            if time.monotonic() > deadline:
                raise RuntimeError("the installer did not end")
            time.sleep(0.01)
        return figures

    def left_behind(self):
        swap = sum((self.drive / "QUARVEL" / name).exists() for name in SWAP_FILES)
        return swap, len(os.listdir(self.temporary))


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else HERE.parent / "build").resolve()
    cycles = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    run = soak(build, cycles)
    run.session.start()
    started = time.monotonic()
    try:
        print("cycle  install: fds rss_kB  deinstall: fds rss_kB  swap_files temp_files"
              "  modes  statuses  seconds")
        for cycle in range(1, cycles + 1):
            installed = run.run(INSTALLATION)
            removed = run.run(DEINSTALLATION)
            if cycle == 1 or cycle % 50 == 0 or cycle == cycles:
                swap, temporary = run.left_behind()
                after = run.after_runs()
                statuses = {status for status, _ in after}
                same = "same" if {modes for _, modes in after} == {run.session.stty_before()} \
                    else "CHANGED"
                print(f"{cycle:5d}  {installed[0]:13d} {installed[1]:6d}  {removed[0]:15d} "
                      f"{removed[1]:6d}  {swap:10d} {temporary:10d}  {same:>5}  "
                      f"{','.join(sorted(statuses)):>8}  {time.monotonic() - started:7.0f}",
                      flush=True)
        run.session.wait_exit(timeout=30)
    finally:
        run.session.kill()
        shutil.rmtree(run.root, ignore_errors=True)


if __name__ == "__main__":
    main()
