/* The music page: a music file named in a field, the sample piece unless the user types
 * another, played through the speaker that TEXTWIN_SOUND chooses until its end or a key,
 * and then what ended it: the end, the key's code, or why the file cannot be played. */
#include "examples/showcase.h"

#include "fields/line_editor.h"
#include "platform/pc/console.h"
#include "utilities/sound.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    NAME_WIDTH = 44,
    FIELD_COLUMN = 16,
    FIELD_ROW = 3,
    LINE_SIZE = 80,
    FIELD_ATTRIBUTE = 0x70, /* black on light grey, in a window white on magenta */
    WINDOW_FG = 15,
    WINDOW_BG = 5,
    /* Every key of the terminal comes with a scan code, and the rare one without (a code
     * page 437 character above 127) still has a character of 128 or more; DOS error numbers
     * and critical-error codes lie below. */
    FIRST_KEY_CODE = 128
};

static const char field_template[] = "                                            ";
static const char field_mask[] = "********************************************";

/* The sample piece, where the build puts it, as a DOS path from the project's folder. */
static char music_name[NAME_WIDTH + 1] = SHOWCASE_SAMPLE_MUSIC;

static void draw_music_window(void) {
    const char *sound = getenv("TEXTWIN_SOUND");
    open_window(PAGE_SLOT, 6, 6, 75, 16, 2, 1, WINDOW_FG, WINDOW_BG, 3, 8, 0, 0, ' ');
    print_at(3, 1, " Music ");
    print_at(3, FIELD_ROW, "Music file:");
    print_at(3, 5, "The speaker: TEXTWIN_SOUND=%.40s", sound && *sound ? sound : "auto");
    print_at(3, 7, "Enter: play the file   any key: stop it   Esc: back");
}

/* Whether the file opens as `play_music_file` opens it, for reading and writing, and
 * holds its tempo: so that what the piece returns afterwards is the end or a key. */
static int16_t check_music_file(void) {
    uint8_t tempo_bytes[2];
    return read_file(tempo_bytes, music_name, sizeof tempo_bytes, 0);
}

static void describe_failure(char *line, int16_t result) {
    switch (result) {
    case -1:
        snprintf(line, LINE_SIZE, "it ends before its tempo or inside an event (result -1).");
        break;
    case 2:
    case 3:
        snprintf(line, LINE_SIZE, "there is no such file (DOS error %d).", result);
        break;
    case 5:
        snprintf(line, LINE_SIZE, "access denied: a directory or a read-only file (DOS error 5).");
        break;
    default:
        snprintf(line, LINE_SIZE, "it cannot be read (DOS error %d).", result);
        break;
    }
}

static void play(void) {
    char first[LINE_SIZE], second[LINE_SIZE];
    const char *lines[] = {first, second};
    int16_t result = check_music_file();
    if (result == 0) {
        print_at(3, 9, "Playing; any key stops the music.");
        result = play_music_file(0, music_name);
        print_at(3, 9, "%-40s", "");
    }
    if (result == 0) {
        snprintf(first, sizeof first, "The piece played to its end (result 0).");
        show_message(PAGE_WINDOW_SLOT, "Music", lines, 1);
    } else if (result >= FIRST_KEY_CODE) {
        const unsigned code = (uint16_t)result;
        const unsigned character = code & 0xff;
        snprintf(first, sizeof first, "A key stopped it: key code %04Xh (%u),", code, code);
        if (character > 32 && character < 127) {
            snprintf(second, sizeof second, "scan code %02Xh, character '%c'.", code >> 8,
                     (char)character);
        } else {
            snprintf(second, sizeof second, "scan code %02Xh, character code %u.", code >> 8,
                     character);
        }
        show_message(PAGE_WINDOW_SLOT, "Music", lines, 2);
    } else {
        snprintf(first, sizeof first, "%.40s cannot be played:", music_name);
        describe_failure(second, result);
        show_message(PAGE_WINDOW_SLOT, "Music", lines, 2);
    }
}

void show_music_page(void) {
    draw_music_window();
    for (;;) {
        int16_t edited;
        cursor_on();
        con_set_attribute(FIELD_ATTRIBUTE);
        edited = edit_line(music_name, field_template, field_mask, FIELD_COLUMN, FIELD_ROW, 1, 1);
        con_set_attribute(WINDOW_FG + 16 * WINDOW_BG);
        cursor_off();
        if (edited != FIELD_ACCEPTED) {
            break;
        }
        play();
    }
    close_window(PAGE_SLOT);
}
