// Text quoted to the user's terminal: names from scripts, files and settings, on standard
// error or the terminal itself. A byte that would drive the terminal instead of showing
// shows as "?": the C0 controls, DEL and the C1 controls, raw (0x80 to 0x9F outside a
// well-formed UTF-8 sequence, as an 8-bit terminal reads them, also after a lead byte that
// no well-formed sequence starts with: 0xC0, 0xC1, 0xF5 to 0xFF, 0xE0 before 0x9B) or
// encoded in UTF-8 (U+0080 to U+009F, "\xc2\x9b" the CSI). Other UTF-8 text stays as it is.
#ifndef PLATFORM_PC_QUOTED_TEXT_H
#define PLATFORM_PC_QUOTED_TEXT_H

#include <string>
#include <string_view>

namespace platform {

std::string quoted_for_terminal(std::string_view text);
// Whether `text` holds a control that `quoted_for_terminal` would show as "?".
bool holds_terminal_control(std::string_view text);

} // namespace platform

#endif
