/* The showcase's menus and messages, drawn by the library: each in a window slot of its
 * own, a menu's lines from its templates in MENUTEMP.DAT. */
#include "showcase.h"

#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "windows/menu_templates.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <stdio.h>
#include <string.h>

enum {
    MENU_FG = 0, /* black on light grey, the bar black on cyan */
    MENU_BG = 7,
    BAR_ATTRIBUTE = 0x30,
    LINE_SIZE = 81
};

int is_character(uint16_t key, int named) {
    return (key & 0xff) == (named & 0xff);
}

int is_scan(uint16_t key, int named) {
    const int character = key & 0xff;
    return (character == 0 || character == 0xe0) && key >> 8 == named >> 8;
}

/* The window of a framed box with the shadow all the showcase's boxes have. */
static int16_t open_box(int16_t slot, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return open_window(slot, left, top, right, bottom, 1, 1, MENU_FG, MENU_BG, 3, 8, 0, 0, ' ');
}

int16_t store_menu(const showcase_menu *menu) {
    int16_t i;
    for (i = 0; i < menu->count; ++i) {
        char line[LINE_SIZE];
        int16_t result;
        /* Padded to the window's inner width, so that the bar spans it. */
        snprintf(line, sizeof line, "%-*s", menu->width - 2, menu->entries[i]);
        result = put_menu((int16_t)(menu->first_template + i), 1, line);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

static void show_menu_line(const showcase_menu *menu, int16_t i, int in_bar) {
    con_set_attribute(in_bar ? BAR_ATTRIBUTE : MENU_FG + 16 * MENU_BG);
    show_menu((int16_t)(menu->first_template + i), 2, (int16_t)(2 + i));
    con_set_attribute(MENU_FG + 16 * MENU_BG);
}

int16_t open_menu(const showcase_menu *menu, int16_t chosen) {
    int16_t i;
    const int16_t result =
        open_box(menu->slot, menu->left, menu->top, (int16_t)(menu->left + menu->width - 1),
                 (int16_t)(menu->top + menu->count + 1));
    if (result != 0) {
        return result;
    }
    print_at(3, 1, " %s ", menu->title);
    for (i = 0; i < menu->count; ++i) {
        show_menu_line(menu, i, i == chosen);
    }
    return 0;
}

int16_t choose_in_menu(const showcase_menu *menu, int16_t chosen) {
    for (;;) {
        const uint16_t key = kb_read_key();
        int16_t next = chosen;
        const int digit = (key & 0xff) - '0';
        if (is_character(key, KB_ENTER)) {
            return chosen;
        }
        if (is_character(key, KB_ESC)) {
            return MENU_LEFT;
        }
        if (is_scan(key, KB_UP)) {
            next = (int16_t)(chosen == 0 ? menu->count - 1 : chosen - 1);
        } else if (is_scan(key, KB_DOWN)) {
            next = (int16_t)(chosen == menu->count - 1 ? 0 : chosen + 1);
        } else if (digit >= 1 && digit <= menu->count) {
            next = (int16_t)(digit - 1);
        }
        if (next != chosen) {
            show_menu_line(menu, chosen, 0);
            show_menu_line(menu, next, 1);
            chosen = next;
        }
    }
}

void show_message(int16_t slot, const char *title, const char *const *lines, int16_t count) {
    static const char key_line[] = "Press any key to go back.";
    size_t widest = strlen(key_line);
    int16_t width, height, left, top, i;
    for (i = 0; i < count; ++i) {
        const size_t length = strlen(lines[i]);
        widest = length > widest ? length : widest;
    }
    /* Two columns of margin on the left, one on the right, inside the frame; the shadow
     * needs two more. */
    width = (int16_t)(widest + 4 > CON_COLUMNS - 2 ? CON_COLUMNS - 2 : widest + 4);
    height = (int16_t)(count + 4);
    left = (int16_t)((CON_COLUMNS - width) / 2 + 1);
    top = (int16_t)((CON_ROWS - height) / 2 + 1);
    if (open_box(slot, left, top, (int16_t)(left + width - 1), (int16_t)(top + height - 1)) != 0) {
        return;
    }
    print_at(3, 1, " %s ", title);
    for (i = 0; i < count; ++i) {
        print_at(3, (int16_t)(2 + i), "%.*s", width - 4, lines[i]);
    }
    print_at(3, (int16_t)(count + 3), "%s", key_line);
    kb_read_key();
    close_window(slot);
}
