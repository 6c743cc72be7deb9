/* Plays a music file (SAMPLE.MUS unless one is named) through the speaker, whose device
 * TEXTWIN_SOUND chooses, until its end or a key, and prints what play_music_file returned:
 * 0 at the end, the key's code, or the error number. */
#include "platform/dos/program_flags.h"
#include "platform/pc/console.h"
#include "utilities/sound.h"

static const char usage[] =
    "Usage: play_music [FILE]\n"
    "Plays a music file of the textwin library (SAMPLE.MUS unless FILE names one)\n"
    "through the PC speaker until its end or a key, and prints what play_music_file\n"
    "returned: 0 at the end, the key's code, or the error number.\n"
    "\n"
    "Settings (environment):\n"
    "  TEXTWIN_DRIVES  the DOS drives, as \"C=/home/u/dos;D=/media/usb\"; by default\n"
    "                  C: is the directory play_music is started in\n"
    "  TEXTWIN_SOUND   the speaker's device\n"
    "\n"
    "Exit status: 0; 1 when a TEXTWIN_ setting cannot be read.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

int main(int argc, char **argv) {
    const int flag_status = answer_program_flags(argc, argv, "play_music", usage);
    if (flag_status >= 0) {
        return flag_status;
    }
    con_printf("%d\r\n", play_music_file(0, argc > 1 ? argv[1] : "SAMPLE.MUS"));
    return 0;
}
