/*
 * Judges one character against one mask class by plain byte ranges and sets, without locale or
 * stored state, so the same arguments give the same answer; mask_takes asks it class by class
 * until one accepts.
 */
#include "tests/fuzz/mask_classes.h"

namespace fuzz {

namespace {

bool digit(uint8_t c) {
    return c >= '0' && c <= '9';
}
bool upper(uint8_t c) {
    return c >= 'A' && c <= 'Z';
}
bool lower(uint8_t c) {
    return c >= 'a' && c <= 'z';
}
bool one_of(uint8_t c, std::string_view set) {
    return c != 0 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

bool class_takes(editor which, char mask, uint8_t c) {
    const bool field = which == editor::field;
    switch (mask) {
    case '9':
        return digit(c);
    case '#':
        return digit(c) || c == '-';
    case 'F':
        return digit(c) || one_of(c, "-.");
    case 'e':
        return digit(c) || one_of(c, field ? "-.Ee" : "+-.Ee");
    case 'h':
        return digit(c) || one_of(c, "ABCDEFabcdef-");
    case 'o':
        return one_of(c, "01234567-");
    case 'A':
        return upper(c) || lower(c) || digit(c) || (!field && c == ' ');
    case 'u':
    case 'l':
        // A digit or blank passes only in the line editor: '7' under 'u' is refused for a field.
        return upper(c) || lower(c) || (!field && (digit(c) || c == ' '));
    case 'U':
        return upper(c);
    case 'L':
        return lower(c);
    case 'Y':
        return one_of(c, "YyNn");
    case 'T':
        return one_of(c, "TtFf");
    case '*':
        if (!field) {
            return c >= ' ' && c < '~' && c != '"';
        }
        [[fallthrough]];
    default:
        // Unlisted mask characters end here too; byte 27 passes in a field but not in a line, 128
        // in neither.
        return field ? c >= 1 && c <= 127 : c >= ' ' && c <= '~';
    }
}

} // namespace fuzz
