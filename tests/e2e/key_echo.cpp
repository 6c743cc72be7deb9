// A small program on the window library for the terminal tests: it draws a shadowed
// window and shows the BIOS code and shift flags of each key it reads, numbered, until q;
// f ends it with a failure, its message at the cursor.
// c also runs "cls" (or the command line given as the argument) through the command
// interpreter, so that the terminal is handed to a child and taken back. Before all that it writes
// "started" where the terminal's cursor was. Exit status 0.
#include "platform/dos/dos.h"
#include "platform/dos/program_flags.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

namespace {

const char usage[] =
    "Usage: key_echo [COMMAND]\n"
    "Draws a shadowed window and shows the BIOS code and shift flags of each key it\n"
    "reads, numbered, until q; c runs COMMAND (\"cls\" when none is given) through the\n"
    "command interpreter first; f fails. A test program of the terminal front end.\n"
    "\n"
    "Settings (environment):\n"
    "  TEXTWIN_DRIVES  the DOS drives, as \"C=/home/u/dos;D=/media/usb\"; by default\n"
    "                  C: is the directory key_echo is started in\n"
    "  COMSPEC         the command interpreter; by default textwin-command beside it\n"
    "\n"
    "Exit status: 0; 1 after f, or when the library cannot start or a TEXTWIN_\n"
    "setting cannot be read.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

} // namespace

int main(int argc, char **argv) {
    if (const int status = answer_program_flags(argc, argv, "key_echo", usage); status >= 0) {
        return status;
    }
    const char *command = argc > 1 ? argv[1] : "cls";
    con_printf("started"); // at the cursor as the terminal had it
    init_window(0, 0, 0, "C", 1);
    draw_window(10, 5, 70, 15, 2, 1, 14, 1, 3, 8, 0, 0, ' ');
    print_at(3, 2, "Key echo: the BIOS code of each key; q ends.");
    print_at(3, 4, "Ready.");
    for (int count = 1;; ++count) {
        const uint16_t code = kb_read_key();
        const uint8_t flags = kb_shift_flags();
        const int status = (code & 0xFF) == 'c' ? dos_run_command(command) : 0;
        print_at(3, 4, "Key %d: %04X flags %02X.   ", count, code, flags);
        if ((code & 0xFF) == 'c') {
            print_at(3, 5, "%s: status %d.", command, status);
        }
        if ((code & 0xFF) == 'q') {
            break;
        }
        if ((code & 0xFF) == 'f') {
            print_at(3, 6, "Failed after key %d.", count);
            dos_exit(1);
        }
    }
    end_window();
    dos_exit(0);
}
