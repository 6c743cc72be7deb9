// The text console: a text window, a text attribute and a cursor over video memory, with
// the output rules of a PC text console (wrap, scroll inside the window, CR, LF, BEL, BS).
#include "platform/pc/console.h"

#include "platform/pc/front_end.h"
#include "platform/pc/power_on.h"
#include "platform/pc/video.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

// Text output and block copies act on one shared video state: cells stored as character and
// attribute byte pairs, and a cursor counted from 1 in screen coordinates. The window and the text
// attribute live apart from it, in the console state. Written characters pass through
// con_put_char, which first brings the cursor into the window, then handles a control code or
// stores a glyph and advances, scrolling at the bottom row. The first call of console() lets the
// front end fill in the video state, so functions call it before they touch cells or cursor.
video_state blank_video() {
    video_state initial{};
    for (size_t cell = 0; cell < initial.cells.size(); cell += 2) {
        initial.cells[cell] = ' ';
        initial.cells[cell + 1] = 7;
    }
    initial.cursor_column = 1;
    initial.cursor_row = 1;
    initial.cursor_start = 6;
    initial.cursor_end = 7;
    return initial;
}

video_state &video() {
    static video_state state = blank_video();
    return state;
}

// Assigns into the existing object, so references obtained from video() stay valid.
void reset_video() {
    video() = blank_video();
}

// Cursor position and shape are left as they are; just the characters and attributes go back to
// blanks in attribute 7.
void blank_video_cells() {
    video().cells = blank_video().cells;
}

} // namespace platform

namespace {

using platform::video;

// Edges are inclusive and count from 1, so a width is right - left + 1.
struct rectangle {
    int left, top, right, bottom;
};

struct console_state {
    rectangle window{1, 1, CON_COLUMNS, CON_ROWS};
    uint8_t attribute = 7;
};

// The front end sets video memory and the cursor to what the user's screen shows before
// the console first uses them.
console_state &console() {
    static console_state state = [] {
        // Runs once, during the initialisation of the static. It must not call back into
        // console(), which would re-enter that initialisation.
        platform::active_front_end().find_user_screen();
        return console_state{};
    }();
    return state;
}

bool on_screen(const rectangle &r) {
    return r.left >= 1 && r.top >= 1 && r.right <= CON_COLUMNS && r.bottom <= CON_ROWS &&
           r.left <= r.right && r.top <= r.bottom;
}

// Does no range check: callers pass positions already held inside the screen.
uint8_t *cell(int column, int row) {
    return &video().cells[platform::cell_offset(column, row)];
}

// Moves the window's rows up by one and blanks its bottom row in the text attribute.
void scroll_window_up() {
    const console_state &con = console();
    const rectangle &w = con.window;
    const size_t row_bytes = static_cast<size_t>(2 * (w.right - w.left + 1));
    // Goes from the top down, so each row is copied before it is overwritten. In a window one row
    // high nothing moves and the row is just blanked.
    for (int row = w.top; row < w.bottom; ++row) {
        std::memmove(cell(w.left, row), cell(w.left, row + 1), row_bytes);
    }
    for (int column = w.left; column <= w.right; ++column) {
        cell(column, w.bottom)[0] = ' ';
        cell(column, w.bottom)[1] = con.attribute;
    }
}

// The column stays as it is; returning to the left edge takes a CR or a wrap.
void line_feed() {
    auto &v = video();
    if (v.cursor_row < console().window.bottom) {
        ++v.cursor_row;
    } else {
        scroll_window_up();
    }
}

void put_glyph(uint8_t glyph) {
    auto &v = video();
    const console_state &con = console();
    uint8_t *target = cell(v.cursor_column, v.cursor_row);
    target[0] = glyph;
    target[1] = con.attribute;
    // The wrap comes at once, not with the next character: a glyph in the window's bottom right
    // cell scrolls the window and leaves the cursor at the left of the blanked bottom row.
    if (++v.cursor_column > con.window.right) {
        v.cursor_column = con.window.left;
        line_feed();
    }
}

// A cursor left outside the window (the window changed under it) is brought back in
// before output, as the console always writes inside its window.
void keep_cursor_in_window() {
    auto &v = video();
    const rectangle &w = console().window;
    if (v.cursor_column < w.left || v.cursor_column > w.right || v.cursor_row < w.top ||
        v.cursor_row > w.bottom) {
        v.cursor_column = w.left;
        v.cursor_row = w.top;
    }
}

} // namespace

extern "C" {

int con_copy_out(int left, int top, int right, int bottom, void *dest) {
    // Called for its first-use effect, so that the copy sees the user's screen and not the initial
    // blanks.
    console();
    const rectangle r{left, top, right, bottom};
    if (!on_screen(r) || !dest) {
        return 0;
    }
    auto *out = static_cast<uint8_t *>(dest);
    // Two bytes per cell, rows packed without gaps: columns 10 to 19 take 20 bytes a row, and
    // three such rows need a 60-byte buffer.
    const size_t row_bytes = static_cast<size_t>(2 * (right - left + 1));
    for (int row = top; row <= bottom; ++row, out += row_bytes) {
        std::memcpy(out, cell(left, row), row_bytes);
    }
    return 1;
}

int con_copy_in(int left, int top, int right, int bottom, const void *src) {
    console();
    const rectangle r{left, top, right, bottom};
    if (!on_screen(r) || !src) {
        return 0;
    }
    const auto *in = static_cast<const uint8_t *>(src);
    const size_t row_bytes = static_cast<size_t>(2 * (right - left + 1));
    for (int row = top; row <= bottom; ++row, in += row_bytes) {
        std::memcpy(cell(left, row), in, row_bytes);
    }
    return 1;
}

void con_set_window(int left, int top, int right, int bottom) {
    const rectangle r{left, top, right, bottom};
    if (!on_screen(r)) {
        return;
    }
    // Comes before the cursor is set, since a first call of console() may itself place the cursor.
    console().window = r;
    video().cursor_column = left;
    video().cursor_row = top;
}

void con_get_text_info(struct con_text_info *info) {
    if (!info) {
        return;
    }
    const console_state &con = console();
    const auto &v = video();
    info->left = static_cast<uint8_t>(con.window.left);
    info->top = static_cast<uint8_t>(con.window.top);
    info->right = static_cast<uint8_t>(con.window.right);
    info->bottom = static_cast<uint8_t>(con.window.bottom);
    info->attribute = con.attribute;
    // Reported relative to the window, from 1: with the left edge at 10, screen column 12 gives 3.
    info->cursor_x = static_cast<uint8_t>(v.cursor_column - con.window.left + 1);
    info->cursor_y = static_cast<uint8_t>(v.cursor_row - con.window.top + 1);
}

void con_set_attribute(int attribute) {
    console().attribute = static_cast<uint8_t>(attribute);
}

void con_move_cursor(int x, int y) {
    const rectangle &w = console().window;
    const int column = w.left + x - 1;
    const int row = w.top + y - 1;
    // A position outside the window is ignored, not clamped: in a window of columns 10 to 20, x =
    // 11 reaches column 20 and x = 12 leaves the cursor alone.
    if (x < 1 || y < 1 || column > w.right || row > w.bottom) {
        return;
    }
    video().cursor_column = column;
    video().cursor_row = row;
}

void con_put_char(int c) {
    keep_cursor_in_window();
    auto &v = video();
    switch (static_cast<uint8_t>(c)) {
    case 7:
        platform::active_front_end().bell();
        break;
    case 8:
        // Backspace moves without erasing, and stops at the window's left edge instead of going up
        // a row.
        if (v.cursor_column > console().window.left) {
            --v.cursor_column;
        }
        break;
    case 10:
        line_feed();
        break;
    case 13:
        v.cursor_column = console().window.left;
        break;
    default:
        put_glyph(static_cast<uint8_t>(c));
        break;
    }
}

// The length decides, not a terminator, so a zero byte inside it is stored as a character. Null
// text or a length of 0 or less writes nothing.
void con_write(const char *text, int length) {
    for (int i = 0; text && i < length; ++i) {
        con_put_char(static_cast<uint8_t>(text[i]));
    }
}

int con_vprintf(const char *format, va_list args) {
    if (!format) {
        return -1;
    }
    va_list measure;
    // Measuring consumes an argument list, so it works on a copy and leaves `args` for the real
    // formatting.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        return length;
    }
    // One extra byte for the terminator that vsnprintf adds, which is not written to the screen.
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    con_write(text.data(), length);
    return length;
}

int con_printf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int length = con_vprintf(format, args);
    va_end(args);
    return length;
}

void con_set_cursor_shape(int start, int end) {
    console();
    video().cursor_start = start;
    video().cursor_end = end;
}

void con_use_whole_screen(void) {
    console();
    platform::active_front_end().use_whole_screen();
}

int con_screen_seen(void) {
    console();
    return platform::active_front_end().shows_screen() ? 1 : 0;
}

} // extern "C"

namespace platform {

void reset_console() {
    // Restores the full-screen window and attribute 7 but leaves cells and cursor alone. The front
    // end is not asked for the user's screen again.
    console() = console_state{};
}

} // namespace platform
