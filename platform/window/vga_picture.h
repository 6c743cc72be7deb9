// Video memory as the VGA draws it in text mode 3: 80 x 25 cells of 9 x 16 dots, 720 x 400
// pixels, the glyphs from the character generator's 8 x 16 table, the sixteen colours of the
// default palette, blink and the cursor in the phase the VGA's frame counter has reached.
#ifndef PLATFORM_WINDOW_VGA_PICTURE_H
#define PLATFORM_WINDOW_VGA_PICTURE_H

#include "platform/pc/video.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace platform::window {

inline constexpr int cell_width = 9;
inline constexpr int cell_height = 16;
inline constexpr int picture_width = 80 * cell_width;
inline constexpr int picture_height = 25 * cell_height;

// 256 glyphs of 16 scan lines, character 0 first, the leftmost dot the top bit.
using glyph_table = std::array<uint8_t, 256 * cell_height>;

// Where the VGA's blinking stands: the cursor is on for 16 frames and off for 16, blinking
// text (attribute bit 7) shows for 32 frames and is hidden for 32, at 70 frames a second.
struct blink_phase {
    bool cursor_on;
    bool text_on;

    bool operator==(const blink_phase &) const = default;
};
blink_phase blink_phase_at(uint64_t microseconds);
// How long until the phase next changes.
uint64_t microseconds_to_next_phase(uint64_t microseconds);

// The colour of palette entry `index` (0 to 15) as 0xRRGGBB: the DAC's 6-bit levels 0, 21,
// 42 and 63 as 0x00, 0x55, 0xAA and 0xFF.
uint32_t vga_colour(int index);

// Draws the screen into `pixels`, picture_width x picture_height, row after row, each pixel
// 0xRRGGBB.
void draw_picture(const video_state &screen, const glyph_table &glyphs, blink_phase phase,
                  std::span<uint32_t> pixels);

// The cells a change covers, from 1, inclusive.
struct cell_area {
    int left, top, right, bottom;
};

// Draws into `pixels`, which hold `before` as drawn in phase `before_phase`, only the cells
// whose look has changed since: their character or attribute, blinking cells when the phase
// of blinking changed, the cursor's old and new cells when the cursor moved, changed its
// shape or blinked. Returns the area that holds them, none when nothing changed.
std::optional<cell_area> draw_changes(const video_state &screen, const video_state &before,
                                      const glyph_table &glyphs, blink_phase phase,
                                      blink_phase before_phase, std::span<uint32_t> pixels);

} // namespace platform::window

#endif
