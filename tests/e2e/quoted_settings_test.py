"""Settings that cannot be followed are quoted back to the user's shell with every control
shown as "?": C0, DEL and C1, also a C1 control in UTF-8 (the CSI "\\xc2\\x9b"), so that
no value in the environment drives the terminal. The drive and printer maps end the
program before it starts; the sound setting is told once the terminal is the shell's
again, in a real terminal (tmux)."""

import os
import struct
import subprocess
import tempfile
import shutil
import unittest

from tests.support.built import INSTALLER, PLAYER
from tests.support.tmux_session import TmuxSession


# A title set, a CSI in UTF-8, a raw CSI, DEL; no ";", which would part the maps' entries.
HOSTILE = b"\x1b]0:PWNED\x07\xc2\x9b2J\x9b2J\x7f"
SHOWN = b"?]0:PWNED??2J?2J?"


@unittest.skipUnless(os.access(INSTALLER, os.X_OK) and os.access(PLAYER, os.X_OK),
                     "the programs are not built")
class quoted_settings_test(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="quoted-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)

    def test_a_bad_map_is_quoted_with_its_controls_shown(self):
        for name, value in ((b"TEXTWIN_DRIVES", b"C=/nowhere" + HOSTILE),
                            (b"TEXTWIN_PRINTERS", b"1=" + HOSTILE)):
            with self.subTest(setting=name):
                env = {b"PATH": os.environb[b"PATH"], name: value}
                result = subprocess.run([INSTALLER], cwd=self.directory, env=env,
                                        stdin=subprocess.DEVNULL, capture_output=True,
                                        timeout=20)
                self.assertEqual(result.returncode, 1)
                self.assertIn(SHOWN, result.stderr)
                self.assertNotRegex(result.stderr, rb"[\x00-\x09\x0b-\x1f\x7f\x80-\x9f]")

    def test_a_bad_sound_setting_is_quoted_once_the_terminal_is_back(self):
        with open(os.path.join(self.directory, "SHORT.MUS"), "wb") as music:
            music.write(struct.pack("<h", 100) + struct.pack("<hhhhB", 0, 4, 1, 4, 0))
        env = dict(os.environ, TEXTWIN_SOUND=os.fsdecode(b"beep" + HOSTILE))
        session = TmuxSession([PLAYER, "SHORT.MUS"], cwd=self.directory, env=env)
        session.start()
        self.addCleanup(session.kill)
        self.assertEqual(session.wait_exit(), 0)
        self.assertIn("TEXTWIN_SOUND=beep" + SHOWN.decode() + ":notoneof",
                      "".join(session.text().split()))


if __name__ == "__main__":
    unittest.main()
