"""A program in a real terminal, for end-to-end tests.

`TmuxSession` starts a program in a detached tmux session of its own (its own server on a
socket of its own, so tests never meet each other or a user's tmux), 80 x 25 unless told
otherwise, with no tmux configuration read. The test types keys, reads the screen as text
or as cells with their colours, waits for text, signals the program, and reads its exit
status and the terminal modes before and after it ran.

    with TmuxSession([program], cwd=directory) as session:
        session.wait_for("Ready.")
        session.send_keys("F1")
        session.wait_for("3B00")
        session.send_keys("q")
        assert session.wait_exit() == 0
        assert session.stty_after() == session.stty_before()

The program runs in the foreground of the pane's terminal under a small shell that records
`stty -g` before and after it, its process id and its exit status (128 + n after signal n,
as shells report it), and then keeps the pane open so that the screen can still be read.
The shell survives the terminal's interrupt keys itself (the program gets them with their
default action). That shell has no job control, so its process group is orphaned and the
kernel discards a stop: for Ctrl-Z, `job_control` names an interactive job-control shell
("bash" or "dash") that runs the program as its job instead, in a process group of its own
with the terminal's foreground, so that Ctrl-Z really stops it (`state()` is "T") and
`fg()` types fg at the shell's prompt. Its commands come through a pipe, not the
terminal, so nothing is echoed on the screen; its prompts and job reports go to a file.
bash puts its own modes back after a stop, dash leaves them as the program left them.
Keys are tmux key names ("Up", "F1", "S-F1", "C-x", "M-x", "BTab",
"Escape") or, with `literal=True`, text.
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass

# The SGR colour numbers in ANSI order (red 1, green 2, blue 4) as BIOS colours (blue 1,
# green 2, red 4).
_BIOS_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]

_WRAPPER = r"""
trap : INT QUIT TSTP
stty -g > "$SESSION_DIR/stty.before"
sh -c 'echo $$ > "$0"; exec "$@"' "$SESSION_DIR/pid" "$@"
echo $? > "$SESSION_DIR/status.new"
mv "$SESSION_DIR/status.new" "$SESSION_DIR/status"
stty -g > "$SESSION_DIR/stty.after"
exec sleep 100000
"""

# The start-up file of a job-control shell: the prompt records the status and the modes once
# the program has ended (it is not stopped), as the wrapper above does.
_JOB_SHELL_RC = r"""
settle() {
  status=$?
  [ -e "$SESSION_DIR/pid" ] || return 0
  read pid < "$SESSION_DIR/pid"
  state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1)
  [ "$state" = T ] || [ -e "$SESSION_DIR/status" ] || {
    echo $status > "$SESSION_DIR/status.new"
    mv "$SESSION_DIR/status.new" "$SESSION_DIR/status"
    stty -g <&3 > "$SESSION_DIR/stty.after"
  }
}
unset HISTFILE
PS1='$(settle)' PS2=
stty -g <&3 > "$SESSION_DIR/stty.before"
"""

# The job-control shells: how each starts interactively with the start-up file RC.
_JOB_SHELLS = {
    "bash": "bash --noprofile --rcfile {rc} --noediting -i",
    "dash": "env ENV={rc} dash -i",
}


@dataclass(frozen=True)
class Cell:
    """One cell of the screen: its text and its colours.

    `attribute` is the PC attribute the colours stand for (foreground + 16 * background,
    + 128 for blink), or None where the cell is in the terminal's default background."""

    text: str
    attribute: int | None

    def looks_like(self, attribute):
        """Whether the cell shows as one in `attribute` does: a blank shows only its
        background (and a terminal that erases cells keeps no foreground for them)."""
        if self.attribute is None:
            return False
        if self.text == " ":
            return self.attribute & 0xF0 == attribute & 0xF0
        return self.attribute == attribute


class TmuxSession:
    def __init__(self, argv, cwd=None, env=None, columns=80, rows=25, job_control=None):
        if shutil.which("tmux") is None:
            raise RuntimeError("tmux is needed for the terminal tests")
        self.argv = [str(a) for a in argv]
        self.cwd = str(cwd) if cwd else os.getcwd()
        self.columns = columns
        self.rows = rows
        self.directory = tempfile.mkdtemp(prefix="tmux-session-")
        # The server's socket lies in the session's own directory, which goes with the
        # session: tmux leaves its socket behind when its server ends.
        self.socket = os.path.join(self.directory, "tmux.socket")
        self.target = "main"
        self.env = dict(os.environ if env is None else env)
        self.env["SESSION_DIR"] = self.directory
        self.env.pop("TMUX", None)
        # The terminal is UTF-8 as tmux's panes are, and the programs are told so whatever
        # locale the tests run in.
        locale = next((self.env[v] for v in ("LC_ALL", "LC_CTYPE", "LANG") if self.env.get(v)), "")
        if locale and "utf-8" not in locale.lower() and "utf8" not in locale.lower():
            self.env["LC_ALL"] = "C.UTF-8"
        self.job_control = job_control
        self.commands = None
        self.started = False

    # Start and stop.

    def start(self):
        if self.job_control:
            command = self._job_shell()
        else:
            command = "sh -c " + shlex.quote(_WRAPPER) + " sh " + shlex.join(self.argv)
        self._tmux("new-session", "-d", "-s", self.target, "-x", str(self.columns),
                   "-y", str(self.rows), "-c", self.cwd, command)
        self.started = True
        if self.job_control:
            self._type_to_shell('sh -c \'echo $$ > "$0"; exec "$@"\' "$SESSION_DIR/pid" '
                                + shlex.join(self.argv) + " <&3 >&3 2>&3 3>&-")
        return self

    def kill(self):
        if self.started:
            self._tmux("kill-server", check=False)
            self.started = False
        if self.commands is not None:
            os.close(self.commands)
            self.commands = None
        shutil.rmtree(self.directory, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.kill()

    # Keys and the terminal.

    def send_keys(self, *keys, literal=False):
        self._tmux("send-keys", "-t", self.target, *(["-l"] if literal else []), *keys)

    def record_output(self, path):
        """From now on, appends every byte that the pane's program writes to its terminal
        to the file `path`."""
        self._tmux("pipe-pane", "-t", self.target, "cat >> " + shlex.quote(str(path)))

    def set_default_colours(self, style):
        """The terminal's own colours, as a user's theme sets them: a tmux style such as
        "fg=black,bg=colour230". Cells in the default colours still read as such."""
        self._tmux("set-option", "-t", self.target, "window-style", style)

    def resize(self, columns, rows):
        self._tmux("resize-window", "-t", self.target, "-x", str(columns), "-y", str(rows))

    def pane_tty(self):
        return self._display("#{pane_tty}")

    def cursor(self):
        """The cursor, 1-based (column, row), and whether it shows."""
        x, y, shown = self._display("#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x) + 1, int(y) + 1, shown == "1"

    def autowrap(self):
        return self._display("#{wrap_flag}") == "1"

    def alternate_on(self):
        """Whether the terminal shows its alternate screen."""
        return self._display("#{alternate_on}") == "1"

    def stty_now(self):
        """The pane's terminal modes as `stty -g` prints them, read from outside."""
        return subprocess.run(["stty", "-g", "-F", self.pane_tty()], check=True,
                              capture_output=True, text=True).stdout.strip()

    # The screen.

    def capture(self, escapes=False):
        """The screen as lines of text, trailing blanks kept; with `escapes`, with tmux's SGR
        sequences in them."""
        args = ["capture-pane", "-p", "-N", "-t", self.target] + (["-e"] if escapes else [])
        return self._tmux(*args).stdout.split("\n")[: self.rows]

    def text(self):
        return "\n".join(self.capture())

    def row(self, row):
        """Row `row` (1-based), padded to the full width."""
        return self.capture()[row - 1].ljust(self.columns)

    def cells(self):
        """The screen as rows of `Cell`s, from the escaped capture. tmux writes a colour
        change only where the colours change, so the colours carry over from row to row."""
        rows = []
        colours = (None, None, False)
        for line in self.capture(escapes=True):
            row, colours = self._parse_row(line, colours)
            rows.append(row)
        return rows

    def cell(self, column, row):
        return self.cells()[row - 1][column - 1]

    def wait_for(self, text, timeout=10.0):
        """Waits until `text` shows; returns the screen. Fails with the screen shown."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.text()
            if text in screen:
                return screen
            if time.monotonic() > deadline:
                raise AssertionError(f"{text!r} did not show within {timeout} s; the screen:\n"
                                     + screen)
            time.sleep(0.02)

    def wait_until(self, condition, what, timeout=10.0):
        """Waits until `condition()` holds; fails naming `what`, with the screen shown."""
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError(f"{what} did not happen within {timeout} s; the screen:\n"
                                     + self.text())
            time.sleep(0.02)

    # The program.

    def pid(self, timeout=10.0):
        return int(self._wait_file("pid", timeout))

    def signal(self, number):
        os.kill(self.pid(), number)

    def state(self):
        """The program's state as the kernel has it: "T" stopped, "S" sleeping, ..."""
        with open(f"/proc/{self.pid()}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]

    def fg(self):
        """With `job_control`: fg at the shell's prompt, which continues the stopped program
        in the terminal's foreground."""
        self._type_to_shell("fg")

    def wait_exit(self, timeout=10.0):
        """The program's exit status: 128 + n when signal n ended it."""
        return int(self._wait_file("status", timeout))

    def stty_before(self):
        return self._wait_file("stty.before", 10.0)

    def stty_after(self, timeout=10.0):
        return self._wait_file("stty.after", timeout)

    # Inside.

    def _job_shell(self):
        """The pane's command: the job-control shell, its commands from a pipe of the
        session's (held open here, so that the shell never reads its end), the terminal on
        descriptor 3 for the program."""
        rc = os.path.join(self.directory, "shell.rc")
        with open(rc, "w") as f:
            f.write(_JOB_SHELL_RC)
        pipe = os.path.join(self.directory, "commands")
        os.mkfifo(pipe)
        self.commands = os.open(pipe, os.O_RDWR)
        shell = _JOB_SHELLS[self.job_control].format(rc=shlex.quote(rc))
        return (f"exec 3<>/dev/tty; exec {shell} <{shlex.quote(pipe)} >/dev/null "
                f"2>{shlex.quote(os.path.join(self.directory, 'shell.err'))}")

    def _type_to_shell(self, line):
        os.write(self.commands, (line + "\n").encode())

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args],
                              env=self.env, check=check, capture_output=True, text=True)

    def _display(self, format_):
        return self._tmux("display-message", "-p", "-t", self.target, format_).stdout.strip()

    def _wait_file(self, name, timeout):
        path = os.path.join(self.directory, name)
        deadline = time.monotonic() + timeout
        while True:
            try:
                with open(path) as f:
                    content = f.read().strip()
                if content:
                    return content
            except FileNotFoundError:
                pass
            if time.monotonic() > deadline:
                raise AssertionError(f"no {name} within {timeout} s; the screen:\n"
                                     + self.text())
            time.sleep(0.02)

    def _parse_row(self, line, colours):
        cells = []
        fg, bg, blink = colours
        i = 0
        while i < len(line):
            if line.startswith("\x1b[", i):
                end = i + 2
                while end < len(line) and not ("\x40" <= line[end] <= "\x7e"):
                    end += 1
                if end < len(line) and line[end] == "m":
                    fg, bg, blink = self._sgr(line[i + 2:end], fg, bg, blink)
                i = end + 1
                continue
            attribute = None
            if bg is not None:
                # A cell erased in a background colour keeps the terminal's foreground;
                # light grey is the PC's (see `looks_like`).
                attribute = (7 if fg is None else fg) | bg << 4 | (0x80 if blink else 0)
            cells.append(Cell(line[i], attribute))
            i += 1
        while len(cells) < self.columns:
            cells.append(Cell(" ", None))
        return cells, (fg, bg, blink)

    @staticmethod
    def _sgr(parameters, fg, bg, blink):
        numbers = [int(p) if p else 0 for p in parameters.split(";")]
        for p in numbers:
            if p == 0:
                fg = bg = None
                blink = False
            elif p == 5:
                blink = True
            elif p == 25:
                blink = False
            elif 30 <= p <= 37:
                fg = _BIOS_OF_ANSI[p - 30]
            elif 90 <= p <= 97:
                fg = _BIOS_OF_ANSI[p - 90] | 8
            elif p == 39:
                fg = None
            elif 40 <= p <= 47:
                bg = _BIOS_OF_ANSI[p - 40]
            elif p == 49:
                bg = None
        return fg, bg, blink


def signal_status(number):
    """The exit status a shell reports for a program ended by signal `number`."""
    return 128 + int(number)

