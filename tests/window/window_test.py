"""The window front end on a desktop of the test's own (Xvfb): its pixels, read from the X
server, against the console stage's screen dumps of QEMU's VGA (docs/pictures, made by
tests/console/console_cases.py --pictures); keys typed with xdotool; the ways out.

QEMU's VGA is the reference, and where it departs from the VGA's documented behaviour the
comparison says so, each place named with its source:

- Line graphics: QEMU's hw/display/vga.c (vga_draw_text) repeats the eighth column in the
  ninth for the codes 0xB0 to 0xDF (`ch >= 0xb0 && ch <= 0xdf`); the VGA does for 0xC0 to
  0xDF only (IBM VGA Technical Reference, Attribute Controller, Mode Control register, bit 2
  "Enable Line Graphics Character Codes"). The ninth column of a cell that shows one of
  0xB0 to 0xBF is left out.
- Blink: QEMU's vga_draw_text takes the background from all four bits 4 to 7
  (`bgcol = palette[cattr >> 4]`) and never blinks, while the BIOS leaves bit 3 of that
  register (blink) set, so that bit 7 blinks the glyph over the background of bits 4 to 6.
  A cell with a bright background in the dump is compared, in the window, in both phases:
  the glyph over the dark background, and the background alone.
- Colours: the dump gives the DAC's 6-bit levels 21 and 42 as 0x57 and 0xA8, the window as
  0x55 and 0xAA (21/63 and 42/63 of full scale): pixels are compared as palette entries.

The cursor's cell is left out as well: the dump's cursor is in whatever phase QEMU drew."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "console"))

from built import BIN, INSTALLER, KEY_ECHO, SAMPLE, SHOWCASE, SOURCE, SWAP_FILES, TESTS  # noqa: E402
from screen_pixels import PALETTE, read_png  # noqa: E402
from x_display import XDisplay, close_window  # noqa: E402

PICTURES = os.path.join(SOURCE, "docs", "pictures")
# In the sanitizer build: the leaks of SDL's own libraries are not the program's.
LEAKS_OF_HOST_LIBRARIES = {"LSAN_OPTIONS": "suppressions=" + os.path.join(HERE, "host_libraries.supp")}
GLYPH_TABLE = os.path.join(TESTS, "glyph_table")
COLUMNS, ROWS, CELL_WIDTH, CELL_HEIGHT = 80, 25, 9, 16
TOOLS = ("Xvfb", "xdotool", "xwd")


def palette_entry(rgb, cache={}):  # noqa: B006 - one cache for every picture
    if rgb not in cache:
        r, g, b = rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF
        cache[rgb] = min(range(16), key=lambda c: sum(
            (x - y) ** 2 for x, y in zip((r, g, b), PALETTE[c])))
    return cache[rgb]


class Picture:
    """720 x 400 pixels as palette entries, cell by cell."""

    def __init__(self, rows):
        assert len(rows) == ROWS * CELL_HEIGHT and len(rows[0]) == COLUMNS * CELL_WIDTH, \
            f"a picture of {len(rows[0])} x {len(rows)}"
        self.rows = rows

    @classmethod
    def from_screen(cls, screen):
        return cls([[palette_entry(int.from_bytes(screen.pixel(x, y), "big"))
                     for x in range(screen.width)] for y in range(screen.height)])

    @classmethod
    def from_window(cls, rows):
        return cls([[palette_entry(p) for p in row] for row in rows])

    def cell(self, column, row):
        """The cell's pixels (0-based cell), scan line after scan line."""
        x, y = column * CELL_WIDTH, row * CELL_HEIGHT
        return tuple(tuple(self.rows[y + line][x:x + CELL_WIDTH]) for line in range(CELL_HEIGHT))


def glyph_dots(cell, background):
    """The glyph of a cell as 16 scan-line bytes of its 8 leftmost dots."""
    return bytes(sum(1 << (7 - dot) for dot in range(8) if line[dot] != background)
                 for line in cell)


def console_font():
    """The glyphs the console stage's console showed, from its glyph table's dump."""
    table = Picture.from_screen(read_png(os.path.join(PICTURES, "fontload_before.png")))
    return [glyph_dots(table.cell(24 + k % 32, 5 + k // 32), 0) for k in range(256)]


def row_text(picture, row, font):
    """What row `row` (from 1) shows, read back through the font: each cell's 8 dots against
    its background (the ninth column's colour), "?" for a glyph the font lacks."""
    glyph_codes = {}
    for code in range(255, 31, -1):
        glyph_codes[font[code]] = code
    text = ""
    for column in range(COLUMNS):
        cell = picture.cell(column, row - 1)
        code = glyph_codes.get(glyph_dots(cell, cell[0][8]), ord("?"))
        text += bytes([code]).decode("cp437")
    return text


def ninth_column_departure(reference, window, font):
    """QEMU repeats the eighth column of 0xB0 to 0xBF: the cells agree elsewhere."""
    background = window[0][8]
    if any(line[8] != background for line in window):
        return False
    if any(r[:8] != w[:8] or r[8] != r[7] for r, w in zip(reference, window)):
        return False
    return glyph_dots(reference, background) in [font[c] for c in range(0xB0, 0xC0)]


def blink_departure(reference, captures, column, row):
    """QEMU shows a blinking cell with its bright background: the window shows the glyph
    over the dark one in one phase and the dark background alone in the other."""
    cells = [c.cell(column, row) for c in captures]
    hidden = [c for c in cells if len({p for line in c for p in line}) == 1]
    if not hidden:
        return False
    dark = hidden[0][0][0]
    bright = [tuple(tuple(dark + 8 if p == dark else p for p in line) for line in c)
              for c in cells if c not in hidden]
    return reference in bright


def differences(reference, capture, captures, font):
    """The cells where `capture` differs from the reference, after the known departures."""
    left = []
    for row in range(ROWS):
        for column in range(COLUMNS):
            expected, shown = reference.cell(column, row), capture.cell(column, row)
            if expected == shown or ninth_column_departure(expected, shown, font):
                continue
            if blink_departure(expected, captures, column, row):
                continue
            left.append((column + 1, row + 1))
    return left


class window_fixture(unittest.TestCase):
    """A desktop for the test class, a fresh directory (drive C:) for each test."""

    @classmethod
    def setUpClass(cls):
        cls.display = XDisplay().start()
        cls.font = console_font()

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()

    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="window-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)
        self.font_file = os.path.join(self.directory, "console.fnt")
        with open(self.font_file, "wb") as f:
            f.write(b"".join(self.font))

    def start(self, argv, keyboard_stdin=False):
        """A program in a window, with the console's font; its process and window."""
        env = self.display.env(TEXTWIN_SCREEN="window", TEXTWIN_FONT=self.font_file,
                               COMSPEC=os.path.join(BIN, "textwin-command"),
                               **LEAKS_OF_HOST_LIBRARIES)
        stdin = subprocess.DEVNULL
        if keyboard_stdin:  # a terminal as standard input: line input is typed in the window
            main, stdin = os.openpty()
            self.addCleanup(os.close, main)
            self.addCleanup(os.close, stdin)
        process = subprocess.Popen(argv, cwd=self.directory, env=env, stdin=stdin,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(self.end, process)
        return process, self.display.window_of(process.pid)

    @staticmethod
    def end(process):
        if process.poll() is None:
            process.kill()
        process.communicate(timeout=10)

    def capture(self, window):
        width, height, rows = self.display.pixels(window)
        return Picture.from_window(rows)

    def assert_shows(self, window, picture, timeout=15):
        """The window comes to show the dump `picture`, blinking cells in both phases."""
        reference = Picture.from_screen(read_png(os.path.join(PICTURES, picture + ".png")))
        captures, best = [], None
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            captures = (captures + [self.capture(window)])[-10:]
            for capture in captures:
                left = differences(reference, capture, captures, self.font)
                if len(left) <= 1:  # the cursor's cell
                    return
                best = left if best is None or len(left) < len(best) else best
            time.sleep(0.15)
        self.fail(f"{picture}: {len(best)} cells differ, {best[:12]}")

    def wait_for(self, window, text, timeout=15):
        """The window comes to show `text` in one of its rows; that row."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            capture = self.capture(window)
            for row in range(1, ROWS + 1):
                if text in (line := row_text(capture, row, self.font)):
                    return line
            time.sleep(0.1)
        self.fail(f"{text!r} never shows")

    def copy_sample(self):
        for name in os.listdir(SAMPLE):
            shutil.copy(os.path.join(SAMPLE, name), self.directory)


@unittest.skipUnless(all(shutil.which(t) for t in TOOLS), f"needs {', '.join(TOOLS)}")
class window_pixels_test(window_fixture):
    def test_installer_main_screen_and_dialog_are_the_vga_s(self):
        self.copy_sample()
        process, window = self.start([INSTALLER], keyboard_stdin=True)
        self.wait_for(window, "Enter Destination drive:")
        self.display.keys(window, "c", "Return")
        self.assert_shows(window, "installer_main_screen")
        self.display.keys(window, "x")
        self.assert_shows(window, "installer_dialog")

    def test_showcase_windows_page_is_the_vga_s(self):
        process, window = self.start([SHOWCASE])
        self.wait_for(window, "Main menu")
        self.display.keys(window, "1", "Return")
        self.assert_shows(window, "showcase_windows")

    def test_a_larger_window_shows_the_picture_scaled_by_whole_numbers_and_centred(self):
        process, window = self.start([SHOWCASE])
        self.wait_for(window, "Main menu")
        _, _, unscaled = self.display.pixels(window)
        for width, height, scale in ((1500, 900, 2), (1100, 1000, 1)):
            with self.subTest(f"{width} x {height}"):
                self.display.tool("xdotool", "windowmove", window, "0", "0")
                self.display.tool("xdotool", "windowsize", window, str(width), str(height))
                left = (width - scale * COLUMNS * CELL_WIDTH) // 2
                top = (height - scale * ROWS * CELL_HEIGHT) // 2
                deadline = time.monotonic() + 10
                while True:
                    shown_width, shown_height, shown = self.display.pixels(window)
                    scaled = [row[left:left + scale * len(unscaled[0]):scale]
                              for row in shown[top:top + scale * len(unscaled):scale]]
                    if (shown_width, shown_height) == (width, height) and scaled == unscaled:
                        break
                    self.assertLess(time.monotonic(), deadline, "the picture never shows scaled")
                    time.sleep(0.1)
                # Each dot a square of scale x scale pixels, black around the picture.
                self.assertEqual(shown[top + scale - 1][left:left + scale * 100:scale],
                                 unscaled[0][:100])
                self.assertEqual({shown[y][x] for y in (0, height - 1) for x in range(width)},
                                 {0})
                self.assertEqual({shown[y][x] for y in range(height) for x in (0, width - 1)},
                                 {0})

    def test_a_font_loaded_by_fontload_changes_every_cell(self):
        shutil.copy(os.path.join(BIN, "cp850.fnt"), os.path.join(self.directory, "CP850.FNT"))
        process, window = self.start([GLYPH_TABLE, "CP850.FNT", "fontload CP850.FNT"])
        self.assert_shows(window, "fontload_before")
        self.display.keys(window, "space")
        self.assert_shows(window, "fontload_after")
        self.display.keys(window, "space")
        self.assertEqual(process.wait(10), 0)


if __name__ == "__main__":
    unittest.main()


@unittest.skipUnless(all(shutil.which(t) for t in TOOLS), f"needs {', '.join(TOOLS)}")
class window_keys_and_endings_test(window_fixture):
    def press(self, window, key, count):
        """Types `key` into key_echo as its `count`th key; the code and flags it shows."""
        self.display.keys(window, key)
        line = self.wait_for(window, f"Key {count}: ")
        words = line.split(f"Key {count}: ")[1].split()
        return words[0], words[2].rstrip(".")

    def start_key_echo(self):
        process, window = self.start([KEY_ECHO])
        self.wait_for(window, "Ready.")
        return process, window

    def test_keys_give_the_terminal_front_end_s_codes(self):
        process, window = self.start_key_echo()
        keys = [  # xdotool key name, BIOS code and shift flags as the terminal gives them
            ("Up", "4800", "00"), ("Down", "5000", "00"), ("Left", "4B00", "00"),
            ("Right", "4D00", "00"), ("Home", "4700", "00"), ("End", "4F00", "00"),
            ("Prior", "4900", "00"), ("Next", "5100", "00"), ("Insert", "5200", "80"),
            ("Insert", "5200", "00"), ("Delete", "5300", "00"),
            ("F1", "3B00", "00"), ("F4", "3E00", "00"), ("F5", "3F00", "00"),
            ("F10", "4400", "00"), ("shift+F1", "5400", "02"), ("ctrl+F1", "5E00", "04"),
            ("alt+F1", "6800", "08"), ("shift+F5", "5800", "02"), ("ctrl+F10", "6700", "04"),
            ("alt+F10", "7100", "08"), ("ctrl+Up", "8D00", "04"), ("alt+Left", "9B00", "08"),
            ("alt+x", "2D00", "08"), ("ctrl+x", "2D18", "04"), ("shift+Tab", "0F00", "02"),
            ("Tab", "0F09", "00"), ("Return", "1C0D", "00"), ("BackSpace", "0E08", "00"),
            ("Escape", "011B", "00"), ("a", "1E61", "00"), ("shift+a", "1E41", "02"),
            ("F12", "8600", "00"), ("shift+slash", "353F", "02"), ("alt+1", "7800", "08"),
        ]
        for count, (key, code, flags) in enumerate(keys, start=1):
            with self.subTest(key=key):
                self.assertEqual(self.press(window, key, count), (code, flags))
        self.display.keys(window, "q")
        self.assertEqual(process.wait(10), 0)

    def test_closing_the_window_and_each_signal_end_as_on_a_terminal(self):
        ways_out = [  # name, what ends the program, its status as Popen tells it
            ("closing the window", lambda p, w: close_window(self.display.name, w),
             -signal.SIGHUP),
            ("SIGTERM", lambda p, w: p.send_signal(signal.SIGTERM), -signal.SIGTERM),
            ("SIGHUP", lambda p, w: p.send_signal(signal.SIGHUP), -signal.SIGHUP),
            ("SIGINT", lambda p, w: p.send_signal(signal.SIGINT), -signal.SIGINT),
            ("SIGQUIT", lambda p, w: p.send_signal(signal.SIGQUIT), -signal.SIGQUIT),
            ("SIGSEGV", lambda p, w: p.send_signal(signal.SIGSEGV), -signal.SIGSEGV),
            ("SIGABRT", lambda p, w: p.send_signal(signal.SIGABRT), -signal.SIGABRT),
        ]
        for name, end, status in ways_out:
            with self.subTest(name):
                process, window = self.start_key_echo()
                self.assertEqual(sorted(f for f in SWAP_FILES if os.path.exists(
                    os.path.join(self.directory, f))), sorted(SWAP_FILES))
                end(process, window)
                self.assertEqual(process.wait(10), status)
                self.assertEqual([f for f in SWAP_FILES if os.path.exists(
                    os.path.join(self.directory, f))], [], "no swap file is left behind")

    def test_without_a_display_the_setting_names_what_is_missing(self):
        cases = [  # environment, what standard error must name
            ({"TEXTWIN_SCREEN": "window", "DISPLAY": "", "WAYLAND_DISPLAY": ""},
             "neither DISPLAY nor WAYLAND_DISPLAY is set"),
            ({"TEXTWIN_SCREEN": "window", "DISPLAY": ":999"}, "no window opens on the display :999"),
            ({"TEXTWIN_SCREEN": "window", "DISPLAY": self.display.name,
              "TEXTWIN_FONT": "/nonexistent.psf"}, 'TEXTWIN_FONT="/nonexistent.psf" names no file'),
            ({"TEXTWIN_SCREEN": "vga"}, 'TEXTWIN_SCREEN="vga" is no screen'),
        ]
        for settings, named in cases:
            with self.subTest(named):
                result = subprocess.run([KEY_ECHO], cwd=self.directory, capture_output=True,
                                        text=True, timeout=30,
                                        env=dict(os.environ, **settings, **LEAKS_OF_HOST_LIBRARIES),
                                        stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 1)
                self.assertIn(named, result.stderr)
                self.assertEqual(result.stdout, "", "nothing is drawn")
                self.assertEqual([f for f in SWAP_FILES if os.path.exists(
                    os.path.join(self.directory, f))], [])
