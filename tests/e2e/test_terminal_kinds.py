"""Each kind of terminal gets only what its description offers: a terminal that cannot show
the screen is refused before a byte reaches it, an unknown one gets the careful common
terminal's bytes, and GNU screen with its defaults (no background-colour erase) shows every
cell in the colours the program wrote."""

import os
import re
import shutil
import tempfile
import time
import unittest

from built import FORM_DEMO, INSTALLER, SAMPLE, SWAP_FILES
from sample_drive import lay_out_drive_c
from tmux_session import TmuxSession


def background(cell):
    """A cell's background; the terminal's default counts as the black it is by default, as
    GNU screen writes black on its own terminal as the default."""
    return 0 if cell.attribute is None else cell.attribute & 0x70


class TerminalKindsTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="terminal-kinds-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)

    def fresh_directory(self):
        """A directory of its own for each run, so that the swap files never meet."""
        return tempfile.mkdtemp(dir=self.root)

    def run_form_demo(self, term_words, stderr=None):
        """form_demo started under `env TERM_WORDS...` (its TERM set or unset, as the pane's
        TERM would be), its bytes recorded; returns the session and the record's path."""
        log = tempfile.mktemp(dir=self.root)
        redirect = f' 2>"{stderr}"' if stderr else ""
        session = TmuxSession(["sh", "-c", 'exec env "$@"' + redirect, "sh", *term_words,
                               FORM_DEMO], cwd=self.fresh_directory())
        session.start()
        self.addCleanup(session.kill)
        session.record_output(log)
        return session, log

    def form_screen(self, session):
        session.wait_for("Name:", timeout=15)
        last = None
        while (now := session.cells()) != last:  # settled
            last = now
            time.sleep(0.2)
        return now

    def test_a_terminal_that_cannot_show_the_screen_is_refused_untouched(self):
        for words, named in ((["-u", "TERM"], "TERM is not set"),
                             (["TERM=dumb"], "TERM=dumb"), (["TERM=lpr"], "TERM=lpr")):
            with self.subTest(words):
                err = os.path.join(self.root, "err")
                session, log = self.run_form_demo(words, stderr=err)
                self.assertEqual(session.wait_exit(timeout=15), 1)
                time.sleep(0.3)
                written = b""
                if os.path.exists(log):
                    with open(log, "rb") as record:
                        written = record.read()
                self.assertEqual(written, b"", "nothing written to the terminal")
                lines = open(err, encoding="utf-8").read().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(named, lines[0])
                self.assertIn("cup", lines[0])
                for name in SWAP_FILES:
                    self.assertFalse(os.path.exists(os.path.join(session.cwd, name)), name)
                session.kill()

    def test_an_unknown_terminal_gets_the_careful_terminals_bytes(self):
        reference, _ = self.run_form_demo(["TERM=xterm-256color"])
        expected = self.form_screen(reference)
        reference.send_keys("Escape")
        session, log = self.run_form_demo(["TERM=no-such-terminal"])
        shown = self.form_screen(session)
        with open(log, "rb") as record:
            written = record.read()
        self.assertNotIn(b"\x1b[?1049h", written, "no alternate screen")
        sgr = [p for s in re.findall(rb"\x1b\[([0-9;]*)m", written) for p in s.split(b";")]
        self.assertFalse([p for p in sgr if p.startswith(b"9") or p.startswith(b"38")],
                         "eight colours only")
        self.assertIsNone(re.search(rb"\x1b\[\d*[XG]", written), "no ECH, no CHA")
        for row, (got, wanted) in enumerate(zip(shown, expected), 1):
            self.assertEqual([background(c) for c in got], [background(c) for c in wanted],
                             f"row {row}")
        session.send_keys("Escape")
        session.wait_exit(timeout=15)

    def test_modes_are_set_inside_the_alternate_screen_and_given_back_outside(self):
        session, log = self.run_form_demo(["TERM=xterm-256color"])
        self.form_screen(session)
        session.send_keys("Escape")
        session.wait_exit(timeout=15)
        def written():
            with open(log, "rb") as record:
                return record.read()
        session.wait_until(lambda: b"\x1b[?1049l" in written(), "the end")
        written = written()
        enter, leave = written.index(b"\x1b[?1049h"), written.index(b"\x1b[?1049l")
        before, inside, after = written[:enter], written[enter:leave], written[leave:]
        self.assertTrue(before.endswith(b"\x1b[?7h"), "autowrap given back before entering")
        self.assertTrue(inside.startswith(b"\x1b[?1049h\x1b[22;0;0t\x1b[?7l"),
                        "autowrap off after entering")
        self.assertRegex(after, rb"^\x1b\[\?1049l\x1b\[23;0;0t\x1b\[\?25h\x1b\[\?7h\x1b\[\d q",
                         "cursor, autowrap and cursor style given back after leaving")

    def installer_screen(self, wrapper):
        """The installer's first dialog, the installer started under `wrapper`."""
        drive = self.fresh_directory()
        package = lay_out_drive_c(drive, SAMPLE)
        env = dict(os.environ, COMSPEC=os.path.join(os.path.dirname(INSTALLER),
                                                    "textwin-command"),
                   TEXTWIN_DRIVES=f"C={drive}")
        session = TmuxSession([*wrapper, INSTALLER], cwd=package, env=env)
        session.start()
        self.addCleanup(session.kill)
        session.wait_for("Enter Destination drive:", timeout=15)
        for key in ("c", "Enter", "x"):
            session.send_keys(key)
            time.sleep(0.3)
        session.wait_for("Default is install", timeout=15)
        last = None
        while (now := session.cells()) != last:
            last = now
            time.sleep(0.2)
        return now

    @unittest.skipUnless(shutil.which("screen"), "GNU screen is not installed")
    def test_gnu_screen_without_bce_shows_every_cell_in_its_colours(self):
        rc = os.path.join(self.root, "screenrc")
        with open(rc, "w", encoding="utf-8") as out:
            out.write("startup_message off\n")  # else screen's defaults, defbce off among them
        in_screen = ["screen", "-c", rc]

        reference, _ = self.run_form_demo([])
        forms = [self.form_screen(reference)]
        session = TmuxSession([*in_screen, FORM_DEMO], cwd=self.fresh_directory())
        session.start()
        self.addCleanup(session.kill)
        forms.append(self.form_screen(session))
        installers = [self.installer_screen([]), self.installer_screen(in_screen)]
        for what, (expected, shown) in (("form_demo", forms), ("installer", installers)):
            for row, (got, wanted) in enumerate(zip(shown, expected), 1):
                self.assertEqual([background(c) for c in got],
                                 [background(c) for c in wanted], f"{what}, row {row}")


if __name__ == "__main__":
    unittest.main()
