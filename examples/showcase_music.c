/* The music page: a music file named in a field, the sample piece unless the user types
 * another, played through the speaker that TEXTWIN_SOUND chooses until its end or a key,
 * and then what ended it: the end, the key's code, or why the file cannot be played. The
 * page shows what the speaker really is (or why the setting could not be followed), and
 * its own keys on the bottom line. */
#include "showcase.h"

#include "fields/line_editor.h"
#include "platform/pc/console.h"
#include "platform/pc/speaker.h"
#include "utilities/sound.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <stdio.h>
#include <string.h>

enum {
    NAME_WIDTH = 44,
    FIELD_COLUMN = 16,
    FIELD_ROW = 3,
    LINE_SIZE = 80,
    FIELD_ATTRIBUTE = 0x70, /* black on light grey, in a window white on magenta */
    WINDOW_FG = 15,
    WINDOW_BG = 5,
    SPEAKER_ROW = 5,
    SPEAKER_FIRST_WIDTH = 53, /* behind "The speaker: " */
    SPEAKER_WIDTH = 66,       /* the line below */
    /* Every key of the terminal comes with a scan code, and the rare one without (a code
     * page 437 character above 127) still has a character of 128 or more; DOS error numbers
     * and critical-error codes lie below. */
    FIRST_KEY_CODE = 128,
    END_OF_FILE = -1
};

static const char field_template[] = "                                            ";
static const char field_mask[] = "********************************************";

/* The sample piece, where the build puts it, as a DOS path from the project's folder. */
static char music_name[NAME_WIDTH + 1] = SHOWCASE_SAMPLE_MUSIC;

/* The page's keys on the main window's bottom line, in a window of their own that puts the
 * main menu's keys back when it closes. */
static void open_key_line(void) {
    static const char keys[] = " Enter: play the file    any key: stop it    Esc: back ";
    open_window(TOP_SLOT, 2, 25, 79, 25, 5, 0, 15, 1, 1, 0, 0, 205, 205);
    print_at((int16_t)((78 - (int)(sizeof keys - 1)) / 2 + 1), 1, "%s", keys);
}

/* What the speaker is, over two lines where the words need them, broken at a blank. */
static void print_speaker(void) {
    const char *in_use = speaker_in_use();
    int first = (int)strlen(in_use);
    const char *rest;
    if (first > SPEAKER_FIRST_WIDTH) {
        first = SPEAKER_FIRST_WIDTH;
        while (first > 0 && in_use[first] != ' ') {
            --first;
        }
        if (first == 0) { /* one long word, a path: cut anywhere */
            first = SPEAKER_FIRST_WIDTH;
        }
    }
    rest = in_use + first + (in_use[first] == ' ');
    print_at(3, SPEAKER_ROW, "The speaker: %.*s", first, in_use);
    if (*rest != '\0') {
        print_at(3, SPEAKER_ROW + 1, "%.*s", SPEAKER_WIDTH, rest);
    }
}

static void draw_music_window(void) {
    open_window(PAGE_SLOT, 6, 6, 75, 16, 2, 1, WINDOW_FG, WINDOW_BG, 3, 8, 0, 0, ' ');
    print_at(3, 1, " Music ");
    print_at(3, FIELD_ROW, "Music file:");
    print_speaker();
}

/* Key codes are unsigned 16-bit codes in the result (F11, 8500h, is a negative result);
 * -1 is the end of the file inside an event. */
static int is_key_code(int16_t result) {
    return result != END_OF_FILE && (uint16_t)result >= FIRST_KEY_CODE;
}

/* Whether the file opens as `play_music_file` opens it, for reading and writing, and
 * holds its tempo: so that what the piece returns afterwards is the end or a key. */
static int16_t check_music_file(void) {
    uint8_t tempo_bytes[2];
    return read_file(tempo_bytes, music_name, sizeof tempo_bytes, 0);
}

static void describe_failure(char *line, int16_t result) {
    switch (result) {
    case END_OF_FILE:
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
    } else if (is_key_code(result)) {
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
    open_key_line();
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
    close_window(TOP_SLOT);
}
