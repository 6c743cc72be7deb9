"""The showcase in a real terminal (tmux at 80 x 25): its main menu, each page opened and
left, the window that the arrows move and H hides, the form filled and its values shown, a
file paged with PgDn and PgUp in both modes, music played into a WAV file and measured, and
the invoice printed to a file printer and its bytes checked against the preview. After
every session: status 0, the terminal's settings as before and no swap file left."""

import os
import shutil
import struct
import tempfile
import unittest

from tests.support.built import BIN, SAMPLE_DIR, SHOWCASE, SOURCE, SWAP_FILES
from tests.support.tmux_session import TmuxSession
from tests.support.wav_measure import frequency, samples_of

SAMPLE_MUSIC = os.path.join(SAMPLE_DIR, "SAMPLE.MUS")

# The main menu's window: its lines from row 9, columns 28 to 53, the chosen one in the bar.
MENU_ROW, MENU_COLUMN = 9, 29
MENU_ATTRIBUTE, BAR_ATTRIBUTE = 0x70, 0x30
PAGES = ["Windows", "Form", "View a file", "Music", "Print"]

# The viewer's window fills the screen: text in columns 3 to 78 of rows 2 to 24.
TEXT_ROWS = 23

# Where the user's cursor stands when the showcase starts (1-based column and row): in the
# middle of the screen, a place the showcase's own cursor never ends on.
USER_CURSOR = (37, 14)


def numbered_lines(count, ending):
    return "".join(f"Line {n:04d}{ending}" for n in range(1, count + 1)).encode()


@unittest.skipUnless(os.access(SHOWCASE, os.X_OK), f"{SHOWCASE} is not built")
class showcase_test(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="showcase-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)
        self.write("README.md", b"# The project's README\nIts second line.\n")

    def write(self, name, content):
        path = os.path.join(self.directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def start(self, *arguments, **settings):
        """The showcase in the test's directory (drive C:) with the settings given, at its
        main menu."""
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"), **settings)
        cursor_move = "\\033[%d;%dH" % USER_CURSOR[::-1]
        argv = ["sh", "-c", 'printf "$1"; shift; exec "$0" "$@"', SHOWCASE, cursor_move,
                *arguments]
        session = TmuxSession(argv, cwd=self.directory, env=env)
        session.start()
        self.addCleanup(session.kill)
        session.wait_for("Main menu")
        self.session = session
        return session

    def keys(self, *keys):
        self.session.send_keys(*keys)

    def type(self, text):
        self.session.send_keys("--", text, literal=True)

    def wait_for(self, text, timeout=10.0):
        return self.session.wait_for(text, timeout)

    def wait_gone(self, text):
        self.session.wait_until(lambda: text not in self.session.text(), f"{text!r} gone")

    def rows(self, first, last):
        return self.session.capture()[first - 1:last]

    def open_page(self, number):
        """Chooses the page by its digit and opens it with Enter."""
        self.type(str(number))
        self.session.wait_until(
            lambda: self.session.cell(MENU_COLUMN, MENU_ROW + number - 1).attribute
            == BAR_ATTRIBUTE, f"the bar on {PAGES[number - 1]}")
        self.keys("Enter")

    def back_to_menu(self):
        self.keys("Escape")
        self.wait_for("Main menu")

    def leave(self, told=""):
        """Esc on the main menu: the screen put back (blank, as the program found it in
        the fresh pane, but for the line `told` on standard error), the cursor where the user
        had left it (below that line when there is one), status 0, the terminal's settings as
        before and no swap file left."""
        session = self.session
        self.keys("Escape")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.stty_after(), session.stty_before())
        # The terminal wraps a long line: compared without the blanks.
        self.assertEqual("".join(session.text().split()), "".join(told.split()))
        if not told:
            self.assertEqual(session.cursor(), (*USER_CURSOR, True))
        self.assertEqual([f for f in SWAP_FILES if os.path.exists(
            os.path.join(self.directory, f))], [])

    def test_each_page_opens_and_goes_back_to_the_main_menu(self):
        session = self.start()
        for number, name in enumerate(PAGES, 1):
            row = session.row(MENU_ROW + number - 1)
            self.assertEqual(row[MENU_COLUMN - 1:MENU_COLUMN + 23], f" {number}  {name}".ljust(24))
        self.assertEqual(session.cell(MENU_COLUMN, MENU_ROW).attribute, BAR_ATTRIBUTE)
        self.assertEqual(session.cell(MENU_COLUMN, MENU_ROW + 1).attribute, MENU_ATTRIBUTE)
        menu_screen = session.text()

        # The arrows move the bar too, and wrap around.
        self.keys("Up")
        session.wait_until(lambda: session.cell(MENU_COLUMN, MENU_ROW + 4).attribute
                           == BAR_ATTRIBUTE, "the bar on the last line")
        self.assertEqual(session.cell(MENU_COLUMN, MENU_ROW).attribute, MENU_ATTRIBUTE)
        self.keys("Down")
        session.wait_until(lambda: session.cell(MENU_COLUMN, MENU_ROW).attribute
                           == BAR_ATTRIBUTE, "the bar back on the first line")

        # What each page shows first, and how it is left.
        pages = [
            ("Moving window", ["Escape"]),
            ("Member (Y/N):", ["Escape", "Form left with Esc; nothing taken.", "Enter"]),
            ("Wrap long lines", ["Enter", "# The project's README", "Escape", "Escape"]),
            ("Music file:", ["Escape"]),
            ("Print preview", ["Escape"]),
        ]
        for number, (shown, way_back) in enumerate(pages, 1):
            with self.subTest(page=PAGES[number - 1]):
                self.open_page(number)
                self.wait_for(shown)
                for step in way_back:
                    if step in ("Escape", "Enter"):
                        self.keys(step)
                    else:
                        self.wait_for(step)
                self.wait_gone(shown)
                self.wait_for("Main menu")
                self.assertEqual(session.cell(MENU_COLUMN, MENU_ROW + number - 1).attribute,
                                 BAR_ATTRIBUTE)
                self.type("1")
                session.wait_until(lambda: session.text() == menu_screen,
                                   "the main screen as it was")
        self.leave()

    def test_the_arrows_move_the_window_and_h_hides_and_shows_it(self):
        session = self.start()
        self.open_page(1)

        def window_at():
            for row, line in enumerate(session.capture(), 1):
                if "═ Moving window " in line:
                    return line.index("╔═ Moving window ") + 1, row
            return None

        self.wait_for("Moving window")
        self.assertEqual(window_at(), (29, 11))
        under = session.row(18)[28:52]  # the colour and glyph boxes below it
        self.keys("Right", "Right", "Down", "Left")
        session.wait_until(lambda: window_at() == (30, 12), "the window at (30, 12)")
        self.assertEqual(self.rows(14, 15)[0][29:53], "║ The arrows move me.  ║")
        # Its shadow moved with it: two columns right of it, a row below.
        self.assertEqual(session.cell(54, 18).attribute & 0x0F, 8)
        self.assertEqual(session.cell(55, 17).attribute & 0x0F, 8)

        self.type("h")
        self.wait_gone("Moving window")
        self.assertEqual(session.row(18)[28:52], under, "what lay under it is back")
        self.keys("Right")  # a hidden window does not move
        self.type("H")
        session.wait_until(lambda: window_at() == (30, 12), "shown again where it was")
        self.assertIn("H hides me.", session.text())
        self.back_to_menu()
        self.leave()

    def test_the_form_is_filled_and_its_values_are_shown(self):
        self.start()
        self.open_page(2)
        self.wait_for("Member (Y/N):")
        self.type("smith")
        self.keys("Tab")
        self.type("42")
        self.keys("Down")
        self.type("-1f")
        self.keys("Down", "Down")  # over the answer to the note
        self.type("Call after five")
        self.keys("BTab")  # back to the answer
        self.type("N")
        self.keys("F10")
        self.wait_for("Form accepted")
        values = [line.split("│")[1].strip() for line in self.rows(10, 14)]
        self.assertEqual(values, [
            "Name:       SMITH",
            "Number:     42",
            "Hex value:  -1f",
            "Member:     N",
            "Note:       Call after five",
        ])
        self.keys("Enter")
        self.wait_for("Main menu")

        # The values stay for the next visit.
        self.open_page(2)
        self.wait_for("Member (Y/N):")
        self.assertEqual(self.session.row(8)[28:34], "SMITH ")
        self.keys("Escape")
        self.wait_for("Form left with Esc; nothing taken.")
        self.keys("Enter")
        self.wait_for("Main menu")
        self.leave()

    def test_a_file_is_paged_with_pgdn_and_pgup_in_both_modes(self):
        self.write("NOTES.TXT", numbered_lines(200, "\r\n"))
        self.start("NOTES.TXT")
        self.open_page(3)
        self.wait_for("Cut long lines")

        def page():
            return [row[2:78].rstrip() for row in self.rows(2, 1 + TEXT_ROWS)]

        def lines(first, last):
            return [f"Line {n:04d}" for n in range(first, last + 1)]

        def wait_page(expected, what):
            self.session.wait_until(lambda: page() == expected, what)

        # Cut: PgUp shows the lines before the page; wrap: the line feed before the page
        # takes a row, so the page begins with an empty one.
        cases = [("Wrap long lines", "Enter", "long lines wrapped", [""] + lines(2, 23)),
                 ("Cut long lines", "Down", "long lines cut", lines(1, 23))]
        for mode, key, title, after_pgup in cases:
            with self.subTest(mode=mode):
                self.keys(key)
                if key != "Enter":
                    self.keys("Enter")
                self.wait_for(f"NOTES.TXT, {title}")
                wait_page(lines(1, 23), "the first page")
                self.keys("PageDown")
                wait_page(lines(24, 46), "the second page")
                self.keys("PageUp")
                wait_page(after_pgup, "the page before")
                self.keys("PageDown")
                wait_page(lines(24, 46), "the second page again")
                self.keys("Escape")
                self.wait_gone(title)
                self.wait_for("Cut long lines")
        self.back_to_menu()
        self.leave()

    def test_a_host_path_names_the_file_to_view_wherever_it_lies(self):
        elsewhere = tempfile.mkdtemp(prefix="showcase-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, ignore_errors=True)
        notes = os.path.join(elsewhere, "Notes on the host.txt")
        with open(notes, "wb") as f:
            f.write(b"A file on no drive of the program.\r\n")
        self.start(notes)
        self.open_page(3)
        self.wait_for("Wrap long lines")
        self.keys("Enter")
        self.wait_for("A file on no drive of the program.")
        self.keys("Escape")
        self.wait_for("Cut long lines")
        self.back_to_menu()
        self.leave()

    def test_a_file_that_cannot_be_read_is_told(self):
        self.start("MISSING.TXT")
        self.open_page(3)
        self.wait_for("Wrap long lines")
        self.keys("Enter")
        screen = self.wait_for("MISSING.TXT cannot be shown:")
        self.assertIn("there is no such file (DOS error 2).", screen)
        self.keys("Enter")
        self.wait_gone("cannot be shown")
        self.wait_for("Cut long lines")
        self.back_to_menu()
        self.leave()

    def music_session(self):
        self.wav = os.path.join(self.directory, "music.wav")
        return self.start(TEXTWIN_SOUND="wav:" + self.wav)

    def play_field(self, name=None):
        """Plays the music file in the field, or `name` typed over it."""
        if name:
            self.type(name)
        self.keys("Enter")

    @unittest.skipUnless(os.path.exists(SAMPLE_MUSIC), f"{SAMPLE_MUSIC} is not built")
    def test_the_sample_music_plays_until_a_key_stops_it(self):
        # The field offers the sample piece where the build puts it, from the project's
        # folder: the test's directory takes its place.
        offered = os.path.relpath(SAMPLE_MUSIC, SOURCE)
        if offered.startswith(".."):
            self.skipTest("the build directory lies outside the project's folder")
        with open(SAMPLE_MUSIC, "rb") as f:
            self.write(offered, f.read())
        self.music_session()
        self.open_page(4)
        screen = self.wait_for("Music file:")
        self.assertIn("Music file:  " + offered.replace("/", "\\"), screen)
        self.assertIn("The speaker: the WAV file " + self.wav[:40], screen)
        self.assertIn("Enter: play the file    any key: stop it    Esc: back", self.rows(25, 25)[0])
        self.play_field()
        self.wait_for("Playing; any key stops the music.")
        self.session.wait_until(lambda: os.path.exists(self.wav)
                                and os.path.getsize(self.wav) > 44 + 2 * 44100 // 2,
                                "half a second of music")
        self.type("x")
        screen = self.wait_for("A key stopped it")
        self.assertIn("key code 2D78h (11640),", screen)
        self.assertIn("scan code 2Dh, character 'x'.", screen)
        samples = samples_of(self.wav)
        # The first note, C sharp at 554 Hz for 300 ms; a key stops the piece long before
        # its 14 seconds end.
        self.assertAlmostEqual(frequency(samples[:13230]), 554, delta=554 * 0.005)
        self.assertLess(len(samples), 5 * 44100)
        self.keys("Enter")
        self.wait_gone("A key stopped it")
        # A key whose code is 8000h or more is a key as well.
        self.play_field()
        self.wait_for("Playing; any key stops the music.")
        self.keys("F11")
        screen = self.wait_for("A key stopped it")
        self.assertIn("key code 8500h (34048),", screen)
        self.assertIn("scan code 85h, character code 0.", screen)
        self.keys("Enter")
        self.wait_gone("A key stopped it")
        self.keys("Escape")
        self.wait_for("Main menu")
        self.leave()

    def test_a_music_file_typed_in_the_field_plays_to_its_end(self):
        # A 440 Hz note (octave 4, semitone 1) of length 4 at tempo 250, then a rest of
        # length 4.
        note = struct.pack("<hhhhB", 0, 4, 1, 4, 0)
        rest = struct.pack("<hhhhB", 0, 0, 1, 4, 0)
        self.write("SHORT.MUS", struct.pack("<h", 250) + note + rest)
        self.music_session()
        self.open_page(4)
        self.wait_for("Music file:")
        self.play_field("MISSING.MUS")
        screen = self.wait_for("MISSING.MUS cannot be played:")
        self.assertIn("there is no such file (DOS error 2).", screen)
        self.keys("Enter")
        self.wait_gone("cannot be played")
        self.play_field("SHORT.MUS")
        self.wait_for("The piece played to its end (result 0).")
        samples = samples_of(self.wav)
        self.assertGreaterEqual(len(samples), 500 * 44.1 - 1)
        self.assertLess(len(samples), 2500 * 44.1)
        self.assertAlmostEqual(frequency(samples[:11025]), 440, delta=440 * 0.005)
        self.assertEqual(max(abs(s) for s in samples[11025 + 10:22050]), 0, "the rest")
        self.keys("Enter")
        self.keys("Escape")
        self.wait_for("Main menu")
        self.leave()

    def test_the_music_page_tells_a_setting_it_cannot_follow(self):
        self.start(TEXTWIN_SOUND="beep")
        self.open_page(4)
        screen = self.wait_for("Music file:")
        self.assertEqual([row[7:73].rstrip() for row in self.rows(10, 11)],
                         ["The speaker: TEXTWIN_SOUND=beep: not one of auto, console, alsa,",
                          "alsa:DEVICE, wav:FILE, off; the speaker stayed silent"])
        self.keys("Escape")
        self.wait_for("Main menu")
        self.assertIn("Up, Down or 1-5: choose", self.rows(25, 25)[0], "the main menu's keys again")
        # Told once more at the end, where the shell goes on.
        self.keys("Escape")
        self.assertEqual(self.session.wait_exit(), 0)
        # The terminal wraps the line where it reaches the right edge: compared without blanks.
        self.assertEqual("".join(self.session.text().split()),
                         "".join("TEXTWIN_SOUND=beep: not one of auto, console, alsa, alsa:DEVICE, "
                                 "wav:FILE, off; the speaker stayed silent".split()))

    def print_invoice(self, printers):
        self.start(TEXTWIN_PRINTERS=printers)
        self.open_page(5)
        self.wait_for("Print preview")
        preview = self.rows(2, 24)
        self.keys("Enter")
        return preview, self.wait_for("Press any key to go back.")

    def test_the_invoice_prints_as_the_preview_shows_it(self):
        page_file = os.path.join(self.directory, "page.txt")
        preview, screen = self.print_invoice("1=file:" + page_file)
        self.assertIn("Printed: the page went to printer 1 (result 0).", screen)
        self.keys("Enter")
        self.back_to_menu()
        self.leave()

        with open(page_file, "rb") as f:
            printed = f.read()
        # A carriage return, then 60 lines of 80 characters, each ended by LF and CR.
        self.assertEqual(len(printed), 1 + 60 * 82)
        self.assertEqual(printed[:1], b"\r")
        lines = [printed[1 + 82 * n:1 + 82 * n + 80] for n in range(60)]
        self.assertEqual({printed[1 + 82 * n + 80:1 + 82 * (n + 1)] for n in range(60)},
                         {b"\n\r"})
        self.assertEqual([line.decode("cp437").rstrip() for line in lines[:23]],
                         [line.rstrip() for line in preview])
        self.assertEqual(lines[0], b"\xc9" + b"\xcd" * 78 + b"\xbb")
        self.assertIn(b"QUARVEL SOFTWARE", lines[1])
        self.assertEqual(lines[6][3:8], b"\xda\xc4\xc4\xc4\xc4")
        self.assertIn(b"\xb3 Total ", lines[14])
        self.assertIn(b"474.35 \xb3", lines[14])
        self.assertEqual(set(lines[20:]), {b" " * 80})

    def test_a_print_that_fails_is_explained(self):
        missing = os.path.join(self.directory, "missing", "page.txt")
        cases = [
            ("2=file:" + os.path.join(self.directory, "other.txt"),
             ["Printer 1 answered with status byte 09h:", "time-out, I/O error.",
              "No printer is attached as printer 1. Name one with",
              'TEXTWIN_PRINTERS, for example "1=file:/tmp/page.txt".'], ""),
            ("1=file:/dev/full",
             ["Printer 1 answered with status byte 08h:", "│ I/O error.",
              "The printer failed: it is gone, refuses jobs, or its disk is full."],
             "The printer file:/dev/full: cannot write /dev/full (No space left on device)"),
            ("1=file:" + missing, ["Printer 1 answered with status byte 08h:"],
             f"The printer file:{missing}: cannot open {missing} (No such file or directory)"),
        ]
        for printers, explanation, told in cases:
            with self.subTest(printers=printers):
                _, screen = self.print_invoice(printers)
                for line in explanation:
                    self.assertIn(line, screen)
                self.keys("Enter")
                self.wait_gone("Press any key to go back.")
                self.back_to_menu()
                self.leave(told)
                self.session.kill()


if __name__ == "__main__":
    unittest.main()
