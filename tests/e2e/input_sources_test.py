"""What the installer reads from where, as README and installer(1) say: the drive letter
is a line of standard input, and every later key comes from the terminal, whatever
standard input is. Run in tmux at 80 x 25 in a package directory of the test's own."""

import os
import shutil
import signal
import tempfile
import unittest

from tests.support.built import BIN, SAMPLE, INSTALLER
from tests.support.tmux_session import TmuxSession



@unittest.skipUnless(os.access(INSTALLER, os.X_OK), f"{INSTALLER} is not built")
class input_sources_test(unittest.TestCase):
    def setUp(self):
        self.package = os.path.join(tempfile.mkdtemp(prefix="input-sources-"), "QUARVEL")
        self.addCleanup(shutil.rmtree, os.path.dirname(self.package), ignore_errors=True)
        shutil.copytree(SAMPLE, self.package)

    def start(self, shell_line):
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"),
                   TEXTWIN_DRIVES=f"C={os.path.dirname(self.package)}")
        session = TmuxSession(["sh", "-c", shell_line, INSTALLER], cwd=self.package, env=env)
        session.start()
        self.addCleanup(session.kill)
        return session

    def test_a_piped_drive_letter_answers_the_prompt_and_the_keys_come_from_the_terminal(self):
        session = self.start('echo c | "$0"')
        session.wait_for("HIT ANY KEY")
        session.send_keys("x")
        session.wait_for("Default is install")
        session.send_keys("C-c")
        self.assertEqual(session.wait_exit(), 128 + signal.SIGINT)

    def test_standard_input_that_ends_before_a_letter_is_an_invalid_drive(self):
        session = self.start('"$0" < /dev/null')
        session.wait_for("Ivalid drive !")
        self.assertEqual(session.wait_exit(), 1)


if __name__ == "__main__":
    unittest.main()
