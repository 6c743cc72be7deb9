"""The terminal front end in a real terminal: key_echo (a shadowed window that shows the
BIOS code of each key) in tmux at 80 x 25."""

import os
import shutil
import signal
import tempfile
import unittest

from tests.support.built import BIN, KEY_ECHO, SWAP_FILES
from tests.support.tmux_session import TmuxSession, signal_status


# What the shell shows before the program starts, to see that the program leaves it, and
# where the shell leaves the cursor.
SHELL_LINE = "left by the shell"
PROMPT = "prompt> "


@unittest.skipUnless(os.access(KEY_ECHO, os.X_OK), f"{KEY_ECHO} is not built")
class key_echo_test(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="key-echo-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)

    def start(self, command=None, **kwargs):
        """key_echo in a fresh session in the test's directory (its drive C:), after the
        shell printed a line; `command` is a shell command line around "$0" (key_echo)."""
        line = command or 'exec "$0"'
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"))
        session = TmuxSession(["sh", "-c", f"printf '{SHELL_LINE}\\n{PROMPT}'; {line}", KEY_ECHO],
                              cwd=self.directory, env=env, **kwargs)
        session.start()
        self.addCleanup(session.kill)
        session.wait_for("Ready.")
        return session

    def press(self, session, key, count, literal=False):
        """Presses `key` as the `count`th key; its code and shift flags as key_echo shows them."""
        session.send_keys(key, literal=literal)
        screen = session.wait_for(f"Key {count}: ")
        line = next(l for l in screen.split("\n") if f"Key {count}: " in l)
        words = line.split(f"Key {count}: ")[1].split()
        return words[0], words[2].rstrip(".")

    def test_the_window_shows_with_its_glyphs_colours_and_shadow(self):
        session = self.start()
        # draw_window(10, 5, 70, 15, double frame, two-column shadow lower right,
        # yellow on blue, shadow dark grey on black).
        self.assertEqual(session.row(5)[9:70], "╔" + "═" * 59 + "╗")
        self.assertEqual(session.row(10)[9], "║")
        self.assertEqual(session.row(15)[9:70], "╚" + "═" * 59 + "╝")
        cells = session.cells()
        for column, row in ((10, 5), (40, 10), (70, 15)):
            cell = cells[row - 1][column - 1]
            self.assertTrue(cell.looks_like(0x1E), (column, row, cell))
        for column, row in ((71, 6), (72, 15)):
            cell = cells[row - 1][column - 1]
            self.assertTrue(cell.looks_like(0x08), (column, row, cell))
        # Below the window the shadow falls on blank black cells and looks like them.
        self.assertEqual(session.row(16).rstrip(), "")
        # The program's screen is its own: nothing of the shell's shows through, and its
        # first output went where the terminal had its cursor.
        self.assertEqual(session.row(1).rstrip(), "")
        self.assertEqual(session.row(2).rstrip(), " " * len(PROMPT) + "started")

    def test_keys_arrive_as_bios_codes(self):
        session = self.start()
        keys = [  # tmux key name, BIOS code, shift flags
            ("Up", "4800", "00"), ("Down", "5000", "00"), ("Left", "4B00", "00"),
            ("Right", "4D00", "00"), ("Home", "4700", "00"), ("End", "4F00", "00"),
            ("PPage", "4900", "00"), ("NPage", "5100", "00"), ("IC", "5200", "80"),
            ("IC", "5200", "00"), ("DC", "5300", "00"),
            ("F1", "3B00", "00"), ("F4", "3E00", "00"), ("F5", "3F00", "00"),
            ("F10", "4400", "00"), ("S-F1", "5400", "02"), ("C-F1", "5E00", "04"),
            ("M-F1", "6800", "08"), ("S-F5", "5800", "02"), ("C-F10", "6700", "04"),
            ("M-F10", "7100", "08"), ("C-Up", "8D00", "04"), ("M-Left", "9B00", "08"),
            ("M-x", "2D00", "08"), ("C-x", "2D18", "04"), ("BTab", "0F00", "02"),
            ("Tab", "0F09", "00"), ("Enter", "1C0D", "00"), ("BSpace", "0E08", "00"),
            ("C-h", "0E08", "00"), ("Escape", "011B", "00"), ("a", "1E61", "00"),
            ("A", "1E41", "02"), ("Escape", "011B", "00"),
        ]
        for count, (key, code, flags) in enumerate(keys, start=1):
            with self.subTest(key=key):
                self.assertEqual(self.press(session, key, count), (code, flags))
        self.assertEqual(self.press(session, "é", len(keys) + 1, literal=True), ("0082", "00"))
        session.send_keys("q")
        self.assertEqual(session.wait_exit(), 0)

    def test_at_the_end_the_shells_screen_and_cursor_are_back(self):
        session = self.start()
        session.send_keys("q")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.capture()[:2], [SHELL_LINE, PROMPT])
        self.assertEqual(session.cursor(), (len(PROMPT) + 1, 2, True))

    def test_the_terminal_is_restored_on_every_way_out(self):
        ways_out = [  # name, what ends the program, exit status
            ("q", lambda s: s.send_keys("q"), 0),
            ("SIGTERM", lambda s: s.signal(signal.SIGTERM), signal_status(signal.SIGTERM)),
            ("SIGHUP", lambda s: s.signal(signal.SIGHUP), signal_status(signal.SIGHUP)),
            ("SIGINT from Ctrl-C", lambda s: s.send_keys("C-c"), signal_status(signal.SIGINT)),
            ("SIGQUIT", lambda s: s.signal(signal.SIGQUIT), signal_status(signal.SIGQUIT)),
            ("SIGSEGV", lambda s: s.signal(signal.SIGSEGV), signal_status(signal.SIGSEGV)),
            ("SIGABRT", lambda s: s.signal(signal.SIGABRT), signal_status(signal.SIGABRT)),
        ]
        for name, end, status in ways_out:
            with self.subTest(name):
                session = self.start()
                before = session.stty_before()
                self.assertNotEqual(session.stty_now(), before, "the program runs in raw mode")
                self.assertEqual([f for f in SWAP_FILES if os.path.exists(
                    os.path.join(self.directory, f))], list(SWAP_FILES))
                end(session)
                self.assertEqual(session.wait_exit(), status)
                self.assertEqual(session.stty_after(), before)
                self.assertTrue(session.autowrap())
                self.assertTrue(session.cursor()[2], "the cursor shows")
                self.assertEqual([f for f in SWAP_FILES if os.path.exists(
                    os.path.join(self.directory, f))], [], "no swap file is left behind")
                session.kill()

    def test_a_signal_ignored_when_the_program_started_stays_ignored(self):
        """As nohup leaves SIGHUP: the program goes on, keys and all, and ends as usual."""
        for name in ("HUP", "TERM", "USR1"):
            with self.subTest(name):
                session = self.start(f"trap '' {name}; exec \"$0\"")
                session.signal(getattr(signal, "SIG" + name))
                self.assertEqual(self.press(session, "F2", 1), ("3C00", "00"))
                session.send_keys("q")
                self.assertEqual(session.wait_exit(), 0)
                session.kill()

    def test_a_stopped_program_gives_the_terminal_back_and_repaints_when_continued(self):
        # A job of a job-control shell, so that the stop is real and the continue comes only
        # once the program has stopped, as a shell's fg does.
        session = self.start(job_control="bash")
        before = session.stty_before()
        session.send_keys("C-z")
        session.wait_until(lambda: session.state() == "T", "the stop")
        self.assertEqual(session.stty_now(), before)
        self.assertTrue(session.autowrap())
        # Scribble over the screen while the program is stopped.
        with open(session.pane_tty(), "w") as tty:
            tty.write("\x1b[2J\x1b[Hscribbled")
        session.wait_for("scribbled")
        session.fg()
        session.wait_for("Ready.")
        self.assertEqual(session.row(5)[9:70], "╔" + "═" * 59 + "╗")
        self.assertNotEqual(session.stty_now(), before)
        self.assertEqual(self.press(session, "F2", 1), ("3C00", "00"))

    def test_a_command_stopped_and_continued_reads_the_terminal_either_way(self):
        """The first command runs in the sandbox its interpreter makes (the program's
        sandbox host is started beside it), the second through the host: Ctrl-Z stops each
        with the program, and after fg each reads what is typed."""
        reads = "sh -c echo${IFS}asking;read${IFS}x;echo${IFS}$x>>ANSWERS.TXT"
        session = self.start(f'exec "$0" \'{reads}\'', job_control="bash")
        for count, answer in ((1, "one"), (2, "two")):
            with self.subTest(command=count):
                session.send_keys("c")
                session.wait_for("asking")
                session.send_keys("C-z")
                session.wait_until(lambda: session.state() == "T", "the stop")
                session.fg()
                session.wait_until(lambda: session.state() != "T", "fg")
                session.send_keys(answer, "Enter")
                session.wait_for(f"Key {count}: 2E63")
        with open(os.path.join(self.directory, "ANSWERS.TXT")) as answers:
            self.assertEqual(answers.read(), "one\ntwo\n")

    def test_a_small_terminal_is_asked_to_grow_and_a_resize_repaints(self):
        session = self.start()
        session.resize(60, 20)
        session.wait_for("Please enlarge the terminal to 80 x 25 (it is 60 x 20).")
        session.send_keys("F3")  # typed at a screen the user cannot see: dropped
        session.resize(80, 25)
        session.wait_for("Ready.")
        self.assertEqual(self.press(session, "F4", 1), ("3E00", "00"))
        self.assertEqual(session.row(5)[9:70], "╔" + "═" * 59 + "╗")
        self.assertEqual(session.row(15)[9:70], "╚" + "═" * 59 + "╝")

    def test_after_a_child_the_screen_counts_as_blank_and_is_painted_whole(self):
        session = self.start()
        before = session.stty_before()
        self.assertEqual(self.press(session, "c", 1), ("2E63", "00"))
        session.wait_for("cls: status 0.")
        # cls cleared the terminal and homed the cursor; video memory is blank from there,
        # so the frame and the shell's line are gone and only the new text shows.
        screen = session.capture()
        self.assertEqual([l.rstrip() for l in screen if l.strip()],
                         [" " * 11 + "Key 1: 2E63 flags 00.", " " * 11 + "cls: status 0."])
        self.assertNotEqual(session.stty_now(), before, "raw mode again")
        self.assertEqual(self.press(session, "F7", 2), ("4100", "00"))
        session.send_keys("q")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.stty_after(), before)

    def test_redirected_standard_input_and_output_leave_the_screen_alone(self):
        session = self.start('exec "$0" < /dev/null > /dev/null 2>&1')
        self.assertEqual(session.row(5)[9:70], "╔" + "═" * 59 + "╗")
        self.assertEqual(self.press(session, "F6", 1), ("4000", "00"))
        session.send_keys("q")
        self.assertEqual(session.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
