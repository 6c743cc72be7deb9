/*
 * Runs platform::load_console_font against an in-memory console and checks which 32-byte slots of
 * its font change. The fake answers get and set operations from its own fields, so whatever the
 * loader sets ends up in `font`, `width`, `height` and `charcount`, where the tests read it. Two
 * tests compare an accepted run slot by slot with the file's glyphs and the earlier font. The
 * parameterised test arranges one obstacle per case and expects font, height and glyph count as
 * before.
 */
#include "platform/pc/console_font.h"

#include <gtest/gtest.h>
#include <linux/kd.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr size_t slot_bytes = 32;

// A virtual console as the kernel's font operation shows it: a font of 8-dot-wide glyphs in
// 32-byte slots, read and set whole.
struct fake_console final : platform::console_font_device {
    bool virtual_console = true;
    bool refuses_get = false;
    bool refuses_set = false;
    unsigned width = 8;
    unsigned height = 16;
    unsigned charcount = 256;
    std::vector<uint8_t> font;
    int sets = 0;

    explicit fake_console(unsigned glyphs = 256) : charcount(glyphs), font(glyphs * slot_bytes) {
        // Every byte of every slot set, so that a cleared or moved byte shows.
        for (size_t i = 0; i < font.size(); ++i) {
            // The remainder is at most 126, so it fits below the top bit. The pattern repeats only
            // after 127 bytes, so neighbouring slots differ: slot 0 starts with 0x80, slot 1 (i =
            // 32, remainder 41) with 0xa9.
            font[i] = static_cast<uint8_t>(0x80 | (i * 37 % 127));
        }
    }

    bool is_virtual_console() override { return virtual_console; }

    bool font_op(console_font_op &op) override {
        if (op.op == KD_FONT_OP_GET) {
            // The kernel refuses a font larger than the caller's buffer says.
            if (refuses_get || width > op.width || height > op.height || charcount > op.charcount) {
                return false;
            }
            std::copy(font.begin(), font.end(), op.data);
            // The fields that brought the buffer's limits in now take the font's real size out.
            op.width = width;
            op.height = height;
            op.charcount = charcount;
            return true;
        }
        if (op.op == KD_FONT_OP_SET) {
            // Counted before the refusal, so `sets` is the number of attempts, not of successes.
            ++sets;
            if (refuses_set) {
                return false;
            }
            width = op.width;
            height = op.height;
            charcount = op.charcount;
            // Replaces the whole font, so a caller that sends fewer glyphs shrinks it. `op.data`
            // must hold 32 bytes for each glyph counted, whatever the height.
            font.assign(op.data, op.data + op.charcount * slot_bytes);
            return true;
        }
        return false;
    }
};

// A font file's glyphs, unlike any byte of the console's font (those have the top bit set).
std::vector<uint8_t> file_glyphs(int count, int bytes_per_glyph) {
    std::vector<uint8_t> glyphs(static_cast<size_t>(count * bytes_per_glyph));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // With 16 bytes a glyph, glyph 0 starts with 0 and glyph 1 with 176 % 127 = 49, so a glyph
        // put in the wrong slot shows.
        glyphs[i] = static_cast<uint8_t>(i * 11 % 127);
    }
    return glyphs;
}

std::vector<uint8_t> slot(const std::vector<uint8_t> &font, int glyph) {
    // Glyph 65 starts at byte 2080. Nothing checks the range, so `glyph` must lie within the font.
    const auto start = font.begin() + static_cast<std::ptrdiff_t>(glyph * slot_bytes);
    return {start, start + slot_bytes};
}

// The slot a file glyph should fill: its scan lines, then zero bytes.
std::vector<uint8_t> expected_slot(const std::vector<uint8_t> &glyphs, int index,
                                   int bytes_per_glyph) {
    std::vector<uint8_t> expected(slot_bytes, 0);
    // `bytes_per_glyph` must not exceed 32, or the copy runs past the slot. With 8 scan lines,
    // bytes 8 to 31 stay zero.
    std::copy_n(glyphs.begin() + index * bytes_per_glyph, bytes_per_glyph, expected.begin());
    return expected;
}

TEST(console_font, characters_0_to_254_take_the_file_glyphs_and_255_keeps_its_own) {
    fake_console console;
    const std::vector<uint8_t> before = console.font;
    const auto glyphs = file_glyphs(255, 16);

    platform::load_console_font(console, glyphs, 16, 0, 255);

    ASSERT_EQ(console.sets, 1);
    EXPECT_EQ(console.charcount, 256u) << "the kernel takes the whole font";
    EXPECT_EQ(console.width, 8u);
    EXPECT_EQ(console.height, 16u);
    for (int glyph = 0; glyph < 255; ++glyph) {
        ASSERT_EQ(slot(console.font, glyph), expected_slot(glyphs, glyph, 16)) << glyph;
    }
    EXPECT_EQ(slot(console.font, 255), slot(before, 255));
}

TEST(console_font, a_run_inside_a_512_glyph_font_changes_only_its_own_slots) {
    fake_console console(512);
    // Starts at a height other than 8, so the height expected below can only come from the load.
    console.height = 14;
    const std::vector<uint8_t> before = console.font;
    const auto glyphs = file_glyphs(26, 8);

    platform::load_console_font(console, glyphs, 8, 65, 26);

    ASSERT_EQ(console.sets, 1);
    EXPECT_EQ(console.charcount, 512u);
    EXPECT_EQ(console.height, 8u) << "the glyphs' height becomes the character height";
    for (int glyph = 0; glyph < 512; ++glyph) {
        // File glyph 0 belongs in slot 65 and glyph 25 in slot 90; the slots on both sides must
        // come back unchanged.
        const bool loaded = glyph >= 65 && glyph < 65 + 26;
        ASSERT_EQ(slot(console.font, glyph),
                  loaded ? expected_slot(glyphs, glyph - 65, 8) : slot(before, glyph))
            << glyph;
    }
}

struct refusal {
    // Also the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    std::string name;
    std::function<void(fake_console &)> arrange;
    int bytes_per_glyph;
    int first;
    int count;
};

void PrintTo(const refusal &r, std::ostream *out) {
    *out << r.name;
}

class console_font_refusal : public ::testing::TestWithParam<refusal> {};

TEST_P(console_font_refusal, leaves_the_console_font_as_it_was) {
    const refusal &r = GetParam();
    fake_console console;
    r.arrange(console);
    const std::vector<uint8_t> before = console.font;
    // For the case without scan lines, one byte a glyph still gives 255 bytes, so the refusal
    // cannot be put down to an empty glyph vector.
    const auto glyphs = file_glyphs(r.count, r.bytes_per_glyph > 0 ? r.bytes_per_glyph : 1);

    platform::load_console_font(console, glyphs, r.bytes_per_glyph, r.first, r.count);

    // `sets` is not compared, because the case that refuses the set operation may count an
    // attempt.
    EXPECT_EQ(console.font, before);
    EXPECT_EQ(console.height, 16u);
    EXPECT_EQ(console.charcount, 256u);
}

// For cases refused for their arguments alone: glyphs 200 to 299 overrun a font of 256, and 33
// scan lines overrun a 32-byte slot.
const auto nothing = [](fake_console &) {};

INSTANTIATE_TEST_SUITE_P(
    console_font, console_font_refusal,
    ::testing::Values(
        refusal{"no_virtual_console", [](fake_console &c) { c.virtual_console = false; }, 16, 0,
                255},
        // Graphics mode, no font support in the kernel, no permission to read.
        refusal{"font_not_readable", [](fake_console &c) { c.refuses_get = true; }, 16, 0, 255},
        refusal{"font_twelve_dots_wide", [](fake_console &c) { c.width = 12; }, 16, 0, 255},
        refusal{"font_not_settable", [](fake_console &c) { c.refuses_set = true; }, 16, 0, 255},
        refusal{"run_past_the_last_glyph", nothing, 16, 200, 100},
        refusal{"glyphs_taller_than_a_slot", nothing, 33, 0, 255},
        refusal{"no_scan_lines", nothing, 0, 0, 255}),
    [](const ::testing::TestParamInfo<refusal> &param) { return param.param.name; });

} // namespace
