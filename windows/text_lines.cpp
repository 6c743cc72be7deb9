// Printing the text lines of a record.
#include "windows/text_lines.h"

#include "platform/pc/console.h"

#include <string_view>

void print_text_lines(std::span<const uint8_t> record, int x, int y, int limit) {
    std::string_view text(reinterpret_cast<const char *>(record.data()), record.size());
    text = text.substr(0, text.find('\0'));
    size_t start = 0;
    for (int row = 0; row < limit; ++row) {
        start = text.find_first_not_of('\r', start);
        if (start == std::string_view::npos) {
            return;
        }
        // A last line without "\r" gives `npos` here: `substr` then takes the rest of the text,
        // and the next search from `npos` finds nothing and ends the loop.
        const size_t end = text.find('\r', start);
        const std::string_view line = text.substr(start, end - start);
        con_move_cursor(x, y + row);
        // The precision bounds the output, since no 0 byte follows the line.
        con_printf("%.*s", static_cast<int>(line.size()), line.data());
        start = end;
    }
}
