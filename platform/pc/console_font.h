// The character generator of a Linux virtual console, the stand-in for the video BIOS font
// service when the program runs on one.
//
// The kernel's font operation always works on a whole font (256 or 512 glyphs, each in a
// 32-byte slot), while the BIOS service loads a run of glyphs into the font in place. So the
// console's font is read, the run is spliced into it, and the whole font is set again: the
// glyphs outside the run keep their shapes.
#ifndef PLATFORM_PC_CONSOLE_FONT_H
#define PLATFORM_PC_CONSOLE_FONT_H

#include <cstdint>
#include <span>

struct console_font_op;

namespace platform {

// Loads `count` glyphs of `bytes_per_glyph` scan lines from character `first` on into the
// font of the virtual console open as `tty_fd`, keeping every other glyph as it was. Does
// nothing when `tty_fd` is no virtual console or the console refuses.
void load_console_font(int tty_fd, std::span<const uint8_t> glyphs, int bytes_per_glyph, int first,
                       int count);

// The kernel calls the character generator rests on, so that tests can stand in for a
// virtual console.
class console_font_device {
  public:
    virtual ~console_font_device() = default;
    // Whether this is a Linux virtual console.
    virtual bool is_virtual_console() = 0;
    // The console font operation (KDFONTOP); false when the console refuses it.
    virtual bool font_op(console_font_op &op) = 0;
};

// `load_console_font` on the given device.
void load_console_font(console_font_device &console, std::span<const uint8_t> glyphs,
                       int bytes_per_glyph, int first, int count);

} // namespace platform

#endif
