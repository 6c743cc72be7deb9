/* The utilities' public headers and the printer service they print through are plain C: this
 * file compiles them as C. */
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "utilities/file_utilities.h"
#include "utilities/print_page.h"
#include "utilities/sound.h"
#include "utilities/text_viewer.h"

int16_t (*const c_page_box)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t) = page_box;
int16_t (*const c_page_print_at)(int16_t, int16_t, const char *, ...) = page_print_at;
int16_t (*const c_read_page)(int16_t, const char *) = read_page;
void (*const c_get_page)(void *) = get_page;
int16_t (*const c_print_char)(int16_t) = print_char;
uint8_t (*const c_printer_status)(int16_t) = printer_status;
int16_t (*const c_copy_file)(const char *, const char *) = copy_file;
int16_t (*const c_view_file)(const char *, int16_t) = view_file;
const int16_t c_window_too_small = VIEW_WINDOW_TOO_SMALL;
int16_t (*const c_play_chord)(int16_t, int16_t, const char *) = play_chord;
int16_t (*const c_play_music_file)(int16_t, const char *) = play_music_file;
void (*const c_speaker_tone)(uint16_t) = speaker_tone;
