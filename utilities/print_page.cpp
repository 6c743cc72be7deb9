// The print page: drawing into `page_buffer`, page files, and printing through the BIOS
// printer service.
//
// Offsets are formed in 32 bits and every cell is checked against the 4800 characters, so
// that no position, however wild, writes outside the page or over its end mark.
#include "utilities/print_page.h"

#include "platform/dos/dos.h"
#include "platform/pc/printer.h"
#include "windows/frame_styles.h"
#include "windows/line_cells.h"
#include "windows/window_core.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t work_buffer_size = 100;
constexpr uint32_t poll_limit = 10'000'000;
constexpr int16_t printer_time_out = 3;
constexpr uint8_t fault_bits = PRINTER_TIME_OUT | PRINTER_IO_ERROR | PRINTER_OUT_OF_PAPER;

int32_t offset_of(int32_t x, int32_t y) {
    return PAGE_COLUMNS * (y - 1) + x - 1;
}

// Before `init_window` there is no page to draw on, read into or print.
bool page_missing() {
    return page_buffer == nullptr;
}

void put_cell(int32_t x, int32_t y, int16_t ch) {
    const int32_t offset = offset_of(x, y);
    if (offset >= 0 && offset < PAGE_TEXT_SIZE) {
        page_buffer[offset] = static_cast<char>(ch);
    }
}

int32_t floor_div(int32_t a, int32_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The lines from `top` to `bottom` whose cell in column x lies on the page, that is
// 0 <= 80 * (y - 1) + x - 1 < 4800, so that a box far off the page costs no time.
struct line_span {
    int32_t first, last;
};
line_span lines_on_page(int32_t x, int32_t top, int32_t bottom) {
    const int32_t first = 1 + floor_div(PAGE_COLUMNS - x, PAGE_COLUMNS);
    const int32_t last = 1 + floor_div(PAGE_TEXT_SIZE - x, PAGE_COLUMNS);
    return {std::max(top, first), std::min(bottom, last)};
}

struct box {
    int32_t left, top, right, bottom;
};

// The character a box leaves in (x, y). Its cells are written corner by corner, then the
// sides, then the inside, a later write replacing an earlier one: so the last condition that
// holds decides. A one-column box thus ends in its right-hand corners, a one-line box in its
// bottom corners.
uint8_t box_char(const frame_chars &f, const box &b, int32_t x, int32_t y) {
    const bool at_left = x == b.left, at_right = x == b.right;
    const bool at_top = y == b.top, at_bottom = y == b.bottom;
    const bool between_sides = b.left < x && x < b.right;
    const bool between_ends = b.top < y && y < b.bottom;
    if (between_sides && between_ends) {
        return ' ';
    }
    if ((at_top || at_bottom) && between_sides) {
        return f.horizontal;
    }
    if ((at_left || at_right) && between_ends) {
        return f.vertical;
    }
    if (at_right && at_bottom) {
        return f.bottom_right;
    }
    if (at_left && at_bottom) {
        return f.bottom_left;
    }
    if (at_right && at_top) {
        return f.top_right;
    }
    return f.top_left;
}

// One poll or send in vain: the status byte when it reports a fault, 3 once the polls have
// run out, else 0 to go on.
int16_t give_up(uint8_t status, uint32_t attempts) {
    if (attempts == poll_limit) {
        last_error = printer_time_out;
    }
    if (status & fault_bits) {
        return status;
    }
    return last_error;
}

int16_t print_line_end() {
    if (const int16_t result = print_char('\n')) {
        return result;
    }
    return print_char('\r');
}

// The page goes out only as a whole job: one the printer did not take (a spooler that
// refused the document, a printer that stayed busy to the end) is a failed page.
int16_t end_of_job(uint8_t status) {
    if (status & PRINTER_SELECTED) {
        return 0;
    }
    if (status & fault_bits) {
        return status;
    }
    return last_error = printer_time_out;
}

// The page up to its first 0 byte, and at most to the end of the buffer, for a page put
// or read in without an end mark.
int16_t send_page() {
    if (const int16_t result = print_char('\r')) {
        return result;
    }
    int in_line = 0;
    for (int offset = 0; offset < PAGE_SIZE && page_buffer[offset] != '\0'; ++offset) {
        if (in_line == PAGE_COLUMNS) {
            if (const int16_t result = print_line_end()) {
                return result;
            }
            in_line = 0;
        }
        if (const int16_t result = print_char(static_cast<uint8_t>(page_buffer[offset]))) {
            return result;
        }
        ++in_line;
    }
    return print_line_end();
}

} // namespace

extern "C" {

int16_t page_box(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style,
                 int16_t ch) {
    if (page_missing()) {
        return PAGE_REFUSED;
    }
    if (style < 0 || style > 5) {
        return 0;
    }
    const frame_chars frame = frame_of_style(style, static_cast<uint8_t>(ch));
    const box b{left, top, right, bottom};
    for (int32_t x = left; x <= right; ++x) {
        const line_span lines = lines_on_page(x, top, bottom);
        for (int32_t y = lines.first; y <= lines.last; ++y) {
            page_buffer[offset_of(x, y)] = static_cast<char>(box_char(frame, b, x, y));
        }
    }
    return 0;
}

int16_t page_print_at(int16_t x, int16_t y, const char *format, ...) {
    if (page_missing() || !format) {
        return PAGE_REFUSED;
    }
    char *text = static_cast<char *>(dos_alloc(work_buffer_size));
    if (!text) {
        return PAGE_NO_MEMORY;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, work_buffer_size, format, arguments);
    va_end(arguments);
    for (int32_t i = 0; text[i] != '\0'; ++i) {
        put_cell(x + i, y, text[i]);
    }
    dos_free(text);
    return 0;
}

int16_t page_put_char(int16_t x, int16_t y, int16_t ch) {
    if (page_missing()) {
        return PAGE_REFUSED;
    }
    put_cell(x, y, ch);
    return 0;
}

int16_t page_hline(int16_t first, int16_t middle, int16_t last, int16_t x1, int16_t x2, int16_t y) {
    if (page_missing()) {
        return PAGE_REFUSED;
    }
    put_line_cells({first, middle, last}, x1, y, x2 - x1, 1, 0, put_cell);
    return 0;
}

int16_t page_vline(int16_t first, int16_t middle, int16_t last, int16_t x, int16_t y1, int16_t y2) {
    if (page_missing()) {
        return PAGE_REFUSED;
    }
    put_line_cells({first, middle, last}, x, y1, y2 - y1, 0, 1, put_cell);
    return 0;
}

int16_t read_page(int16_t n, const char *name) {
    if (n < 0 || page_missing()) {
        return last_error = DOS_INVALID_FUNCTION;
    }
    return read_file(page_buffer, name, PAGE_SIZE, int32_t{PAGE_SIZE} * n);
}

int16_t write_page(int16_t n, const char *name) {
    if (n < 0 || page_missing()) {
        return last_error = DOS_INVALID_FUNCTION;
    }
    return write_file(page_buffer, name, PAGE_SIZE, int32_t{PAGE_SIZE} * n);
}

void get_page(void *dest) {
    if (page_missing() || !dest) {
        return;
    }
    std::memmove(dest, page_buffer, PAGE_SIZE);
}

void put_page(const void *src) {
    if (page_missing() || !src) {
        return;
    }
    std::memmove(page_buffer, src, PAGE_SIZE);
}

int16_t print_page(void) {
    if (page_missing()) {
        return last_error = PAGE_REFUSED;
    }
    last_error = 0;
    const int16_t sent = send_page();
    const int16_t ended = end_of_job(printer_end_job(printer_port));
    return sent != 0 ? sent : ended;
}

int16_t print_char(int16_t ch) {
    if (page_missing()) {
        return last_error = PAGE_REFUSED;
    }
    last_error = 0;
    uint32_t polls = 0;
    for (uint8_t status = printer_status(printer_port); !(status & PRINTER_NOT_BUSY);
         status = printer_status(printer_port), ++polls) {
        if (const int16_t result = give_up(status, polls)) {
            return result;
        }
    }
    uint32_t sends = 0;
    const auto character = static_cast<uint8_t>(ch);
    for (uint8_t status = printer_print(printer_port, character); !(status & PRINTER_SELECTED);
         status = printer_print(printer_port, character), ++sends) {
        if (const int16_t result = give_up(status, sends)) {
            return result;
        }
    }
    return 0;
}

} // extern "C"
