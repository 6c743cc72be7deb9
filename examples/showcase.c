/* showcase [FILE]: a tour of the text-window library, written in C against its public
 * headers as any program on it would be. A main window with a menu of five pages:
 * windows, a form, a text file viewed page by page, music and a printed page. Esc on the
 * main menu puts back the screen it started on and ends with status 0. */
#include "showcase.h"

#include "platform/dos/dos.h"
#include "platform/dos/program_flags.h"
#include "platform/pc/console.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <stdio.h>

/* Passed to answer_program_flags. The text states things the code decides elsewhere, so change
   them together: the README.md default and the exit statuses in main, the keys, and the page list
   in main_entries. */
static const char usage[] =
    "Usage: showcase [FILE]\n"
    "A tour of the textwin library on the 80x25 text screen. Its main menu opens five\n"
    "pages:\n"
    "  Windows      frame styles, colours, shadows, and a window that the arrows move\n"
    "               and H hides and shows\n"
    "  Form         a form of five masked fields; its values are shown afterwards\n"
    "  View a file  FILE page by page, its long lines wrapped or cut; without FILE,\n"
    "               README.md of the current directory (started in the project's\n"
    "               folder, the project's own README)\n"
    "  Music        the sample music file played; any key stops it\n"
    "  Print        an invoice drawn on the print page, shown and then printed\n"
    "FILE is a DOS path on the drives (README.md, DOCS\\NOTES.TXT, D:\\TEXT.TXT), or a\n"
    "host file named with a \"/\" (/home/u/notes.txt, docs/notes.txt) wherever it\n"
    "lies.\n"
    "\n"
    "Keys: Up, Down or a digit choose, Enter opens, Esc goes back; Esc on the main\n"
    "menu leaves, with the screen put back. Ctrl-C ends it at any time.\n"
    "\n"
    "Settings (environment):\n"
    "  TEXTWIN_DRIVES    the DOS drives, as \"C=/home/u/dos;D=/media/usb\"; by default\n"
    "                    C: is the directory the showcase is started in\n"
    "  TEXTWIN_PRINTERS  the printer behind printer 1, which the Print page prints\n"
    "                    on, as \"1=file:/tmp/page.txt\" or \"1=cups:QUEUE\"; by default\n"
    "                    the CUPS server's default destination\n"
    "  TEXTWIN_SOUND     the sound device of the Music page\n"
    "  TEXTWIN_SCREEN    terminal (the default), or window: a desktop window drawn\n"
    "                    as the VGA draws text mode\n"
    "While it runs, its swap files WIN.DAT, MENUTEMP.DAT and SCREEN.DAT lie in the\n"
    "current directory; they are removed at the end.\n"
    "\n"
    "Exit status: 0; 1 when the library cannot start (no memory, no room for the swap\n"
    "files), a TEXTWIN_ setting cannot be read, or the command line is wrong.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

/* The position of an entry is the page number that show_page switches on, so " 3  View a file" at
   index 2 opens case 2. Reordering entries means reordering those cases and the digits in the
   texts. */
static const char *const main_entries[] = {
    " 1  Windows", " 2  Form", " 3  View a file", " 4  Music", " 5  Print",
};

/* The count must equal the length of main_entries. Its five lines take templates 0 to 4, just
   below VIEW_MENU_TEMPLATES at 5, so a sixth entry would overlap the viewer's menu unless that
   constant moves up. Left column 28 centres a width of 26: (80 - 26) / 2 + 1. */
static const showcase_menu main_menu = {
    "Main menu", main_entries, 5, MAIN_MENU_TEMPLATES, MENU_SLOT, 28, 8, 26,
};

static void open_main_window(void) {
    static const char hint[] = " Up, Down or 1-5: choose    Enter: open    Esc: leave ";
    open_window(MAIN_WINDOW_SLOT, 1, 1, 80, 25, 2, 0, 15, 1, 1, 0, 0, 0, 176);
    print_at(32, 1, " textwin showcase ");
    print_at(20, 4, " The text-window library, one page a part ");
    /* Centres the hint on the bottom frame row. sizeof counts the terminating 0, hence the - 1: 54
       characters give (80 - 54) / 2 + 1 = column 14. */
    print_at((int16_t)((80 - (int)(sizeof hint - 1)) / 2 + 1), 25, "%s", hint);
}

static void show_page(int16_t page, const char *file_name) {
    switch (page) {
    case 0:
        show_windows_page();
        break;
    case 1:
        show_form_page();
        break;
    case 2:
        show_viewer_page(file_name);
        break;
    case 3:
        show_music_page();
        break;
    case 4:
        show_print_page();
        break;
    /* A number without a page does nothing, and main's loop returns to the menu. */
    default:
        break;
    }
}

/* Puts the screen, the text window, the attribute and the cursor back as they were. */
static void close_main_window(const struct con_text_info *start) {
    /* The menu lies over the main window, so the slots close in the reverse of the order they were
       opened. */
    close_window(MENU_SLOT);
    close_window(MAIN_WINDOW_SLOT);
    con_set_window(start->left, start->top, start->right, start->bottom);
    con_set_attribute(start->attribute);
    con_move_cursor(start->cursor_x, start->cursor_y);
    cursor_on();
}

int main(int argc, char **argv) {
    struct con_text_info start;
    const char *file_name = "README.md";
    int16_t page = 0;
    int16_t stored;
    const int flag_status = answer_program_flags(argc, argv, "showcase", usage);
    /* A status of 0 or more means the run ends here with it, before the screen is touched; a
       negative one lets the program go on. */
    if (flag_status >= 0) {
        return flag_status;
    }
    /* Anything beginning with "-" that gets this far is refused as an unknown option, so it is
       never taken for a file name. */
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        fprintf(stderr, "showcase: %s; see showcase --help\n",
                argc > 2 ? "one file at most" : "no such option");
        return 1;
    }
    if (argc == 2) {
        file_name = dos_user_file(argv[1]); /* a host path as the shell completes it, too */
    }

    /* Taken before init_window and the first drawing, so that close_main_window has the user's own
       state to put back. */
    con_get_text_info(&start);
    init_window(HIGHEST_WINDOW_SLOT, MENU_TEMPLATE_COUNT, 0, "C", 1);
    stored = store_menu(&main_menu);
    /* The second menu is stored only if the first succeeded, so `stored` keeps the first error. */
    if (stored == 0) {
        stored = store_viewer_menu();
    }
    if (stored != 0) {
        /* The library is ended before the message is printed. No window is open yet and the cursor
           is still on, so close_main_window is not needed here. */
        end_window();
        fprintf(stderr, "showcase: the menus cannot be stored in MENUTEMP.DAT (error %d)\n",
                stored);
        dos_exit(1);
    }
    cursor_off();
    open_main_window();
    open_menu(&main_menu, page);
    /* The index returned is also the next starting choice, so the bar is still on the page just
       left. The menu is opened only once, because choosing leaves it on the screen and each page
       restores what it covered. */
    while ((page = choose_in_menu(&main_menu, page)) != MENU_LEFT) {
        show_page(page, file_name);
    }
    /* Has to come before end_window, since it still closes window slots. */
    close_main_window(&start);
    end_window();
    dos_exit(0);
}
