#include "platform/pc/console_font.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform {

namespace {

// The kernel keeps every glyph in a slot of 32 scan lines, whatever the font's height, and
// a font of 8-dot-wide glyphs has one byte per scan line, as the VGA tables have.
constexpr size_t glyph_slot_bytes = 32;
constexpr unsigned glyph_width = 8;
constexpr unsigned most_glyphs = 512;

class virtual_console final : public console_font_device {
  public:
    explicit virtual_console(int tty_fd) : fd(tty_fd) {}

    // Only a virtual console has a keyboard type; a pseudo-terminal refuses the question.
    bool is_virtual_console() override {
        char keyboard_type = 0;
        return ioctl(fd, KDGKBTYPE, &keyboard_type) == 0;
    }

    bool font_op(console_font_op &op) override { return ioctl(fd, KDFONTOP, &op) == 0; }

  private:
    int fd;
};

bool run_is_loadable(std::span<const uint8_t> glyphs, int bytes_per_glyph, int first, int count) {
    return bytes_per_glyph >= 1 && static_cast<size_t>(bytes_per_glyph) <= glyph_slot_bytes &&
           first >= 0 && count >= 1 && first + count <= static_cast<int>(most_glyphs) &&
           glyphs.size() >= static_cast<size_t>(count) * static_cast<size_t>(bytes_per_glyph);
}

// Reads the console's font into `font` (most_glyphs slots). Refused, among others, by a
// console in graphics mode, a kernel without font support, and a font wider than 8 dots
// (it does not fit the buffer).
bool read_font(console_font_device &console, std::vector<uint8_t> &font, console_font_op &op) {
    op = {};
    op.op = KD_FONT_OP_GET;
    op.width = glyph_width;
    op.height = glyph_slot_bytes;
    op.charcount = most_glyphs;
    op.data = font.data();
    return console.font_op(op) && op.width == glyph_width && op.charcount <= most_glyphs;
}

// Puts the run into its slots, each scan line of the run and the rest of the slot blank.
void splice(std::vector<uint8_t> &font, std::span<const uint8_t> glyphs, int bytes_per_glyph,
            int first, int count) {
    const auto height = static_cast<size_t>(bytes_per_glyph);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        const auto slot = font.begin() + static_cast<std::ptrdiff_t>(
                                             (static_cast<size_t>(first) + i) * glyph_slot_bytes);
        const auto glyph = glyphs.subspan(i * height, height);
        std::fill(std::copy(glyph.begin(), glyph.end(), slot), slot + glyph_slot_bytes, 0);
    }
}

} // namespace

void load_console_font(console_font_device &console, std::span<const uint8_t> glyphs,
                       int bytes_per_glyph, int first, int count) {
    if (!run_is_loadable(glyphs, bytes_per_glyph, first, count) || !console.is_virtual_console()) {
        return;
    }
    std::vector<uint8_t> font(most_glyphs * glyph_slot_bytes);
    console_font_op current{};
    if (!read_font(console, font, current) ||
        current.charcount < static_cast<unsigned>(first + count)) {
        return;
    }
    splice(font, glyphs, bytes_per_glyph, first, count);

    // The glyphs' height becomes the character height, as the BIOS service reprograms it.
    console_font_op replacement{};
    replacement.op = KD_FONT_OP_SET;
    replacement.width = glyph_width;
    replacement.height = static_cast<unsigned>(bytes_per_glyph);
    replacement.charcount = current.charcount;
    replacement.data = font.data();
    // A refusal leaves the console's font as it was; the BIOS reports nothing either.
    console.font_op(replacement);
}

void load_console_font(int tty_fd, std::span<const uint8_t> glyphs, int bytes_per_glyph, int first,
                       int count) {
    virtual_console console(tty_fd);
    load_console_font(console, glyphs, bytes_per_glyph, first, count);
}

} // namespace platform
