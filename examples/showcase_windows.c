// A demonstration of the window library on the terminal: a patterned background, framed
// and shadowed windows in the five frame styles, the colours and the glyphs of code page
// 437. Waits for a key, clears the screen and ends with status 0.
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

namespace {

void draw_background() {
    draw_window(1, 1, 80, 25, 2, 0, 15, 1, 1, 0, 0, 0, 176);
    print_at(30, 1, " textwin demonstration ");
}

void draw_frame_styles() {
    static const char *const names[] = {"single", "double", "mixed", "mixed", "style 5"};
    for (int16_t style = 1; style <= 5; ++style) {
        const auto left = static_cast<int16_t>(3 + (style - 1) * 15);
        draw_window(left, 3, static_cast<int16_t>(left + 12), 6, style, 1, 0, 7, 3, 8, 0, '*', ' ');
        print_at(3, 2, "%s", names[style - 1]);
    }
}

void draw_colours() {
    draw_window(3, 9, 38, 23, 1, 2, 15, 0, 3, 8, 0, 0, ' ');
    print_at(3, 1, " Colours ");
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            con_set_attribute(foreground + 16 * background);
            print_at(static_cast<int16_t>(2 + 2 * foreground), static_cast<int16_t>(3 + background),
                     "%X", foreground);
        }
    }
    con_set_attribute(0x8E);
    print_at(3, 12, "blinking");
}

void draw_glyphs() {
    draw_window(42, 9, 77, 23, 2, 2, 14, 4, 3, 8, 0, 0, ' ');
    print_at(3, 1, " Code page 437 ");
    for (int c = 1; c < 256; ++c) {
        // The cells are filled directly so that control codes show as their glyphs.
        const uint8_t cell[2] = {static_cast<uint8_t>(c), 0x4F};
        const int column = 44 + c % 32;
        const int row = 11 + c / 32;
        con_copy_in(column, row, column, row, cell);
    }
    print_at(3, 12, "Press any key to end.");
}

} // namespace

int main() {
    init_window(0, 0, 0, "C", 1);
    cursor_off();
    draw_background();
    draw_frame_styles();
    draw_colours();
    draw_glyphs();
    kb_read_key();
    draw_window(1, 1, 80, 25, 0, 0, 7, 0, 1, 0, 0, 0, ' ');
    con_move_cursor(1, 1);
    cursor_on();
    end_window();
    dos_exit(0);
}
