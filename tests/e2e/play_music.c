/* Plays a music file (SAMPLE.MUS unless one is named) through the speaker, whose device
 * TEXTWIN_SOUND chooses, until its end or a key, and prints what play_music_file returned:
 * 0 at the end, the key's code, or the error number. */
#include "platform/pc/console.h"
#include "utilities/sound.h"

int main(int argc, char **argv) {
    con_printf("%d\r\n", play_music_file(0, argc > 1 ? argv[1] : "SAMPLE.MUS"));
    return 0;
}
