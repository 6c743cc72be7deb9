"""The library as its users get it: the build installed into a prefix of the test's own by
README's own commands, the example project examples/hello built out of the tree against it
(find_package, pkg-config and add_subdirectory) and run in tmux, the installed programs,
and the Debian packages, as Debian expects them (lintian finds nothing to say), unpacked
into a throwaway root and built against: the examples build on them, a program on them
prints a page through a private cupsd and plays a note through an ALSA configuration of
the test's own, and nothing built or packed links libcups or libasound."""

import glob
import gzip
import os
import re
import shutil
import subprocess
import struct
import tempfile
import unittest

from tests.support.private_cupsd import PrivateCupsd
from tests.support.sample_drive import lay_out_drive_c
from tests.support.tmux_session import TmuxSession
from tests.support.wav_measure import frequency

BUILD = os.environ["TEXTWIN_BUILD"]
SOURCE = os.environ["TEXTWIN_SOURCE"]
SAMPLE = os.environ["TEXTWIN_SAMPLE"]
CMAKE = os.environ["TEXTWIN_CMAKE"]
CPACK = os.environ["TEXTWIN_CPACK"]
LIBDIR = os.environ["TEXTWIN_LIBDIR"]
EXAMPLES = os.path.join(SOURCE, "examples")
EXAMPLE = os.path.join(EXAMPLES, "hello")
SWAP_FILES = ("WIN.DAT", "MENUTEMP.DAT", "SCREEN.DAT")

# What the package holds, below its prefix.
PROGRAMS = ["bin/installer", "bin/fontload", "bin/textwin-command"]
MAN_PAGES = ["share/man/man1/installer.1", "share/man/man1/fontload.1",
             "share/man/man1/textwin-command.1"]
FONTS = ["share/textwin/cp437.fnt"]
# The library's manual pages: a page of its own for a family, a link for each other name.
LIBRARY_MAN_PAGES = ["share/man/man3/init_window.3", "share/man/man3/end_window.3",
                     "share/man/man3/draw_window.3", "share/man/man3/edit_line.3",
                     "share/man/man3/dos_run_command.3", "share/man/man3/dos_fclose.3"]
PACKAGE_FILES = [f"{LIBDIR}/cmake/textwin/textwinConfig.cmake",
                 f"{LIBDIR}/cmake/textwin/textwinConfigVersion.cmake",
                 f"{LIBDIR}/cmake/textwin/textwinTargets.cmake", f"{LIBDIR}/pkgconfig/textwin.pc"]
LIBRARIES = [f"{LIBDIR}/libtextwin_{name}.a"
             for name in ("platform", "platform_terminal", "windows", "fields", "utilities")]
HEADERS = ["include/textwin/windows/window_core.h", "include/textwin/windows/window_drawing.h",
           "include/textwin/fields/line_editor.h", "include/textwin/utilities/file_utilities.h",
           "include/textwin/platform/pc/keyboard.h"]
# Headers that only the library's own code and its tests use.
PRIVATE_HEADERS = ["include/textwin/platform/pc/front_end.h", "include/textwin/platform/headless/headless.h",
                   "include/textwin/windows/text_lines.h"]

# The Debian packages: what a user runs, what a program is built with, the debug information.
DEBIAN_PACKAGES = ["textwin", "textwin-dev", "textwin-dbgsym"]
DEP5_FORMAT = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"

# The example's window: the frame from (10, 5), its text from the window's (3, 3).
HELLO_TEXT = "Hello from a shadowed window"
HELLO_COLUMN, HELLO_ROW = 12, 7
HELLO_ATTRIBUTE = 0x1E  # yellow on blue

# The program that uses the devices: its page and its note (C sharp, 200 ms).
PRINT_AND_PLAY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "print_and_play.c")
PRINTED_LINE = b"A page printed from the package"
NOTE_HERTZ, NOTE_SAMPLES = 554, 200 * 44100 // 1000

# The host libraries loaded when a device is first used, and their Debian packages.
DEVICE_LIBRARIES = {"libcups.so": ("libcups2", "libcups2-dev"),
                    "libasound.so": ("libasound2", "libasound2-dev")}
# The library loaded when the window front end is chosen, and its Debian packages.
WINDOW_LIBRARIES = {"libSDL2-2.0.so": ("libsdl2-2.0-0", "libsdl2-dev")}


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


def readme_install_commands():
    """The commands README gives to install the library, in its order: the build of all
    that installs, then the install into ~/.local."""
    with open(os.path.join(SOURCE, "README.md")) as f:
        lines = [line.split("#")[0].split() for line in f if line.startswith("    cmake --")]
    commands = [words for words in lines if words[:2] == ["cmake", "--build"] or
                words[:2] == ["cmake", "--install"]]
    build = commands.index(["cmake", "--build", "build"])
    install = commands.index(["cmake", "--install", "build", "--prefix", "~/.local"])
    assert build < install, "README builds everything before it installs"
    return [commands[build], commands[install]]


def device_libraries_linked(program):
    """Which of libcups, libasound and SDL 2 the program links, as ldd tells it."""
    linked = run(["ldd", program])
    return sorted(library for library in {**DEVICE_LIBRARIES, **WINDOW_LIBRARIES}
                  if library in linked)


def device_libraries_opened(link_output):
    """Which of libcups and libasound a link traced by the linker (-Wl,--trace) opened."""
    return sorted(library.removesuffix(".so") for library in DEVICE_LIBRARIES
                  if library.removesuffix(".so") in link_output)


def sounding(samples):
    """The samples from the first that is not 0 to the last."""
    heard = [i for i, sample in enumerate(samples) if sample != 0]
    return samples[heard[0]:heard[-1] + 1] if heard else ()


def field(package, name):
    return run(["dpkg-deb", "--field", package, name]).strip()


def package_names(text):
    """The package names of a Depends or Recommends field, without versions."""
    return {re.sub(r"\s*\(.*\)", "", part).strip() for part in text.split(",") if part.strip()}


class package_test(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="textwin-package-")
        cls.prefix = os.path.join(cls.root, "prefix")
        for command in readme_install_commands():
            run([CMAKE if word == "cmake" else BUILD if word == "build" else
                 cls.prefix if word == "~/.local" else word for word in command])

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
        """Builds the project; the program and what the build wrote."""
        build = os.path.join(project, "build")
        run([CMAKE, "-S", project, "-B", build, *compilers(), *settings])
        output = run([CMAKE, "--build", build, "-j", "2"])
        return os.path.join(build, "hello"), output

    # The installed tree.

    def test_the_prefix_holds_programs_libraries_headers_package_files_and_man_pages(self):
        for name in PROGRAMS + MAN_PAGES + PACKAGE_FILES + LIBRARIES + HEADERS + FONTS:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, name)), name)
        for name in LIBRARY_MAN_PAGES:
            self.assertTrue(os.path.exists(os.path.join(self.prefix, name)), name)
        for name in PROGRAMS:
            self.assertTrue(os.access(os.path.join(self.prefix, name), os.X_OK), name)
        for name in PRIVATE_HEADERS:
            self.assertFalse(os.path.exists(os.path.join(self.prefix, name)), name)

    def test_every_installed_header_compiles_alone_as_c_without_cups_or_alsa(self):
        include = os.path.join(self.prefix, "include", "textwin")
        headers = sorted(glob.glob(os.path.join(include, "**", "*.h"), recursive=True))
        self.assertTrue(headers)
        compiler = os.environ.get("TEXTWIN_CMAKE_C_COMPILER") or "cc"
        for header in headers:
            name = os.path.relpath(header, include)
            with self.subTest(header=name):
                # -H names every header the compiler reads.
                read = run([compiler, "-std=c11", "-Wall", "-Werror", "-fsyntax-only", "-H",
                            "-I", include, "-x", "c", "-"], input=f'#include "{name}"\n')
                self.assertEqual(re.findall(r"\S+/(?:cups|alsa)/\S+", read), [])

    def test_pkg_config_names_the_archives_in_layers_and_no_mangled_name(self):
        with open(os.path.join(self.prefix, LIBDIR, "pkgconfig", "textwin.pc")) as file:
            libs = next(line for line in file if line.startswith("Libs:"))
        self.assertNotIn("--start-group", libs)
        self.assertNotIn("_Z", libs, "a mangled C++ name")
        archives = [flag.removeprefix("-ltextwin_") for flag in libs.split()
                    if flag.startswith("-ltextwin_")]
        # Each archive before those it builds on.
        for above, below in (("utilities", "windows"), ("windows", "platform"),
                             ("fields", "platform"), ("platform_terminal", "platform")):
            self.assertLess(archives.index(above), archives.index(below), libs)

    def test_every_public_function_has_a_manual_page(self):
        include = os.path.join(self.prefix, "include", "textwin")
        man3 = os.path.join(self.prefix, "share", "man", "man3")
        compiler = os.environ.get("TEXTWIN_CMAKE_C_COMPILER") or "cc"
        functions = set()
        for header in glob.glob(os.path.join(include, "**", "*.h"), recursive=True):
            prototypes = os.path.join(self.root, "prototypes.txt")
            run([compiler, "-std=c11", "-fsyntax-only", "-aux-info", prototypes, "-I", include,
                 "-x", "c", "-"], input=f'#include "{os.path.relpath(header, include)}"\n')
            with open(prototypes) as f:
                functions |= {re.search(r"\*/.*?(\w+) \(", line).group(1) for line in f
                              if line.startswith(f"/* {include}/")}
        pages = {name.removesuffix(".3") for name in os.listdir(man3)}
        self.assertIn("init_window", functions)
        self.assertEqual(sorted(functions - pages), [], "functions without a manual page")
        for name in sorted(pages):
            with self.subTest(page=name), open(os.path.join(man3, name + ".3")) as f:
                first = f.readline()
            if first.startswith(".so "):
                self.assertTrue(os.path.isfile(os.path.join(self.prefix, "share", "man",
                                                            first.split()[1])), first)

    # The example project, built three ways.

    def test_the_example_builds_with_find_package_and_runs(self):
        project = self.example_copy("find_package")
        self.check_hello(self.build_with_cmake(project, f"-DCMAKE_PREFIX_PATH={self.prefix}")[0])

    def test_the_example_builds_with_pkg_config_and_runs(self):
        project = self.example_copy("pkg_config")
        env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(self.prefix, LIBDIR, "pkgconfig"))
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
        self.check_hello(self.build_with_cmake(project)[0])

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

    def test_the_interpreter_is_found_by_its_name_from_a_shell(self):
        env = dict(os.environ, PATH=os.path.join(self.prefix, "bin") + ":" + os.environ["PATH"])
        self.assertEqual(run(["sh", "-c", "textwin-command /c echo found by name"], env=env),
                         "found by name\n")

    # The Debian packages.

    def debian_packages(self):
        """textwin, textwin-dev and textwin-dbgsym, made by CPack once for the tests that
        need them."""
        if not hasattr(type(self), "packages"):
            output = self.scratch("deb")
            run([CPACK, "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                 "-B", output])
            found = {field(path, "Package"): path for path in glob.glob(os.path.join(output, "*.deb"))}
            self.assertEqual(sorted(found), sorted(DEBIAN_PACKAGES), os.listdir(output))
            type(self).packages = found
        return type(self).packages

    def contents(self, package):
        listing = run(["dpkg-deb", "--contents", package])
        return {line.split()[5].removeprefix("./") for line in listing.splitlines()
                if not line.startswith("d")}

    def test_the_programs_the_development_files_and_the_debug_information_are_three_packages(self):
        packages = self.debian_packages()
        runtime, dev, debug = (self.contents(packages[name]) for name in DEBIAN_PACKAGES)
        # Debian keeps its manual pages compressed.
        for name in PROGRAMS + [page + ".gz" for page in MAN_PAGES] + FONTS:
            self.assertIn("usr/" + name, runtime)
            self.assertNotIn("usr/" + name, dev)
        for name in (PACKAGE_FILES + LIBRARIES + HEADERS +
                     [page + ".gz" for page in LIBRARY_MAN_PAGES]):
            self.assertIn("usr/" + name, dev)
            self.assertNotIn("usr/" + name, runtime)
        self.assertEqual(sorted(name for name in debug if not name.startswith("usr/share/")),
                         sorted(f"usr/{path}" for path in self.debug_files().values()))
        # A page of another name is a link to its family's page.
        for name in LIBRARY_MAN_PAGES:
            self.assertTrue(os.path.isfile(os.path.join(self.unpacked_packages(), name + ".gz")),
                            name)
        for files in (runtime, dev, debug):
            self.assertEqual([name for name in files if not name.startswith("usr/")], [])
            for name in PRIVATE_HEADERS:
                self.assertNotIn("usr/" + name, files)

    def test_lintian_finds_no_error_and_no_warning(self):
        result = subprocess.run(["lintian", "--tag-display-limit", "0",
                                 *sorted(self.debian_packages().values())],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        said = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(said, [], result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_package_has_a_machine_readable_copyright_and_its_changelog(self):
        for name, package in sorted(self.debian_packages().items()):
            with self.subTest(package=name):
                doc = os.path.join(self.unpacked_packages(), "share", "doc", name)
                with open(os.path.join(doc, "copyright")) as f:
                    self.assertEqual(f.readline(), DEP5_FORMAT)
                with gzip.open(os.path.join(doc, "changelog.Debian.gz"), "rt") as f:
                    newest = f.readline()
                # The newest entry is this version's.
                self.assertTrue(newest.startswith(f"textwin ({field(package, 'Version')}) "),
                                newest)

    def debug_files(self):
        """Each packed program's debug file, below usr, as its build id names it."""
        files = {}
        for name in PROGRAMS:
            notes = run(["readelf", "--notes", os.path.join(self.unpacked_packages(), name)])
            build_id = re.search(r"Build ID: ([0-9a-f]+)", notes).group(1)
            files[name] = f"lib/debug/.build-id/{build_id[:2]}/{build_id[2:]}.debug"
        return files

    def test_the_packed_programs_and_archives_are_stripped_and_the_debug_information_found(self):
        usr = self.unpacked_packages()
        for name, debug in sorted(self.debug_files().items()):
            with self.subTest(program=name):
                program = os.path.join(usr, name)
                sections = run(["readelf", "--section-headers", "--wide", program])
                self.assertNotIn(".debug_info", sections)
                self.assertNotIn(".symtab", sections)
                # The link is the file's name and its checksum, which need not be text.
                self.assertIn(os.path.basename(debug),
                              run(["readelf", "--string-dump=.gnu_debuglink", program],
                                  errors="replace"))
                # The debug file has what the program lost, for the very same build.
                debug = os.path.join(usr, debug)
                self.assertIn(".debug_info", run(["readelf", "--section-headers", debug]))
                self.assertEqual(run(["readelf", "--notes", debug]).split("Build ID:")[1:2],
                                 run(["readelf", "--notes", program]).split("Build ID:")[1:2])
        for name in LIBRARIES:
            with self.subTest(archive=name):
                sections = run(["readelf", "--section-headers", "--wide",
                                os.path.join(usr, name)])
                self.assertIn(".text", sections)
                self.assertNotIn(".debug_", sections)

    def unpacked_packages(self):
        """The packages unpacked into a throwaway root, once: its usr directory."""
        if not hasattr(type(self), "debian_usr"):
            root = self.scratch("debian_root")
            for package in self.debian_packages().values():
                run(["dpkg-deb", "-x", package, root])
            type(self).debian_usr = os.path.join(root, "usr")
        return type(self).debian_usr

    def unpacked_pkg_config(self):
        """The environment in which pkg-config finds the unpacked textwin.pc."""
        return dict(os.environ,
                    PKG_CONFIG_PATH=os.path.join(self.unpacked_packages(), LIBDIR, "pkgconfig"))

    def test_each_package_recommends_cups_and_alsa_suggests_sdl_and_depends_on_none(self):
        packages = self.debian_packages()
        runtime_depends = package_names(field(packages["textwin"], "Depends"))
        self.assertLessEqual({"unzip", "libc6", "libtinfo6"}, runtime_depends)
        # The programs carry the C++ run-time in themselves, for a quicker start.
        self.assertNotIn("libstdc++6", runtime_depends)
        version = field(packages["textwin"], "Version")
        for name in ("textwin-dev", "textwin-dbgsym"):
            self.assertIn(f"textwin (= {version})", field(packages[name], "Depends"))
        # Loaded when first used, and built against without their development files.
        for name in ("textwin", "textwin-dev"):
            package = packages[name]
            depends = package_names(field(package, "Depends"))
            wanted = [("Recommends", DEVICE_LIBRARIES), ("Suggests", WINDOW_LIBRARIES)]
            for kind, libraries in wanted:
                named = package_names(field(package, kind))
                for library, dev in sorted(libraries.values()):
                    with self.subTest(package=name, library=library):
                        self.assertIn(library, named)
                        self.assertNotIn(library, depends)
                        self.assertNotIn(dev, depends)

    def test_no_packed_program_links_cups_alsa_or_sdl(self):
        for name in PROGRAMS:
            with self.subTest(program=name):
                self.assertEqual(
                    device_libraries_linked(os.path.join(self.unpacked_packages(), name)), [])

    def test_hello_builds_against_both_packages_unpacked_into_a_throwaway_root(self):
        # Each build's link is traced: the linker opens neither libcups nor libasound, so
        # that neither one's development files are needed.
        project = self.example_copy("debian_find_package")
        program, output = self.build_with_cmake(
            project, f"-DCMAKE_PREFIX_PATH={self.unpacked_packages()}",
            "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--trace")
        self.assertIn("libtextwin_windows.a", output)
        self.assertEqual(device_libraries_opened(output), [])
        self.check_hello(program)
        project = self.example_copy("debian_pkg_config")
        compiler = os.environ.get("TEXTWIN_CMAKE_C_COMPILER")
        output = run(["make", "-C", project, "LDFLAGS=-Wl,--trace"] +
                     ([f"CC={compiler}"] if compiler else []), env=self.unpacked_pkg_config())
        self.assertIn("libtextwin_windows.a", output)
        self.assertEqual(device_libraries_opened(output), [])
        self.check_hello(os.path.join(project, "hello"))

    def test_the_examples_build_against_the_unpacked_packages_and_run(self):
        build = os.path.join(self.scratch("debian_examples"), "build")
        run([CMAKE, "-S", EXAMPLES, "-B", build, *compilers(),
             f"-DCMAKE_PREFIX_PATH={self.unpacked_packages()}"])
        run([CMAKE, "--build", build, "-j", "2"])
        self.assertTrue(run([os.path.join(build, "showcase"), "--version"]).startswith(
            "showcase (textwin) "))
        directory = self.scratch("run")
        with TmuxSession([os.path.join(build, "form_demo")], cwd=directory) as session:
            session.wait_for("Member (Y/N):")
            session.send_keys("Escape")
            self.assertEqual(session.wait_exit(), 1)
            self.assertEqual(session.text().strip(), "Form left with Esc; nothing taken.")
        self.assertEqual(os.listdir(directory), [])

    def test_a_program_on_the_packages_prints_through_cupsd_and_sounds_through_alsa(self):
        directory = self.scratch("print_and_play")
        program = os.path.join(directory, "print_and_play")
        compiler = os.environ.get("TEXTWIN_CMAKE_C_COMPILER") or "cc"
        flags = run(["pkg-config", "--cflags", "--libs", "textwin"],
                    env=self.unpacked_pkg_config()).split()
        run([compiler, "-o", program, PRINT_AND_PLAY, *flags])
        self.assertEqual(device_libraries_linked(program), [])
        # ALSA's default device writes what it is given into a file, as fast as it comes.
        capture = os.path.join(directory, "note.raw")
        alsa_configuration = os.path.join(directory, "asound.conf")
        with open(alsa_configuration, "w") as f:
            f.write(f'pcm.!default {{\n  type file\n  slave.pcm {{ type null }}\n'
                    f'  file "{capture}"\n  format "raw"\n}}\n')
        run_directory = self.scratch("run")
        with PrivateCupsd("office") as cupsd:
            env = dict(os.environ, CUPS_SERVER=cupsd.socket, TEXTWIN_PRINTERS="1=cups:office",
                       TEXTWIN_SOUND="alsa", ALSA_CONFIG_PATH=alsa_configuration)
            with TmuxSession([program], cwd=run_directory, env=env) as session:
                self.assertEqual(session.wait_exit(), 0, session.text() + cupsd.log())
            documents = cupsd.documents()
        self.assertEqual(os.listdir(run_directory), [])

        # A carriage return, then 60 lines of 80 characters, each ended by LF and CR.
        lines = [PRINTED_LINE] + [b""] * 59
        self.assertEqual(documents, [b"\r" + b"".join(line.ljust(80) + b"\n\r" for line in lines)])
        with open(capture, "rb") as f:
            raw = f.read()
        note = sounding(struct.unpack(f"<{len(raw) // 2}h", raw))
        self.assertAlmostEqual(len(note), NOTE_SAMPLES, delta=1)
        self.assertAlmostEqual(frequency(note), NOTE_HERTZ, delta=NOTE_HERTZ * 0.005)


if __name__ == "__main__":
    unittest.main()
