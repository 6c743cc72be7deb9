"""The library as its users get it: the build installed into a prefix of the test's own, the
example project examples/hello built out of the tree against it (find_package, pkg-config
and add_subdirectory) and run in tmux, the installed programs, and the Debian package."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from sample_drive import lay_out_drive_c  # noqa: E402
from tmux_session import TmuxSession  # noqa: E402

BUILD = os.environ["TEXTWIN_BUILD"]
SOURCE = os.environ["TEXTWIN_SOURCE"]
SAMPLE = os.environ["TEXTWIN_SAMPLE"]
CMAKE = os.environ["TEXTWIN_CMAKE"]
CPACK = os.environ["TEXTWIN_CPACK"]
EXAMPLE = os.path.join(SOURCE, "examples", "hello")
SWAP_FILES = ("WIN.DAT", "MENUTEMP.DAT", "SCREEN.DAT")

# What the package holds, below its prefix.
PROGRAMS = ["bin/installer", "bin/fontload"]
MAN_PAGES = ["share/man/man1/installer.1", "share/man/man1/fontload.1",
             "share/man/man1/command.1"]
PACKAGE_FILES = ["lib/cmake/textwin/textwinConfig.cmake",
                 "lib/cmake/textwin/textwinConfigVersion.cmake",
                 "lib/cmake/textwin/textwinTargets.cmake", "lib/pkgconfig/textwin.pc"]
LIBRARIES = ["lib/libtextwin_platform.a", "lib/libtextwin_platform_terminal.a",
             "lib/libtextwin_windows.a", "lib/libtextwin_fields.a",
             "lib/libtextwin_utilities.a"]
HEADERS = ["include/textwin/windows/window_core.h", "include/textwin/windows/window_drawing.h",
           "include/textwin/fields/line_editor.h", "include/textwin/utilities/file_utilities.h",
           "include/textwin/platform/pc/keyboard.h"]
# Headers that only the library's own code and its tests use.
PRIVATE_HEADERS = ["include/textwin/platform/pc/front_end.h", "include/textwin/platform/headless/headless.h",
                   "include/textwin/windows/text_lines.h"]

# The example's window: the frame from (10, 5), its text from the window's (3, 3).
HELLO_TEXT = "Hello from a shadowed window"
HELLO_COLUMN, HELLO_ROW = 12, 7
HELLO_ATTRIBUTE = 0x1E  # yellow on blue


def run(argv, input="", **kwargs):
    """Runs a command with `input` as its standard input; its output goes into the failure
    message when it fails."""
    result = subprocess.run(argv, input=input, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} ended with {result.returncode}:\n"
                             f"{result.stdout[-4000:]}")
    return result.stdout


def compilers():
    """The build's own compilers (and ccache, when the build uses it) for the example."""
    settings = []
    for variable in ("CMAKE_C_COMPILER", "CMAKE_CXX_COMPILER", "CMAKE_C_COMPILER_LAUNCHER",
                     "CMAKE_CXX_COMPILER_LAUNCHER"):
        value = os.environ.get("TEXTWIN_" + variable, "")
        if value:
            settings.append(f"-D{variable}={value}")
    return settings


class package_test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="textwin-package-")
        cls.prefix = os.path.join(cls.root, "prefix")
        run([CMAKE, "--install", BUILD, "--prefix", cls.prefix])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def scratch(self, name):
        directory = os.path.join(self.root, name)
        shutil.rmtree(directory, ignore_errors=True)
        os.makedirs(directory)
        return directory

    def example_copy(self, name):
        """The example project copied out of the tree."""
        directory = os.path.join(self.scratch(name), "hello")
        shutil.copytree(EXAMPLE, directory)
        return directory

    def check_hello(self, program):
        """Runs an example program in tmux: its window shows, a key ends it with status 0
        and no swap file stays."""
        directory = self.scratch("run")
        with TmuxSession([program], cwd=directory) as session:
            session.wait_for(HELLO_TEXT)
            self.assertEqual(session.row(HELLO_ROW)[HELLO_COLUMN - 1:][:len(HELLO_TEXT)],
                             HELLO_TEXT)
            self.assertEqual(session.cell(HELLO_COLUMN, HELLO_ROW).attribute, HELLO_ATTRIBUTE)
            session.send_keys("x")
            self.assertEqual(session.wait_exit(), 0)
        self.assertEqual(sorted(os.listdir(directory)), [])

    def build_with_cmake(self, project, *settings):
        build = os.path.join(project, "build")
        run([CMAKE, "-S", project, "-B", build, *compilers(), *settings])
        run([CMAKE, "--build", build, "-j", "2"])
        return os.path.join(build, "hello")

    # The installed tree.

    def test_the_prefix_holds_programs_libraries_headers_package_files_and_man_pages(self):
        for name in PROGRAMS + MAN_PAGES + PACKAGE_FILES + LIBRARIES + HEADERS:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, name)), name)
        for name in PROGRAMS:
            self.assertTrue(os.access(os.path.join(self.prefix, name), os.X_OK), name)
        for name in PRIVATE_HEADERS:
            self.assertFalse(os.path.exists(os.path.join(self.prefix, name)), name)

    def test_every_installed_header_compiles_alone_as_c(self):
        include = os.path.join(self.prefix, "include", "textwin")
        headers = sorted(glob.glob(os.path.join(include, "**", "*.h"), recursive=True))
        self.assertTrue(headers)
        compiler = os.environ.get("TEXTWIN_CMAKE_C_COMPILER") or "cc"
        for header in headers:
            name = os.path.relpath(header, include)
            with self.subTest(header=name):
                run([compiler, "-std=c11", "-Wall", "-Werror", "-fsyntax-only", "-I", include,
                     "-x", "c", "-"], input=f'#include "{name}"\n')

    def test_pkg_config_names_the_archives_in_layers_and_no_mangled_name(self):
        with open(os.path.join(self.prefix, "lib", "pkgconfig", "textwin.pc")) as file:
            libs = next(line for line in file if line.startswith("Libs:"))
        self.assertNotIn("--start-group", libs)
        self.assertNotIn("_Z", libs, "a mangled C++ name")
        archives = [flag.removeprefix("-ltextwin_") for flag in libs.split()
                    if flag.startswith("-ltextwin_")]
        # Each archive before those it builds on.
        for above, below in (("utilities", "windows"), ("windows", "platform"),
                             ("fields", "platform"), ("platform_terminal", "platform")):
            self.assertLess(archives.index(above), archives.index(below), libs)

    # The example project, built three ways.

    def test_the_example_builds_with_find_package_and_runs(self):
        project = self.example_copy("find_package")
        self.check_hello(self.build_with_cmake(project, f"-DCMAKE_PREFIX_PATH={self.prefix}"))

    def test_the_example_builds_with_pkg_config_and_runs(self):
        project = self.example_copy("pkg_config")
        env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(self.prefix, "lib", "pkgconfig"))
        compiler = os.environ.get("TEXTWIN_CMAKE_C_COMPILER")
        run(["make", "-C", project] + ([f"CC={compiler}"] if compiler else []), env=env)
        self.check_hello(os.path.join(project, "hello"))

    def test_the_example_builds_with_add_subdirectory_and_runs(self):
        project = self.example_copy("add_subdirectory")
        os.symlink(SOURCE, os.path.join(project, "textwin"))
        lists = os.path.join(project, "CMakeLists.txt")
        with open(lists) as file:
            text = file.read()
        self.assertIn("find_package(textwin REQUIRED)", text)
        with open(lists, "w") as file:
            file.write(text.replace("find_package(textwin REQUIRED)",
                                    "add_subdirectory(textwin EXCLUDE_FROM_ALL)"))
        self.check_hello(self.build_with_cmake(project))

    # The installed programs.

    def test_the_installed_installer_runs_the_installed_command_interpreter(self):
        drive_c = self.scratch("drive_c")
        package = lay_out_drive_c(drive_c, SAMPLE)
        env = {name: value for name, value in os.environ.items() if name != "COMSPEC"}
        env["TEXTWIN_DRIVES"] = f"C={drive_c}"
        with TmuxSession([os.path.join(self.prefix, "bin", "installer")], cwd=package,
                         env=env) as session:
            session.wait_for("Enter Destination drive:")
            for question, keys in (("Enter Destination drive:", ("c", "Enter")),
                                   ("HIT ANY KEY", ("x",)),
                                   ("Default is install", ("1", "Enter")),
                                   ("Default Turbo C", ("1", "Enter")),
                                   ("Main path:", ("Enter",)),
                                   ("Path Correct Y/N ?", ("Y", "Enter")),
                                   ("Continue With", ("Y", "Enter"))):
                session.wait_for(question)
                session.send_keys(*keys)
            session.wait_for("is now", timeout=20)
            session.send_keys("x")
            self.assertEqual(session.wait_exit(), 0)
        self.assertIn("QUARVEL.H", os.listdir(os.path.join(drive_c, "TC", "INCLUDE")))
        self.assertIn("QUARVEL.LIB", os.listdir(os.path.join(drive_c, "TC", "LIB")))

    # The Debian package.

    def test_cpack_makes_a_debian_package_of_it_all_in_usr(self):
        output = self.scratch("deb")
        run([CPACK, "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
             "-B", output])
        packages = glob.glob(os.path.join(output, "*.deb"))
        self.assertEqual(len(packages), 1, os.listdir(output))
        listing = run(["dpkg-deb", "--contents", packages[0]])
        files = {line.split()[-1].removeprefix("./") for line in listing.splitlines()
                 if not line.startswith("d")}
        for name in PROGRAMS + MAN_PAGES + PACKAGE_FILES + LIBRARIES + HEADERS:
            self.assertIn("usr/" + name, files)
        self.assertEqual([name for name in files if not name.startswith("usr/")], [])
        for name in PRIVATE_HEADERS:
            self.assertNotIn("usr/" + name, files)
        depends = run(["dpkg-deb", "--field", packages[0], "Depends"])
        for package in ("unzip", "libc6", "libstdc++6"):
            self.assertIn(package, depends)


if __name__ == "__main__":
    unittest.main()
