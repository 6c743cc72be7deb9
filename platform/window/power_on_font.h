// The font the window's character generator holds at power-on, as the VGA BIOS puts its own
// there: a code page 437 font of 8 x 16 glyphs, taken from the system's console fonts
// (Debian's console-data or kbd), or from the file TEXTWIN_FONT names.
#ifndef PLATFORM_WINDOW_POWER_ON_FONT_H
#define PLATFORM_WINDOW_POWER_ON_FONT_H

#include "platform/window/vga_picture.h"

#include <string>
#include <variant>

namespace platform::window {

// The glyphs, or why there are none, as a sentence for standard error.
std::variant<glyph_table, std::string> power_on_font();

} // namespace platform::window

#endif
