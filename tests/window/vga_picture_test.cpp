// The VGA's text mode as pixels: a cell of 9 x 16 dots, the ninth dot of the line-graphics
// codes, the palette, blink and the cursor.
#include "platform/window/vga_picture.h"

#include "platform/pc/power_on.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::window;

// A font whose every scan line has the leftmost and the rightmost of the 8 dots set.
glyph_table edge_font() {
    glyph_table glyphs{};
    glyphs.fill(0x81);
    return glyphs;
}

struct drawn {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(picture_width * picture_height);
    uint32_t at(int column, int row, int dot, int line) const {
        return pixels[static_cast<size_t>(((row - 1) * cell_height + line) * picture_width +
                                          (column - 1) * cell_width + dot)];
    }
};

drawn draw(const platform::video_state &screen, blink_phase phase = {true, true},
           const glyph_table &glyphs = edge_font()) {
    drawn out;
    draw_picture(screen, glyphs, phase, out.pixels);
    return out;
}

platform::video_state screen_with(int column, int row, uint8_t c, uint8_t attribute) {
    platform::video_state screen = platform::blank_video();
    screen.cursor_start = 32; // hidden
    screen.cursor_end = 0;
    screen.cells[platform::cell_offset(column, row)] = c;
    screen.cells[platform::cell_offset(column, row) + 1] = attribute;
    return screen;
}

TEST(vga_picture, the_default_palette) {
    const std::vector<uint32_t> expected{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int index = 0; index < 16; ++index) {
        EXPECT_EQ(vga_colour(index), expected[static_cast<size_t>(index)]) << index;
    }
}

// Only the line-graphics codes 0xC0 to 0xDF repeat their eighth dot in the ninth.
TEST(vga_picture, ninth_dot_repeats_the_eighth_for_line_graphics_only) {
    for (const int c : {0x41, 0xB0, 0xBF, 0xC0, 0xC4, 0xDF, 0xE0}) {
        const drawn picture = draw(screen_with(10, 5, static_cast<uint8_t>(c), 0x1E));
        const bool repeats = c >= 0xC0 && c <= 0xDF;
        EXPECT_EQ(picture.at(10, 5, 0, 3), vga_colour(0x0E)) << c;
        EXPECT_EQ(picture.at(10, 5, 7, 3), vga_colour(0x0E)) << c;
        EXPECT_EQ(picture.at(10, 5, 8, 3), vga_colour(repeats ? 0x0E : 0x01)) << c;
        EXPECT_EQ(picture.at(10, 5, 1, 3), vga_colour(0x01)) << c;
    }
}

// Bit 7 blinks: the glyph shows in one phase and is background in the other, and the
// background takes only bits 4 to 6.
TEST(vga_picture, attribute_bit_7_blinks_the_glyph) {
    const platform::video_state screen = screen_with(1, 1, 'A', 0x9E);
    EXPECT_EQ(draw(screen, {true, true}).at(1, 1, 0, 0), vga_colour(0x0E));
    EXPECT_EQ(draw(screen, {true, false}).at(1, 1, 0, 0), vga_colour(0x01));
    EXPECT_EQ(draw(screen, {true, true}).at(1, 1, 1, 0), vga_colour(0x01));
}

// The cursor covers its scan lines of its cell in the cell's foreground, in its on phase.
TEST(vga_picture, cursor_covers_its_scan_lines) {
    platform::video_state screen = screen_with(3, 2, ' ', 0x1E);
    screen.cursor_column = 3;
    screen.cursor_row = 2;
    screen.cursor_start = 14;
    screen.cursor_end = 15;
    const glyph_table blank{};
    const drawn on = draw(screen, {true, true}, blank);
    const drawn off = draw(screen, {false, true}, blank);
    for (int dot = 0; dot < cell_width; ++dot) {
        EXPECT_EQ(on.at(3, 2, dot, 13), vga_colour(0x01)) << dot;
        EXPECT_EQ(on.at(3, 2, dot, 14), vga_colour(0x0E)) << dot;
        EXPECT_EQ(on.at(3, 2, dot, 15), vga_colour(0x0E)) << dot;
        EXPECT_EQ(off.at(3, 2, dot, 15), vga_colour(0x01)) << dot;
    }
    EXPECT_EQ(on.at(4, 2, 0, 15), vga_colour(0x00)) << "the next cell has no cursor";
}

// Drawing only what changed gives the picture a whole drawing gives, step after step: a
// cell written, the cursor moved and reshaped, blinking cells and the cursor in each phase.
TEST(vga_picture, drawing_the_changes_gives_the_whole_picture) {
    platform::video_state screen = screen_with(5, 5, 'A', 0x9E);
    screen.cursor_column = 10;
    screen.cursor_row = 10;
    screen.cursor_start = 6;
    screen.cursor_end = 7;
    blink_phase phase{true, true};
    drawn incremental = draw(screen, phase);
    platform::video_state before = screen;
    blink_phase before_phase = phase;
    const std::vector<void (*)(platform::video_state &, blink_phase &)> steps{
        [](platform::video_state &s, blink_phase &) {
            s.cells[platform::cell_offset(70, 20)] = 'Z';
        },
        [](platform::video_state &s, blink_phase &) { s.cursor_column = 11; },
        [](platform::video_state &s, blink_phase &) { s.cursor_start = 0; },
        [](platform::video_state &, blink_phase &p) { p.cursor_on = false; },
        [](platform::video_state &, blink_phase &p) { p.text_on = false; },
        [](platform::video_state &s, blink_phase &) { s.cursor_start = 32; },
        [](platform::video_state &s, blink_phase &p) {
            s.cells[platform::cell_offset(1, 25) + 1] = 0x47;
            p = {true, true};
        },
    };
    for (size_t step = 0; step < steps.size(); ++step) {
        steps[step](screen, phase);
        const auto area =
            draw_changes(screen, before, edge_font(), phase, before_phase, incremental.pixels);
        EXPECT_TRUE(area.has_value()) << step;
        EXPECT_EQ(incremental.pixels, draw(screen, phase).pixels) << "step " << step;
        before = screen;
        before_phase = phase;
    }
    EXPECT_FALSE(draw_changes(screen, before, edge_font(), phase, before_phase, incremental.pixels))
        << "nothing changed";
}

// The VGA's rates: the cursor changes every 16 frames, blinking text every 32, at 70 Hz.
TEST(vga_picture, blink_phases_follow_the_frame_counter) {
    constexpr uint64_t frame_us = 1'000'000 / 70;
    EXPECT_EQ(blink_phase_at(0), (blink_phase{true, true}));
    EXPECT_EQ(blink_phase_at(16 * frame_us + frame_us / 2), (blink_phase{false, true}));
    EXPECT_EQ(blink_phase_at(32 * frame_us + frame_us / 2), (blink_phase{true, false}));
    EXPECT_EQ(blink_phase_at(48 * frame_us + frame_us / 2), (blink_phase{false, false}));
    EXPECT_EQ(blink_phase_at(64 * frame_us + frame_us / 2), (blink_phase{true, true}));
    const uint64_t next = microseconds_to_next_phase(1000);
    EXPECT_NE(blink_phase_at(1000 + next), blink_phase_at(1000));
    EXPECT_EQ(blink_phase_at(1000 + next - 1), blink_phase_at(1000));
}

} // namespace
