"""The programs in real terminal emulators under Xvfb, each with its own default TERM
(xterm: xterm, rxvt-unicode: rxvt-unicode-256color, mlterm: mlterm, st: st-256color,
xfce4-terminal, a VTE terminal: xterm-256color): every cell's background read off a
screenshot matches tmux's capture of the same screen; autowrap comes back in rxvt-unicode,
which keeps it with the screen it switches, after the program and after Ctrl-Z; xterm's
steady cursor is steady again after the program."""

import collections
import os
import shutil
import sys
import tempfile
import time
import unittest

from tests.support.built import FORM_DEMO, INSTALLER, SAMPLE, SHOWCASE, SOURCE
from tests.support.sample_drive import lay_out_drive_c
from tests.support.tmux_session import TmuxSession
from tests.support.x_terminals import LARGE, TERMINALS, XServer, XTerminal, available

PROBE = os.path.join(SOURCE, "tests", "support", "terminal_probe.py")
COLUMNS, ROWS = 80, 25

# Each screen: the program, the text it starts with, the keys that lead on from there to
# the screen (xdotool names, tmux names), and the text the screen shows.
SCREENS = (
    ("form demo", [FORM_DEMO], "Member (Y/N):", [], "Member (Y/N):"),
    ("showcase menu", [SHOWCASE], "Main menu", [], "Main menu"),
    ("showcase viewer", [SHOWCASE], "Main menu", [("3", "3"), ("Return", "Enter")],
     "Wrap long lines"),
    ("installer dialog", [INSTALLER], "Enter Destination drive:",
     [("c", "c"), ("Return", "Enter"), ("x", "x")], "Default is install"),
)


def grid(picture):
    """Cell width and height and the text area's offset: the largest cells that leave a
    margin of at most 8 pixels, shared on both sides."""
    def fit(size, count):
        for cell in range(40, 3, -1):
            margin = size - count * cell
            if 0 <= margin <= 8:
                return cell, margin // 2
        raise AssertionError(f"no cell size fits {size} pixels for {count} cells")
    (width, left), (height, top) = fit(picture.width, COLUMNS), fit(picture.height, ROWS)
    return width, height, left, top


def cell_colours(picture):
    """The colour most pixels of each cell's top line have: its background, where the
    glyph does not reach the top of the cell (blanks, letters, horizontal lines)."""
    width, height, left, top = grid(picture)
    colours = []
    for row in range(ROWS):
        line = []
        for column in range(COLUMNS):
            counts = collections.Counter(
                picture.pixel(left + column * width + x, top + row * height)
                for x in range(width))
            line.append(counts.most_common(1)[0][0])
        colours.append(line)
    return colours


def settled(session):
    last = None
    while (now := session.cells()) != last:
        last = now
        time.sleep(0.2)
    return now


class RealTerminalsTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="real-terminals-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        with open(os.path.join(self.root, "README.md"), "w", encoding="utf-8") as out:
            out.write("# The project's README\nIts second line.\n")
        self.env = dict(os.environ, COMSPEC=os.path.join(os.path.dirname(SHOWCASE),
                                                         "textwin-command"))

    def directory(self):
        """A directory of its own for each program, so that swap files never meet."""
        directory = tempfile.mkdtemp(dir=self.root)
        shutil.copy(os.path.join(self.root, "README.md"), directory)
        return directory

    def place(self, argv):
        """Where the program starts and its environment: the installer in the sample
        package on a drive C: of its own, the others in a directory of their own."""
        if argv[0] != INSTALLER:
            return self.directory(), self.env
        drive = self.directory()
        return lay_out_drive_c(drive, SAMPLE), dict(self.env, TEXTWIN_DRIVES=f"C={drive}")

    def tmux_screen(self, argv, first, keys, shown):
        cwd, env = self.place(argv)
        session = TmuxSession(argv, cwd=cwd, env=env)
        session.start()
        self.addCleanup(session.kill)
        session.wait_for(first, timeout=15)
        for _, tmux_key in keys:
            time.sleep(0.5)
            session.send_keys(tmux_key)
        session.wait_for(shown, timeout=15)
        return settled(session), session.cursor()[:2]

    def test_every_cell_has_the_background_tmux_shows(self):
        self.compare_screens([name for name in TERMINALS if name not in LARGE])

    def compare_screens(self, terminals):
        names = [name for name in terminals if available(name)]
        if not names:
            self.skipTest("no terminal emulator with Xvfb, xdotool and ImageMagick")
        missing = sorted(set(terminals) - set(names))
        if missing:
            print("not installed:", ", ".join(missing), file=sys.stderr)
        with XServer() as server:
            for title, argv, first, keys, shown in SCREENS:
                expected = self.tmux_screen(argv, first, keys, shown)
                for name in names:
                    with self.subTest(terminal=name, screen=title):
                        cwd, env = self.place(argv)
                        with XTerminal(server, name, argv, env=env, cwd=cwd) as terminal:
                            time.sleep(2.5)
                            for x_key, _ in keys:
                                terminal.key(x_key)
                                time.sleep(0.8)
                            picture = terminal.screenshot()
                        if os.environ.get("TEXTWIN_SCREENSHOTS"):
                            picture.save(os.path.join(os.environ["TEXTWIN_SCREENSHOTS"],
                                                      f"{name}-{title}.ppm".replace(" ", "-")))
                        colours = cell_colours(picture)
                        self.assert_same_backgrounds(colours, *expected)

    def assert_same_backgrounds(self, colours, cells, cursor):
        """One colour on the screenshot for each background in tmux, and the other way
        round. Only cells whose glyph leaves the top of the cell to the background count:
        blanks, ASCII and horizontal lines, but for the cursor's cell; not vertical lines,
        blocks and shades (VTE draws shades as a blend of both colours)."""
        colour_of, background_of = {}, {}
        for row in range(ROWS):
            for column in range(COLUMNS):
                cell = cells[row][column]
                if not (cell.text.isascii() or cell.text in "═─") or \
                        (column + 1, row + 1) == cursor:
                    continue
                background = None if cell.attribute is None else cell.attribute & 0x70
                colour = colours[row][column]
                where = f"cell {column + 1},{row + 1} ({cell.text!r})"
                self.assertEqual(colour_of.setdefault(background, colour), colour,
                                 f"{where}: background {background} in two colours")
                self.assertEqual(background_of.setdefault(colour, background), background,
                                 f"{where}: colour {colour} for two backgrounds")

    def wrap_probe(self, terminal, name):
        path = os.path.join(self.root, name)
        terminal.type(f"python3 {PROBE} wrap {path}\n")
        deadline = time.monotonic() + 15
        while not os.path.exists(path):
            self.assertLess(time.monotonic(), deadline, f"the probe {name} did not answer")
            time.sleep(0.1)
        with open(path, encoding="ascii") as answer:
            row, column = answer.read().split(";")
        return int(column)

    @unittest.skipUnless(available("urxvt"), "rxvt-unicode, Xvfb or xdotool not installed")
    def test_autowrap_comes_back_in_rxvt_unicode(self):
        with XServer() as server, XTerminal(server, "urxvt",
                                            ["bash", "--norc", "--noprofile", "-i"],
                                            env=self.env, cwd=self.directory()) as terminal:
            self.assertEqual(self.wrap_probe(terminal, "before"), 21, "wraps before")
            terminal.type(f"{FORM_DEMO}\n")
            time.sleep(2.5)
            terminal.key("ctrl+z")
            time.sleep(1)
            self.assertEqual(self.wrap_probe(terminal, "stopped"), 21, "wraps at Ctrl-Z")
            terminal.type("fg\n")
            time.sleep(1.5)
            terminal.key("Escape")
            time.sleep(1.5)
            self.assertEqual(self.wrap_probe(terminal, "after"), 21, "wraps after")

    @unittest.skipUnless(available("xterm"), "xterm, Xvfb or xdotool not installed")
    def test_the_users_steady_cursor_comes_back_in_xterm(self):
        """The form demo asks for the cursor's style when it starts; the installer, whose
        first act is a command (cls), once the command is done. Each leaves with a key
        (an invalid drive for the installer), its underline cursor shown."""
        for program, keys in ((FORM_DEMO, ("Escape",)), (INSTALLER, ("x", "Return"))):
            with self.subTest(os.path.basename(program)):
                path = os.path.join(self.root, "style-" + os.path.basename(program))
                script = f'printf "\\033[2 q"; "$0"; python3 {PROBE} style {path}'
                with XServer() as server, XTerminal(server, "xterm", ["sh", "-c", script, program],
                                                    env=self.env, cwd=self.directory()) as terminal:
                    time.sleep(2.5)
                    terminal.key(*keys)
                    terminal.wait_exit()
                with open(path, encoding="ascii") as answer:
                    self.assertEqual(answer.read(), "2", "a steady block, as the user had it")


@unittest.skipUnless(os.environ.get("TEXTWIN_LARGE_TERMINALS"),
                     "the large terminals' stage (TEXTWIN_LARGE_TERMINALS=1)")
class LargeTerminalsTest(RealTerminalsTest):
    """kitty (xterm-kitty), alacritty (alacritty) and zutty (xterm-256color), whose
    packages are large: a stage of their own."""

    def test_every_cell_has_the_background_tmux_shows(self):
        self.compare_screens(LARGE)

    test_autowrap_comes_back_in_rxvt_unicode = None
    test_the_users_steady_cursor_comes_back_in_xterm = None


if __name__ == "__main__":
    unittest.main()
