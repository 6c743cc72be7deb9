// Code page 437, the character set of the PC's text screen, and Unicode.
#ifndef PLATFORM_PC_CODE_PAGE_437_H
#define PLATFORM_PC_CODE_PAGE_437_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The glyph of character `c` as UTF-8: the usual graphic glyphs for the control codes 1
// to 31 and 127 (a PC shows them as glyphs, not as controls), a blank for 0.
std::string_view glyph_utf8(uint8_t c);

// The character of code page 437 that shows `code_point`; none for a code point the code
// page lacks. 0 is never the answer (the PC has no glyph for it).
std::optional<uint8_t> cp437_from_unicode(char32_t code_point);

} // namespace platform

#endif
