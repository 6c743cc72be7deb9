/*
 * Builds 16-bit key codes with the scan code in the high byte and the character in the low byte.
 * Keys with fixed codes are answered first, then the Ctrl-letters, and other characters below 128
 * are looked up in the layout table. A character not found there keeps its value and gets scan
 * code 0.
 */
#include "platform/key_codes.h"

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

constexpr std::array<key_row, 47> typing_keys{{
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},
}};

// Either character of a key finds it, so 'a' and 'A' both give 0x1E. No entry has scan code 0,
// which leaves 0 free to mean not found.
constexpr uint8_t scan_of_key(char c) {
    for (const key_row &key : typing_keys) {
        if (key.plain == c || key.shifted == c) {
            return key.scan;
        }
    }
    return 0;
}

constexpr uint16_t code(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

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
    case ' ':
        return code(0x39, ' ');
    default:
        break;
    }
    // Must follow the switch, because 8, 9, 10 and 13 also lie in this range and would come out as
    // letter keys. For example, 3 takes the scan code of 'c' and gives 0x2E03.
    if (c >= 1 && c <= 26) {
        return code(scan_of_key(static_cast<char>('a' + c - 1)), c);
    }
    if (c < 128) {
        return code(scan_of_key(static_cast<char>(c)), c);
    }
    return code(0, c);
}

} // namespace platform
