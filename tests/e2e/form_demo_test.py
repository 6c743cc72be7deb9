"""The form demonstration in a real terminal (tmux at 80 x 25): keys typed into the fields
of the form page, Tab and Shift-Tab between them, the form accepted or left, and the values
the program prints afterwards."""

import os
import shutil
import tempfile
import unittest

from tests.support.built import BIN, FORM_DEMO, SWAP_FILES
from tests.support.tmux_session import TmuxSession


# The form's window starts at column 11, row 6; the fields at its column 19, rows 3 to 7.
FIELD_COLUMN = 11 + 19 - 1
NAME_ROW, NUMBER_ROW, NOTE_ROW = 8, 9, 12
FIELD_ATTRIBUTE = 0x70  # black on light grey
CURRENT_ATTRIBUTE = 0x30  # black on cyan


@unittest.skipUnless(os.access(FORM_DEMO, os.X_OK), f"{FORM_DEMO} is not built")
class form_demo_test(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="form-demo-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"))
        self.session = TmuxSession([FORM_DEMO], cwd=self.directory, env=env)
        self.session.start()
        self.addCleanup(self.session.kill)
        self.session.wait_for("Member (Y/N):")

    def field(self, row, width):
        return self.session.row(row)[FIELD_COLUMN - 1:FIELD_COLUMN - 1 + width]

    def wait_field(self, row, text):
        self.session.wait_until(lambda: self.field(row, len(text)) == text,
                                f"{text!r} in the field of row {row}")

    def type(self, text):
        self.session.send_keys(text, literal=True)

    def check_clean_exit(self, status):
        self.assertEqual(self.session.wait_exit(), status)
        self.assertEqual(self.session.stty_after(), self.session.stty_before())
        self.assertEqual([f for f in SWAP_FILES if os.path.exists(
            os.path.join(self.directory, f))], [], "no swap file is left behind")

    def test_typed_values_are_taken_across_tab_and_shift_tab(self):
        session = self.session
        self.assertTrue(session.cell(FIELD_COLUMN, NAME_ROW).looks_like(CURRENT_ATTRIBUTE))
        self.assertEqual(session.cursor(), (FIELD_COLUMN, NAME_ROW, True))

        self.type("smith1")  # the name takes letters only, stored upper case
        self.wait_field(NAME_ROW, "SMITH ")
        session.send_keys("Tab")
        self.type("4x2")
        self.wait_field(NUMBER_ROW, "42 ")
        self.assertTrue(session.cell(FIELD_COLUMN, NAME_ROW).looks_like(FIELD_ATTRIBUTE))
        self.assertTrue(session.cell(FIELD_COLUMN, NUMBER_ROW).looks_like(CURRENT_ATTRIBUTE))

        session.send_keys("BTab")  # back to the name, the cursor on its first position
        session.wait_until(lambda: session.cursor()[:2] == (FIELD_COLUMN, NAME_ROW),
                           "the cursor back on the name")
        session.send_keys("End")
        self.type("son")
        self.wait_field(NAME_ROW, "SMITHSON ")
        session.send_keys("Up")  # from the first field to the last
        self.type("Hi there")
        self.wait_field(NOTE_ROW, "Hi there ")
        session.send_keys("F10")

        # Shown on the program's screen, and once the user's screen is back, on standard
        # error below what the user had (here, nothing).
        self.check_clean_exit(0)
        self.assertEqual([line.rstrip() for line in session.capture()[:7]], [
            "Form accepted.",
            "Name:       SMITHSON",
            "Number:     42",
            "Hex value:",
            "Member:     Y",
            "Note:       Hi there",
            "",
        ])

    def test_esc_leaves_without_taking_the_values(self):
        self.type("abc")
        self.wait_field(NAME_ROW, "ABC")
        self.session.send_keys("Tab")
        self.type("7")
        self.wait_field(NUMBER_ROW, "7")
        self.session.send_keys("Escape")
        self.check_clean_exit(1)
        screen = self.session.text()
        self.assertEqual(screen.strip(), "Form left with Esc; nothing taken.")


if __name__ == "__main__":
    unittest.main()
