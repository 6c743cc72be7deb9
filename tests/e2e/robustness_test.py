"""The built programs in a real terminal (tmux at 80 x 25) when things go wrong around them:
every signal that ends the installer, a file-size limit, two installers in one directory,
and font files that are no files."""

import os
import shutil
import signal
import socket
import tempfile
import unittest

from tests.support.built import BIN, SAMPLE, INSTALLER, FONTLOAD, SWAP_FILES
from tests.support.tmux_session import TmuxSession, signal_status

MAIN_FILES = {"QUARVL14.DOC", "QDEMO.C", "PACKING.LST", "FAMILY.CFG", "FAMILY.HLP"}

# Every signal whose default action ends a program, but those the installer tests send
# already (SIGTERM, SIGHUP); SIGKILL and SIGSTOP cannot be caught.
ENDING_SIGNALS = ("SIGUSR1", "SIGUSR2", "SIGALRM", "SIGPIPE", "SIGVTALRM", "SIGPROF",
                  "SIGSYS", "SIGTRAP", "SIGXCPU", "SIGINT", "SIGQUIT", "SIGIO", "SIGPWR",
                  "SIGSTKFLT", "SIGRTMIN", "SIGRTMAX", "SIGSEGV", "SIGABRT")


def limited(program, *limits):
    """`program` under the shell's `ulimit` settings `limits`, without core dumps."""
    settings = "; ".join(f"ulimit {limit}" for limit in ("-c 0", *limits))
    return ["sh", "-c", settings + '; exec "$0"', program]


@unittest.skipUnless(os.access(INSTALLER, os.X_OK), f"{INSTALLER} is not built")
class installer_robustness_test(unittest.TestCase):
    """Drive C: of its own holding the package in C:\\QUARVEL and C:\\TC to install to."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="robustness-e2e-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.package = os.path.join(self.root, "QUARVEL")
        shutil.copytree(SAMPLE, self.package)
        for directory in ("INCLUDE", "LIB"):
            os.makedirs(os.path.join(self.root, "TC", directory))

    def swap_files_left(self):
        return [name for name in SWAP_FILES if os.path.exists(os.path.join(self.package, name))]

    def start(self, *limits):
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"),
                   TEXTWIN_DRIVES=f"C={self.root}")
        session = TmuxSession(limited(INSTALLER, *limits), cwd=self.package, env=env)
        session.start()
        self.addCleanup(session.kill)
        session.wait_for("Enter Destination drive: ")
        session.send_keys("c", "Enter")
        return session

    def test_every_ending_signal_restores_the_terminal_and_leaves_no_swap_file(self):
        for name in ENDING_SIGNALS:
            with self.subTest(signal=name):
                number = getattr(signal, name)
                session = self.start()
                session.wait_for("HIT ANY KEY")
                self.assertEqual(self.swap_files_left(), list(SWAP_FILES))
                self.assertFalse(session.cursor()[2], "the main screen hides the cursor")
                self.assertFalse(session.autowrap(), "autowrap is off while the program runs")
                session.signal(number)
                self.assertEqual(session.wait_exit(), signal_status(number))
                self.assertEqual(session.stty_after(), session.stty_before())
                self.assertTrue(session.cursor()[2], "the cursor shows again")
                self.assertTrue(session.autowrap(), "autowrap is on again")
                self.assertEqual(self.swap_files_left(), [])

    def test_a_file_size_limit_is_a_write_error_of_the_swap_files(self):
        # 10 blocks of 512 bytes: WIN.DAT's second record of 4056 bytes does not fit.
        session = self.start("-f 10")
        self.assertEqual(session.wait_exit(), 1)
        self.assertIn("Write error WIN.DAT file in init_window", session.text())
        self.assertEqual(self.swap_files_left(), [])
        self.assertEqual(session.stty_after(), session.stty_before())

    def test_a_second_installer_in_the_same_directory_refuses(self):
        first = self.start()
        first.wait_for("HIT ANY KEY")
        sizes = {name: os.path.getsize(os.path.join(self.package, name)) for name in SWAP_FILES}

        second = self.start()
        self.assertEqual(second.wait_exit(), 1)
        self.assertIn("Swap files in use by another program", second.text())
        self.assertEqual(
            {name: os.path.getsize(os.path.join(self.package, name)) for name in SWAP_FILES},
            sizes, "the first installer's swap files stay as they were")

        first.send_keys("x")
        for question, answer in (("Default is install", "1"), ("Default Turbo C", "1"),
                                 ("Main path:", None), ("Path Correct Y/N ?", "Y"),
                                 ("Continue With Installation Y/N ?", "Y")):
            first.wait_for(question)
            first.send_keys(*((answer,) if answer else ()), "Enter")
        first.wait_for("QUARVEL 1.4 is now Install.", timeout=20)
        first.send_keys("x")
        self.assertEqual(first.wait_exit(), 0)
        self.assertEqual(self.swap_files_left(), [])
        self.assertEqual(set(os.listdir(os.path.join(self.root, "TC"))) - {"INCLUDE", "LIB"},
                         MAIN_FILES)
        self.assertEqual(os.listdir(os.path.join(self.root, "TC", "LIB")), ["QUARVEL.LIB"])


@unittest.skipUnless(os.access(FONTLOAD, os.X_OK), f"{FONTLOAD} is not built")
class fontload_robustness_test(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="fontload-robustness-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)

    def test_a_font_file_that_is_no_file_shows_the_popup_without_waiting(self):
        os.mkfifo(os.path.join(self.directory, "FIFO.FNT"))
        listener = socket.socket(socket.AF_UNIX)
        self.addCleanup(listener.close)
        listener.bind(os.path.join(self.directory, "SOCKET.FNT"))
        os.mkdir(os.path.join(self.directory, "DIR.FNT"))
        for name in ("fifo.fnt", "socket.fnt", "dir.fnt"):
            with self.subTest(name=name):
                session = TmuxSession([FONTLOAD, name], cwd=self.directory)
                session.start()
                self.addCleanup(session.kill)
                session.wait_for("No Font file found!")
                # The pop-up stands for three seconds; a program that hung would never end.
                self.assertEqual(session.wait_exit(timeout=15), 1)


if __name__ == "__main__":
    unittest.main()
