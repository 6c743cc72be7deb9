/*
 * Turns characters and named keys into BIOS key codes, the scan code in the high byte and the
 * character in the low one. Characters are looked up in typing_keys, where the scan code depends
 * on the key and not on Shift; named keys index a table with one column for each modifier state.
 * The functions keep no state, so the order of calls does not matter.
 */
#include "platform/pc/key_codes.h"

#include "platform/pc/keyboard.h"

#include <array>
#include <string_view>

namespace platform {

namespace {

// The keys of the US layout, each with the characters it types unshifted and shifted.
struct key_row {
    uint8_t scan;
    char plain;
    char shifted;
};

constexpr std::array<key_row, 48> typing_keys{{
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
}};

// Either character of a key finds its row: '1' and '!' both give scan code 0x02. The casts keep
// the comparison the same whether char is signed or not.
constexpr const key_row *key_typing(uint8_t c) {
    for (const key_row &key : typing_keys) {
        if (key.plain == static_cast<char>(c) || key.shifted == static_cast<char>(c)) {
            return &key;
        }
    }
    return nullptr;
}

// 0 can stand for "no key" because no row has scan code 0.
constexpr uint8_t scan_of_key(uint8_t c) {
    const key_row *key = key_typing(c);
    return key ? key->scan : 0;
}

// For example, scan code 0x1E with 'a' (0x61) gives 0x1E61.
constexpr uint16_t code(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

bool is_letter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The codes of a named key: plain, with Shift, with Ctrl, with Alt.
struct key_codes_row {
    uint16_t plain, shift, ctrl, alt;
};

// Rows stand in the order of named_key, whose value is the index; a new key needs its row at the
// same place.
constexpr std::array<key_codes_row, 27> named_key_codes{{
    {0x4800, 0x4800, 0x8D00, 0x9800}, // up
    {0x5000, 0x5000, 0x9100, 0xA000}, // down
    {0x4B00, 0x4B00, 0x7300, 0x9B00}, // left
    {0x4D00, 0x4D00, 0x7400, 0x9D00}, // right
    {0x4700, 0x4700, 0x7700, 0x9700}, // home
    {0x4F00, 0x4F00, 0x7500, 0x9F00}, // end
    {0x4900, 0x4900, 0x8400, 0x9900}, // page up
    {0x5100, 0x5100, 0x7600, 0xA100}, // page down
    {0x5200, 0x5200, 0x9200, 0xA200}, // insert
    {0x5300, 0x5300, 0x9300, 0xA300}, // delete
    {0x4C00, 0x4C00, 0x8F00, 0x4C00}, // keypad 5
    {0x3B00, 0x5400, 0x5E00, 0x6800}, // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900}, {0x3D00, 0x5600, 0x6000, 0x6A00},
    {0x3E00, 0x5700, 0x6100, 0x6B00}, {0x3F00, 0x5800, 0x6200, 0x6C00},
    {0x4000, 0x5900, 0x6300, 0x6D00}, {0x4100, 0x5A00, 0x6400, 0x6E00},
    {0x4200, 0x5B00, 0x6500, 0x6F00}, {0x4300, 0x5C00, 0x6600, 0x7000},
    {0x4400, 0x5D00, 0x6700, 0x7100}, // F10
    {0x8500, 0x8700, 0x8900, 0x8B00}, // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00}, // F12
    {0x0F09, 0x0F00, 0x9400, 0xA500}, // tab
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}, // enter
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00}, // backspace
    {0x011B, 0x011B, 0x011B, 0x0100}, // escape
}};
// Ties the number of rows to the last enumerator (26 + 1 = 27); it does not check their order.
static_assert(named_key_codes.size() == static_cast<size_t>(named_key::escape) + 1);

} // namespace

uint16_t bios_code_for_char(uint8_t c) {
    switch (c) {
    case 8:
        return code(0x0E, 8);
    case 9:
        return code(0x0F, 9);
    case 10:
        return code(0x1C, 10); // Ctrl-Enter
    case 13:
        return code(0x1C, 13);
    case 27:
        return code(0x01, 27);
    default:
        break;
    }
    // 27 has returned above, so c - 27 runs from 1 to 4: 28 picks '\', 31 picks '-', and 0 takes
    // the '2' at index 0.
    if (c == 0 || (c >= 28 && c <= 31)) {
        constexpr std::string_view keys = "2\\]6-"; // Ctrl-2, then the keys of 28 to 31
        return code(scan_of_key(static_cast<uint8_t>(keys[c == 0 ? 0 : c - 27])), c);
    }
    // 8, 9, 10 and 13 were answered by the switch. The others map to their letter: 3 gives 'c',
    // scan code 0x2E, so 0x2E03.
    if (c >= 1 && c <= 26) {
        return code(scan_of_key(static_cast<uint8_t>('a' + c - 1)), c);
    }
    if (c < 128) {
        return code(scan_of_key(c), c);
    }
    return code(0, c);
}

bool typed_with_shift(uint8_t c) {
    const key_row *key = key_typing(c);
    // Space has the same character in both columns, so it does not count as shifted.
    return key && key->shifted == static_cast<char>(c) && key->plain != key->shifted;
}

uint16_t bios_alt_code_for_char(uint8_t c) {
    if (c == ' ') {
        return code(0x39, ' ');
    }
    const uint8_t scan = scan_of_key(c);
    // The digit row moves to a range of its own: '1' (0x02) gives 0x7800 and '=' (0x0D) gives
    // 0x8300.
    if (scan >= 0x02 && scan <= 0x0D) {
        return code(static_cast<uint8_t>(scan - 0x02 + 0x78), 0); // the digit row
    }
    return code(scan, 0);
}

uint16_t bios_ctrl_code_for_char(uint8_t c) {
    if (is_letter(c)) {
        // The low five bits number the letter alike in both cases: 'C' (0x43) and 'c' (0x63) both
        // give 3.
        return bios_code_for_char(static_cast<uint8_t>(c & 0x1F));
    }
    switch (c) {
    case '[':
        // Built here because bios_code_for_char(27) would give the scan code of Esc, 0x01, instead
        // of 0x1A.
        return code(0x1A, 27);
    case '\\':
        return bios_code_for_char(28);
    case ']':
        return bios_code_for_char(29);
    case '6':
        return bios_code_for_char(30);
    case '-':
        return bios_code_for_char(31);
    case '2':
        // Ctrl-2 has character 0 but scan code 0x03, so its 0x0300 stays distinct from the 0 for
        // no code.
        return bios_code_for_char(0);
    default:
        return 0;
    }
}

uint16_t bios_code_for_key(named_key key, uint8_t modifiers) {
    // The index is not checked, so key must be one of the enumerators. With Ctrl and Shift both
    // held, left gives 0x7300; bits other than Alt, Ctrl and the shifts have no effect.
    const key_codes_row &codes = named_key_codes[static_cast<size_t>(key)];
    if (modifiers & KB_ALT) {
        return codes.alt;
    }
    if (modifiers & KB_CTRL) {
        return codes.ctrl;
    }
    if (modifiers & (KB_LEFT_SHIFT | KB_RIGHT_SHIFT)) {
        return codes.shift;
    }
    return codes.plain;
}

} // namespace platform
