"""The installer never reaches outside its drives, from end to end: the built program in
tmux at 80 x 25 on a scratch drive with the sample package, hostile links on real files,
the real zip and the real unzip. Beside the drive lies a tree that nothing may touch."""

import hashlib
import os
import signal
import subprocess
import time
import unittest
import zipfile

import installer_test
from tmux_session import signal_status


def tree_picture(root):
    """Every entry below `root`: a file by its contents' hash, a link by its target."""
    picture = {}
    for directory, names, files in os.walk(root):
        for name in names + files:
            path = os.path.join(directory, name)
            if os.path.islink(path):
                picture[path] = "-> " + os.readlink(path)
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    picture[path] = hashlib.sha256(f.read()).hexdigest()
            else:
                picture[path] = "directory"
    return picture


def running_unzips(marker):
    """The unzip processes whose arguments name `marker`, zombies left out."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if os.path.basename(argv[0]) == "unzip" and any(marker in a for a in argv) \
                and state != "Z":
            found.append(int(pid))
    return found


@unittest.skipUnless(os.access(installer_test.INSTALLER, os.X_OK),
                     f"{installer_test.INSTALLER} is not built")
class confinement_test(unittest.TestCase):
    """Drive C: holds the package in C:\\QUARVEL and a compiler's directories in C:\\TC;
    the tree `outside` beside it belongs to no drive."""

    # The helpers of the installer's own end-to-end tests, without their tests.
    _installer = installer_test.installer_test
    setUp_drive = _installer.setUp
    host = _installer.host
    write_script = _installer.write_script
    swap_files_left = _installer.swap_files_left
    start = _installer.start
    to_main_screen = _installer.to_main_screen
    answer = _installer.answer
    through_dialog = _installer.through_dialog
    finish = _installer.finish

    def setUp(self):
        self.setUp_drive()
        self.outside = os.path.join(self.root, "outside")
        os.makedirs(os.path.join(self.outside, "DIR"))
        for name in ("VICTIM.TXT", os.path.join("DIR", "VICTIM.TXT")):
            with open(os.path.join(self.outside, name), "w") as f:
                f.write("a file outside every drive\n")
        self.outside_before = tree_picture(self.outside)

    def assert_outside_untouched(self):
        self.assertEqual(tree_picture(self.outside), self.outside_before,
                         "something outside the drive changed")

    # The three ways out that a hostile package tried, and the unmapped drive.

    def test_a_swap_file_name_linking_outside_is_refused(self):
        link = os.path.join(self.package, "WIN.DAT")
        os.symlink(os.path.join(self.outside, "VICTIM.TXT"), link)
        session = self.start()
        session.send_keys("c", "Enter")
        self.assertEqual(session.wait_exit(), 1)
        self.assertIn("Can't open WIN.DAT file in init_window", session.text())
        self.assertEqual(self.swap_files_left(), ["WIN.DAT"], "the link itself stays")
        self.assertTrue(os.path.islink(link))
        self.assert_outside_untouched()

    def test_a_swap_file_name_linking_inside_the_drive_is_replaced(self):
        other = self.host("OTHER.DAT")
        with open(other, "w") as f:
            f.write("another file of the drive\n")
        os.symlink(os.path.join("..", "OTHER.DAT"), os.path.join(self.package, "WIN.DAT"))
        session = self.to_main_screen(self.start())
        session.signal(signal.SIGTERM)
        session.wait_exit()
        self.assertEqual(self.swap_files_left(), [])
        with open(other) as f:
            self.assertEqual(f.read(), "another file of the drive\n", "not written through")

    def test_deinstalling_through_links_deletes_nothing_outside_the_directory(self):
        os.symlink(os.path.join(self.outside, "DIR"), self.host("TC", "LINKDIR"))
        os.symlink("..", self.host("TC", "UPLINK"))
        for line in ("LINKDIR\\VICTIM.TXT", "UPLINK\\QUARVEL\\QMAIN.ZIP"):
            with self.subTest(line=line):
                self.write_script("QUARVEL 1.4", f"###MAIN\n{line}\n")
                session = self.to_main_screen(self.start())
                self.through_dialog(session, action="2")
                self.finish(session, "ERROR Deinstall incomplete!")
                self.assertTrue(os.path.exists(os.path.join(self.package, "QMAIN.ZIP")))
                self.assert_outside_untouched()

    def link_archive(self, archive, name, target):
        """`archive` in the package, holding only a link `name` to `target`, as "zip -y"
        stores it."""
        staging = os.path.join(self.root, "staging")
        os.makedirs(staging, exist_ok=True)
        os.symlink(target, os.path.join(staging, name))
        subprocess.run(["zip", "-q", "-y", os.path.join(self.package, archive), name],
                       cwd=staging, check=True)

    def member_archive(self, archive, member):
        with zipfile.ZipFile(os.path.join(self.package, archive), "w") as made:
            made.writestr(member, "a member of the package\n")

    def test_archives_leading_off_the_drive_are_refused_before_anything_is_written(self):
        """The two archive escapes and the link the user already had, each as the whole
        installation; the outside tree hashed before and after."""
        def link_then_member():
            self.link_archive("A1.ZIP", "EVIL", os.path.join(self.outside, "DIR"))
            self.member_archive("A2.ZIP", "EVIL/PWNED.TXT")
            return "###INMAIN\nA1.ZIP\n###INMAIN\nA2.ZIP\n", "A1.ZIP", "EVIL", "is a link"

        def link_over_a_directory():
            os.rmdir(self.host("TC", "INCLUDE"))
            self.link_archive("LINKS.ZIP", "INCLUDE", self.outside)
            return ("###INMAIN\nLINKS.ZIP\n###INHEADER\nQHEAD.ZIP\n", "LINKS.ZIP", "INCLUDE",
                    "is a link")

        def users_own_link():
            os.symlink(self.outside, self.host("TC", "DOCS"))
            self.member_archive("DOCS.ZIP", "DOCS/README.TXT")
            return ("###INMAIN\nDOCS.ZIP\n", "DOCS.ZIP", "DOCS/README.TXT",
                    "would be written through a link that leads off the drive")

        for plant in (link_then_member, link_over_a_directory, users_own_link):
            with self.subTest(case=plant.__name__):
                script, archive, member, why = plant()
                self.write_script("QUARVEL 1.4", script)
                session = self.to_main_screen(self.start())
                self.through_dialog(session)
                self.finish(session, "ERROR Install incomplete!")
                said = "".join(session.text().split())
                self.assertIn("".join(f'The script line "{archive}" was refused: its member '
                                      f'"{member}" {why}'.split()), said)
                self.assert_outside_untouched()
                self.assertFalse(os.path.islink(self.host("TC", member.split("/")[0]))
                                 and plant is not users_own_link, "the archive's link came")
                for made in (self.host("TC", "DOCS"), self.host("TC", "EVIL")):
                    if os.path.islink(made):
                        os.remove(made)
                if not os.path.exists(self.host("TC", "INCLUDE")):
                    os.makedirs(self.host("TC", "INCLUDE"))

    def test_a_link_that_stays_on_the_drive_is_unpacked_through(self):
        os.makedirs(self.host("SHARED"))
        os.symlink(os.path.join("..", "SHARED"), self.host("TC", "DOCS"))
        self.member_archive("DOCS.ZIP", "DOCS/README.TXT")
        self.write_script("QUARVEL 1.4", "###INMAIN\nDOCS.ZIP\n")
        session = self.to_main_screen(self.start())
        self.through_dialog(session)
        self.finish(session, "QUARVEL 1.4 is now Install.")
        self.assertTrue(os.path.isfile(self.host("SHARED", "README.TXT")))
        self.assert_outside_untouched()

    def test_a_path_on_an_unmapped_drive_installs_nothing(self):
        before = tree_picture(self.root)
        session = self.to_main_screen(self.start())
        self.through_dialog(session, path_keys=("E:\\TC", "Enter"))
        self.finish(session, "ERROR Install incomplete!")
        self.assertEqual(tree_picture(self.root), before, "nothing made, on the drive or off it")

    # The command goes when the installer goes.

    def big_archive(self):
        """BIG.ZIP in the package: one file of 1 GiB of zeros, which unzip takes seconds to
        write out."""
        path = os.path.join(self.package, "BIG.ZIP")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
            with archive.open("BIG.DAT", "w", force_zip64=True) as member:
                zeros = bytes(1 << 20)
                for _ in range(1024):
                    member.write(zeros)
        return path

    def test_a_signal_to_the_installer_ends_a_slow_unzip_with_it(self):
        self.big_archive()
        self.write_script("QUARVEL 1.4", "###INMAIN\nBIG.ZIP\n")
        unpacked = self.host("TC", "BIG.DAT")
        for name in ("SIGTERM", "SIGHUP"):
            with self.subTest(signal=name):
                number = getattr(signal, name)
                session = self.to_main_screen(self.start())
                self.through_dialog(session)
                session.wait_until(lambda: os.path.exists(unpacked), "unzip writing BIG.DAT",
                                   timeout=20)
                session.signal(number)
                self.assertEqual(session.wait_exit(), signal_status(number))
                self.assertEqual(running_unzips(self.root), [], "unzip outlived the installer")
                size = os.path.getsize(unpacked)
                time.sleep(1.5)
                self.assertEqual(os.path.getsize(unpacked), size, "unpacked afterwards")
                self.assertLess(size, 1 << 30, "ended before it was done")
                self.assertEqual(session.stty_after(), session.stty_before())
                self.assertEqual(self.swap_files_left(), [])
                os.remove(unpacked)


if __name__ == "__main__":
    unittest.main()
