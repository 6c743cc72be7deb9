/* The showcase: a tour of the library in a main window with a menu, one page for each of
 * its parts. Every page draws in window slots of its own above the main window and closes
 * them again, so that leaving a page puts back the screen it was opened over. */
#ifndef EXAMPLES_SHOWCASE_H
#define EXAMPLES_SHOWCASE_H

#include "platform/pc/key_names.h"

#include <stdint.h>

/* The WIN.DAT slots: each lies over the ones before it. */
enum {
    MAIN_WINDOW_SLOT = 1, /* the main window over the user's screen */
    MENU_SLOT = 2,        /* the main menu */
    PAGE_SLOT = 3,        /* a page's own window */
    PAGE_WINDOW_SLOT = 4, /* a window on a page */
    TOP_SLOT = 5,         /* a window over that one */
    HIGHEST_WINDOW_SLOT = TOP_SLOT
};

/* The MENUTEMP.DAT slots: one line of a menu each. */
enum {
    MAIN_MENU_TEMPLATES = 0, /* the five pages */
    VIEW_MENU_TEMPLATES = 5, /* wrap or cut */
    MENU_TEMPLATE_COUNT = 7
};

/* Keys as the BIOS gives them (platform/pc/key_names.h). A key that types the character of
 * `named`, a character or a named key: any key of character 13, Ctrl-M among them, counts
 * as Enter. */
int is_character(uint16_t key, int named);
/* A key without a character (an arrow, a function key) of the scan code of `named`. */
int is_scan(uint16_t key, int named);

/* A menu: a framed window in its own slot showing one menu template a line, the chosen
 * line in the bar's colours. The arrows or a line's digit choose, Enter opens, Esc goes
 * back. */
typedef struct showcase_menu {
    const char *title;
    const char *const *entries; /* each begins with its digit */
    int16_t count;
    int16_t first_template; /* the MENUTEMP.DAT slot of its first line */
    int16_t slot;           /* its WIN.DAT slot */
    int16_t left, top, width;
} showcase_menu;

enum { MENU_LEFT = -1 };

/* Stores the menu's lines as templates; returns 0 or the error of `put_menu`. */
int16_t store_menu(const showcase_menu *menu);
/* Opens the menu's window and shows its lines with `chosen` in the bar. */
int16_t open_menu(const showcase_menu *menu, int16_t chosen);
/* Lets the user choose in the open menu from `chosen` on; returns the index opened with
 * Enter, or MENU_LEFT for Esc. The menu stays on the screen. */
int16_t choose_in_menu(const showcase_menu *menu, int16_t chosen);

/* A framed window in slot `slot` at the middle of the screen with a line of text each, a
 * last line asking for a key, and the key awaited; then the window is closed. */
void show_message(int16_t slot, const char *title, const char *const *lines, int16_t count);

/* The pages. Each returns when the user goes back, with the screen as it found it. */
void show_windows_page(void);
void show_form_page(void);
void show_viewer_page(const char *file_name);
/* Stores the viewer page's menu; returns 0 or the error of `put_menu`. */
int16_t store_viewer_menu(void);
void show_music_page(void);
void show_print_page(void);

#endif
