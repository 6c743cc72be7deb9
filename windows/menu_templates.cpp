// Menu templates in MENUTEMP.DAT.
#include "windows/menu_templates.h"

#include "platform/pc/console.h"
#include "windows/screen_image.h"
#include "windows/text_lines.h"
#include "windows/window_core.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

int32_t menu_offset(int16_t slot) {
    return int32_t{TEXT_RECORD_SIZE} * slot;
}

// "%s\r" for each line, and the 0 that ends the format string, must fit `text_buffer`.
constexpr int16_t most_lines = (TEXT_RECORD_SIZE - 1) / 3;

// Whether each of the first `n` strings of the list (at most those a record holds) is one.
bool all_strings(int n, va_list strings) {
    for (int line = 0; line < std::clamp<int>(n, 0, most_lines); ++line) {
        if (!va_arg(strings, const char *)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" {

int16_t menu_slot_write(int16_t slot) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    return write_file(screen_work, menu_path, TEXT_RECORD_SIZE, menu_offset(slot));
}

int16_t menu_slot_read(int16_t slot) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    return read_file(screen_work, menu_path, TEXT_RECORD_SIZE, menu_offset(slot));
}

// Lines that would leave no 0 byte at the end of the record are cut there, so the record
// always ends its text within its 2000 bytes. A null string stores nothing.
int16_t put_menu(int16_t slot, int n, ...) {
    va_list strings;
    va_start(strings, n);
    const bool all_there = all_strings(n, strings);
    va_end(strings);
    if (library_missing() || !all_there) {
        return DOS_INVALID_FUNCTION;
    }
    std::memset(screen_work, 0, SCREEN_IMAGE_SIZE);
    std::memset(text_buffer, 0, TEXT_RECORD_SIZE);
    const int lines = std::clamp<int>(n, 0, most_lines);
    for (int line = 0; line < lines; ++line) {
        std::memcpy(text_buffer + 3 * line, "%s\r", 3);
    }
    va_start(strings, n);
    std::vsnprintf(reinterpret_cast<char *>(screen_work), TEXT_RECORD_SIZE, text_buffer, strings);
    va_end(strings);
    return menu_slot_write(slot);
}

int16_t show_menu(int16_t slot, int16_t x, int16_t y) {
    if (library_missing()) {
        return DOS_INVALID_FUNCTION;
    }
    con_text_info window{};
    con_get_text_info(&window);
    const int line_limit = window.bottom - window.top - 1;
    const int16_t failed = menu_slot_read(slot);
    if (failed != 0) {
        return failed;
    }
    print_text_lines({screen_work, TEXT_RECORD_SIZE}, x, y, line_limit);
    return 0;
}

} // extern "C"
