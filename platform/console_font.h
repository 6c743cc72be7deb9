// The character generator of a Linux virtual console, the stand-in for the video BIOS font
// service when the program runs on one.
#ifndef PLATFORM_CONSOLE_FONT_H
#define PLATFORM_CONSOLE_FONT_H

#include <cstdint>
#include <span>

namespace platform {

// Loads `count` glyphs of `bytes_per_glyph` scan lines from character `first` on into the
// font of the virtual console open as `tty_fd`, keeping every other glyph as it was. Does
// nothing when `tty_fd` is no virtual console or the console refuses.
void load_console_font(int tty_fd, std::span<const uint8_t> glyphs, int bytes_per_glyph,
                       int first, int count);

} // namespace platform

#endif
