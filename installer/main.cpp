/*
 * Hands the command line to the shared flag handler first and starts the installer only when that
 * handler leaves the run to it. The installer's return value then becomes the exit status of the
 * process.
 */
#include "installer/installer_main.h"
#include "platform/dos/dos.h"
#include "platform/dos/program_flags.h"

namespace {

// Besides the options, this states what callers rely on: only the drive letter comes from standard
// input, and status 0 means that the dialog ran, not that the run succeeded.
const char usage[] =
    "Usage: installer\n"
    "Installs or removes one package of QUARVEL 1.4, DORVANT 9.1, PELIM 2.2, TORNABE\n"
    "1.1 or MISKALDO 1.2 through a full-screen dialog on the 80x25 text screen.\n"
    "Start it in the package's directory (install.sys, install.scr and the\n"
    "archives): it asks for the destination drive, then for install or deinstall,\n"
    "the compiler and the directory, and unpacks the archives with unzip. Other\n"
    "arguments are ignored. The drive letter is read as a line of standard input\n"
    "(typed at the terminal, or piped: echo c | installer); every later key comes\n"
    "from the terminal itself.\n"
    "\n"
    "Settings (environment):\n"
    "  TEXTWIN_DRIVES  the DOS drives, as \"C=/home/u/dos;D=/media/usb\"; by default\n"
    "                  C: is the directory the installer is started in\n"
    "  TEXTWIN_SCREEN  terminal (the default), or window: a desktop window drawn as\n"
    "                  the VGA draws text mode\n"
    "  COMSPEC         the command interpreter; by default textwin-command beside it\n"
    "  PATH            where the interpreter finds unzip\n"
    "\n"
    "Answer N to \"Continue With Installation Y/N ?\" to leave with nothing changed;\n"
    "Ctrl-C ends it at any time, and no swap file stays behind.\n"
    "\n"
    "Exit status: 0 once the dialog ran (the screen tells whether the run\n"
    "succeeded); 1 when start-up fails (an invalid drive, install.sys missing, no\n"
    "memory, no room for the swap files) or a TEXTWIN_ setting cannot be read.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

} // namespace

int main(int argc, char **argv) {
    // A status of 0 or more means the flags settled the call, so no screen is started; a negative
    // one lets the installer run.
    if (const int status = answer_program_flags(argc, argv, "installer", usage); status >= 0) {
        return status;
    }
    // Ends through dos_exit, just as the start-up failures inside installer_main do.
    dos_exit(installer_main());
}
