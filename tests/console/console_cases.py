"""The programs on a real Linux console: a small PC in QEMU
(tests/support/virtual_machine.py) whose tty1, on the VGA in text mode, runs fontload, the
installer, the showcase and two test programs with TERM=linux. Each case prints its name and how it ended; after every program the
console's modes, colours and cursor must be as they were before it.

    python3 -m tests.console.console_cases BUILD_DIR [--pictures FOLDER]

With --pictures the screen dumps that the README shows are written to FOLDER as PNG files.
Exit status 0 when every case passed, 1 when one failed, 77 when this machine cannot run
QEMU at all (the reason is printed)."""

import argparse
import gzip
import os
import re
import shlex
import struct
import sys
import time
import traceback

from tests.support.screen_pixels import COLUMNS, ROWS, Screen
from tests.support.virtual_machine import VirtualMachine, why_no_machine
from tests.support.wav_measure import samples_of

PACKAGE, FONTS, MUSIC = "/root/pkg", "/root/fonts", "/root/music"
GLYPH_TABLE = "/root/glyphs.vcsa"
STATUS = "/tmp/status"
VIDEO_RECORD = "/tmp/video"
DEFAULT_ATTRIBUTE = 0x07
SKIPPED = 77


def test_font():
    """A font in which no glyph is the VGA's: each scan line a pattern of the character
    and the line, so that a glyph loaded into another slot or another line shows too."""
    return bytes(((k * 37 + r * 11) ^ (r << 4) ^ 0x5A) & 0xFF for k in range(256)
                 for r in range(16))


# Code page 437's graphic glyphs of the control codes 1 to 31, as Unicode.
CONTROL_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def code_point_437(k):
    """The Unicode code point of code page 437's character k (1 to 255)."""
    if k < 32:
        return ord(CONTROL_GLYPHS[k - 1])
    return 0x2302 if k == 127 else ord(bytes([k]).decode("cp437"))


def reversed_psf_font(font):
    """`font` (4096 bytes) as a gzip-compressed PSF 2 file whose glyphs stand in reverse
    order, its Unicode table putting each back at its character's place: glyph g shows
    character 255 - g, glyph 255 (character 0, which has no code point) no character."""
    glyphs = b"".join(font[16 * (255 - g):16 * (256 - g)] for g in range(256))
    table = b"".join(chr(code_point_437(255 - g)).encode() + b"\xff" for g in range(255))
    header = b"\x72\xb5\x4a\x86" + struct.pack("<7I", 0, 32, 1, 256, 16, 16, 8)
    return gzip.compress(header + glyphs + table + b"\xff")


def music_file():
    """At tempo 500: A4 (440 Hz) as a quarter note, then a broken major chord on A2 in
    half lengths of a chord (110, 330, 275 and 440 Hz, 250 ms each), then A5 as a
    sixteenth (125 ms). QEMU drops the last few milliseconds of sound before a silence, so
    the last note is measured for its pitch, and only that it is not longer."""
    note = struct.pack("<hhhhB", 0, 4, 1, 4, 0)
    chord = struct.pack("<hhh3s", 1, 1, 2, b"M")
    closing = struct.pack("<hhhhB", 0, 5, 1, 16, 0)
    return struct.pack("<h", 500) + note + chord + closing


EXPECTED_TONES = [(440, 500), (110, 250), (330, 250), (275, 250), (440, 250), (880, 125)]


def glyph_table_screen():
    """A /dev/vcsa image: the 256 glyph slots in 8 rows of 32 from row 5, column 25 on, in
    light grey on black, and the cursor at the bottom-left."""
    cells = bytearray(b" \x07" * (COLUMNS * ROWS))
    for k in range(256):
        column, row = glyph_cell(k)
        cells[2 * (row * COLUMNS + column)] = k
    return bytes([ROWS, COLUMNS, 0, ROWS - 1]) + bytes(cells)


def glyph_cell(k):
    """The cell (0-based column, row) of glyph k in the glyph table."""
    return 24 + k % 32, 5 + k // 32


class Console:
    """tty1 of the machine: programs started on it, its cells, its pixels, its state."""

    def __init__(self, machine, files, pictures):
        self.machine = machine
        self.files_of = {os.path.basename(name): data for name, data in files.items()}
        self.pictures = pictures
        self.shell = machine.shell

    # Programs.

    def start(self, program, *arguments, cwd="/root", env=()):
        """Starts a program in the foreground of tty1, through the machine's runner; the
        state of the console before it is kept for `finish`."""
        self.before = self.state()
        settings = ["PATH=/bin", "HOME=/root", "TERM=linux", "LANG=C.UTF-8", *env]
        job = (f"echo $$ > /tmp/program.pid; cd {cwd} && "
               f"exec {shlex.join(['env', '-i', *settings, program, *arguments])}")
        self.shell(f"rm -f {STATUS} {VIDEO_RECORD} /tmp/program.pid; "
                   f"echo {shlex.quote(job)} > /tmp/jobs")

    def end_program(self, signal="TERM"):
        """Sends a signal to the program that runs on tty1, if one does."""
        self.shell(f"test -e {STATUS} || ! test -e /tmp/program.pid || "
                   f"kill -{signal} $(cat /tmp/program.pid) || true")
        self.status(timeout=10)

    def status(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            status = self.shell(f"cat {STATUS} 2>/dev/null || true")
            if status:
                return int(status)
            time.sleep(0.2)
        raise AssertionError(f"the program did not end within {timeout} s")

    def finish(self, expected_status, timeout=30):
        """Waits for the program's end: its status, then the console as it was before."""
        status = self.status(timeout)
        assert status == expected_status, f"status {status}, not {expected_status}"
        after = self.state()
        assert after == self.before, \
            f"the console after the program: {after}, before: {self.before}"
        return status

    # The console's cells.

    def cells(self):
        """The 4000 bytes of /dev/vcsa1 after its header, and the cursor (column, row)."""
        data = self.machine.read_guest_file("/dev/vcsa1")
        return data[4:], (data[2], data[3])

    def text_rows(self, cells=None):
        cells = cells if cells is not None else self.cells()[0]
        text = bytes(cells[0::2]).decode("cp437")
        return [text[r * COLUMNS:(r + 1) * COLUMNS] for r in range(ROWS)]

    def wait_for(self, text, timeout=20):
        deadline = time.monotonic() + timeout
        while True:
            cells, _ = self.cells()
            if text in "\n".join(self.text_rows(cells)):
                return cells
            if time.monotonic() > deadline:
                raise AssertionError(f"{text!r} not on the console:\n" +
                                     "\n".join(self.text_rows(cells)))
            time.sleep(0.2)

    def clear(self):
        self.shell("printf '\\033[0m\\033[H\\033[J' > /dev/tty1")

    # Pixels.

    def screen(self):
        return Screen(*self.machine.screen_pixels())

    def picture(self, name, screen=None):
        if self.pictures:
            os.makedirs(self.pictures, exist_ok=True)
            with open(os.path.join(self.pictures, name + ".png"), "wb") as out:
                out.write((screen or self.screen()).png())

    def glyphs(self, caption="", picture=None):
        """The 256 glyphs that the console's VGA shows, each as 16 scan-line bytes."""
        column = (COLUMNS - len(caption)) // 2 + 1
        self.shell(f"cat {GLYPH_TABLE} > /dev/vcsa1; "
                   f"printf '\\033[3;{column}H%s\\033[25;1H' '{caption}' > /dev/tty1")
        screen = self.screen()
        if picture:
            self.picture(picture, screen)
        return [screen.dots(*glyph_cell(k), background=0) for k in range(256)]

    def cursor_lines(self):
        """The scan lines of the cell under the cursor that blink: the cursor's shape, or
        nothing when it is hidden."""
        _, (column, row) = self.cells()
        shapes = set()
        for _ in range(8):
            shapes.add(self.screen().dots(column, row, background=0))
            time.sleep(0.06)
        return tuple(line for line in range(16) if len({s[line] for s in shapes}) > 1)

    def state(self):
        """What a program must leave as it found it: the terminal's settings, the keyboard
        and display modes, the colours that the next text is written in and the cursor."""
        settings = self.shell("stty -F /dev/tty1 -g")
        modes = self.shell("console_state /dev/tty1")
        self.shell("printf '@' > /dev/tty1")
        cells, (column, row) = self.cells()
        at = 2 * (row * COLUMNS + column - 1)
        colours = cells[at:at + 2]
        self.shell("printf '\\b \\b' > /dev/tty1")
        return settings, modes, f"'@' written in {colours[1]:02X}" if colours[0] == ord("@") \
            else "'@' not where the cursor was", f"cursor lines {self.cursor_lines()}"


# The cases.

def fontload_loads_the_glyphs(console):
    """Each font's glyphs of characters 0 to 254 are the VGA's; 255 keeps its own. Among
    the fonts, a gzip-compressed PSF font whose Unicode table places its glyphs. The
    console's font is put back with fontload too, from the glyphs seen before."""
    original = console.glyphs()
    # The PSF font's character 0 takes its glyph 0, which is the test font's glyph 255.
    from_psf = test_font()[4080:] + test_font()[16:4080]
    fonts = [("TEST.FNT", test_font(), None), ("CP850.FNT", console.files_of["CP850.FNT"],
                                                 "fontload"), ("TEST.PSF.GZ", from_psf, None)]
    for name, font, picture in fonts:
        console.clear()
        console.glyphs(f"fontload {name}", picture and picture + "_before")
        console.start("fontload", f"{FONTS}/{name}", cwd=FONTS)
        console.finish(0)
        shown = console.glyphs(f"fontload {name}", picture and picture + "_after")
        wrong = [k for k in range(255) if shown[k] != font[16 * k:16 * k + 16]]
        assert not wrong, f"{name}: the glyphs of {wrong[:8]}... are not the font's"
        assert shown[255] == original[255], f"{name}: glyph 255 changed"
        restore(console, original)


def restore(console, glyphs):
    console.machine.write_guest_file(f"{FONTS}/ORIGINAL.FNT", b"".join(glyphs))
    console.start("fontload", f"{FONTS}/ORIGINAL.FNT", cwd=FONTS)
    console.finish(0)
    shown = console.glyphs()
    wrong = [k for k in range(256) if shown[k] != glyphs[k]]
    assert not wrong, f"the console's own font is not back: glyphs {wrong[:8]}"


def a_missing_font_file_shows_the_pop_up(console):
    original = console.glyphs()
    console.clear()
    console.shell("i=1; while [ $i -le 20 ]; do echo \"line $i of the user's text\"; "
                  "i=$((i+1)); done > /dev/tty1")
    cells_before, cursor_before = console.cells()
    console.start("fontload", f"{FONTS}/MISSING.FNT", cwd=FONTS)
    cells = console.wait_for("No Font file found!", timeout=10)
    message = " No Font file found! "
    row, column = 11, 29
    shown = bytes(cells[2 * (row * COLUMNS + column):2 * (row * COLUMNS + column + 21)])
    assert shown == bytes(b for c in message.encode() for b in (c, 0x4E)), \
        f"the pop-up's cells: {shown!r}"
    console.finish(1)
    cells_after, cursor_after = console.cells()
    differ = [(i % COLUMNS + 1, i // COLUMNS + 1, cells_before[2 * i:2 * i + 2].hex(),
               cells_after[2 * i:2 * i + 2].hex()) for i in range(COLUMNS * ROWS)
              if cells_before[2 * i:2 * i + 2] != cells_after[2 * i:2 * i + 2]]
    assert not differ, f"the screen is not as before the pop-up: {differ[:30]}"
    assert cursor_after == (0, cursor_before[1] + 1), f"cursor at {cursor_after}"
    assert console.glyphs() == original, "the console's font changed"


def frames_stay_frames_after_a_code_page_437_font(console):
    """After the PC's own font, every cell of the installer's main screen shows the glyph
    of the character in the console's cell: the console's Unicode map and the loaded
    glyphs agree, and its frames are frames."""
    original = console.glyphs()
    console.start("fontload", f"{FONTS}/CP437.FNT", cwd=FONTS)
    console.finish(0)
    font = console.files_of["CP437.FNT"]
    installer_on_the_console_keyboard(console, lambda cells: cells_show_their_glyphs(
        console, cells, font))
    restore(console, original)


def cells_show_their_glyphs(console, cells, font):
    screen = console.screen()
    assert cells[0] == 0xDA and cells[2] == 0xC4, "no frame corner at the top-left"
    wrong = []
    for cell in range(COLUMNS * ROWS):
        character, attribute = cells[2 * cell], cells[2 * cell + 1]
        if attribute & 0x80 or attribute & 0x0F == attribute >> 4:
            continue  # blinking, or no foreground to see
        column, row = cell % COLUMNS, cell // COLUMNS
        if screen.dots(column, row, attribute >> 4) != font[16 * character:16 * character + 16]:
            wrong.append((column + 1, row + 1, hex(character)))
    assert not wrong, f"cells that do not show their glyph: {wrong[:8]}"


def installer_on_the_console_keyboard(console, at_main_screen=None):
    """The installer typed from the drive prompt to the result screen: at the main screen,
    the dialog and the result the console's cells show video memory, cell for cell."""
    console.clear()
    console.shell(f"rm -rf {PACKAGE}/TC")
    console.start("recording_installer", cwd=PACKAGE, env=[f"TEXTWIN_VIDEO_RECORD={VIDEO_RECORD}"])
    console.wait_for("Enter Destination drive:")
    keys = console.machine.type_text
    keys("c\n")
    pictures = at_main_screen is None
    same_as_video_memory(console, "HIT ANY KEY", pictures and "installer_main_screen")
    if at_main_screen:
        at_main_screen(console.cells()[0])
    keys("x")
    video = same_as_video_memory(console, "Default is install", pictures and "installer_dialog")
    for column, row in ((3, 6), (4, 17), (5, 17), (73, 17)):  # the shadow, dark grey
        assert video[2 * ((row - 1) * COLUMNS + column - 1) + 1] == 0x08, (column, row)
    keys("1\n")
    console.wait_for("Default Turbo C")
    keys("1\n")
    console.wait_for("C:\\TC")
    keys("\n")
    console.wait_for("Path Correct Y/N ?")
    keys("Y\n")
    console.wait_for("Continue With Installation Y/N ?")
    keys("Y\n")
    same_as_video_memory(console, "QUARVEL 1.4 is now Install.", None, timeout=60)
    keys("x")
    console.finish(0)
    console.shell(f"test -f {PACKAGE}/TC/LIB/QUARVEL.LIB")


def shown(cell):
    """What a cell shows: its glyph and attribute, and of a blank only its background. A
    blank's foreground and blink show nowhere, and the console keeps what its erase gives
    them (the renderer erases runs of blanks); character 0 shows as a blank too."""
    character, attribute = cell
    if character in (0, 32):
        return 32, attribute & 0x70
    return character, attribute


def same_as_video_memory(console, text, picture, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        cells = console.wait_for(text, timeout)
        video = console.machine.read_guest_file(f"{VIDEO_RECORD} 2>/dev/null || true")
        if text.encode() in bytes(video[0::2]) or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    cells, _ = console.cells()  # once video memory is recorded, the console shows it
    if picture:
        console.picture(picture)
    differ = [(i % COLUMNS + 1, i // COLUMNS + 1, cells[2 * i:2 * i + 2].hex(),
               video[2 * i:2 * i + 2].hex()) for i in range(COLUMNS * ROWS)
              if shown(cells[2 * i:2 * i + 2]) != shown(video[2 * i:2 * i + 2])]
    assert len(video) == 4000 and not differ, \
        f"at {text!r}, cells (column, row, console, video memory) differ: {differ[:6]}"
    return video


# Keys as QEMU types them, and the PC's code of each: every key whose sequence on the Linux
# console (the kernel's own keymap, as a machine without console-setup has it) tells it
# apart. That keymap sends F11 and F12 for Shift-F1 and Shift-F2, the plain F-key for
# Ctrl-F1 to Ctrl-F10, Tab for Shift-Tab, and takes Alt-F1 to Alt-F10 to switch consoles.
F_KEYS = [f"f{n}" for n in range(1, 11)]
KEYS = (
    [(k, 0x3B00 + 0x100 * i) for i, k in enumerate(F_KEYS)]
    + [("f11", 0x8500), ("f12", 0x8600)]
    + [(f"shift-{k}", 0x5400 + 0x100 * i) for i, k in enumerate(F_KEYS) if i >= 2]
    + [("up", 0x4800), ("down", 0x5000), ("left", 0x4B00), ("right", 0x4D00),
       ("home", 0x4700), ("end", 0x4F00), ("pgup", 0x4900), ("pgdn", 0x5100),
       ("insert", 0x5200), ("delete", 0x5300), ("tab", 0x0F09), ("ret", 0x1C0D),
       ("backspace", 0x0E08)]
    + [(f"alt-{c}", s << 8) for c, s in zip("qwertyuiop", range(0x10, 0x1A))]
    + [(f"alt-{c}", s << 8) for c, s in zip("asdfghjkl", range(0x1E, 0x27))]
    + [(f"alt-{c}", s << 8) for c, s in zip("zxcvbnm", range(0x2C, 0x33))]
    + [(f"ctrl-{c}", s << 8 | ord(c) - 96) for c, s in
       (("a", 0x1E), ("b", 0x30), ("d", 0x20), ("e", 0x12), ("f", 0x21), ("g", 0x22),
        ("k", 0x25), ("l", 0x26), ("n", 0x31), ("o", 0x18), ("p", 0x19), ("r", 0x13),
        ("t", 0x14), ("u", 0x16), ("v", 0x2F), ("w", 0x11), ("x", 0x2D), ("y", 0x15))]
)


def every_key_arrives_as_its_pc_code(console):
    console.clear()
    console.start("key_echo")
    console.wait_for("Ready.")
    wrong = []
    for count, (key, code) in enumerate(KEYS, 1):
        console.machine.send_key(key)
        deadline = time.monotonic() + 10
        while True:
            text = "\n".join(console.text_rows())
            got = re.search(rf"Key {count}: ([0-9A-F]{{4}})", text)
            if got or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        if not got or int(got.group(1), 16) != code:
            wrong.append((key, f"{code:04X}", got.group(1) if got else "nothing"))
            break  # the count is lost
    console.machine.send_key("q")
    console.finish(0)
    assert not wrong, f"keys (name, PC code, arrived): {wrong}"


def note_and_chord_on_the_speaker(console):
    """The piece through the console's tone call, played twice: under software emulation a
    tone now and then ends a few tens of milliseconds late, when the guest's clock wakes the
    program late, so one of the two plays must hold every pitch and length. A fault of the
    program (a wrong divisor, a wrong length, a tone left on) spoils both. QEMU writes the
    recording out when the machine stops, so the case hands back the check of the
    recording."""
    for _ in range(2):
        console.start("play_music", "NOTE.MUS", cwd=MUSIC, env=["TEXTWIN_SOUND=console"])
        console.finish(0)
        time.sleep(1)  # a tone left on would go on sounding

    def check(samples, rate):
        tones = tones_in(samples, rate)
        print(f"    tones (Hz, ms): {[(round(h, 1), round(m)) for h, m in tones]}")
        played = len(EXPECTED_TONES)
        assert len(tones) == 2 * played, f"not twice the {played} tones"
        faults = [faults_of_play(tones[at:at + played]) for at in (0, played)]
        assert not all(faults), f"both plays wrong: {faults}"

    return check


def faults_of_play(tones):
    """What is wrong with one play of the piece: a pitch off by more than 1 %, a length off
    by more than 20 ms, or a last tone that goes on (QEMU records only while the speaker
    sounds, so silence after it cannot be measured, only a tone too long)."""
    faults = []
    for i, ((hertz, ms), (want_hertz, want_ms)) in enumerate(zip(tones, EXPECTED_TONES)):
        if abs(hertz - want_hertz) > want_hertz / 100:
            faults.append(f"{hertz:.1f} Hz, not {want_hertz}")
        last = i == len(tones) - 1
        if ms > want_ms + 20 or (not last and ms < want_ms - 20):
            faults.append(f"{ms:.0f} ms, not {want_ms}")
    return faults


def tones_in(samples, rate):
    """The tones of a recording, each (frequency, length in ms), from the times at which
    the square wave crosses its middle: a tone runs while the half periods stay the same.
    QEMU records only while the speaker sounds: a tone left on after the piece would go on
    to the machine's end, a second later, and so be too long."""
    if not samples:
        return []
    middle = (max(samples) + min(samples)) / 2
    crossings = [i for i in range(1, len(samples))
                 if (samples[i - 1] < middle) != (samples[i] < middle)]
    tones, first = [], 0
    for i in range(1, len(crossings) + 1):
        if i == len(crossings) or (i - first >= 2 and abs(
                (crossings[i] - crossings[i - 1]) - (crossings[first + 1] - crossings[first]))
                > 0.1 * (crossings[first + 1] - crossings[first]) + 2):
            if i - first >= 4:
                span = crossings[i - 1] - crossings[first]
                half_periods = i - 1 - first
                hertz = half_periods / 2 / (span / rate)
                tones.append((hertz, (span + span / half_periods) / rate * 1000))
            first = i
    return tones


def showcase_windows_page(console):
    console.clear()
    console.start("showcase", cwd="/root")
    console.wait_for("Main menu")
    console.machine.type_text("1\n")
    console.wait_for("Moving window")
    console.picture("showcase_windows")
    console.machine.send_key("esc")
    console.wait_for("Main menu")
    console.machine.send_key("esc")
    console.finish(0)


CASES = [
    ("fontload loads the glyphs", fontload_loads_the_glyphs),
    ("a missing font file shows the pop-up", a_missing_font_file_shows_the_pop_up),
    ("the installer on the console keyboard", installer_on_the_console_keyboard),
    ("frames stay frames after a code page 437 font",
     frames_stay_frames_after_a_code_page_437_font),
    ("every key arrives as its PC code", every_key_arrives_as_its_pc_code),
    ("the showcase's windows page", showcase_windows_page),
    ("a note and a chord on the speaker", note_and_chord_on_the_speaker),
]


def start_afresh(console):
    """After a failed case: no program left on tty1, the console reset."""
    try:
        console.end_program("KILL")
        console.shell("printf '\\033c' > /dev/tty1")
    except (AssertionError, OSError, RuntimeError) as failure:
        print(f"  (the console could not be put back for the next case: {failure})")


def guest_files(build):
    files = {GLYPH_TABLE: glyph_table_screen()}
    sample = os.path.join(build, "sample", "quarvel")
    for name in os.listdir(sample):
        with open(os.path.join(sample, name), "rb") as f:
            files[f"{PACKAGE}/{name}"] = f.read()
    for name in ("cp437", "cp850"):
        with open(os.path.join(build, "bin", name + ".fnt"), "rb") as f:
            files[f"{FONTS}/{name.upper()}.FNT"] = f.read()
    files[f"{FONTS}/TEST.FNT"] = test_font()
    files[f"{FONTS}/TEST.PSF.GZ"] = reversed_psf_font(test_font())
    files[f"{MUSIC}/NOTE.MUS"] = music_file()
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--pictures")
    parser.add_argument("--only", help="run only the cases whose name holds this text")
    options = parser.parse_args()
    reason = why_no_machine()
    if reason:
        print(f"console cases skipped: this machine cannot run them: {reason}")
        return SKIPPED
    build = os.path.abspath(options.build)
    programs = [os.path.join(build, "bin", p) for p in
                ("installer", "fontload", "textwin-command", "showcase", "play_music")]
    programs += [os.path.join(build, "tests", p) for p in
                 ("recording_installer", "key_echo", "console_state")]
    missing = [p for p in programs if not os.access(p, os.X_OK)]
    if missing:
        print(f"console cases: not built: {' '.join(missing)}")
        return 1
    files = guest_files(build)
    started = time.monotonic()
    passed = failed = 0
    recording = os.path.join(build, "console-speaker.wav")
    checks_of_the_recording = []

    def outcome(name, case_start, run):
        nonlocal passed, failed
        try:
            later = run()
        except Exception as failure:  # noqa: BLE001 - every case reports and the rest run
            failed += 1
            print(f"  {name}: FAILED: {failure}", flush=True)
            if not isinstance(failure, AssertionError):
                traceback.print_exc()
            return False
        if callable(later):
            checks_of_the_recording.append((name, case_start, later))
        else:
            passed += 1
            print(f"  {name}: passed ({time.monotonic() - case_start:.1f} s)", flush=True)
        return True

    with VirtualMachine(programs, files, recording) as machine:
        console = Console(machine, files, options.pictures and os.path.abspath(options.pictures))
        for name, case in CASES:
            if options.only and options.only not in name:
                continue
            if not outcome(name, time.monotonic(), lambda: case(console)):
                start_afresh(console)
    if checks_of_the_recording:
        samples = samples_of(recording)
        for name, case_start, check in checks_of_the_recording:
            outcome(name, case_start, lambda: check(samples, 44100))
    if os.path.exists(recording):
        os.unlink(recording)
    print(f"console cases in {time.monotonic() - started:.0f} s: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
