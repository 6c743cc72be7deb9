"""How the programs leave the user's terminal, in tmux with a theme of its own (dark text on
a light background): the installer's normal end and its end by a signal, start-up messages,
the lines it writes to standard error about what it did, long paths in its dialog, and a
program on its own screen ended by Ctrl-C."""

import os
import re
import shutil
import signal
import tempfile
import unittest

from tests.support.built import BIN, SAMPLE, INSTALLER, KEY_ECHO
from tests.support.sample_drive import lay_out_drive_c
from tests.support.tmux_session import TmuxSession, signal_status


THEME = "fg=black,bg=colour230"

# The keys of a Turbo C installation into C:\TC, each after the text it waits for.
INSTALLATION = (("HIT ANY KEY", ("x",)), ("Default is install", ("1", "Enter")),
                ("Default Turbo C", ("1", "Enter")), ("Main path:", ("Enter",)),
                ("Path Correct Y/N ?", ("Y", "Enter")), ("Continue With", ("Y", "Enter")))


@unittest.skipUnless(os.access(INSTALLER, os.X_OK), f"{INSTALLER} is not built")
class installer_manners_test(unittest.TestCase):
    """A drive C: of its own with the package in C:\\QUARVEL and C:\\TC to install into."""

    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="manners-"))
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.drive_c = os.path.join(self.root, "c")
        self.package = lay_out_drive_c(self.drive_c, SAMPLE)
        self.errors = os.path.join(self.root, "stderr.txt")

    def start(self, stderr_to_file=False):
        """The installer in the themed terminal, at its drive prompt; with
        `stderr_to_file`, its standard error goes to `self.errors`."""
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"),
                   TEXTWIN_DRIVES=f"C={self.drive_c}")
        argv = ["sh", "-c", 'exec "$0" 2>"$1"', INSTALLER, self.errors] if stderr_to_file \
            else [INSTALLER]
        session = TmuxSession(argv, cwd=self.package, env=env)
        session.start()
        self.addCleanup(session.kill)
        session.set_default_colours(THEME)
        session.wait_for("Enter Destination drive: ")
        return session

    def type_keys(self, session, steps):
        for text, keys in steps:
            session.wait_for(text, timeout=20)
            session.send_keys(*keys)

    def stderr_lines(self):
        with open(self.errors) as errors:
            return errors.read().splitlines()

    def assert_in_terminal_colours(self, session):
        for row, cells in enumerate(session.cells(), start=1):
            for column, cell in enumerate(cells, start=1):
                self.assertIsNone(cell.attribute, f"the program's colours at {column}, {row}")

    def test_both_ends_leave_the_terminal_in_its_own_colours(self):
        """The normal end paints nothing after the final cls, so only the installer's lines
        on standard error show; Ctrl-C in the dialog clears the screen the installer cleared,
        so that the shell's prompt does not appear inside the dialog's frame."""
        tc = os.path.join(self.drive_c, "TC")
        report = [f"QUARVEL 1.4 installed into C:\\TC = {tc}.",
                  f"Headers into C:\\TC\\INCLUDE = {tc}/INCLUDE, "
                  f"libraries into C:\\TC\\LIB = {tc}/LIB."]
        ends = (  # name, the keys up to the end, the text it waits for, the end, exit status
            ("normal end", INSTALLATION, "is now Install.", ("x",), 0),
            ("Ctrl-C", INSTALLATION[:2], "Default Turbo C", ("C-c",),
             signal_status(signal.SIGINT)),
        )
        for name, keys, last_text, end, status in ends:
            with self.subTest(name):
                session = self.start()
                session.send_keys("c", "Enter")
                self.type_keys(session, keys + ((last_text, end),))
                self.assertEqual(session.wait_exit(timeout=20), status)
                self.assert_in_terminal_colours(session)
                said = report if status == 0 else []
                self.assertEqual(session.text().split(), " ".join(said).split())
                rows_said = sum((len(line) + 79) // 80 for line in said)
                self.assertEqual(session.cursor()[:2], (1, rows_said + 1),
                                 "the cursor at the start of the line below")
                session.kill()

    def test_a_start_up_message_ends_its_line(self):
        cases = (  # what the installer meets, the keys typed, the message
            ("a letter outside A to G", ("h", "Enter"), "Ivalid drive !"),
            ("no install script", ("c", "Enter"), "INSTALL.SYS not found!"),
        )
        for name, keys, message in cases:
            with self.subTest(name):
                if message == "INSTALL.SYS not found!":
                    os.remove(os.path.join(self.package, "install.sys"))
                # The screen's own text ends its line; the shell's lines go elsewhere here.
                session = self.start(stderr_to_file=True)
                session.send_keys(*keys)
                self.assertEqual(session.wait_exit(), 1)
                lines = session.capture()
                row = next(r for r, line in enumerate(lines, start=1) if message in line)
                self.assertEqual(session.cursor()[:2], (1, row + 1))
                session.kill()

    def test_the_shell_hears_what_was_installed_and_where_or_what_failed(self):
        c, package = self.drive_c, self.package
        cases = (  # name, a change to the package, the keys, what is said, exit status
            ("a complete installation", None, INSTALLATION + (("is now Install.", ("x",)),),
             [rf"QUARVEL 1\.4 installed into C:\\TC = {re.escape(c)}/TC\.",
              rf"Headers into C:\\TC\\INCLUDE = {re.escape(c)}/TC/INCLUDE, "
              rf"libraries into C:\\TC\\LIB = {re.escape(c)}/TC/LIB\."], 0),
            ("an archive unzip refuses", "QHEAD.ZIP",
             INSTALLATION + (("ERROR Install incomplete!", ("x",)),),
             [rf"QUARVEL 1\.4 not completely installed into C:\\TC = {re.escape(c)}/TC\.",
              rf"Archive QHEAD\.ZIP = {re.escape(package)}/QHEAD\.ZIP into C:\\TC\\INCLUDE = "
              rf"{re.escape(c)}/TC/INCLUDE: \"unzip -o QHEAD\.ZIP -d C:\\TC\\INCLUDE\" ended "
              r"with status [1-9][0-9]*( \([a-z ]+\))?\."], 0),
            ("a drive that maps nowhere", None, (),
             [rf"Drive D: maps to no host directory\. TEXTWIN_DRIVES maps drive letters to "
              rf"host directories \(now \"C={re.escape(c)}\"\), for example "
              rf"TEXTWIN_DRIVES=\"C={re.escape(c)};D=/path/to/d\"\."], 1),
        )
        for name, corrupt, keys, said, status in cases:
            with self.subTest(name):
                if corrupt:
                    with open(os.path.join(package, corrupt), "wb") as archive:
                        archive.write(b"PK\x03\x04 this is no archive")
                session = self.start(stderr_to_file=True)
                session.send_keys("d" if status else "c", "Enter")
                self.type_keys(session, keys)
                self.assertEqual(session.wait_exit(timeout=20), status)
                # unzip's own complaints come before the installer's lines.
                lines = self.stderr_lines()[-len(said):]
                for line, pattern in zip(lines, said):
                    self.assertRegex(line, "^" + pattern + "$")
                if status:
                    self.assertIn("Not enough disks space in init_window", session.text(),
                                  "the window library's own message comes first")
                session.kill()

    def test_long_paths_are_shown_cut_at_the_frame_and_used_whole(self):
        main = "C:\\" + "Q" * 47  # the path field's 50 characters
        session = self.start(stderr_to_file=True)
        session.send_keys("c", "Enter")
        self.type_keys(session, INSTALLATION[:3])
        session.wait_for("Main path:")
        session.send_keys(main.lower(), literal=True)
        session.send_keys("Enter")
        session.wait_for("Path Correct Y/N ?")
        rows = session.capture()
        # The dialog's rows 4 to 6 are screen rows 8 to 10; its paths start at column 23 and
        # its right frame stands at column 75.
        for row, path in ((8, main), (9, main + "\\INCLUDE"), (10, main + "\\LIB")):
            shown = path[:52]
            self.assertEqual(rows[row - 1][22:22 + len(shown)], shown, row)
            self.assertEqual(rows[row - 1][74], "║", f"the frame on row {row}")
        self.type_keys(session, INSTALLATION[4:] + (("is now Install.", ("x",)),))
        self.assertEqual(session.wait_exit(timeout=20), 0)
        host = os.path.join(self.drive_c, "Q" * 47)
        self.assertTrue(os.path.isfile(os.path.join(host, "INCLUDE", "QUARVEL.H")))
        self.assertTrue(os.path.isfile(os.path.join(host, "LIB", "QUARVEL.LIB")))
        self.assertIn(f"C:\\{'Q' * 47}\\INCLUDE = {host}/INCLUDE", self.stderr_lines()[-1])


@unittest.skipUnless(os.access(KEY_ECHO, os.X_OK), f"{KEY_ECHO} is not built")
class own_screen_test(unittest.TestCase):
    def test_ctrl_c_gives_back_the_shells_screen_in_its_own_colours(self):
        """key_echo draws its window on a screen of its own; Ctrl-C gives back what the
        shell left, in the theme's colours, and the cursor where the shell had it."""
        directory = tempfile.mkdtemp(prefix="manners-")
        self.addCleanup(shutil.rmtree, directory, ignore_errors=True)
        session = TmuxSession(["sh", "-c", 'printf "left by the shell\\n"; exec "$0"', KEY_ECHO],
                              cwd=directory)
        session.start()
        self.addCleanup(session.kill)
        session.set_default_colours(THEME)
        session.wait_for("Ready.")
        self.assertNotIn("left by the shell", session.text())
        session.send_keys("C-c")
        self.assertEqual(session.wait_exit(), signal_status(signal.SIGINT))
        self.assertEqual(session.text().strip(), "left by the shell")
        for row, cells in enumerate(session.cells(), start=1):
            for column, cell in enumerate(cells, start=1):
                self.assertIsNone(cell.attribute, f"the program's colours at {column}, {row}")
        self.assertEqual(session.cursor(), (1, 2, True))


if __name__ == "__main__":
    unittest.main()
