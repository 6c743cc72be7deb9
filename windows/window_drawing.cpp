// Window drawing. Every operation works on a copy of the whole screen in `screen_work`, so
// that what the user sees changes in one piece.
#include "windows/window_drawing.h"

#include "platform/pc/console.h"
#include "windows/frame_styles.h"
#include "windows/line_cells.h"
#include "windows/screen_image.h"
#include "windows/window_core.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Columns and rows count from 1, and both limits belong to the screen.
bool on_screen(int column, int row) {
    return column >= 1 && column <= CON_COLUMNS && row >= 1 && row <= CON_ROWS;
}

// Makes no range check here; the put functions test `on_screen` before calling it.
uint8_t *work_cell(int column, int row) {
    return image_cell(screen_work, column, row);
}

// Clipping is done cell by cell, so a window that hangs over the screen's edge still shows the
// part that fits.
void put_cell(int column, int row, uint8_t c, uint8_t attribute) {
    if (on_screen(column, row)) {
        work_cell(column, row)[0] = c;
        work_cell(column, row)[1] = attribute;
    }
}

void put_char(int column, int row, uint8_t c) {
    if (on_screen(column, row)) {
        work_cell(column, row)[0] = c;
    }
}

void put_attribute(int column, int row, uint8_t attribute) {
    if (on_screen(column, row)) {
        work_cell(column, row)[1] = attribute;
    }
}

// Both corners are included; a rectangle whose right or bottom lies before its left or top paints
// nothing.
void paint_attribute(int left, int top, int right, int bottom, uint8_t attribute) {
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            put_attribute(column, row, attribute);
        }
    }
}

// The order matters for flat windows: with top equal to bottom the bottom edge overwrites the top
// one, and no interior row is drawn. The fill stays strictly inside the frame.
void draw_frame_and_fill(const window_params &w, uint8_t attribute) {
    const frame_chars f = frame_of_style(w.frame_style, static_cast<uint8_t>(w.frame_char));
    const auto fill = static_cast<uint8_t>(w.fill_char);
    for (int column = w.left + 1; column < w.right; ++column) {
        put_cell(column, w.top, f.horizontal, attribute);
    }
    put_cell(w.left, w.top, f.top_left, attribute);
    put_cell(w.right, w.top, f.top_right, attribute);
    for (int column = w.left + 1; column < w.right; ++column) {
        put_cell(column, w.bottom, f.horizontal, attribute);
    }
    put_cell(w.left, w.bottom, f.bottom_left, attribute);
    put_cell(w.right, w.bottom, f.bottom_right, attribute);
    for (int row = w.top + 1; row < w.bottom; ++row) {
        put_cell(w.left, row, f.vertical, attribute);
        put_cell(w.right, row, f.vertical, attribute);
        for (int column = w.left + 1; column < w.right; ++column) {
            put_cell(column, row, fill, attribute);
        }
    }
}

// The shadow is the window's rectangle moved one row down or up and `d` columns left or
// right, less the cells the window covers: a vertical strip beside it and a horizontal
// strip under or over it. Only attributes change.
void draw_shadow(const window_params &w) {
    if (w.shadow_kind != 1 && w.shadow_kind != 2) {
        return;
    }
    const int d = w.shadow_kind == 1 ? 2 : 1;
    // A side outside 1 to 4 counts as 1, lower left.
    const int side = w.shadow_side >= 1 && w.shadow_side <= 4 ? w.shadow_side : 1;
    const bool to_the_left = side == 1 || side == 2;
    const bool below = side == 1 || side == 3;
    const auto attribute = static_cast<uint8_t>(w.shadow_fg + 16 * w.shadow_bg);

    // The strip includes the shadow's outer corner. For a window from (10, 5) to (30, 10) with
    // kind 1 and side 1, d is 2 and the strip covers columns 8 to 9, rows 6 to 11.
    const int strip_left = to_the_left ? w.left - d : w.right + 1;
    const int strip_top = below ? w.top + 1 : w.top - 1;
    const int strip_bottom = below ? w.bottom + 1 : w.bottom - 1;
    paint_attribute(strip_left, strip_top, strip_left + d - 1, strip_bottom, attribute);

    // The edge starts where the strip ends, so no cell is painted twice. In the same example it is
    // row 11, columns 10 to 28, which completes the window's rectangle moved to columns 8 to 28.
    const int edge_row = below ? w.bottom + 1 : w.top - 1;
    const int edge_left = to_the_left ? w.left : w.left + d;
    const int edge_right = to_the_left ? w.right - d : w.right;
    paint_attribute(edge_left, edge_row, edge_right, edge_row, attribute);
}

// A line of characters whose attributes stay.
void draw_line(line_chars chars, int column, int row, int span, int step_x, int step_y) {
    // The screen is copied afresh because `screen_work` may hold something else by now, such as
    // text formatted by `print_at`.
    copy_screen_to(screen_work);
    put_line_cells(chars, column, row, span, step_x, step_y,
                   [](int x, int y, int16_t c) { put_char(x, y, static_cast<uint8_t>(c)); });
    copy_to_screen(screen_work);
}

} // namespace

extern "C" {

int16_t draw_window(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t frame_style,
                    int16_t shadow_kind, int16_t fg, int16_t bg, int16_t shadow_side,
                    int16_t shadow_fg, int16_t shadow_bg, int16_t frame_char, int16_t fill_char) {
    // Tested before anything is stored, so a refused call leaves `active_pair` and the console as
    // they were.
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    window_params &w = active_pair.current;
    // The slot is not among the arguments, so it is carried over the assignment that replaces the
    // whole structure.
    const int16_t slot = w.slot;
    w = {left, top,         right,     bottom,    frame_style, shadow_kind, fg,
         bg,   shadow_side, shadow_fg, shadow_bg, frame_char,  fill_char,   slot};

    copy_screen_to(screen_work);
    // Foreground 14 on background 4 gives 14 + 16 * 4 = 78.
    const auto attribute = static_cast<uint8_t>(fg + 16 * bg);
    con_set_window(left, top, right, bottom);
    con_set_attribute(attribute);
    draw_frame_and_fill(w, attribute);
    draw_shadow(w);
    // `screen_work` keeps the finished image afterwards; `move_window` relies on this when it adds
    // the carried cells without copying the screen again.
    copy_to_screen(screen_work);
    return 0;
}

int16_t draw_hline(int16_t first, int16_t middle, int16_t last, int16_t x1, int16_t x2, int16_t y) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    // The span is the distance between the ends, not the number of cells: x1 = 5 and x2 = 10 pass
    // 5 for six cells.
    draw_line({first, middle, last}, x1, y, x2 - x1, 1, 0);
    return 0;
}

int16_t draw_vline(int16_t first, int16_t middle, int16_t last, int16_t x, int16_t y1, int16_t y2) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    draw_line({first, middle, last}, x, y1, y2 - y1, 0, 1);
    return 0;
}

int16_t clear_window(int16_t ch) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    // Bounds and attribute come from the console, not from `active_pair`, so a text window or
    // attribute set since the last drawing counts.
    con_text_info info{};
    con_get_text_info(&info);
    copy_screen_to(screen_work);
    // Starting one past and stopping one short spares the frame; a window only two rows or columns
    // wide has no interior and stays unchanged.
    for (int row = info.top + 1; row < info.bottom; ++row) {
        for (int column = info.left + 1; column < info.right; ++column) {
            put_cell(column, row, static_cast<uint8_t>(ch), info.attribute);
        }
    }
    copy_to_screen(screen_work);
    return 0;
}

// The text is formatted into `screen_work`, which holds at most 4055 characters and the
// terminating 0; a longer text is cut there.
int16_t print_at(int16_t x, int16_t y, const char *format, ...) {
    if (!format || library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    va_list args;
    va_start(args, format);
    // This overwrites any screen image in `screen_work`, and no argument may point into that
    // buffer, since `vsnprintf` forbids overlap.
    const int formatted =
        std::vsnprintf(reinterpret_cast<char *>(screen_work), SLOT_RECORD_SIZE, format, args);
    va_end(args);
    // The cursor moves even when the formatted text is empty or formatting fails.
    con_move_cursor(x, y);
    if (formatted > 0) {
        // `vsnprintf` returns the length the full text would need, so it must be limited: 5000
        // becomes 4055, the characters actually stored.
        const int length = formatted < SLOT_RECORD_SIZE ? formatted : SLOT_RECORD_SIZE - 1;
        con_write(reinterpret_cast<const char *>(screen_work), length);
    }
    return 0;
}

int16_t move_cursor(int16_t x, int16_t y) {
    con_move_cursor(x, y);
    return 0;
}

void cursor_on(void) {
    con_set_cursor_shape(6, 7);
}
void cursor_off(void) {
    con_set_cursor_shape(16, 0);
}

} // extern "C"
