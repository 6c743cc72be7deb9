// The line editor. The field keeps one cell per position (the code typed there, 0 when
// empty) and a cursor p from 0 to n; p = n means no editable position is left behind the
// cursor, and typing then lands on the last editable position.
#include "fields/line_editor.h"

#include "fields/field_parts.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"

#include <cstring>
#include <string_view>

namespace {

using namespace fields;

constexpr int max_positions = 80;
// One cell per position and one behind the last, for the key that ends the editing.
constexpr size_t cell_count = max_positions + 1;
constexpr char literal_class = ' ';

bool is_letter_digit_or_blank(uint8_t c) {
    return is_digit(c) || is_letter(c) || c == ' ';
}

struct mask_class {
    char mask;
    bool (*accepts)(uint8_t c);
};

constexpr mask_class mask_classes[] = {
    {'*', [](uint8_t c) { return c == ' ' || c == '!' || (c >= '#' && c <= '}'); }},
    {'9', is_digit},
    {'#', [](uint8_t c) { return is_digit(c) || c == '-'; }},
    {'F', [](uint8_t c) { return is_digit(c) || is_one_of(c, "-."); }},
    {'e', [](uint8_t c) { return is_digit(c) || is_one_of(c, "+-.Ee"); }},
    {'h', [](uint8_t c) { return is_digit(c) || is_one_of(c, "ABCDEFabcdef-"); }},
    {'o', [](uint8_t c) { return is_one_of(c, "01234567-"); }},
    {'A', is_letter_digit_or_blank},
    {'u', is_letter_digit_or_blank},
    {'l', is_letter_digit_or_blank},
    {'U', is_upper},
    {'L', is_lower},
    {'Y', [](uint8_t c) { return is_one_of(c, "YyNn"); }},
    {'T', [](uint8_t c) { return is_one_of(c, "TtFf"); }},
};

// Enter, Esc and Backspace never reach a class; every other mask character takes any key.
bool class_accepts(char mask, uint8_t c) {
    for (const mask_class &entry : mask_classes) {
        if (entry.mask == mask) {
            return entry.accepts(c);
        }
    }
    return true;
}

struct field {
    std::string_view field_template;
    std::string_view mask;
    int16_t x, y;
    int n;
    bool literal_mode;
    int first_editable;
    int last_editable;
    uint16_t *cells;
    int p;
};

bool is_literal(const field &f, int position) {
    return f.mask[position] == literal_class;
}

// Where typing lands: the cursor, or the last editable position when none is left behind it.
int typing_position(const field &f) {
    return f.p == f.n ? f.last_editable : f.p;
}

// Shows the glyph of `c` at the cursor and moves the cursor on. The console would ring for
// 7, feed a line for 10, go back for 8 and 13, and wrap or scroll at the window's edge; the
// field writes the cell itself, so that nothing outside it moves.
void show_glyph(uint8_t c) {
    con_text_info info{};
    con_get_text_info(&info);
    const int column = info.left + info.cursor_x - 1;
    const int row = info.top + info.cursor_y - 1;
    const uint8_t cell[2] = {c, info.attribute};
    con_copy_in(column, row, column, row, cell);
    con_move_cursor(info.cursor_x + 1, info.cursor_y);
}

void show_at(const field &f, int position, uint8_t c) {
    con_move_cursor(f.x + position, f.y);
    show_glyph(c);
}

void print_at_field(const field &f, const char *text, int length) {
    con_move_cursor(f.x, f.y);
    for (int i = 0; i < length; ++i) {
        show_glyph(static_cast<uint8_t>(text[i]));
    }
}

// The first key replaces the initial value: every position is emptied on the screen and
// in its cell, and a literal field shows its template again.
void clear_field(field &f) {
    con_move_cursor(f.x, f.y);
    for (int i = 0; i < f.n; ++i) {
        show_glyph(0);
        f.cells[i] = 0;
    }
    if (f.literal_mode) {
        print_at_field(f, f.field_template.data(), f.n);
    }
    f.p = f.first_editable;
}

void skip_literals_forward(field &f) {
    while (f.p < f.n && is_literal(f, f.p)) {
        ++f.p;
    }
}

// The editable position before the cursor; from the first editable position, that one.
int editable_before(const field &f) {
    for (int q = f.p - 1; q >= 0; --q) {
        if (!is_literal(f, q)) {
            return q;
        }
    }
    return f.first_editable;
}

void erase_before_cursor(field &f) {
    const int q = editable_before(f);
    show_at(f, q, 0);
    f.cells[q] = 0;
    f.p = q;
}

void type_character(field &f, uint8_t c) {
    const int at = typing_position(f);
    const char mask = f.mask[at];
    if (!class_accepts(mask, c)) {
        return;
    }
    const uint8_t stored = stored_as(mask, c);
    show_at(f, at, stored);
    f.cells[at] = stored;
    if (f.p < f.n) {
        ++f.p;
        skip_literals_forward(f);
    }
}

// Reads keys until Enter or Esc and returns that key; it is stored in the cell at the
// cursor (the cell behind the field when no editable position is left).
uint8_t run_keys(field &f) {
    bool first_key = true;
    for (;;) {
        con_move_cursor(f.x + typing_position(f), f.y);
        const auto c = static_cast<uint8_t>(kb_read_key() & 0xff);
        if (first_key && c != enter && c != backspace) {
            clear_field(f);
        }
        first_key = false;
        if (c == enter || c == escape) {
            f.cells[f.p] = c;
            return c;
        }
        if (c == backspace) {
            erase_before_cursor(f);
        } else {
            type_character(f, c);
        }
    }
}

// The accepted text: each position up to the one that holds the ending key, literal
// positions by their template character, editable ones by a printable typed character.
void collect(const field &f, bool with_literals, char *result) {
    size_t length = 0;
    for (int i = 0; i < f.n && f.cells[i] != enter && f.cells[i] != escape; ++i) {
        if (is_literal(f, i)) {
            if (with_literals) {
                result[length++] = f.field_template[static_cast<size_t>(i)];
            }
        } else if (f.cells[i] >= 32 && f.cells[i] <= 126) {
            result[length++] = static_cast<char>(f.cells[i]);
        }
    }
    result[length] = '\0';
}

// Checks what the editor relies on, so that a wrong call cannot overrun a buffer.
bool describe_field(const char *text, const char *field_template, const char *mask, field &f) {
    if (!text || !field_template || !mask) {
        return false;
    }
    const size_t n = strnlen(field_template, max_positions + 1);
    if (n == 0 || n > max_positions || strnlen(mask, n) < n) {
        return false;
    }
    f.field_template = std::string_view(field_template, n);
    f.mask = std::string_view(mask, n);
    f.n = static_cast<int>(n);
    f.first_editable = static_cast<int>(f.mask.find_first_not_of(literal_class));
    f.last_editable = static_cast<int>(f.mask.find_last_not_of(literal_class));
    f.literal_mode = f.mask.find(literal_class) != std::string_view::npos;
    return f.mask.find_first_not_of(literal_class) != std::string_view::npos;
}

// The field starts with the caller's text when asked to and when it fits, the cursor right
// behind it; otherwise it starts empty, the cursor on the first editable position.
void show_initial_value(field &f, const char *text, bool wanted) {
    const size_t length = strnlen(text, static_cast<size_t>(f.n) + 1);
    if (wanted && length <= static_cast<size_t>(f.n)) {
        print_at_field(f, text, static_cast<int>(length));
        for (size_t i = 0; i < length; ++i) {
            f.cells[i] = static_cast<uint8_t>(text[i]);
        }
        f.p = static_cast<int>(length);
        return;
    }
    if (f.literal_mode) {
        print_at_field(f, f.field_template.data(), f.n);
    }
    f.p = 0;
    skip_literals_forward(f);
}

} // namespace

extern "C" int16_t edit_line(char *text, const char *field_template, const char *mask, int16_t x,
                             int16_t y, int16_t literal_flag, int16_t initial_flag) {
    field f{};
    if (!describe_field(text, field_template, mask, f)) {
        return FIELD_REFUSED;
    }
    f.x = x;
    f.y = y;
    heap_block cells(cell_count * sizeof(uint16_t));
    if (!cells.get()) {
        return FIELD_NO_MEMORY;
    }
    heap_block result(cell_count);
    if (!result.get()) {
        return FIELD_NO_MEMORY;
    }
    f.cells = static_cast<uint16_t *>(cells.get());
    std::memset(f.cells, 0, cell_count * sizeof(uint16_t));
    auto *collected = static_cast<char *>(result.get());
    collected[0] = '\0';

    show_initial_value(f, text, initial_flag == 1);

    const uint8_t ending_key = run_keys(f);
    if (ending_key == enter && f.cells[0] == enter) {
        // Nothing was typed in front of the cursor: the old value stands, and the field
        // shows it again (as much of it as the field holds).
        print_at_field(f, text, static_cast<int>(strnlen(text, static_cast<size_t>(f.n))));
        return FIELD_ACCEPTED;
    }
    if (ending_key == escape) {
        return FIELD_ESCAPED;
    }
    collect(f, literal_flag != 1, collected);
    if (collected[0] != '\0') {
        std::strcpy(text, collected);
    }
    return FIELD_ACCEPTED;
}
