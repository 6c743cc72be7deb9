"""libcups and libasound are loaded when a device first needs them: the built programs link
neither, the installer's start-up up to its first prompt maps neither, and the showcase maps
each only once its Music page asks for the sound card or its Print page prints to a CUPS
queue (here a server that is not there and a device that does not open: loading is what is
measured, not printing or sounding)."""

import os
import shutil
import subprocess
import tempfile
import unittest

from tests.support.built import BIN, SAMPLE
from tests.support.tmux_session import TmuxSession

DEVICE_LIBRARIES = ("libcups.so", "libasound.so")


def mapped_libraries(pid):
    """The shared objects the process maps, by file name."""
    with open(f"/proc/{pid}/maps") as maps:
        return {os.path.basename(line.split()[-1]) for line in maps if ".so" in line}


def device_libraries_in(names):
    """Which of libcups and libasound are among the file names."""
    return sorted({d for d in DEVICE_LIBRARIES for n in names if n.startswith(d)})


class host_libraries_test(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.mkdtemp(prefix="host-libraries-")
        self.addCleanup(shutil.rmtree, self.directory, ignore_errors=True)

    def start(self, argv, cwd, **settings):
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"), **settings)
        session = TmuxSession(argv, cwd=cwd, env=env)
        session.start()
        self.addCleanup(session.kill)
        return session

    def test_no_program_links_them(self):
        for program in ("installer", "fontload", "showcase", "play_music"):
            with self.subTest(program=program):
                linked = subprocess.run(["ldd", os.path.join(BIN, program)], check=True,
                                        capture_output=True, text=True).stdout
                self.assertEqual(device_libraries_in(
                    line.split()[0] for line in linked.splitlines() if line.strip()), [])

    def test_the_installer_starts_without_them(self):
        package = os.path.join(self.directory, "package")
        shutil.copytree(SAMPLE, package)
        session = self.start([os.path.join(BIN, "installer")], package)
        session.wait_for("Enter Destination drive: ")
        self.assertEqual(device_libraries_in(mapped_libraries(session.pid())), [])

    def test_the_showcase_loads_each_when_its_page_uses_the_device(self):
        session = self.start([os.path.join(BIN, "showcase")], self.directory,
                             TEXTWIN_SOUND="alsa:nowhere", TEXTWIN_PRINTERS="1=cups:office",
                             CUPS_SERVER=os.path.join(self.directory, "nobody-listens.sock"))
        session.wait_for("Main menu")
        pid = session.pid()
        self.assertEqual(device_libraries_in(mapped_libraries(pid)), [])
        session.send_keys("--", "4", literal=True)
        session.send_keys("Enter")
        session.wait_for("The speaker: TEXTWIN_SOUND=alsa:nowhere")
        self.assertEqual(device_libraries_in(mapped_libraries(pid)), ["libasound.so"])
        session.send_keys("Escape")
        session.wait_for("Main menu")
        session.send_keys("--", "5", literal=True)
        session.send_keys("Enter")
        session.wait_for("Print preview")
        session.send_keys("Enter")
        session.wait_for("Press any key to go back.")
        self.assertIn("libcups.so", device_libraries_in(mapped_libraries(pid)))


if __name__ == "__main__":
    unittest.main()
