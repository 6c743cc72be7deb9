/*
 * Cuts the loaded install script into lines and matches them against constant keyword tables. A
 * caller starts a position at 0 and calls read_script_line until it returns 0; each call fills the
 * caller's script_line, whose length the other helpers rely on. Trimming and matching first ask
 * script_line_whole, so a cut line is neither shortened nor taken for a keyword.
 */
#include "installer/install_script.h"

#include "installer/installer_state.h"

#include <algorithm>
#include <cstring>
#include <string_view>

extern "C" {

const char product_table[PRODUCT_COUNT][PRODUCT_NAME_SIZE] = {
    "QUARVEL 1.4", "DORVANT 9.1", "PELIM 2.2", "TORNABE 1.1", "MISKALDO 1.2"};

const char document_table[PRODUCT_COUNT][DOCUMENT_NAME_SIZE] = {
    "QUARVL14.DOC", "DV91.DOC", "PELIM22.DOC", "TORNABE.DOC", "MISKALDO.DOC"};

const char unpack_keywords[UNPACK_KEYWORD_COUNT][UNPACK_KEYWORD_SIZE] = {
    "###INMAIN", "###INLIBTC", "###INLIBTCPP", "###INHEADER", "###END"};

const char deinstall_keywords[DEINSTALL_KEYWORD_COUNT][DEINSTALL_KEYWORD_SIZE] = {
    "###MAIN", "###LIB", "###HEADER", "###EXTRA", "###FILES", "###FILES1", "###FILES2", "###END"};

int16_t product_has_compiler_paths(void) {
    // A mask of 0, when no product matched, also gives non-zero here.
    return product_mask < 8;
}

int16_t read_script_line(uint32_t *position, script_line *line) {
    // Only what the file really gave counts: the zero padding behind it must never gather
    // into a line.
    const uint32_t end = script_length;
    uint16_t length = 0;
    int16_t hashes_in_a_row = 0;
    line->keyword = 0;
    for (uint32_t at = *position; at < end; ++at) {
        const char byte = script_buffer[at];
        if (byte == '\r') {
            continue;
        }
        if (byte == '\n') {
            // The terminator of a full or cut line lands at text[capacity], so text needs capacity
            // + 1 bytes.
            line->text[std::min(length, line->capacity)] = '\0';
            line->length = length;
            *position = at + 1;
            return 1;
        }
        if (length < line->capacity) {
            line->text[length] = byte;
        }
        // Counted up to where it stays above every capacity: a line of more than 65535
        // characters is no shorter one.
        if (length < UINT16_MAX) {
            ++length;
        }
        // Counted across the cut, so that "###" past the buffer still makes a keyword line.
        hashes_in_a_row = byte == '#' ? static_cast<int16_t>(hashes_in_a_row + 1) : 0;
        if (hashes_in_a_row >= 3) {
            line->keyword = 1;
        }
    }
    *position = end;
    // An unfinished last line may already have filled text, so it is wiped; with the position at
    // the end, further calls return 0 too.
    line->text[0] = '\0';
    line->length = 0;
    line->keyword = 0;
    return 0;
}

int16_t script_line_whole(const script_line *line) {
    // strlen stops at a zero byte: "ab", a zero and "c" count 4 characters but measure 2.
    return line->length <= line->capacity && std::strlen(line->text) == line->length;
}

void drop_trailing_blanks(script_line *line) {
    if (!script_line_whole(line)) {
        return;
    }
    // "A.ZIP" with two blanks goes from length 7 to 5; a line of blanks ends at 0. Text and length
    // shrink together, so the line stays whole.
    while (line->length > 0 &&
           (line->text[line->length - 1] == ' ' || line->text[line->length - 1] == '\t')) {
        line->text[--line->length] = '\0';
    }
}

int16_t script_line_has_control_byte(const script_line *line) {
    const size_t held = std::min<size_t>(line->length, line->capacity);
    return std::any_of(line->text, line->text + held, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 1 && byte < ' ') || byte == 0x7f;
    });
}

int16_t find_keyword(const script_line *line, const char *table, int16_t rows, int16_t row_size) {
    if (!script_line_whole(line)) {
        return -1;
    }
    const std::string_view text(line->text, line->length);
    for (int16_t row = 0; row < rows; ++row) {
        const char *keyword = table + row * row_size;
        // Lengths must agree too, so "###FILES1" never matches the "###FILES" row.
        if (text == std::string_view(keyword, strnlen(keyword, row_size))) {
            return row;
        }
    }
    return -1;
}

} // extern "C"
