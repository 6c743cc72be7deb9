/* The viewer page: a choice of wrapping or cutting long lines, then the text viewer on the
 * file in a framed window that fills the screen. Esc in the viewer goes back to the
 * choice, Esc there to the main menu. */
#include "showcase.h"

#include "utilities/text_viewer.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <stdio.h>

enum { MESSAGE_SIZE = 80 };

static const char *const view_entries[] = {" 1  Wrap long lines", " 2  Cut long lines"};

static const showcase_menu view_menu = {
    "View a file", view_entries, 2, VIEW_MENU_TEMPLATES, PAGE_SLOT, 28, 10, 26,
};

/* What a failed read of the file means, in words. */
static const char *read_failure(int16_t result) {
    switch (result) {
    case 2:
        return "there is no such file";
    case 3:
        return "there is no such directory";
    case 5:
        return "access denied (a directory, or a read-only file)";
    default:
        return "it cannot be read";
    }
}

static void view(const char *file_name, int16_t mode) {
    int16_t result;
    open_window(PAGE_WINDOW_SLOT, 1, 1, 80, 25, 2, 0, 15, 1, 1, 0, 0, 0, ' ');
    print_at(3, 1, " %.50s, %s ", file_name, mode == 1 ? "long lines wrapped" : "long lines cut");
    print_at(44, 25, " PgDn, PgUp: turn pages   Esc: back ");
    result = view_file(file_name, mode);
    if (result != 0) {
        char first[MESSAGE_SIZE], second[MESSAGE_SIZE];
        const char *lines[] = {first, second};
        snprintf(first, sizeof first, "%.50s cannot be shown:", file_name);
        snprintf(second, sizeof second, "%s (DOS error %d).", read_failure(result), result);
        show_message(TOP_SLOT, "View a file", lines, 2);
    }
    close_window(PAGE_WINDOW_SLOT);
}

void show_viewer_page(const char *file_name) {
    int16_t chosen = 0;
    open_menu(&view_menu, chosen);
    for (;;) {
        chosen = choose_in_menu(&view_menu, chosen);
        if (chosen == MENU_LEFT) {
            break;
        }
        /* Mode 1 wraps, mode 0 cuts. */
        view(file_name, chosen == 0 ? 1 : 0);
    }
    close_window(PAGE_SLOT);
}

int16_t store_viewer_menu(void) {
    return store_menu(&view_menu);
}
