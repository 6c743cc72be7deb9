/*
 * Converts both ways between one-byte characters and Unicode through a single glyph table, in
 * which a character's position is its code. Towards the screen, the table is encoded as UTF-8
 * once, on first use, and later calls return views into that static copy, which stay valid while
 * the program runs. The way back searches the table for the code point.
 */
#include "platform/pc/code_page_437.h"

#include <algorithm>
#include <array>
#include <string>

namespace platform {

namespace {

// The glyphs of the 256 characters, in order; 0 shows as a blank.
constexpr std::u32string_view glyphs = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
                                       U" !\"#$%&'()*+,-./0123456789:;<=>?"
                                       U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                                       U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
                                       U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                                       U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                       U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                       U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";
static_assert(glyphs.size() == 256);

// Three bytes are enough because no glyph in the table lies above U+FFFF. For example, U+2591
// becomes E2 96 91.
std::string utf8(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | c >> 6);
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | c >> 12);
        bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

const std::array<std::string, 256> &utf8_glyphs() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> encoded;
        for (size_t c = 0; c < encoded.size(); ++c) {
            encoded[c] = utf8(glyphs[c]);
        }
        return encoded;
    }();
    return table;
}

} // namespace

std::string_view glyph_utf8(uint8_t c) {
    return utf8_glyphs()[c];
}

std::optional<uint8_t> cp437_from_unicode(char32_t code_point) {
    // The search skips position 0, which holds a blank like position 32, so a space gives 32.
    const auto found = std::find(glyphs.begin() + 1, glyphs.end(), code_point);
    if (found == glyphs.end()) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(found - glyphs.begin());
}

} // namespace platform
