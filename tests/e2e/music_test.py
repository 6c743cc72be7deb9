"""Music in a real terminal (tmux at 80 x 25): the sample music file played by a small
program on the library with the WAV sound setting, the file measured by sox and by the
test's own reading of its samples; a key that stops the piece; and a setting that cannot be
followed, told once the terminal is the shell's again."""

import os
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

from tests.support.built import PLAYER, SAMPLE_DIR
from tests.support.tmux_session import TmuxSession
from tests.support.wav_measure import frequency, samples_of

SAMPLE = os.path.join(SAMPLE_DIR, "SAMPLE.MUS")

NOTE_LENGTHS = {1: 4.0, 2: 2.0, 4: 1.0, 8: 1 / 2, 16: 1 / 4, 32: 1 / 8, 64: 1 / 16}
CHORD_LENGTHS = {1: 1.0, 2: 1 / 2, 4: 1 / 4, 8: 1 / 8}


def piece_ms(music):
    """How long a music file lasts at its own tempo, in milliseconds."""
    (tempo,) = struct.unpack_from("<h", music)
    total = 0
    for at in range(2, len(music) - 8, 9):
        (kind,) = struct.unpack_from("<h", music, at)
        if kind == 0:
            _, _, length = struct.unpack_from("<hhh", music, at + 2)  # octave, semitone
            total += int(tempo * NOTE_LENGTHS[length])
        else:
            _, length = struct.unpack_from("<hh", music, at + 2)  # root
            total += 4 * int(tempo * CHORD_LENGTHS[length])
    return total


def sox_length(path):
    """The length in seconds as sox reads the file."""
    stat = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True,
                          check=True).stderr
    return float(re.search(r"Length \(seconds\):\s*([0-9.]+)", stat).group(1))


@unittest.skipUnless(os.access(PLAYER, os.X_OK) and os.path.exists(SAMPLE),
                     f"{PLAYER} or {SAMPLE} is not built")
class music_test(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="music-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)
        shutil.copy(SAMPLE, self.directory)
        self.wav = os.path.join(self.directory, "music.wav")

    def play(self, *arguments, sound=None):
        env = dict(os.environ)
        env["TEXTWIN_SOUND"] = sound or "wav:" + self.wav
        session = TmuxSession([PLAYER, *arguments], cwd=self.directory, env=env)
        session.start()
        self.addCleanup(session.kill)
        return session

    def test_the_sample_plays_whole_into_the_wav_file(self):
        with open(SAMPLE, "rb") as music:
            nominal = piece_ms(music.read())
        session = self.play()
        self.assertEqual(session.wait_exit(timeout=nominal / 1000 + 30), 0)
        self.assertEqual(session.capture()[0].strip(), "0")
        self.assertEqual(session.stty_after(), session.stty_before())

        samples = samples_of(self.wav)
        # The program's clock never shortens the piece; only a machine that kept it from
        # waking lengthens it.
        self.assertGreaterEqual(len(samples), nominal * 44.1 - 1)
        self.assertLess(len(samples), (nominal + 2000) * 44.1)
        self.assertAlmostEqual(sox_length(self.wav), len(samples) / 44100, places=3)
        # The first note: C sharp, 554 Hz for 300 ms.
        self.assertAlmostEqual(frequency(samples[:13230]), 554, delta=554 * 0.005)

    def test_a_key_stops_the_piece_and_is_its_result(self):
        session = self.play()
        session.wait_until(lambda: os.path.exists(self.wav) and os.path.getsize(self.wav) > 44,
                           "the start of the music")
        time.sleep(0.5)
        session.send_keys("x", literal=True)
        self.assertEqual(session.wait_exit(timeout=10), 0)
        self.assertEqual(session.capture()[0].strip(), str(0x2D78))
        with open(SAMPLE, "rb") as music:
            self.assertLess(len(samples_of(self.wav)), piece_ms(music.read()) * 44.1 / 2)
        self.assertEqual(session.stty_after(), session.stty_before())

    def test_a_setting_that_cannot_be_followed_is_told_after_the_music(self):
        with open(os.path.join(self.directory, "SHORT.MUS"), "wb") as music:
            music.write(struct.pack("<h", 100) + struct.pack("<hhhhB", 0, 4, 1, 4, 0))
        session = self.play("SHORT.MUS", sound="beep")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(session.capture()[0].strip(), "0")
        self.assertIn("TEXTWIN_SOUND=beep: not one of auto, console, alsa, alsa:DEVICE, "
                      "wav:FILE, off; the speaker stayed silent", " ".join(session.text().split()))


if __name__ == "__main__":
    unittest.main()
