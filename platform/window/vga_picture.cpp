/*
 * Turns pairs of character and attribute into pixels, cell by cell, and works out when blinking
 * next alters them. A full and a partial drawing share draw_cell and so give the same pixels; the
 * partial one first asks cell_changed about each cell. Nothing is kept between calls: the caller
 * holds the previous screen and phase, and they must be the ones the pixels were drawn from.
 */
#include "platform/window/vga_picture.h"

#include <algorithm>

namespace platform::window {

namespace {

constexpr uint64_t frame_rate = 70;
constexpr uint64_t frames_per_cursor_phase = 16;
constexpr uint64_t frames_per_text_phase = 32;
constexpr uint64_t microseconds_per_second = 1'000'000;

// The default palette's DAC values, 6 bits a channel, by attribute colour: the CGA's
// colours, brown with its green halved.
constexpr std::array<std::array<uint8_t, 3>, 16> palette{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr uint32_t eight_bits(uint8_t level) {
    return static_cast<uint32_t>(level * 255 / 63);
}

// The line-graphics codes, whose ninth dot repeats the eighth so that lines join.
constexpr bool is_line_graphic(uint8_t c) {
    return c >= 0xC0 && c <= 0xDF;
}

// Counts whole frames, rounding down: 14285 microseconds are still frame 0, 14286 are frame 1. The
// multiplication comes first because a frame does not last a whole number of microseconds.
uint64_t frame_at(uint64_t microseconds) {
    return microseconds * frame_rate / microseconds_per_second;
}

// The nine dots of one scan line of character `c`, the leftmost in bit 8.
unsigned dots_of(uint8_t line, uint8_t c) {
    // A line of 0xFF gives 0x1FF for character 0xC4 but 0x1FE for 'A', whose ninth dot stays
    // background and parts it from its neighbour.
    const unsigned ninth = is_line_graphic(c) ? (line & 1u) : 0u;
    return static_cast<unsigned>(line) << 1 | ninth;
}

bool cursor_covers(const video_state &screen, int column, int row, int line) {
    return screen.cursor_visible() && column == screen.cursor_column && row == screen.cursor_row &&
           line >= screen.cursor_start && line <= screen.cursor_end;
}

void draw_cell(const video_state &screen, const glyph_table &glyphs, blink_phase phase, int column,
               int row, std::span<uint32_t> pixels) {
    const size_t at = cell_offset(column, row);
    const uint8_t c = screen.cells[at];
    const uint8_t attribute = screen.cells[at + 1];
    // Bit 7 means blinking, which leaves three bits for the background: attribute 0x9E is blinking
    // colour 14 on colour 1.
    const uint32_t background = vga_colour(attribute >> 4 & 0x07);
    const uint32_t foreground = vga_colour(attribute & 0x0F);
    const bool hidden = (attribute & 0x80) && !phase.text_on;
    const bool cursor_here = phase.cursor_on;
    for (int line = 0; line < cell_height; ++line) {
        unsigned dots = hidden ? 0u : dots_of(glyphs[c * cell_height + line], c);
        // This follows the test for hidden text so that the cursor still shows, in the foreground
        // colour, on a cell whose text is blinked off.
        if (cursor_here && cursor_covers(screen, column, row, line)) {
            dots = 0x1FF;
        }
        uint32_t *out = &pixels[static_cast<size_t>(
            ((row - 1) * cell_height + line) * picture_width + (column - 1) * cell_width)];
        for (int dot = 0; dot < cell_width; ++dot) {
            out[dot] = (dots >> (cell_width - 1 - dot) & 1u) ? foreground : background;
        }
    }
}

bool is_cursor_cell(const video_state &screen, int column, int row) {
    return screen.cursor_visible() && column == screen.cursor_column && row == screen.cursor_row;
}

bool same_cursor(const video_state &a, const video_state &b) {
    return a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row &&
           a.cursor_start == b.cursor_start && a.cursor_end == b.cursor_end;
}

bool cell_changed(const video_state &screen, const video_state &before, blink_phase phase,
                  blink_phase before_phase, int column, int row) {
    const size_t at = cell_offset(column, row);
    if (screen.cells[at] != before.cells[at] || screen.cells[at + 1] != before.cells[at + 1]) {
        return true;
    }
    if ((screen.cells[at + 1] & 0x80) && phase.text_on != before_phase.text_on) {
        return true;
    }
    const bool cursor_here = is_cursor_cell(screen, column, row);
    const bool cursor_was_here = is_cursor_cell(before, column, row);
    // Both positions count: the old cell must lose the cursor and the new one gain it.
    return (cursor_here || cursor_was_here) &&
           (!same_cursor(screen, before) || phase.cursor_on != before_phase.cursor_on);
}

} // namespace

blink_phase blink_phase_at(uint64_t microseconds) {
    const uint64_t frame = frame_at(microseconds);
    return {frame / frames_per_cursor_phase % 2 == 0, frame / frames_per_text_phase % 2 == 0};
}

// Only cursor phases matter here, as a text phase lasts two of them and changes on the same
// frames. At 0 the next change is frame 16, which begins at 228572; rounded down, 228571 would
// still lie in frame 15 and a waiter would wake too early. The result is at least 1.
uint64_t microseconds_to_next_phase(uint64_t microseconds) {
    const uint64_t next_frame =
        (frame_at(microseconds) / frames_per_cursor_phase + 1) * frames_per_cursor_phase;
    // The first microsecond of that frame, rounded up so that it lies inside it.
    const uint64_t at = (next_frame * microseconds_per_second + frame_rate - 1) / frame_rate;
    return at - microseconds;
}

uint32_t vga_colour(int index) {
    const auto &levels = palette[static_cast<size_t>(index & 0x0F)];
    return eight_bits(levels[0]) << 16 | eight_bits(levels[1]) << 8 | eight_bits(levels[2]);
}

void draw_picture(const video_state &screen, const glyph_table &glyphs, blink_phase phase,
                  std::span<uint32_t> pixels) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            draw_cell(screen, glyphs, phase, column, row, pixels);
        }
    }
}

std::optional<cell_area> draw_changes(const video_state &screen, const video_state &before,
                                      const glyph_table &glyphs, blink_phase phase,
                                      blink_phase before_phase, std::span<uint32_t> pixels) {
    std::optional<cell_area> area;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (!cell_changed(screen, before, phase, before_phase, column, row)) {
                continue;
            }
            draw_cell(screen, glyphs, phase, column, row, pixels);
            if (!area) {
                // Rows are visited downwards, so the first changed cell fixes the top and the
                // latest one the bottom; columns start again on each row and need min and max.
                // Changes at column 10, row 3 and column 4, row 5 give left 4, top 3, right 10,
                // bottom 5.
                area = cell_area{column, row, column, row};
            }
            area->left = std::min(area->left, column);
            area->right = std::max(area->right, column);
            area->bottom = row;
        }
    }
    return area;
}

} // namespace platform::window
