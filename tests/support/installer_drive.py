"""The installer in tmux on a scratch drive of the test's own, for the end-to-end tests that
start it: drive C: holds the sample package in C:\\QUARVEL and a compiler's directories in
C:\\TC, further drives are mapped on request, and the dialog is driven step by step."""

import os
import shutil
import tempfile

from tests.support.built import BIN, INSTALLER, SAMPLE, SWAP_FILES
from tests.support.sample_drive import lay_out_drive_c
from tests.support.tmux_session import TmuxSession


class InstallerDrive:
    """A mixin of unittest.TestCase: the drive, the package and the program."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="installer-e2e-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.drive_c = os.path.join(self.root, "c")
        self.package = lay_out_drive_c(self.drive_c, SAMPLE)
        self.drives = {"C": self.drive_c}

    # The drive and the package.

    def host(self, *dos_components):
        return os.path.join(self.drive_c, *dos_components)

    def files_in(self, *dos_components):
        directory = self.host(*dos_components)
        return {name for name in os.listdir(directory)
                if os.path.isfile(os.path.join(directory, name))}

    def map_drive(self, letter):
        path = os.path.join(self.root, letter.lower())
        os.makedirs(path)
        self.drives[letter] = path
        return path

    def write_script(self, product, body):
        with open(os.path.join(self.package, "install.sys"), "w") as script:
            script.write(f"Install script\n{product}\nA package of the tests\n{body}###END\n")

    def swap_files_left(self):
        return [name for name in SWAP_FILES if os.path.exists(os.path.join(self.package, name))]

    # The program.

    def start(self):
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"),
                   TEXTWIN_DRIVES=";".join(f"{l}={p}" for l, p in self.drives.items()))
        session = TmuxSession([INSTALLER], cwd=self.package, env=env)
        session.start()
        self.addCleanup(session.kill)
        session.wait_for("Enter Destination drive: ")
        return session

    def to_main_screen(self, session, drive="c"):
        session.send_keys(drive, "Enter")
        session.wait_for("HIT ANY KEY")
        return session

    def answer(self, session, question, *keys):
        """Waits for `question`, then types `keys`."""
        session.wait_for(question)
        session.send_keys(*keys)

    def through_dialog(self, session, action="1", compiler="1", path_keys=("Enter",),
                       path_correct="Y", go_on="Y"):
        """The dialog up to its outcome: the key on the main screen, the choices, the path
        field, the two confirmations."""
        session.send_keys("x")
        self.answer(session, "Default is install", action, "Enter")
        if compiler is not None:
            self.answer(session, "Default Turbo C", compiler, "Enter")
        self.answer(session, "Main path:", *path_keys)
        if path_correct is None:
            return
        self.answer(session, "Path Correct Y/N ?", path_correct, "Enter")
        if go_on is not None:
            self.answer(session, "Continue With", go_on, "Enter")

    def finish(self, session, outcome):
        """Waits for the outcome, leaves it with a key and returns the exit status."""
        screen = session.wait_for(outcome, timeout=20)
        session.send_keys("x")
        session.wait_exit()
        self.assertEqual(self.swap_files_left(), [])
        return screen
