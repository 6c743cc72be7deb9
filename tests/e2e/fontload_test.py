"""fontload in a real terminal (tmux): on a screen full of coloured text, the pop-up of a font
file that cannot be opened or read, and a font that loads without a trace, in an 80 x 25
terminal with the cursor on row 20, a smaller one (80 x 24) and a larger one (120 x 40)
with the cursor below row 25. tmux has no character generator, so loading changes nothing
there."""

import os
import shutil
import tempfile
import time
import unittest

from tests.support.built import BIN, FONTLOAD
from tests.support.tmux_session import TmuxSession

EXAMPLE_FONT = os.path.join(BIN, "cp850.fnt")

POPUP_ATTRIBUTE = 0x4E  # yellow on red
CURSOR_COLUMN = 7

# Terminals by their columns, rows and the row the cursor is on: the usual 80 x 25, one row
# too few (the cursor on its last row, where the shell's prompt usually is), and a large
# one with the cursor below the program's 25 rows.
TERMINALS = ((80, 25, 20), (80, 24, 24), (120, 40, 35))

# Fills every row with text, each row in colours of its own, puts the cursor at column 7 of
# row $CURSOR_ROW and starts fontload ("$0") with its arguments once the test has read the
# screen.
SCENE = r"""
printf '\033[H\033[2J'
r=1
while [ $r -le $ROWS ]; do
  printf '\033[%d;1H\033[3%d;4%dmrow %02d %s' $r $((r % 8)) $(((r + 3) % 8)) $r \
    'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,;:!?+-*/='
  r=$((r + 1))
done
printf '\033[0m\033[%d;7H' $CURSOR_ROW
while [ ! -e go ]; do sleep 0.02; done
exec "$0" "$@"
"""


@unittest.skipUnless(os.access(FONTLOAD, os.X_OK), f"{FONTLOAD} is not built")
class fontload_test(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="fontload-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)

    def run_on_scene(self, *arguments, drives=None, terminal=TERMINALS[0]):
        """fontload with `arguments` in the test's directory (drive C:, or the map `drives`),
        started on the scene in a terminal of `TERMINALS`; returns the session and the
        screen's cells before it ran."""
        columns, rows, cursor_row = terminal
        self.started_on_row = cursor_row
        go = os.path.join(self.directory, "go")
        if os.path.exists(go):
            os.remove(go)
        env = dict(os.environ, ROWS=str(rows), CURSOR_ROW=str(cursor_row))
        if drives:
            env["TEXTWIN_DRIVES"] = drives
        session = TmuxSession(["sh", "-c", SCENE, FONTLOAD, *arguments], cwd=self.directory,
                              env=env, columns=columns, rows=rows)
        session.start()
        self.addCleanup(session.kill)
        session.wait_for(f"row {rows:02d} ")
        before = session.cells()
        self.assertEqual(session.cursor()[:2], (CURSOR_COLUMN, cursor_row))
        open(go, "w").close()
        return session, before

    def check_popup(self, session, before, message):
        """The message shows on row 12 from column 30 in yellow on red for about three
        seconds, and goes again: the cells it covered are blank (the terminal cannot tell
        what was under them), every other cell is as before, and the cursor is at column 1
        of the row below the one it was on; below the last row a new line scrolls the
        screen up by one."""
        shown = f" {message} "
        last_column = 30 + len(shown) - 1
        screen = session.wait_for(message)
        seen = time.monotonic()
        self.assertEqual(screen.split("\n")[11][29:last_column], shown)
        cells = session.cells()
        for column in range(30, last_column + 1):
            self.assertEqual(cells[11][column - 1].attribute, POPUP_ATTRIBUTE, column)
        self.assertEqual(cells[11][28], before[11][28], "column 29 is not painted")
        self.assertEqual(cells[11][last_column], before[11][last_column])

        # Three seconds leave room for a late first look.
        time.sleep(max(0.0, seen + 1.5 - time.monotonic()))
        self.assertIn(message, session.text(), "the message stays for three seconds")

        status = session.wait_exit()
        after = session.cells()
        cursor_row = self.started_on_row
        scrolled = 1 if cursor_row == session.rows else 0
        for row in range(1, session.rows + 1 - scrolled):
            for column in range(1, session.columns + 1):
                cell = after[row - 1][column - 1]
                if row + scrolled == 12 and 30 <= column <= last_column:
                    self.assertEqual(cell.text, " ", (column, row))
                else:
                    self.assertEqual(cell, before[row - 1 + scrolled][column - 1], (column, row))
        self.assertEqual(session.cursor()[:2], (1, cursor_row + 1 - scrolled))
        return status

    def test_a_missing_font_file_shows_its_popup_and_ends_with_1(self):
        for terminal in TERMINALS:
            with self.subTest(terminal=terminal):
                session, before = self.run_on_scene("NOFONT.FNT", terminal=terminal)
                self.assertEqual(self.check_popup(session, before, "No Font file found!"), 1)
                session.kill()

    def test_a_failing_read_shows_its_popup_and_ends_with_the_dos_error(self):
        # A process's own memory opens for reading and writing, but reading it from offset 0
        # fails with an I/O error: a read fault, DOS error 83 once the fault is failed.
        session, before = self.run_on_scene(
            "D:\\MEM", drives=f"C={self.directory};D=/proc/self")
        self.assertEqual(self.check_popup(session, before, "Read error!"), 83)

    @unittest.skipUnless(os.path.exists(EXAMPLE_FONT), f"{EXAMPLE_FONT} is not built")
    def test_a_font_loads_without_a_trace_and_ends_with_0(self):
        """At once, whatever the terminal's size: the screen and the cursor stay as they
        were."""
        shutil.copy(EXAMPLE_FONT, os.path.join(self.directory, "CP850.FNT"))
        for terminal in TERMINALS:
            with self.subTest(terminal=terminal):
                session, before = self.run_on_scene("cp850.fnt", terminal=terminal)
                self.assertEqual(session.wait_exit(timeout=5), 0)
                self.assertEqual(session.cells(), before)
                self.assertEqual(session.cursor()[:2], (CURSOR_COLUMN, terminal[2]))
                session.kill()

    @unittest.skipUnless(os.path.exists(EXAMPLE_FONT), f"{EXAMPLE_FONT} is not built")
    def test_a_host_path_names_the_host_file_wherever_it_lies(self):
        """A path the shell completes, on no drive of the program, loads that file."""
        elsewhere = tempfile.mkdtemp(prefix="fonts-")
        self.addCleanup(shutil.rmtree, elsewhere, ignore_errors=True)
        font = os.path.join(elsewhere, "Code Page 850.fnt")
        shutil.copy(EXAMPLE_FONT, font)
        session, before = self.run_on_scene(font)
        self.assertEqual(session.wait_exit(timeout=5), 0)
        self.assertEqual(session.cells(), before)


if __name__ == "__main__":
    unittest.main()
