"""scripts/run.sh as a newcomer runs it, in tmux at 80 x 25: it says what it is doing, the
first run installs the sample package, and a second run finds the drive as the first left
it, so that the deinstallation removes what was installed; --fresh starts anew. The
script's build tree is this test's own and its scratch directory a temporary one, so
that a user's scratch/ stays as it is."""

import os
import shutil
import subprocess
import tempfile
import unittest

from tests.support.built import SOURCE, BIN
from tests.support.tmux_session import TmuxSession

STAGES = ("==> setting up", "==> configuring the build in", "==> building the installer",
          "==> making drive C:", "==> starting the installer")
# The dialog's questions and the keys that answer them, for install (1) and deinstall (2).
DIALOG = {
    "1": (("Default is install", ("1", "Enter")), ("Default Turbo C", ("1", "Enter")),
          ("Main path:", ("Enter",)), ("Path Correct Y/N ?", ("Y", "Enter")),
          ("Continue With Installation Y/N ?", ("Y", "Enter"))),
    "2": (("Default is install", ("2", "Enter")), ("Default Turbo C", ("1", "Enter")),
          ("Deinstall Path", ("Enter",)), ("Path Correct Y/N ?", ("Y", "Enter")),
          ("Continue With Deinstallation Y/N ?", ("Y", "Enter"))),
}


class run_script_test(unittest.TestCase):
    def test_every_script_answers_help_or_an_unknown_argument_with_its_usage(self):
        for script in ("run.sh", "test.sh", "setup.sh", "fuzz.sh"):
            for argument in ("--help", "--no-such-option"):
                with self.subTest(script=script, argument=argument):
                    result = subprocess.run(["bash", os.path.join("scripts", script), argument],
                                            cwd=SOURCE, capture_output=True, text=True,
                                            timeout=30)
                    self.assertEqual((result.returncode, result.stdout), (2, ""),
                                     "nothing started")
                    self.assertTrue(result.stderr.startswith(f"usage: scripts/{script}"),
                                    result.stderr)
                    self.assertEqual([line for line in result.stderr.splitlines()
                                      if len(line) > 80], [], "fits 80 columns")

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="run-script-")
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.output = os.path.join(self.scratch, "run.log")

    def drive_c(self, *parts):
        return os.path.join(self.scratch, "scratch", "c", *parts)

    def run_script(self, action, *arguments):
        """run.sh through the dialog with `action`; its stage lines as it printed them."""
        env = dict(os.environ, BUILD_DIR=os.path.dirname(BIN),
                   SCRATCH_DIR=os.path.join(self.scratch, "scratch"), JOBS="1")
        env.pop("COMSPEC", None)
        script = f'set -o pipefail; bash scripts/run.sh {" ".join(arguments)} 2>&1 | tee "{self.output}"'
        with TmuxSession(["bash", "-c", script], cwd=SOURCE, env=env) as session:
            session.wait_for("Enter Destination drive:", timeout=240)
            session.send_keys("c", "Enter")
            session.wait_for("HIT ANY KEY")
            session.send_keys("x")
            for question, keys in DIALOG[action]:
                session.wait_for(question)
                session.send_keys(*keys)
            verb = "Install" if action == "1" else "Deinstall"
            session.wait_for(f"QUARVEL 1.4 is now {verb}.", timeout=30)
            session.send_keys("x")
            self.assertEqual(session.wait_exit(), 0)
        with open(self.output) as f:
            return [line for line in f.read().splitlines() if line.startswith("==> ")]

    def installed_files(self):
        return sorted(name for directory in ("TC", "TC/INCLUDE", "TC/LIB")
                      for name in os.listdir(self.drive_c(directory))
                      if os.path.isfile(self.drive_c(directory, name)))

    def test_a_second_run_deinstalls_what_the_first_installed(self):
        stages = self.run_script("1")
        for stage, line in zip(STAGES, stages, strict=True):
            self.assertTrue(line.startswith(stage), (stage, line))
        self.assertIn("QUARVEL.H", self.installed_files())

        stages = self.run_script("2")
        self.assertTrue(any(line.startswith("==> drive C: is ") and "kept" in line
                            for line in stages), stages)
        self.assertEqual(self.installed_files(), [])

    def test_fresh_makes_a_new_drive(self):
        os.makedirs(self.drive_c("TC"))
        with open(self.drive_c("TC", "LEFTOVER.TXT"), "w") as f:
            f.write("from an earlier run\n")
        stages = self.run_script("1", "--fresh")
        self.assertIn("==> making drive C: in " + self.drive_c().rstrip("/"), stages)
        self.assertNotIn("LEFTOVER.TXT", self.installed_files())
        self.assertIn("QUARVEL.H", self.installed_files())


if __name__ == "__main__":
    unittest.main()
