// The form field editor. The edit buffer holds the text up to its first 0 byte; byte n, the
// cell behind the field, stays 0, so the field always ends in an empty cell. After every key
// the n + 1 cells are built in the display buffer and put on the screen at once.
#include "fields/field_editor.h"

#include "fields/field_parts.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using namespace fields;

constexpr size_t max_positions = 79;
constexpr size_t edit_buffer_size = 81;
constexpr size_t display_buffer_size = 160;

constexpr uint8_t tab = KB_TAB & 0xff;

uint8_t character_of(uint16_t code) {
    return static_cast<uint8_t>(code & 0xff);
}
uint8_t scan_of(uint16_t code) {
    return static_cast<uint8_t>(code >> 8);
}

// Mask classes: what each takes, and whether it takes a minus sign at position 0 besides.
struct mask_class {
    char mask;
    bool (*accepts)(uint8_t c);
    bool minus_at_first;
};

constexpr mask_class mask_classes[] = {
    {'9', is_digit, false},
    {'#', [](uint8_t c) { return is_digit(c) || c == '-'; }, false},
    {'F', [](uint8_t c) { return is_digit(c) || c == '.'; }, true},
    {'e', [](uint8_t c) { return is_digit(c) || is_one_of(c, "-.Ee"); }, false},
    {'h', [](uint8_t c) { return is_digit(c) || is_one_of(c, "ABCDEFabcdef"); }, true},
    {'o', [](uint8_t c) { return is_one_of(c, "01234567"); }, true},
    {'A', [](uint8_t c) { return is_letter(c) || is_digit(c); }, false},
    {'u', is_letter, false},
    {'l', is_letter, false},
    {'U', is_upper, false},
    {'L', is_lower, false},
    {'Y', [](uint8_t c) { return is_one_of(c, "YyNn"); }, false},
    {'T', [](uint8_t c) { return is_one_of(c, "TtFf"); }, false},
};

// Every other mask character takes every character that reaches it (1 to 127).
bool class_accepts(char mask, size_t position, uint8_t c) {
    for (const mask_class &entry : mask_classes) {
        if (entry.mask == mask) {
            return entry.accepts(c) || (entry.minus_at_first && position == 0 && c == '-');
        }
    }
    return true;
}

// The groups of keys that an option letter makes inert, told by the key and the shift
// flags read after it.
struct option_group {
    char letter;
    bool (*contains)(uint16_t code, uint8_t shift_flags);
};

constexpr option_group option_groups[] = {
    {'A', [](uint16_t, uint8_t flags) { return (flags & KB_ALT) != 0; }},
    {'C', [](uint16_t, uint8_t flags) { return (flags & KB_CTRL) != 0; }},
    {'E', [](uint16_t code, uint8_t) { return character_of(code) == escape; }},
    {'F',
     [](uint16_t code, uint8_t) {
         const uint8_t scan = scan_of(code);
         return character_of(code) == 0 && ((scan >= 59 && scan <= 68) ||  // F1 to F10
                                            (scan >= 104 && scan <= 113)); // Alt-F1 to F10
     }},
    {'P', [](uint16_t code, uint8_t) { return is_one_of(character_of(code), "\a\t\n\v\f"); }},
    {'T', [](uint16_t code, uint8_t) { return code == KB_TAB || code == KB_SHIFT_TAB; }},
    {'U',
     [](uint16_t code, uint8_t) {
         return code == KB_UP || code == KB_PGUP || code == KB_DOWN || code == KB_PGDN;
     }},
};

enum class action {
    type,
    inert,
    exit,
    accept,
    abandon,
    delete_before,
    delete_under,
    left,
    right,
    home,
    end,
};

struct field {
    std::string_view mask;
    size_t n;
    int16_t x, y;
    int screen_column, screen_row; // of position 0
    uint8_t attribute;
    std::string_view options;
    char *edit;     // 81 bytes
    uint8_t *cells; // 160 bytes
    size_t p;
};

// By the character first, then by the whole key code, then by the options; a later rule
// overrides an earlier one.
action classify(const field &f, uint16_t code, uint8_t shift_flags) {
    const uint8_t ch = character_of(code);
    action what = action::exit;
    if (ch == backspace) {
        what = action::delete_before;
    } else if (ch == enter) {
        what = action::accept;
    } else if (ch == escape) {
        what = action::abandon;
    } else if (ch >= 1 && ch <= 127 && ch != tab) {
        what = class_accepts(f.mask[f.p], f.p, ch) ? action::type : action::inert;
    }

    struct named {
        uint16_t code;
        action what;
    };
    static constexpr named named_keys[] = {
        {KB_HOME, action::home},   {KB_END, action::end},   {KB_LEFT, action::left},
        {KB_RIGHT, action::right}, {KB_INS, action::inert}, {KB_DEL, action::delete_under},
    };
    for (const named &key : named_keys) {
        if (key.code == code) {
            what = key.what;
        }
    }

    for (const option_group &group : option_groups) {
        if (f.options.find(group.letter) != std::string_view::npos &&
            group.contains(code, shift_flags)) {
            what = action::inert;
        }
    }
    return what;
}

size_t text_length(const field &f) {
    return strnlen(f.edit, f.n);
}

// Shows `text` (at most n characters) in the field's n + 1 cells, empty cells behind it.
void show_text(const field &f, const char *text) {
    const size_t length = strnlen(text, f.n);
    for (size_t i = 0; i <= f.n; ++i) {
        f.cells[2 * i] = i < length ? static_cast<uint8_t>(text[i]) : 0;
        f.cells[2 * i + 1] = f.attribute;
    }
    const int last = f.screen_column + static_cast<int>(f.n);
    con_copy_in(f.screen_column, f.screen_row, last, f.screen_row, f.cells);
}

// How the editing ends with a key that hands the field back: the text stays shown with the
// cursor behind it, where printing it at (x, y) leaves the cursor.
void show_final(const field &f, const char *text) {
    show_text(f, text);
    con_move_cursor(f.x + static_cast<int>(strnlen(text, f.n)), f.y);
}

void type_character(field &f, uint8_t ch, bool insert_on) {
    if (insert_on) {
        std::memmove(f.edit + f.p + 1, f.edit + f.p, f.n - 1 - f.p);
    }
    f.edit[f.p] = static_cast<char>(stored_as(f.mask[f.p], ch));
    ++f.p;
}

// Removes the character at `position`: the rest of the field moves one position left.
void remove_at(field &f, size_t position) {
    std::memmove(f.edit + position, f.edit + position + 1, f.n - position);
    f.edit[f.n] = '\0';
}

void act(field &f, action what, uint8_t ch, bool insert_on) {
    switch (what) {
    case action::type:
        type_character(f, ch, insert_on);
        break;
    case action::delete_before:
        if (f.p == 0) {
            remove_at(f, 0);
        } else {
            remove_at(f, --f.p);
        }
        break;
    case action::delete_under:
        remove_at(f, f.p);
        break;
    case action::left:
        if (f.p > 0) {
            --f.p;
        }
        break;
    case action::right:
        if (f.edit[f.p] == '\0') {
            f.edit[f.p] = ' ';
        }
        ++f.p;
        break;
    case action::home:
        f.p = 0;
        break;
    case action::end:
        f.p = text_length(f);
        break;
    default:
        break;
    }
    f.p = std::min(f.p, f.n - 1);
}

// Reads and acts on keys until one ends the editing; returns that key and what it does.
uint16_t run_keys(field &f, action &ending) {
    for (;;) {
        show_text(f, f.edit);
        con_move_cursor(f.x + static_cast<int>(f.p), f.y);
        const uint16_t code = kb_read_key();
        const uint8_t shift_flags = kb_shift_flags();
        const action what = classify(f, code, shift_flags);
        if (what == action::exit || what == action::accept || what == action::abandon) {
            ending = what;
            return code;
        }
        act(f, what, character_of(code), (shift_flags & KB_INSERT) != 0);
    }
}

// Checks what the editor relies on, so that a wrong call cannot overrun a buffer.
bool describe_field(const char *text, const char *mask, const char *options, field &f) {
    if (!text || !mask || !options) {
        return false;
    }
    f.n = strnlen(mask, max_positions + 1);
    if (f.n == 0 || f.n > max_positions || strnlen(text, f.n + 1) > f.n) {
        return false;
    }
    f.mask = std::string_view(mask, f.n);
    f.options = options;
    return true;
}

} // namespace

extern "C" int16_t edit_field(char *text, const char *mask, int16_t x, int16_t y,
                              const char *options) {
    field f{};
    if (!describe_field(text, mask, options, f)) {
        return FIELD_REFUSED;
    }
    heap_block edit_buffer(edit_buffer_size);
    if (!edit_buffer.get()) {
        return FIELD_NO_MEMORY;
    }
    heap_block display_buffer(display_buffer_size);
    if (!display_buffer.get()) {
        return FIELD_NO_MEMORY;
    }
    con_text_info window{};
    con_get_text_info(&window);
    f.x = x;
    f.y = y;
    f.screen_column = window.left + x - 1;
    f.screen_row = window.top + y - 1;
    f.attribute = window.attribute;
    f.edit = static_cast<char *>(edit_buffer.get());
    f.cells = static_cast<uint8_t *>(display_buffer.get());
    std::memset(f.edit, 0, edit_buffer_size);
    std::memcpy(f.edit, text, std::strlen(text));
    f.p = 0;

    action ending = action::exit;
    const uint16_t code = run_keys(f, ending);
    switch (ending) {
    case action::abandon:
        show_final(f, text);
        return FIELD_ESC;
    case action::accept:
        std::strcpy(text, f.edit);
        return FIELD_ACCEPTED;
    default:
        std::strcpy(text, f.edit);
        show_final(f, text);
        return static_cast<int16_t>(code);
    }
}
