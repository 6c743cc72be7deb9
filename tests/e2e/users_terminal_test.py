"""The user's terminal around the programs, in tmux: started on a screen full of coloured X
lines, the programs on the window library draw on a screen of their own and give the X
lines back, colours and cursor, however they end; fontload draws its pop-up over them and
gives its cells back as blanks in the terminal's own colours. Also a signal and a stop
while a command runs, stops under a job-control shell, the Linux console's cleared
screen, a terminal too small for what is drawn, a program without a terminal, the
locale, and a program on the library stopped before it ever drew."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from tests.support.built import BIN, TESTS, SAMPLE, INSTALLER, FONTLOAD, FORM_DEMO, SHOWCASE, KEY_ECHO, SWAP_FILES
from tests.support.tmux_session import TmuxSession, signal_status

INIT_FIRST = os.path.join(TESTS, "init_first")

# Where the scene leaves the cursor, as a shell's prompt would (in a small terminal, on the
# row above the last).
CURSOR = (7, 20)

# Every row of the terminal X from edge to edge in colours of its own (never light grey on
# black), the cursor at CURSOR; then the program ("$0") with its arguments, its standard
# error into $ERRORS, once the test has read the screen.
SCENE = r"""
printf '\033[H\033[2J'
r=1
while [ $r -le $ROWS ]; do
  printf '\033[%d;1H\033[3%d;4%dm%s' $r $((r % 7 + 1)) $(((r + 3) % 7)) "$X_LINE"
  r=$((r + 1))
done
printf '\033[0m\033[%d;%dH' $CURSOR_ROW $CURSOR_COLUMN
while [ ! -e "$GO" ]; do sleep 0.02; done
exec "$0" "$@" 2>"$ERRORS"
"""

# The keys of a Turbo C installation into C:\TC, each after the text it waits for.
INSTALLATION = (("Enter Destination drive: ", ("c", "Enter")), ("HIT ANY KEY", ("x",)),
                ("Default is install", ("1", "Enter")), ("Default Turbo C", ("1", "Enter")),
                ("Main path:", ("Enter",)), ("Path Correct Y/N ?", ("Y", "Enter")),
                ("Continue With", ("Y", "Enter")))


def available(*programs):
    missing = [p for p in programs if not os.access(p, os.X_OK)]
    return unittest.skipIf(missing, f"not built: {missing}")


class scene_test(unittest.TestCase):
    """A directory of its own (drive C:) and the scene around the program."""

    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="users-terminal-"))
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.errors = os.path.join(self.root, "stderr.txt")

    def start_on_scene(self, argv, cwd=None, env=None, columns=80, rows=25, record=None,
                       job_control=None):
        """The program on the scene; returns the session and the cells before it ran. With
        `record`, what the program writes to the terminal goes to that file too; with
        `job_control`, the program is a job of that shell (see TmuxSession)."""
        go = os.path.join(self.root, "go")
        if os.path.exists(go):
            os.remove(go)
        self.cursor = (CURSOR[0], min(CURSOR[1], rows - 1))
        env = dict(os.environ if env is None else env, ROWS=str(rows), GO=go,
                   ERRORS=self.errors, CURSOR_COLUMN=str(self.cursor[0]),
                   CURSOR_ROW=str(self.cursor[1]), X_LINE="X" * columns)
        session = TmuxSession(["sh", "-c", SCENE, *argv], cwd=cwd or self.root, env=env,
                              columns=columns, rows=rows, job_control=job_control)
        session.start()
        self.addCleanup(session.kill)
        session.wait_until(lambda: session.cursor()[:2] == self.cursor, "the scene")
        before = session.cells()
        if record:
            session.record_output(record)
        open(go, "w").close()
        return session, before

    def stderr_text(self):
        with open(self.errors) as errors:
            return errors.read()

    def swap_files_left(self, directory):
        return [f for f in SWAP_FILES if os.path.exists(os.path.join(directory, f))]


class own_screen_test(scene_test):
    def ticking_command(self):
        """The command "tick" of drive C:, which writes a dot every 20 ms and takes no
        notice of SIGTERM; the environment that finds it."""
        tick = os.path.join(self.root, "tick")
        with open(tick, "w") as script:
            script.write("#!/bin/sh\ntrap '' TERM\nwhile :; do printf .; sleep 0.02; done\n")
        os.chmod(tick, 0o755)
        return dict(os.environ, COMSPEC=os.path.join(BIN, "command"),
                    PATH=self.root + os.pathsep + os.environ["PATH"])

    def assert_no_x_where_drawn(self, session, before, popup=None):
        """No X of the scene (an X in its row's colours) in the cells the program drew, once
        its screen is complete: every cell on its own screen, or the cells of `popup`
        (column range, row)."""
        def none_shows_through():
            return not any(cell.text == "X" and cell == before[row - 1][column - 1]
                           for row, cells in enumerate(session.cells(), start=1)
                           for column, cell in enumerate(cells, start=1)
                           if popup is None or (row == popup[1] and column in popup[0]))
        session.wait_until(none_shows_through, "a screen where no X shows through", timeout=5)

    def test_the_users_lines_come_back_as_they_were(self):
        fontload_popup = (range(30, 30 + len(" No Font file found! ")), 12)

        def installer_drive():
            drive = os.path.join(self.root, "c")
            shutil.copytree(SAMPLE, os.path.join(drive, "QUARVEL"))
            for directory in ("BIN", "INCLUDE", "LIB"):
                os.makedirs(os.path.join(drive, "TC", directory))
            return os.path.join(drive, "QUARVEL"), {"TEXTWIN_DRIVES": f"C={drive}"}

        cases = (  # name, program, set-up, the steps (text shown, keys), status, stderr
            ("form_demo", [FORM_DEMO], None,
             (("Member (Y/N):", ("Escape",)),), 1, "Form left with Esc; nothing taken.\n"),
            ("showcase's main menu and windows page", [SHOWCASE], None,
             (("Main menu", ("1", "Enter")), ("Moving window", ("Escape",)),
              ("Main menu", ("Escape",))), 0, ""),
            ("installer to its result screen", [INSTALLER], installer_drive,
             INSTALLATION + (("is now Install.", ("x",)),), 0, "QUARVEL 1.4 installed"),
            ("fontload's pop-up", [FONTLOAD, "NOFONT.FNT"], None,
             (("No Font file found!", ()),), 1, ""),
        )
        for name, argv, set_up, steps, status, said in cases:
            with self.subTest(name):
                if not os.access(argv[0], os.X_OK):
                    self.skipTest(f"{argv[0]} is not built")
                self.root = os.path.realpath(tempfile.mkdtemp(prefix="users-terminal-"))
                self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
                self.errors = os.path.join(self.root, "stderr.txt")
                cwd, settings = set_up() if set_up else (self.root, {})
                env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"), **settings)
                session, before = self.start_on_scene(argv, cwd=cwd, env=env)
                popup = fontload_popup if argv[0] == FONTLOAD else None
                for text, keys in steps:
                    session.wait_for(text, timeout=20)
                    self.assert_no_x_where_drawn(session, before, popup)
                    if keys:
                        session.send_keys(*keys)
                self.assertEqual(session.wait_exit(timeout=20), status)
                self.assertEqual(session.stty_after(), session.stty_before())
                after = session.cells()
                for row in range(1, 26):
                    for column in range(1, 81):
                        cell = after[row - 1][column - 1]
                        if popup and row == popup[1] and column in popup[0]:
                            self.assertEqual((cell.text, cell.attribute), (" ", None),
                                             (column, row))
                        else:
                            self.assertEqual(cell, before[row - 1][column - 1], (column, row))
                self.assertEqual(session.cursor()[:2], (1, CURSOR[1] + 1) if popup else CURSOR)
                self.assertTrue(session.cursor()[2], "the cursor shows")
                self.assertTrue(self.stderr_text().startswith(said), self.stderr_text())
                self.assertEqual(self.swap_files_left(cwd), [])
                session.kill()

    @available(KEY_ECHO)
    def test_every_way_out_gives_the_users_lines_back(self):
        """The shell names a signal that ended the program ("Terminated") at the cursor,
        which is where it was."""
        ways_out = (  # name, what ends the program, exit status, the shell says something
            ("q", lambda s: s.send_keys("q"), 0, False),
            ("Ctrl-C", lambda s: s.send_keys("C-c"), signal_status(signal.SIGINT), False),
            ("SIGTERM", lambda s: s.signal(signal.SIGTERM), signal_status(signal.SIGTERM),
             True),
            ("SIGSEGV", lambda s: s.signal(signal.SIGSEGV), signal_status(signal.SIGSEGV),
             True),
        )
        for name, end, status, shell_says in ways_out:
            with self.subTest(name):
                session, before = self.start_on_scene(
                    ["sh", "-c", 'ulimit -c 0; exec "$0"', KEY_ECHO])
                session.wait_for("Ready.")
                end(session)
                self.assertEqual(session.wait_exit(), status)
                after = session.cells()
                column, row = CURSOR
                for r in range(1, 26):
                    if shell_says and r >= row:
                        self.assertEqual(after[r - 1][:column - 1], before[r - 1][:column - 1])
                    else:
                        self.assertEqual(after[r - 1], before[r - 1], r)
                if not shell_says:
                    self.assertEqual(session.cursor(), (*CURSOR, True))
                session.kill()

    @available(INSTALLER)
    def test_after_the_users_screen_is_back_no_text_of_the_program_follows(self):
        """Without a command interpreter (COMSPEC unset, none beside the installer) the
        installation ends incomplete and the installer with a failure: its dialog, answered
        with a key, stays on its own screen, and once the user's screen is back the
        terminal gets the modes, no text; the reasons go to standard error."""
        programs = os.path.join(self.root, "bin")
        os.makedirs(programs)
        installer = shutil.copy(INSTALLER, programs)
        drive = os.path.join(self.root, "c")
        package = shutil.copytree(SAMPLE, os.path.join(drive, "QUARVEL"))
        for directory in ("BIN", "INCLUDE", "LIB"):
            os.makedirs(os.path.join(drive, "TC", directory))
        env = {name: value for name, value in os.environ.items() if name != "COMSPEC"}
        env["TEXTWIN_DRIVES"] = f"C={drive}"
        log = os.path.join(self.root, "output")
        session, _ = self.start_on_scene([installer], cwd=package, env=env, record=log)
        # Without an interpreter there is no cls: the prompt stands on the user's lines.
        for text, keys in (("Destination", ("c", "Enter")),) + INSTALLATION[1:]:
            session.wait_for(text, timeout=20)
            session.send_keys(*keys)
        session.wait_for("ERROR Install incomplete!", timeout=20)
        session.send_keys("x")
        self.assertNotEqual(session.wait_exit(timeout=20), 0)
        self.assertIn("could not be started", self.stderr_text())
        time.sleep(0.2)  # what the installer wrote last has arrived
        with open(log, "rb") as output:
            written = output.read()
        given_back = written.rfind(b"\x1b[?1049l")
        self.assertGreater(given_back, 0)
        after = re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]", b"", written[given_back:])
        self.assertEqual(after, b"")
        self.assertEqual(self.swap_files_left(package), [])

    @available(KEY_ECHO)
    def test_a_failure_after_a_key_leaves_its_message_below_the_users_lines(self):
        """A message the program wrote at its cursor after the last key it read, just before
        it failed, is not answered yet: it stays below the user's lines."""
        session, before = self.start_on_scene([KEY_ECHO])
        session.wait_for("Ready.")
        session.send_keys("f")
        self.assertEqual(session.wait_exit(), 1)
        column, row = CURSOR
        self.assertIn("Failed after key 1.", session.row(row)[column - 1:])
        self.assertEqual(session.cells()[:row - 1], before[:row - 1])

    @available(KEY_ECHO)
    def test_a_signal_while_a_command_runs_gives_the_users_lines_back(self):
        """The command, a script of the drive's, writes a dot every 20 ms on the program's
        screen and takes no notice of SIGTERM. A signal that ends the program ends the
        command too, before the user's screen comes back: after that the terminal gets no
        dot, only what the shell says."""
        env = self.ticking_command()
        log = os.path.join(self.root, "output")
        for number in (signal.SIGTERM, signal.SIGUSR1, signal.SIGALRM, signal.SIGABRT,
                       signal.SIGSEGV, signal.SIGPIPE, signal.SIGRTMIN + 2):
            with self.subTest(signal.strsignal(number)):
                if os.path.exists(log):
                    os.remove(log)
                session, before = self.start_on_scene(
                    ["sh", "-c", 'ulimit -c 0; exec "$0" "$@"', KEY_ECHO, "tick"], env=env,
                    record=log)
                session.wait_for("Ready.")
                session.send_keys("c")
                session.wait_for("....")
                session.signal(number)
                self.assertEqual(session.wait_exit(), signal_status(number))
                self.assertEqual(session.stty_after(), session.stty_before())
                time.sleep(0.2)  # a dot written after the end would have arrived
                self.assertFalse(session.alternate_on())
                after = session.cells()
                column, row = CURSOR
                for r in range(1, 26):  # the shell names the signal at the cursor
                    if r < row:
                        self.assertEqual(after[r - 1], before[r - 1], r)
                    else:
                        self.assertEqual(after[r - 1][:column - 1], before[r - 1][:column - 1])
                with open(log, "rb") as output:
                    written = output.read()
                given_back = written.rfind(b"\x1b[?1049l")
                self.assertGreater(given_back, 0)
                self.assertNotIn(b".", written[given_back:])
                self.assertEqual(self.swap_files_left(self.root), [])
                session.kill()

    @available(KEY_ECHO)
    def test_the_cursor_is_an_underline_and_the_terminals_own_style_comes_back(self):
        log = os.path.join(self.root, "output")
        session, _ = self.start_on_scene([KEY_ECHO], record=log)
        session.wait_for("Ready.")
        session.send_keys("q")
        self.assertEqual(session.wait_exit(), 0)
        def ended():
            with open(log, "rb") as output:
                return b"\x1b[?1049l" in output.read()
        session.wait_until(lambda: os.path.exists(log) and ended(), "the end in the output")
        with open(log, "rb") as output:
            written = output.read()
        underline, own = written.rfind(b"\x1b[3 q"), written.rfind(b"\x1b[0 q")
        self.assertGreaterEqual(underline, 0, "the PC's underline cursor")
        self.assertGreater(own, underline, "the terminal's own style at the end")

    @available(KEY_ECHO)
    def test_each_stop_gives_the_users_lines_back_and_fg_the_programs_screen(self):
        """The program a job of an interactive job-control shell, stopped and continued three
        times. It is stopped only once the user's screen, cursor and modes are back (bash
        would put its modes back itself, dash does not)."""
        for shell in ("bash", "dash"):
            with self.subTest(shell):
                session, before = self.start_on_scene([KEY_ECHO], job_control=shell)
                session.wait_for("Ready.")
                for stop in range(1, 4):
                    session.send_keys("C-z")
                    session.wait_until(lambda: session.state() == "T", f"stop {stop}")
                    self.assertEqual(session.stty_now(), session.stty_before(), stop)
                    # What the program wrote before it stopped may still be on its way.
                    session.wait_until(lambda: not session.alternate_on()
                                       and session.cells() == before
                                       and session.cursor() == (*CURSOR, True),
                                       f"the user's lines and cursor back at stop {stop}")
                    session.fg()
                    session.wait_until(lambda: session.state() != "T", f"fg {stop}")
                    session.wait_for("Ready.")
                    self.assertEqual(session.row(5)[9:70], "╔" + "═" * 59 + "╗")
                    self.assertNotIn("X", session.text())
                    session.wait_until(lambda: session.stty_now() != session.stty_before(),
                                       f"raw mode again after fg {stop}")
                session.send_keys("q")
                self.assertEqual(session.wait_exit(), 0)
                self.assertEqual(session.stty_after(), session.stty_before())
                self.assertEqual(session.cells(), before)
                session.kill()


    @available(KEY_ECHO)
    def test_a_stop_while_a_command_runs_gives_the_users_lines_back(self):
        """Ctrl-Z stops the command and the program beside it, with the user's screen back;
        fg continues both, the command's dots again on the program's screen."""
        session, before = self.start_on_scene([KEY_ECHO, "tick"], env=self.ticking_command(),
                                              job_control="dash")
        session.wait_for("Ready.")
        session.send_keys("c")
        session.wait_for("....")
        session.send_keys("C-z")
        session.wait_until(lambda: session.state() == "T", "the stop")
        session.wait_until(lambda: not session.alternate_on() and session.cells() == before
                           and session.cursor() == (*CURSOR, True), "the user's screen back")
        self.assertEqual(session.stty_now(), session.stty_before())
        session.fg()
        session.wait_until(lambda: session.alternate_on() and session.state() != "T", "fg")
        dots = session.text().count(".")
        session.wait_until(lambda: session.text().count(".") > dots + 3, "the command going on")
        self.assertNotIn("X", session.text())
        session.signal(signal.SIGTERM)
        self.assertEqual(session.wait_exit(), signal_status(signal.SIGTERM))
        session.wait_until(lambda: not session.alternate_on(), "the user's screen at the end")
        self.assertEqual(session.stty_after(), session.stty_before())


class linux_console_test(scene_test):
    @available(KEY_ECHO)
    def test_the_end_clears_the_programs_screen(self):
        """A terminal that says it is the Linux console has no alternate screen: the end, by
        q or by a signal, clears the screen in the terminal's own colours, so that no row
        holds the program's text under the prompt (the shell may name the signal)."""
        for name, end, status in (
                ("q", lambda s: s.send_keys("q"), 0),
                ("SIGTERM", lambda s: s.signal(signal.SIGTERM), signal_status(signal.SIGTERM))):
            with self.subTest(name):
                session, _ = self.start_on_scene(["env", "TERM=linux", KEY_ECHO])
                session.wait_for("Ready.")
                self.assertFalse(session.alternate_on())
                end(session)
                self.assertEqual(session.wait_exit(), status)
                self.assertEqual(session.stty_after(), session.stty_before())
                cells = session.cells()
                shell_said = "".join(cell.text for cell in cells[0]).rstrip()
                self.assertIn(shell_said, ("", "Terminated"))
                for row, line in enumerate(cells, start=1):
                    for column, cell in enumerate(line, start=1):
                        if row > 1 or column > len(shell_said):
                            self.assertEqual((cell.text, cell.attribute), (" ", None),
                                             (column, row))
                session.kill()


class small_terminal_test(scene_test):
    @available(FONTLOAD)
    def test_fontloads_popup_keeps_its_time_in_any_terminal(self):
        """Where the pop-up (row 12, columns 30 to 50) does not fit, the request names that
        size and the message goes to standard error; the end leaves no trace of either."""
        for columns, rows in ((80, 11), (40, 10), (60, 12), (80, 24)):
            with self.subTest(f"{columns} x {rows}"):
                session, before = self.start_on_scene([FONTLOAD, "NOFONT.FNT"],
                                                      columns=columns, rows=rows)
                fits = columns >= 50 and rows >= 12
                if not fits:
                    request = f"Please enlarge the terminal to 50 x 12 (it is {columns} x {rows})."
                    session.wait_for(request[:columns])
                started = time.monotonic()
                self.assertEqual(session.wait_exit(timeout=5), 1)
                self.assertLess(time.monotonic() - started, 5)
                self.assertEqual(self.stderr_text(), "" if fits else "No Font file found!\n")
                after = session.text()
                self.assertNotIn("enlarge", after)
                if not fits:
                    self.assertEqual(session.cells(), before)
                self.assertEqual(session.cursor()[:2], (1, self.cursor[1] + 1),
                                 "the cursor on the line below")
                session.kill()

    @available(SHOWCASE)
    def test_keys_typed_at_a_small_terminal_are_dropped(self):
        """Enter would open the Windows page, Esc would end the showcase: typed while the
        request shows, neither does anything, and after the resize the main menu shows."""
        for key in ("Enter", "Escape"):
            with self.subTest(key):
                env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"))
                session = TmuxSession([SHOWCASE], cwd=self.root, env=env, columns=80, rows=24)
                session.start()
                self.addCleanup(session.kill)
                session.wait_for("Please enlarge the terminal to 80 x 25 (it is 80 x 24).")
                session.send_keys(key)
                time.sleep(0.3)
                session.resize(80, 25)
                session.wait_for("Main menu")
                time.sleep(0.5)
                self.assertIn("Main menu", session.text())
                self.assertNotIn("Moving window", session.text())
                self.assertFalse(os.path.exists(os.path.join(session.directory, "status")),
                                 "the showcase still runs")
                session.kill()


class no_terminal_test(unittest.TestCase):
    @available(INSTALLER)
    def test_without_a_controlling_terminal_the_installer_says_so(self):
        directory = tempfile.mkdtemp(prefix="no-terminal-")
        self.addCleanup(shutil.rmtree, directory, ignore_errors=True)
        shutil.copytree(SAMPLE, os.path.join(directory, "QUARVEL"))
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"),
                   TEXTWIN_DRIVES=f"C={directory}")
        result = subprocess.run([INSTALLER], cwd=os.path.join(directory, "QUARVEL"), env=env,
                                stdin=subprocess.DEVNULL, capture_output=True,
                                start_new_session=True, timeout=20)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr,
                         b"The program needs a terminal to show its screen and read keys.\n")


class locale_test(scene_test):
    @available(KEY_ECHO)
    def test_the_locale_is_taken_in_its_order_of_precedence(self):
        """LC_ALL before LC_CTYPE before LANG, an empty one as unset; a name that is not
        installed counts by its name. A refusal comes before anything is drawn, the name
        quoted."""
        def refusal(name, charset=None):
            return (f'The locale "{name}"' + (f" (character set {charset})" if charset else "")
                    + " is not UTF-8, and the program draws its screen in UTF-8: set "
                    "LANG=C.UTF-8 (or another UTF-8 locale) and start it again.\n")
        ascii_refusal = refusal("C", "ANSI_X3.4-1968")
        cases = (  # the locale's variables, the refusal (None: the program runs)
            (("LANG=C", "LC_ALL=C"), ascii_refusal),
            (("LANG=C", "LC_ALL=C.UTF-8"), None),
            (("LANG=C.UTF-8", "LC_ALL=C"), ascii_refusal),
            (("LC_CTYPE=C", "LC_ALL=C.UTF-8"), None),
            (("LC_CTYPE=C.UTF-8", "LC_ALL=C"), ascii_refusal),
            (("LANG=C", "LC_CTYPE=C.UTF-8"), None),
            (("LANG=C.UTF-8", "LC_CTYPE=C"), ascii_refusal),
            (("LANG=C", "LC_CTYPE=UTF-8"), None),
            (("LC_ALL=", "LANG=C"), ascii_refusal),
            (("LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"), None),
            (("LC_ALL=xx\x1b]2;PWNED\x07",), refusal("xx?]2;PWNED?")),
        )
        unset = ["-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LANG"]
        for variables, refused in cases:
            with self.subTest(" ".join(variables)):
                log = os.path.join(self.root, "output")
                if os.path.exists(log):
                    os.remove(log)
                session, before = self.start_on_scene(["env", *unset, *variables, KEY_ECHO],
                                                      record=log)
                if refused:
                    self.assertEqual(session.wait_exit(), 1)
                    self.assertEqual(session.cells(), before)
                    self.assertEqual(self.stderr_text(), refused)
                    with open(log, "rb") as output:
                        self.assertFalse(any(byte > 127 for byte in output.read()))
                else:
                    session.wait_for("Ready.")
                    session.send_keys("q")
                    self.assertEqual(session.wait_exit(), 0)
                    self.assertEqual(self.stderr_text(), "")
                self.assertEqual(session.stty_after(), session.stty_before())
                self.assertEqual(self.swap_files_left(self.root), [])
                session.kill()


@available(INIT_FIRST)
class started_library_test(unittest.TestCase):
    """A program that starts the window library and waits before it ever draws, as one
    printing to a printer that never answers does."""

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="init-first-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)

    def swap_files_left(self):
        return [f for f in SWAP_FILES if os.path.exists(os.path.join(self.directory, f))]

    def test_no_way_out_leaves_the_swap_files(self):
        cases = (  # name, the shell's limit, what ends it, exit status
            ("SIGTERM", "", lambda s: s.signal(signal.SIGTERM), signal_status(signal.SIGTERM)),
            ("SIGINT", "", lambda s: s.signal(signal.SIGINT), signal_status(signal.SIGINT)),
            ("Ctrl-C", "", lambda s: s.send_keys("C-c"), signal_status(signal.SIGINT)),
            ("ulimit -f", "ulimit -f 4;", None, 1),
        )
        for name, limit, end, status in cases:
            with self.subTest(name):
                session = TmuxSession(["sh", "-c", limit + ' exec "$0"', INIT_FIRST],
                                      cwd=self.directory)
                session.start()
                if end:
                    session.wait_until(lambda: self.swap_files_left() == list(SWAP_FILES),
                                       "the swap files")
                    end(session)
                self.assertEqual(session.wait_exit(), status)
                self.assertEqual(self.swap_files_left(), [])
                self.assertEqual(session.stty_after(), session.stty_before())
                if not end:
                    self.assertIn("Write error WIN.DAT file in init_window", session.text())
                session.kill()


if __name__ == "__main__":
    unittest.main()
