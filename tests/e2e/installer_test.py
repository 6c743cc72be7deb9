"""The installer from end to end: the built program in tmux at 80 x 25, on a scratch drive,
with the sample package QUARVEL 1.4 that the build makes, the real zip and the real unzip."""

import os
import shutil
import signal
import struct
import time
import unittest

from tests.support.built import INSTALLER, SWAP_FILES
from tests.support.installer_drive import InstallerDrive
from tests.support.tmux_session import signal_status


# What the sample's archives hold, by the directory they are unpacked into.
MAIN_FILES = {"QUARVL14.DOC", "QDEMO.C", "PACKING.LST", "FAMILY.CFG", "FAMILY.HLP"}
INCLUDE_FILES = {"QUARVEL.H"}
LIBRARY_FILES = {"QUARVEL.LIB"}

MAIN_SCREEN = 0x1E  # yellow on blue
DIALOG = 0x07  # light grey on black
SHADOW = 0x08  # dark grey on black


def dialog(column, row):
    """A position of the dialog window, whose frame corner stands at screen (5, 5), as a
    screen position."""
    return column + 4, row + 4


@unittest.skipUnless(os.access(INSTALLER, os.X_OK), f"{INSTALLER} is not built")
class installer_test(InstallerDrive, unittest.TestCase):
    """Each test has a drive C: of its own holding the package in C:\\QUARVEL and a
    compiler's directories in C:\\TC."""

    def install(self, **choices):
        session = self.to_main_screen(self.start())
        self.through_dialog(session, **choices)
        self.finish(session, "is now")
        self.assertEqual(session.wait_exit(), 0)

    def wait_gone(self, session, text, timeout=10.0):
        """Waits until `text` no longer shows; returns the screen."""
        deadline = time.monotonic() + timeout
        while text in (screen := session.text()):
            if time.monotonic() > deadline:
                raise AssertionError(f"{text!r} still shows:\n{screen}")
            time.sleep(0.02)
        return screen

    # Start-up.

    def test_the_prompt_stands_on_a_cleared_screen(self):
        session = self.start()
        lines = session.capture()
        self.assertEqual(lines[0].rstrip(), "Enter Destination drive:")
        self.assertEqual("".join(lines[1:]).strip(), "")

    def test_a_letter_outside_a_to_g_ends_before_any_swap_file(self):
        for typed in ("h", "1"):
            with self.subTest(typed=typed):
                session = self.start()
                session.send_keys(typed, "Enter")
                self.assertEqual(session.wait_exit(), 1)
                self.assertIn("Ivalid drive !", session.text())
                self.assertEqual(self.swap_files_left(), [])

    def test_only_the_first_letter_of_the_line_counts(self):
        session = self.start()
        session.send_keys("cd", "Enter")
        session.wait_for("HIT ANY KEY")
        self.assertEqual(sorted(self.swap_files_left()), sorted(SWAP_FILES),
                         "drive C is the current drive: the swap files lie in C:\\QUARVEL")

    def test_a_missing_or_read_only_script_is_not_found(self):
        script = os.path.join(self.package, "install.sys")
        for case in ("read-only", "missing"):
            with self.subTest(case=case):
                if case == "read-only":
                    os.chmod(script, 0o444)
                else:
                    os.remove(script)
                session = self.start()
                session.send_keys("c", "Enter")
                self.assertEqual(session.wait_exit(), 1)
                self.assertIn("INSTALL.SYS not found!", session.text())
                self.assertEqual(self.swap_files_left(), [])

    def test_signals_leave_no_swap_file_and_the_terminal_restored(self):
        for name in ("SIGTERM", "SIGHUP"):
            with self.subTest(signal=name):
                number = getattr(signal, name)
                session = self.to_main_screen(self.start())
                self.assertEqual(len(self.swap_files_left()), 3)
                session.signal(number)
                self.assertEqual(session.wait_exit(), signal_status(number))
                self.assertEqual(self.swap_files_left(), [])
                self.assertEqual(session.stty_after(), session.stty_before())

    # The main screen and the dialog.

    def test_a_turbo_c_installation_from_end_to_end(self):
        session = self.to_main_screen(self.start())
        cells = session.cells()

        def text_at(column, row, length):
            return "".join(c.text for c in cells[row - 1][column - 1:column - 1 + length])

        self.assertEqual(text_at(60, 14, 17), "INSTALL/DEINSTALL")
        self.assertEqual(text_at(60, 13, 11), "QUARVEL 1.4")
        description = "Quarvel - text windows and forms for Turbo C and Turbo C++"
        self.assertEqual(text_at((80 - len(description)) // 2, 19, len(description)),
                         description)
        self.assertEqual(text_at(35, 25, 12), " HIT ANY KEY")
        self.assertEqual(text_at(1, 1, 2), "┌─")
        for column, row in ((60, 14), (60, 13), (11, 19), (35, 25), (1, 1), (80, 25)):
            self.assertEqual(cells[row - 1][column - 1].attribute, MAIN_SCREEN, (column, row))
        self.assertEqual(text_at(4, 3, 4), "▄▀▀▄", "the package's picture over the window")

        session.send_keys("x")
        session.wait_for("Default is install")
        cells = session.cells()
        self.assertEqual(text_at(5, 5, 2), "╔═")
        self.assertEqual(text_at(75, 16, 1), "╝")
        self.assertEqual(cells[4][4].attribute, DIALOG)
        for column, row in ((3, 6), (4, 17), (5, 17), (73, 17)):
            cell = cells[row - 1][column - 1]
            self.assertTrue(cell.looks_like(SHADOW), (column, row, cell))
        self.assertNotEqual(cells[16][73].attribute, SHADOW, "(74, 17) is past the shadow")

        session.send_keys("1", "Enter")
        self.answer(session, "Default Turbo C", "1", "Enter")
        session.wait_for("C:\\TC")
        self.assertEqual(session.cursor(), (*dialog(24, 4), True),
                         "the cursor waits behind C:\\TC in the path field")
        session.send_keys("Enter")
        session.wait_for("Path Correct Y/N ?")
        rows = [session.row(r) for r in range(1, 26)]
        for (column, row), label in ((dialog(3, 4), "Main path:"),
                                     (dialog(3, 5), "Include Path:"),
                                     (dialog(3, 6), "Libary path:"),
                                     (dialog(19, 4), "C:\\TC"),
                                     (dialog(19, 5), "C:\\TC\\INCLUDE"),
                                     (dialog(19, 6), "C:\\TC\\LIB"),
                                     (dialog(29, 2), "Install Path")):
            self.assertEqual(rows[row - 1][column - 1:column - 1 + len(label)], label)
        self.assertEqual(rows[12][4:7], "╟──")
        session.send_keys("Y", "Enter")
        self.answer(session, "Continue With Installation Y/N ?", "Y", "Enter")

        screen = session.wait_for("is now Install.", timeout=20)
        rows = screen.split("\n")
        column, row = dialog(5, 5)
        outcome = "QUARVEL 1.4 is now Install."
        self.assertEqual(rows[row - 1][column - 1:column - 1 + len(outcome)], outcome)
        self.assertIn("Check directories agianst packing.lst.", rows[dialog(5, 7)[1] - 1])
        self.assertIn("to be sure of Installalation.", rows[dialog(5, 8)[1] - 1])
        self.assertIn(" HIT ANY KEY ", rows[dialog(30, 12)[1] - 1])
        self.assertFalse(session.cursor()[2], "no cursor outside the fields")
        session.send_keys("x")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(self.swap_files_left(), [])
        self.assertEqual(self.files_in("TC"), MAIN_FILES)
        self.assertEqual(self.files_in("TC", "INCLUDE"), INCLUDE_FILES)
        self.assertEqual(self.files_in("TC", "LIB"), LIBRARY_FILES)
        with open(self.host("TC", "LIB", "QUARVEL.LIB")) as library:
            self.assertIn("Turbo C build", library.read())
        # The screen is cleared; the installer's two lines on standard error follow.
        tc = os.path.realpath(self.host("TC"))
        said = (f"QUARVEL 1.4 installed into C:\\TC = {tc}. "
                f"Headers into C:\\TC\\INCLUDE = {tc}/INCLUDE, "
                f"libraries into C:\\TC\\LIB = {tc}/LIB.")
        self.assertEqual(session.text().split(), said.split())

    def test_turbo_c_plus_plus_installs_into_the_bin_directory(self):
        self.install(compiler="2")
        self.assertEqual(self.files_in("TC", "BIN"), MAIN_FILES)
        self.assertEqual(self.files_in("TC"), set())
        with open(self.host("TC", "LIB", "QUARVEL.LIB")) as library:
            self.assertIn("Turbo C++ build", library.read())

    def test_a_product_without_compiler_paths_asks_for_the_main_path_only(self):
        self.write_script("TORNABE 1.1", "###INMAIN\nQMAIN.ZIP\n###INHEADER\nQHEAD.ZIP\n")
        session = self.to_main_screen(self.start())
        self.through_dialog(session, compiler=None, go_on=None)
        screen = session.wait_for("Continue With")
        self.assertNotIn("Turbo C", screen)
        self.assertNotIn("Include Path:", screen)
        session.send_keys("Y", "Enter")
        self.finish(session, "TORNABE 1.1 is now Install.")
        self.assertEqual(self.files_in("TC"), {"QUARVL14.DOC", "QDEMO.C", "PACKING.LST"})
        self.assertEqual(self.files_in("TC", "INCLUDE"), set(), "no include directory")

    def test_a_path_on_another_drive(self):
        tools = self.map_drive("D")
        session = self.to_main_screen(self.start())
        self.through_dialog(session, path_keys=("d:\\tools", "Enter"), go_on=None)
        screen = session.wait_for("Continue With")
        for label in ("D:\\TOOLS ", "D:\\TOOLS\\INCLUDE", "D:\\TOOLS\\LIB"):
            self.assertIn(label, screen)
        os.makedirs(os.path.join(tools, "TOOLS"))
        session.send_keys("Y", "Enter")
        self.finish(session, "is now Install.")
        self.assertEqual(set(os.listdir(os.path.join(tools, "TOOLS", "INCLUDE"))),
                         INCLUDE_FILES)

    def test_no_at_path_correct_asks_again_from_the_path_shown(self):
        session = self.to_main_screen(self.start())
        self.through_dialog(session, compiler="2", path_correct=None)
        self.answer(session, "Path Correct Y/N ?", "N")
        session.wait_for("Path Correct Y/N ? N")
        session.send_keys("Enter")
        screen = self.wait_gone(session, "Path Correct")
        self.assertEqual(session.row(dialog(19, 4)[1])[22:34], "C:\\TC\\BIN   ",
                         "the field shows the path as it became")
        self.assertNotIn("INCLUDE", screen, "the screen of the path field again")
        session.send_keys("Enter")
        screen = session.wait_for("Path Correct Y/N ?")
        for label in ("C:\\TC\\BIN\\BIN", "C:\\TC\\BIN\\INCLUDE", "C:\\TC\\BIN\\LIB"):
            self.assertIn(label, screen)
        session.send_keys("Y", "Enter")
        self.answer(session, "Continue With", "N", "Enter")
        self.assertEqual(session.wait_exit(), 0)

    def test_no_at_the_second_confirmation_changes_nothing(self):
        session = self.to_main_screen(self.start())
        self.through_dialog(session, go_on="N")
        self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(self.files_in("TC"), set())
        self.assertEqual(self.swap_files_left(), [])

    def test_esc_in_the_path_field_keeps_the_path(self):
        self.install(path_keys=("Escape",))
        self.assertEqual(self.files_in("TC"), MAIN_FILES)

    def test_choices_out_of_range_mean_install_and_turbo_c(self):
        for choice in ("0", "9"):
            with self.subTest(choice=choice):
                shutil.rmtree(self.host("TC"))
                os.makedirs(self.host("TC", "LIB"))
                os.makedirs(self.host("TC", "INCLUDE"))
                self.install(action=choice, compiler=choice)
                self.assertEqual(self.files_in("TC"), MAIN_FILES)
                with open(self.host("TC", "LIB", "QUARVEL.LIB")) as library:
                    self.assertIn("Turbo C build", library.read())

    def test_deinstall_after_install(self):
        self.install()
        # Another product of the family that needs the shared files of list 1 is there.
        with open(self.host("TC", "PELIM22.DOC"), "w") as document:
            document.write("PELIM 2.2\n")
        session = self.to_main_screen(self.start())
        session.send_keys("x")
        self.answer(session, "Default is install", "2", "Enter")
        screen = session.wait_for("Default Turbo C")
        self.assertIn("1) Deinstall Turbo C", screen)
        self.assertIn("2) Deinstall Turbo C++", screen)
        session.send_keys("1", "Enter")
        self.answer(session, "Deinstall Path", "Enter")
        self.answer(session, "Path Correct Y/N ?", "Y", "Enter")
        self.answer(session, "Continue With Deinstallation Y/N ?", "Y", "Enter")
        screen = self.finish(session, "QUARVEL 1.4 is now Deinstall.")
        self.assertIn("to be sure of Deinstallalation.", screen)
        self.assertEqual(self.files_in("TC"), {"FAMILY.CFG", "PELIM22.DOC"},
                         "the shared FAMILY.CFG stays for PELIM 2.2")
        self.assertEqual(self.files_in("TC", "INCLUDE"), set())
        self.assertEqual(self.files_in("TC", "LIB"), set())

    def test_a_missing_listed_file_leaves_the_deinstallation_incomplete(self):
        self.install()
        os.remove(self.host("TC", "QDEMO.C"))
        session = self.to_main_screen(self.start())
        self.through_dialog(session, action="2")
        self.finish(session, "ERROR Deinstall incomplete!")
        self.assertEqual(session.wait_exit(), 0)
        self.assertNotIn("QUARVL14.DOC", self.files_in("TC"), "deleted before the failure")
        self.assertIn("PACKING.LST", self.files_in("TC"), "not reached")

    def test_a_corrupt_archive_leaves_the_installation_incomplete(self):
        with open(os.path.join(self.package, "QHEAD.ZIP"), "wb") as archive:
            archive.write(b"PK\x03\x04 this is no archive")
        session = self.to_main_screen(self.start())
        self.through_dialog(session)
        self.finish(session, "ERROR Install incomplete!")
        self.assertEqual(session.wait_exit(), 0, "the dialog's failures keep status 0")
        self.assertEqual(self.files_in("TC"), {"QUARVL14.DOC", "QDEMO.C", "PACKING.LST"})
        self.assertEqual(self.files_in("TC", "LIB"), LIBRARY_FILES)
        self.assertEqual(self.files_in("TC", "INCLUDE"), set())

    def test_the_swap_files_hold_the_dialog_window_and_the_labels(self):
        session = self.to_main_screen(self.start())
        with open(os.path.join(self.package, "WIN.DAT"), "rb") as win:
            win.seek(4056 + 4028)
            current = struct.unpack("<14h", win.read(28))
        self.assertEqual(current, (5, 5, 75, 16, 2, 1, 7, 0, 1, 8, 0, 0, 0, 1))
        with open(os.path.join(self.package, "MENUTEMP.DAT"), "rb") as menus:
            labels, main_only = menus.read(2000), menus.read(2000)
        self.assertEqual(labels, b"Main path:\rInclude Path:\rLibary path:\r".ljust(2000, b"\0"))
        self.assertEqual(main_only, b"Main path:\r".ljust(2000, b"\0"))
        session.signal(signal.SIGTERM)
        session.wait_exit()


if __name__ == "__main__":
    unittest.main()
