"""Where the end-to-end tests find what the build made: the programs, the test programs and
the sample package. CTest names the build tree's folders in TEXTWIN_BIN, TEXTWIN_TESTS and
TEXTWIN_SAMPLE; a module run by hand takes those of build/ beside the sources."""

import os

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "../.."))
BUILD = os.path.join(SOURCE, "build")
BIN = os.environ.get("TEXTWIN_BIN", os.path.join(BUILD, "bin"))
TESTS = os.environ.get("TEXTWIN_TESTS", os.path.join(BUILD, "tests"))
SAMPLE = os.environ.get("TEXTWIN_SAMPLE", os.path.join(BUILD, "sample", "quarvel"))
# The sample's own folder: the package's beside its music and fonts.
SAMPLE_DIR = os.path.dirname(SAMPLE)

INSTALLER = os.path.join(BIN, "installer")
FONTLOAD = os.path.join(BIN, "fontload")
FORM_DEMO = os.path.join(BIN, "form_demo")
SHOWCASE = os.path.join(BIN, "showcase")
PLAYER = os.path.join(BIN, "play_music")
KEY_ECHO = os.path.join(TESTS, "key_echo")

# The window library's swap files, in the directory a program starts in.
SWAP_FILES = ("WIN.DAT", "MENUTEMP.DAT", "SCREEN.DAT")
