/*
 * Picks the product out of the loaded script: one pass over `script_buffer` fills two text
 * buffers, and the first of them is then compared with the product table to set a mask. The parse
 * must run before the match.
 */
#include "installer/script_header.h"

#include "installer/install_script.h"
#include "installer/installer_state.h"

#include <cstring>

namespace {

// Where the bytes of a header line go, and how many the buffer takes.
struct line_target {
    char *text;
    size_t capacity;
};

} // namespace

extern "C" {

void parse_script_header(void) {
    const line_target targets[] = {{product_line, PRODUCT_LINE_SIZE - 1},
                                   {description, PATH_BUFFER_SIZE - 1}};
    product_line[0] = '\0';
    description[0] = '\0';
    int line = 1; // 1, then the targets' lines 2 and 3
    size_t written = 0;
    for (uint32_t at = 0; at < script_length && line <= 3; ++at) {
        const char byte = script_buffer[at];
        if (byte == '\r') {
            continue;
        }
        if (byte == '\n') {
            ++line;
            written = 0;
            continue;
        }
        if (line == 1) {
            continue;
        }
        const line_target &target = targets[line - 2];
        // The limit is one below the buffer's size, so the terminator after each byte still fits.
        if (written < target.capacity) {
            target.text[written++] = byte;
            target.text[written] = '\0';
        }
    }
}

void match_product(void) {
    product_mask = 0;
    for (int row = 0; row < PRODUCT_COUNT; ++row) {
        if (std::strcmp(product_line, product_table[row]) == 0) {
            // Row 0 gives 1, row 2 gives 4; without an exact match, case included, the mask stays
            // 0.
            product_mask = static_cast<int16_t>(product_mask + (1 << row));
        }
    }
}

} // extern "C"
