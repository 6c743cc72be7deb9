"""--help and --version of every program the build makes, started in a real terminal (tmux
at 80 x 25) with standard output to a file: status 0, the text on standard output and
nothing on the terminal, the terminal's settings as before and no swap file made, whatever
the settings say. Any other argument keeps its meaning."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from tests.support.built import SOURCE, BIN, TESTS
from tests.support.tmux_session import TmuxSession

# Every program the build makes, and where it lies.
PROGRAM_PATHS = {name: os.path.join(BIN, name) for name in (
    "installer", "fontload", "showcase", "textwin-command", "form_demo", "play_music")}
PROGRAM_PATHS["key_echo"] = os.path.join(TESTS, "key_echo")
PROGRAMS = tuple(PROGRAM_PATHS)
# Settings that cannot be followed; --help and --version answer all the same.
BAD_SETTINGS = (
    ("TEXTWIN_PRINTERS", "bad", "--help"),
    ("TEXTWIN_PRINTERS", "4=file:/tmp/x", "--version"),
    ("TEXTWIN_DRIVES", "C=/nonexistent", "--version"),
    ("TEXTWIN_DRIVES", "C", "--help"),
)

# Runs the program ("$0") with its arguments, standard output and error to files, once the
# test records what reaches the terminal.
REDIRECTED = 'while [ ! -e go ]; do sleep 0.02; done; exec "$0" "$@" > out.txt 2> err.txt'


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(textwin VERSION (\S+)", f.read()).group(1)


@unittest.skipUnless(all(os.access(path, os.X_OK) for path in PROGRAM_PATHS.values()),
                     "the programs are not built")
class program_flags_test(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="program-flags-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)

    def empty_directory(self):
        for name in os.listdir(self.directory):
            os.remove(os.path.join(self.directory, name))

    def read(self, name):
        with open(os.path.join(self.directory, name)) as f:
            return f.read()

    def run_in_terminal(self, program, *arguments, env=None):
        """The program in tmux with its output redirected; returns its status, standard
        output and standard error once it ended. Not a byte reaches the terminal (no mode
        switched and put back, no question for the cursor), its settings are as before, and
        no file is made but the two outputs."""
        session = TmuxSession(["sh", "-c", REDIRECTED, PROGRAM_PATHS[program], *arguments],
                              cwd=self.directory, env=env)
        session.start()
        self.addCleanup(session.kill)
        terminal_bytes = os.path.join(session.directory, "terminal.bytes")
        session.record_output(terminal_bytes)
        open(os.path.join(self.directory, "go"), "w").close()
        status = session.wait_exit()
        self.assertEqual(session.stty_after(), session.stty_before())
        with open(terminal_bytes, "rb") as f:
            self.assertEqual(f.read(), b"", "nothing reaches the terminal")
        self.assertEqual(sorted(os.listdir(self.directory)), ["err.txt", "go", "out.txt"],
                         "no swap file, nothing else made")
        return status, self.read("out.txt"), self.read("err.txt")

    def test_help_and_version_answer_on_standard_output(self):
        for program in PROGRAMS:
            for flag in ("--help", "--version"):
                with self.subTest(program=program, flag=flag):
                    status, out, err = self.run_in_terminal(program, flag)
                    self.assertEqual((status, err), (0, ""))
                    if flag == "--version":
                        self.assertEqual(out, f"{program} (textwin) {project_version()}\n")
                    else:
                        self.assertTrue(out.startswith(f"Usage: {program}"), out)
                        for part in ("TEXTWIN_DRIVES", "Exit status:", "--help", "--version"):
                            self.assertIn(part, out)
                        self.assertEqual([line for line in out.splitlines() if len(line) > 80],
                                         [], "every line fits an 80-column terminal")
                    self.empty_directory()

    def test_flags_answer_under_settings_that_cannot_be_followed(self):
        for variable, value, flag in BAD_SETTINGS:
            for program in PROGRAMS:
                with self.subTest(program=program, setting=f"{variable}={value}", flag=flag):
                    status, out, err = self.run_in_terminal(
                        program, flag, env=dict(os.environ, **{variable: value}))
                    self.assertEqual((status, err), (0, ""))
                    self.assertTrue(out.startswith(f"Usage: {program}") if flag == "--help"
                                    else out.startswith(f"{program} (textwin) "), out)
                    self.empty_directory()

    def test_a_setting_that_cannot_be_followed_still_ends_a_real_start(self):
        # The settings are checked once the program needs the PC: before its first file
        # or the screen, so nothing is drawn and no swap file made.
        for variable, value, _ in BAD_SETTINGS:
            for program, arguments in (("showcase", ()), ("form_demo", ()),
                                       ("fontload", ("x.fnt",))):
                with self.subTest(program=program, setting=f"{variable}={value}"):
                    status, out, err = self.run_in_terminal(
                        program, *arguments, env=dict(os.environ, **{variable: value}))
                    self.assertEqual((status, out), (1, ""))
                    self.assertTrue(err.startswith(f"{program}: {variable}: "), err)
                    self.empty_directory()

    def test_the_showcase_help_says_what_it_reads_and_how_to_leave(self):
        _, out, _ = self.run_in_terminal("showcase", "--help")
        for part in ("Usage: showcase [FILE]", "Windows", "Form", "View a file", "Music",
                     "Print", "README.md", "TEXTWIN_PRINTERS", "TEXTWIN_SOUND",
                     "Esc on the main\nmenu leaves"):
            self.assertIn(part, out)

    def test_a_flag_that_cannot_be_written_fails(self):
        for program in PROGRAMS:
            with self.subTest(program=program), open("/dev/full", "w") as full:
                result = subprocess.run([PROGRAM_PATHS[program], "--version"],
                                        cwd=self.directory, stdout=full,
                                        stderr=subprocess.PIPE, text=True)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr,
                                 f"{program}: standard output: No space left on device\n")

    def test_other_arguments_keep_their_meaning(self):
        # A flag later on the line is fontload's font file, and the installer still asks
        # for the drive; the showcase refuses what it does not know.
        session = TmuxSession([os.path.join(BIN, "fontload"), "cp437.fnt", "--help"],
                              cwd=self.directory)
        session.start()
        self.addCleanup(session.kill)
        session.wait_for("No Font file found!")
        self.assertEqual(session.wait_exit(), 1)

        session = TmuxSession([os.path.join(BIN, "installer"), "--helpme"],
                              cwd=self.directory, env=dict(os.environ, COMSPEC=os.path.join(
                                  BIN, "textwin-command")))
        session.start()
        self.addCleanup(session.kill)
        session.wait_for("Enter Destination drive:")
        session.send_keys("q", "Enter")
        self.assertEqual(session.wait_exit(), 1)

        for arguments, complaint in ((["--helpme"], "no such option"),
                                     (["A.TXT", "B.TXT"], "one file at most")):
            with self.subTest(arguments=arguments):
                status, out, err = self.run_in_terminal("showcase", *arguments)
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(err, f"showcase: {complaint}; see showcase --help\n")
                self.empty_directory()


if __name__ == "__main__":
    unittest.main()
