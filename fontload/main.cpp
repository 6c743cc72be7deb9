// fontload FILE: loads the font file into the character generator; prints nothing when it
// succeeds. FILE is a DOS path, or a host file named as the shell completes it
// ("/usr/share/fonts/x.fnt", "fonts/x.fnt").
#include "fontload/fontload.h"

#include "platform/dos/dos.h"
#include "platform/dos/program_flags.h"

namespace {

// Starts the loader from the shell: flags are answered first, then the file argument is converted
// for the DOS calls, and the loader's result becomes the exit status. The text repeats values set
// in the loader, such as the 4096 bytes and the three seconds, so they have to change together.
const char usage[] =
    "Usage: fontload FONTFILE\n"
    "Loads a font of 256 characters of 16 scan lines into the character generator,\n"
    "whose glyphs replace those of characters 0 to 254. FONTFILE is a file of 4096\n"
    "bytes, character 0 first, one byte a scan line; or a console font as Linux ships\n"
    "it, PSF 1 or 2 of 8x16 glyphs, gzip-compressed or not\n"
    "(/usr/share/consolefonts/default8x16.psf.gz), placed by its Unicode table.\n"
    "On a Linux virtual console the console's font changes; in a terminal emulator or\n"
    "tmux there is no character generator and nothing changes.\n"
    "FONTFILE is a DOS path on the drives (CP437.FNT, C:\\FONTS\\CP850.FNT), or a host\n"
    "file named with a \"/\" (/usr/local/share/fonts/cp437.fnt, fonts/cp437.fnt)\n"
    "wherever it lies. A file that cannot be opened or read, or a PSF font of another\n"
    "size, gets a message on the screen for three seconds.\n"
    "\n"
    "Settings (environment):\n"
    "  TEXTWIN_DRIVES  the DOS drives, as \"C=/home/u/dos;D=/media/usb\"; by default\n"
    "                  C: is the directory fontload is started in\n"
    "  TEXTWIN_SCREEN  terminal (the default), or window: a desktop window drawn as\n"
    "                  the VGA draws text mode\n"
    "\n"
    "Exit status: 0 when the font was loaded; 1 when the file cannot be opened\n"
    "(missing, read-only or no file), is a PSF font of another size, or a TEXTWIN_\n"
    "setting cannot be read; the DOS error number when the file cannot be read; 8\n"
    "when memory runs out.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

} // namespace

int main(int argc, char **argv) {
    // Status 0 also ends the program here; only a negative one lets the run go on, hence the
    // comparison instead of a plain truth test.
    if (const int status = answer_program_flags(argc, argv, "fontload", usage); status >= 0) {
        return status;
    }
    if (argc > 1) {
        // The converted name replaces the argument itself, so fontload_main measures its name
        // buffer by this text and not by what was typed.
        argv[1] = dos_user_file(argv[1]);
    }
    // A failure arrives here only after its pop-up has been shown and the screen put back.
    dos_exit(fontload_main(argc, argv));
}
