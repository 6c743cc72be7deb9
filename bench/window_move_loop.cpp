// One side of the window-moving benchmark (window_move_bench.py runs it): a dialog of
// 41 x 11 cells moved to and fro between two places FRAMES times over a filled screen, each
// move shown on the terminal, as a program on this library moves it (`move_window`, then a
// key-waiting test, before which the front end shows the screen) and as a program on
// ncurses panels moves it (`move_panel`, `update_panels`, `doupdate`).
//
//     window_move_loop ours|ncurses FRAMES
//
// Ours runs in the current directory, which holds its swap files.
#include "platform/pc/keyboard.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ncursesw/curses.h>
#include <ncursesw/panel.h>

namespace {

constexpr int width = 41;
constexpr int height = 11;
// The two places, columns and rows counted from 1.
constexpr int places[2][2] = {{10, 5}, {30, 10}};

int move_ours(long frames) {
    init_window(2, 2, 1, "C", 1);
    draw_window(1, 1, 80, 25, 0, 0, 7, 1, 0, 0, 0, 0, 177);
    open_window(1, places[0][0], places[0][1], places[0][0] + width - 1, places[0][1] + height - 1,
                2, 1, 15, 4, 1, 8, 0, 0, ' ');
    print_at(3, 3, "A dialog that moves");
    kb_key_waiting();
    for (long frame = 1; frame <= frames; ++frame) {
        const int *place = places[frame % 2];
        move_window(static_cast<int16_t>(place[0]), static_cast<int16_t>(place[1]));
        kb_key_waiting();
    }
    end_window();
    return 0;
}

int move_ncurses(long frames) {
    std::setlocale(LC_ALL, "");
    initscr();
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    init_pair(2, COLOR_WHITE, COLOR_RED);
    bkgd(COLOR_PAIR(1) | ACS_CKBOARD);
    refresh();
    WINDOW *dialog = newwin(height, width, places[0][1] - 1, places[0][0] - 1);
    wbkgd(dialog, COLOR_PAIR(2));
    box(dialog, 0, 0);
    mvwaddstr(dialog, 2, 2, "A dialog that moves");
    PANEL *panel = new_panel(dialog);
    update_panels();
    doupdate();
    for (long frame = 1; frame <= frames; ++frame) {
        const int *place = places[frame % 2];
        move_panel(panel, place[1] - 1, place[0] - 1);
        update_panels();
        doupdate();
    }
    del_panel(panel);
    delwin(dialog);
    endwin();
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const long frames = argc == 3 ? std::atol(argv[2]) : 0;
    if (frames <= 0 ||
        (std::strcmp(argv[1], "ours") != 0 && std::strcmp(argv[1], "ncurses") != 0)) {
        std::fprintf(stderr, "usage: window_move_loop ours|ncurses FRAMES\n");
        return 2;
    }
    return std::strcmp(argv[1], "ours") == 0 ? move_ours(frames) : move_ncurses(frames);
}
