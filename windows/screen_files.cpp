// Screen files: prepared screens and texts in 2000-byte records.
#include "windows/screen_files.h"

#include "platform/pc/console.h"
#include "windows/screen_image.h"
#include "windows/text_lines.h"
#include "windows/window_core.h"

#include <limits>

namespace {

int32_t record_offset(int16_t record) {
    // The product is formed in 32 bits because a 16-bit one would overflow from record 17 on,
    // which starts at byte 34000.
    return int32_t{TEXT_RECORD_SIZE} * record;
}

// Blanks and 0 bytes in a character map let the screen below show through.
bool transparent(uint8_t c) {
    return c == ' ' || c == 0;
}

} // namespace

extern "C" {

int16_t show_screen_file(int16_t record, const char *name) {
    con_text_info window{};
    con_get_text_info(&window);
    // The read comes before any drawing, so a failure returns with the screen as it was.
    const int16_t failed = read_file(text_buffer, name, TEXT_RECORD_SIZE, record_offset(record));
    if (failed != 0) {
        return failed;
    }
    // The image starts as the present screen, so cells the map leaves alone, and every attribute,
    // are written back unchanged.
    copy_screen_to(screen_work);
    for (int row = window.top; row <= window.bottom; ++row) {
        for (int column = window.left; column <= window.right; ++column) {
            // Window edges count from 1 and the map from 0: column 3 of row 2 is byte 80 * 1 + 2 =
            // 82.
            const auto c = static_cast<uint8_t>(text_buffer[80 * (row - 1) + (column - 1)]);
            if (!transparent(c)) {
                *image_cell(screen_work, column, row) = c;
            }
        }
    }
    copy_to_screen(screen_work);
    return 0;
}

int16_t show_text_record(int16_t record, const char *name) {
    const int16_t failed = read_file(screen_work, name, TEXT_RECORD_SIZE, record_offset(record));
    if (failed != 0) {
        return failed;
    }
    // No row limit is set here; printing ends when the record's text runs out.
    print_text_lines({screen_work, TEXT_RECORD_SIZE}, 3, 2, std::numeric_limits<int>::max());
    return 0;
}

int16_t load_menu_file(const char *name) {
    return copy_file(name, "menutemp.dat");
}

int16_t load_window_file(const char *name) {
    return copy_file(name, "win.dat");
}

} // extern "C"
