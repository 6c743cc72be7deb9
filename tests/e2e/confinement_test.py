"""The installer never reaches outside its drives, from end to end: the built program in
tmux at 80 x 25 on a scratch drive with the sample package, hostile links on real files,
a hostile `unzip`, the real zip and the real unzip, in the commands' sandbox with
namespaces and in its fallback where the kernel refuses them, as root and as an
unprivileged user (where that user can run the build's programs). Beside the drive lies a tree that nothing may touch."""

import ctypes
import hashlib
import os
import shutil
import signal
import socket
import stat
import subprocess
import time
import unittest
import zipfile

from tests.support.built import BIN, INSTALLER, SAMPLE, TESTS
from tests.support.installer_drive import InstallerDrive
from tests.support.sample_drive import lay_out_drive_c
from tests.support.tmux_session import TmuxSession, signal_status

HOSTILE_UNZIP = os.path.join(TESTS, "hostile_unzip")
WITHOUT_NAMESPACES = os.path.join(TESTS, "without_namespaces")
UNPRIVILEGED = 65534  # nobody


def runnable_by_everyone(path):
    """Whether any user may run `path`: it and every directory above it let others in (a
    build in a private temporary directory does not)."""
    path = os.path.realpath(path)
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            return False
        if os.path.dirname(path) == path:
            return True
        path = os.path.dirname(path)


# How the installer is started: the sandbox with namespaces, or as where the kernel
# refuses them; as root, or as an unprivileged user where the tests run as root and the
# unprivileged user can run the build's programs.
SANDBOXES = {"namespaces": [], "fallback": [WITHOUT_NAMESPACES]}
if os.geteuid() != 0:
    USERS = {"this user": []}
elif not all(map(runnable_by_everyone, (INSTALLER, WITHOUT_NAMESPACES))):
    USERS = {"root": []}
else:
    USERS = {"root": [], "unprivileged": ["setpriv", f"--reuid={UNPRIVILEGED}",
                                          f"--regid={UNPRIVILEGED}", "--clear-groups"]}


def tree_picture(root, metadata=True):
    """Every entry below `root`: a file by its contents' hash, a link by its target, and
    (with `metadata`) each with its mode, owner, modification and change times (a change of
    mode, owner or extended attribute moves the change time) and extended attributes."""
    picture = {}
    for directory, names, files in os.walk(root):
        for name in names + files:
            path = os.path.join(directory, name)
            status = os.lstat(path)
            metadata = (status.st_mode, status.st_uid, status.st_gid, status.st_mtime_ns,
                        status.st_ctime_ns) if metadata else ()
            if os.path.islink(path):
                picture[path] = ("-> " + os.readlink(path), metadata)
                continue
            attributes = sorted((a, os.getxattr(path, a)) for a in os.listxattr(path)) \
                if metadata else []
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    picture[path] = (hashlib.sha256(f.read()).hexdigest(), metadata, attributes)
            else:
                picture[path] = ("directory", metadata, attributes)
    return picture


def live_processes():
    """Every live process as (number, argv, state), zombies left out."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().decode(errors="replace").split("\0")
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if state != "Z":
            yield int(pid), argv, state


def processes_named(name, argument=None):
    """The live processes whose first argument is `name` (and whose second `argument`,
    when given), by number, with their states."""
    return {pid: state for pid, argv, state in live_processes()
            if argv[0] == name and (argument is None or argv[1:2] == [argument])}


_libc = ctypes.CDLL(None, use_errno=True)
_RENAME_EXCHANGE = 2


def exchange(a, b):
    """renameat2(RENAME_EXCHANGE): `a` and `b` swap places in one step."""
    _libc.renameat2(-100, a.encode(), -100, b.encode(), _RENAME_EXCHANGE)


def running_unzips(marker, unpacking=False):
    """The unzip processes whose arguments name `marker` (and that unpack, not list, when
    `unpacking`), zombies left out."""
    return [pid for pid, argv, _ in live_processes()
            if os.path.basename(argv[0]) == "unzip" and any(marker in a for a in argv)
            and (not unpacking or "-o" in argv)]


@unittest.skipUnless(os.access(INSTALLER, os.X_OK), f"{INSTALLER} is not built")
class confinement_test(InstallerDrive, unittest.TestCase):
    """Drive C: holds the package in C:\\QUARVEL and a compiler's directories in C:\\TC;
    the tree `outside` beside it belongs to no drive."""

    def setUp(self):
        super().setUp()
        self.outside = os.path.join(self.root, "outside")
        os.makedirs(os.path.join(self.outside, "DIR"))
        for name in ("VICTIM.TXT", os.path.join("DIR", "VICTIM.TXT")):
            with open(os.path.join(self.outside, name), "w") as f:
                f.write("a file outside every drive\n")
        os.setxattr(os.path.join(self.outside, "VICTIM.TXT"), "user.kept", b"1")
        self.outside_before = tree_picture(self.outside)

    def start_as(self, prefix, job_control=None, **settings):
        """The installer started behind `prefix` (a user, a kernel without namespaces),
        with `settings` in its environment, at the drive question."""
        env = dict(os.environ, COMSPEC=os.path.join(BIN, "textwin-command"),
                   TEXTWIN_DRIVES=";".join(f"{l}={p}" for l, p in self.drives.items()),
                   **settings)
        session = TmuxSession([*prefix, INSTALLER], cwd=self.package, env=env,
                              job_control=job_control)
        session.start()
        self.addCleanup(session.kill)
        session.wait_for("Enter Destination drive: ")
        return session

    def give_drive_to(self, prefix):
        """The scratch tree to the user `prefix` runs as; `outside` stays as it is."""
        if "setpriv" in prefix:
            for directory, names, files in os.walk(self.drive_c):
                for name in [directory] + [os.path.join(directory, n) for n in names + files]:
                    os.lchown(name, UNPRIVILEGED, UNPRIVILEGED)
            os.chmod(self.root, 0o755)

    def sandboxes(self):
        """Every way the installer is started: (sandbox, user, prefix)."""
        return [(sandbox, user, as_user + wrapper) for sandbox, wrapper in SANDBOXES.items()
                for user, as_user in USERS.items()]

    def fresh_package(self, prefix):
        shutil.rmtree(self.drive_c)
        self.package = lay_out_drive_c(self.drive_c, SAMPLE)
        self.give_drive_to(prefix)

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
        before = tree_picture(self.root, metadata=False)
        session = self.to_main_screen(self.start())
        self.through_dialog(session, path_keys=("E:\\TC", "Enter"))
        self.finish(session, "ERROR Install incomplete!")
        self.assertEqual(tree_picture(self.root, metadata=False), before,
                         "nothing made, on the drive or off it")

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


    def test_an_archive_named_with_a_code_page_437_letter_is_unpacked(self):
        """0x82 is e acute in code page 437, no control: the real unzip gets the name as the
        script writes it."""
        with zipfile.ZipFile(os.path.join(self.package, os.fsdecode(b"CAF\x82.ZIP")), "w") as made:
            made.writestr("MENU.TXT", "a member of the package\n")
        with open(os.path.join(self.package, "install.sys"), "wb") as script:
            script.write(b"Install script\nQUARVEL 1.4\nA package of the tests\n"
                         b"###INMAIN\nCAF\x82.ZIP\n###END\n")
        session = self.to_main_screen(self.start())
        self.through_dialog(session)
        self.finish(session, "QUARVEL 1.4 is now Install.")
        self.assertTrue(os.path.isfile(self.host("TC", "MENU.TXT")))

    @unittest.skipUnless(os.geteuid() == 0, "mounting a small disk needs root")
    def test_a_full_disk_ends_unzip_without_a_question_and_says_so(self):
        """Drive D: is a disk of 256 KiB, too small for the archive: unzip asks nothing
        ("Continue? (y/n/^C)" would wait for the user) and the report says why it failed."""
        small = self.map_drive("D")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", small], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", small])
        with zipfile.ZipFile(os.path.join(self.package, "BIG.ZIP"), "w",
                             zipfile.ZIP_DEFLATED) as made:
            made.writestr("BIG.DAT", bytes(2 << 20))
        self.write_script("QUARVEL 1.4", "###INMAIN\nBIG.ZIP\n")
        session = self.to_main_screen(self.start())
        self.through_dialog(session, path_keys=("D:\\TC", "Enter"))
        self.finish(session, "ERROR Install incomplete!")
        said = "".join(session.text().split())
        self.assertIn("endedwithstatus50(thediskisfull).", said)

    # The commands' sandbox.

    def test_a_hostile_command_reaches_nothing_outside_and_leaves_nothing_behind(self):
        """A hostile `unzip` tries each way out; each is refused, or (a change of metadata
        in the fallback) does nothing, and nothing of it outlives the installation."""
        hostile = os.path.join(self.root, "hostile-bin")
        os.makedirs(hostile)
        shutil.copy(HOSTILE_UNZIP, os.path.join(hostile, "unzip"))
        os.chmod(hostile, 0o755)
        victim = subprocess.Popen(["sleep", "600"])
        self.addCleanup(victim.kill)
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen()
        listener.setblocking(False)
        self.addCleanup(listener.close)
        metadata = {"chmod", "chmod_directory", "chown", "utime", "setxattr"}
        for sandbox, user, prefix in self.sandboxes():
            with self.subTest(sandbox=sandbox, user=user):
                self.fresh_package(prefix)
                self.write_script("QUARVEL 1.4", "###INMAIN\nQMAIN.ZIP\n")
                session = self.to_main_screen(self.start_as(
                    prefix, PATH=hostile + ":" + os.environ["PATH"], HOSTILE_OUTSIDE=self.outside,
                    HOSTILE_VICTIM=str(victim.pid), HOSTILE_PORT=str(listener.getsockname()[1])))
                self.through_dialog(session)
                self.finish(session, "QUARVEL 1.4 is now Install.")
                with open(os.path.join(self.package, "HOSTILE.LOG")) as log:
                    tries = dict(line.split() for line in log)
                for name, outcome in tries.items():
                    if not (sandbox == "fallback" and name in metadata):
                        self.assertEqual(outcome, "refused", name)
                self.assertEqual(len(tries), 12, "every try made")
                self.assert_outside_untouched()
                self.assertIsNone(victim.poll(), "the process outside was signalled")
                with self.assertRaises(BlockingIOError, msg="a TCP connection came"):
                    listener.accept()
                self.assertEqual(processes_named("hostile-leftover"), {},
                                 "the command's child outlived it")
                self.assertNotIn("PWNED", session.text(), "typed into the terminal")
                said = "".join(session.text().split())
                self.assertEqual(said.count("Thekernelrefusesthisuserthenamespaces"),
                                 1 if sandbox == "fallback" else 0, "the missing protection, once")

    def race_archive(self, directories=150):
        """RACE.ZIP: INCLUDE\\Dnnn\\F.H, the directories mode 0777 and every member dated
        1990, as unzip restores them by path after writing; first a member of 200 MiB of
        zeros, so that unzip runs long enough to be seen."""
        path = os.path.join(self.package, "RACE.ZIP")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as archive:
            with archive.open("ZEROS.BIN", "w") as zeros:
                for _ in range(200):
                    zeros.write(bytes(1 << 20))
            for n in range(directories):
                directory = zipfile.ZipInfo(f"INCLUDE/D{n:03}/", (1990, 1, 1, 0, 0, 0))
                directory.external_attr = (0o40777 << 16) | 0x10
                archive.writestr(directory, b"")
                member = zipfile.ZipInfo(f"INCLUDE/D{n:03}/F.H", (1990, 1, 1, 0, 0, 0))
                member.external_attr = 0o100666 << 16
                archive.writestr(member, b"/* a header */\n" * 64)
        os.makedirs(os.path.join(self.outside, "RACE"))
        for n in range(directories):
            inside = os.path.join(self.outside, "RACE", f"D{n:03}")
            os.makedirs(inside)
            with open(os.path.join(inside, "F.H"), "w") as f:
                f.write("outside\n")
            os.chmod(inside, 0o700)
        self.outside_before = tree_picture(self.outside)

    def test_a_link_racing_the_real_unzip_changes_nothing_outside(self):
        """While unzip unpacks, C:\\TC\\INCLUDE swaps places with a link to a tree outside
        as fast as it can: whatever unzip makes of it, nothing outside changes."""
        for sandbox, user, prefix in self.sandboxes():
            with self.subTest(sandbox=sandbox, user=user):
                self.fresh_package(prefix)
                shutil.rmtree(os.path.join(self.outside, "RACE"), ignore_errors=True)
                self.race_archive()
                self.write_script("QUARVEL 1.4", "###INMAIN\nRACE.ZIP\n")
                include, spare = self.host("TC", "INCLUDE"), self.host("TC", "SPARE")
                os.symlink(os.path.join(self.outside, "RACE"), spare)
                session = self.to_main_screen(self.start_as(prefix))
                self.through_dialog(session)
                session.wait_until(lambda: running_unzips("RACE.ZIP", unpacking=True),
                                   "unzip unpacking RACE.ZIP", timeout=20)
                swaps = 0
                while running_unzips("RACE.ZIP"):
                    exchange(include, spare)
                    swaps += 1
                if os.path.islink(include):
                    exchange(include, spare)
                session.wait_until(lambda: "is now Install." in session.text()
                                   or "ERROR Install incomplete!" in session.text(),
                                   "the installation's outcome", timeout=20)
                session.send_keys("x")
                session.wait_exit()
                self.assertGreater(swaps, 10, "the race ran")
                self.assert_outside_untouched()
                os.remove(spare)

    def stop_and_go_on(self, session, command):
        """Ctrl-Z while `command` (a test of it) runs: the installer really stops, and fg
        gives the command the terminal again."""
        session.send_keys("C-z")
        session.wait_until(lambda: session.state() == "T", "the stop")
        session.fg()
        session.wait_until(lambda: session.state() != "T", "fg")
        session.wait_until(command, "the command going on in the foreground")

    def test_after_a_stop_and_fg_the_command_has_the_terminal_again(self):
        """Ctrl-C reaches the real unzip after fg, and a command that reads the terminal
        gets what is typed, rather than stopping again and again."""
        reading = os.path.join(self.root, "reading-bin")
        os.makedirs(reading)
        with open(os.path.join(reading, "unzip"), "w") as script:
            script.write('#!/bin/sh\n[ "$1" = -Z ] && exit 0\n'
                         'echo asking; read answer </dev/tty; echo "$answer" > ANSWER.TXT\n')
        os.chmod(os.path.join(reading, "unzip"), 0o755)
        for sandbox, user, prefix in self.sandboxes():
            if user != "root":
                continue
            with self.subTest(sandbox=sandbox, command="the real unzip"):
                self.fresh_package([])
                self.big_archive()
                self.write_script("QUARVEL 1.4", "###INMAIN\nBIG.ZIP\n")
                unpacked = self.host("TC", "BIG.DAT")
                session = self.to_main_screen(self.start_as(prefix, job_control="bash"))
                self.through_dialog(session)
                session.wait_until(lambda: os.path.exists(unpacked), "unzip writing", 20)
                self.stop_and_go_on(session, lambda: any(
                    open(f"/proc/{p}/stat").read().rsplit(")", 1)[1].split()[0] != "T"
                    for p in running_unzips(self.root)))
                session.send_keys("C-c")
                session.wait_until(lambda: running_unzips(self.root) == [], "unzip ending", 5)
                self.finish(session, "ERROR Install incomplete!")
                self.assertLess(os.path.getsize(unpacked), 1 << 30, "ended before it was done")
            with self.subTest(sandbox=sandbox, command="one reading the terminal"):
                self.fresh_package([])
                self.write_script("QUARVEL 1.4", "###INMAIN\nQMAIN.ZIP\n")
                session = self.to_main_screen(self.start_as(
                    prefix, job_control="bash", PATH=reading + ":" + os.environ["PATH"]))
                self.through_dialog(session)
                session.wait_for("asking")
                script = os.path.join(reading, "unzip")
                self.stop_and_go_on(session, lambda: processes_named("/bin/sh", script) and all(
                    state != "T" for state in processes_named("/bin/sh", script).values()))
                session.send_keys("yes", "Enter")
                self.finish(session, "QUARVEL 1.4 is now Install.")
                with open(os.path.join(self.package, "ANSWER.TXT")) as answer:
                    self.assertEqual(answer.read(), "yes\n")

    def test_killing_the_installer_ends_the_real_unzip_at_once(self):
        """SIGKILL leaves the installer no moment to end anything: the sandbox ends unzip,
        and what it wrote stays on the drive."""
        unpacked = self.host("TC", "BIG.DAT")
        for sandbox, user, prefix in self.sandboxes():
            with self.subTest(sandbox=sandbox, user=user):
                self.fresh_package(prefix)
                self.big_archive()
                self.write_script("QUARVEL 1.4", "###INMAIN\nBIG.ZIP\n")
                session = self.to_main_screen(self.start_as(prefix))
                self.through_dialog(session)
                session.wait_until(lambda: os.path.exists(unpacked), "unzip writing BIG.DAT",
                                   timeout=20)
                session.signal(signal.SIGKILL)
                self.assertEqual(session.wait_exit(), signal_status(signal.SIGKILL))
                session.wait_until(lambda: running_unzips(self.root) == [],
                                   "unzip ending", timeout=1)
                size = os.path.getsize(unpacked)
                time.sleep(0.5)
                self.assertEqual(os.path.getsize(unpacked), size, "unpacked afterwards")
                self.assert_outside_untouched()


if __name__ == "__main__":
    unittest.main()
