/*
 * Builds PSF fonts in memory, hands them to the reader and compares the 256 glyphs it returns, in
 * code page 437 order, with the ones the font was made of. Two parameterized suites carry most of
 * the work: one lists layouts that must be read, each with a function from character to expected
 * glyph, the other lists files that must be turned down, each with its outcome. Made glyphs start
 * with their own number, so a misplaced glyph cannot pass for the right one. The last test reads a
 * font installed on the system instead.
 */
#include "platform/pc/psf_font.h"

#include "tests/platform/psf_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using platform::psf_font;
using psf_files::bytes;
using psf_files::font_shape;

// Character c's 16 scan lines in what the reader gives.
bytes character_glyph(const psf_font &font, size_t c) {
    // Glyphs lie end to end in character order: 'A' (65) takes bytes 1040 to 1055. Nothing checks
    // the bounds here, so the caller must have a font that was read.
    const auto start = font.glyphs.begin() + static_cast<std::ptrdiff_t>(c * 16);
    return {start, start + 16};
}

// Every character's glyph is the font's glyph `glyph_of(c)`.
::testing::AssertionResult glyphs_are(const psf_font &font,
                                      const std::function<size_t(size_t)> &glyph_of) {
    // The outcome comes first because the loop below slices glyphs without a bounds check.
    if (font.result != psf_font::outcome::font) {
        return ::testing::AssertionFailure() << "no font read";
    }
    for (size_t c = 0; c < 256; ++c) {
        if (character_glyph(font, c) != psf_files::glyph(glyph_of(c), 16)) {
            return ::testing::AssertionFailure() << "character " << c;
        }
    }
    return ::testing::AssertionSuccess();
}

// Without a table a character's code is its glyph number.
size_t own_position(size_t c) {
    return c;
}

font_shape reversed() {
    font_shape shape;
    // Character 65 ('A') lands on glyph 190, since entry 190 takes the string's index 64.
    // Character 0 is in no entry and keeps glyph 0.
    shape.table = psf_files::reversed_table(psf_files::code_page_437);
    return shape;
}

// Each layout of a font whose glyphs the reader takes, by the glyph each character gets.
struct font_case {
    const char *name;
    bytes file;
    std::function<size_t(size_t)> glyph_of;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the file's
// bytes.
void PrintTo(const font_case &c, std::ostream *out) {
    *out << c.name;
}

class psf_reader : public ::testing::TestWithParam<font_case> {};

TEST_P(psf_reader, places_each_character_s_glyph) {
    EXPECT_TRUE(glyphs_are(platform::read_psf_font(GetParam().file), GetParam().glyph_of));
}

// A 512-glyph font whose table puts ╔ (0xC9) on glyph 300 and lists é (0x82) only as a
// sequence on glyph 7: é keeps its own position's glyph.
font_shape upper_half_and_sequences() {
    font_shape shape = psf_files::sized(8, 16, 512);
    // One entry for each glyph, because the writers emit entries in glyph order and a reader can
    // tell whose entry it is only by counting.
    shape.table.resize(512);
    shape.table[300].code_points = {U'╔'};
    shape.table[7].sequences = {{U'e', 0x0301}, {U'é'}};
    return shape;
}

size_t upper_half_glyph(size_t c) {
    // Glyph 300 is beyond the first 256, so it can be reached only through the table.
    return c == 0xC9 ? 300 : c;
}

// Each layout goes through both PSF versions with the same expected glyphs. An empty shape stands
// for the defaults: 256 glyphs of 8 x 16 dots and no table.
INSTANTIATE_TEST_SUITE_P(
    psf, psf_reader,
    ::testing::Values(
        font_case{"psf1_without_table", psf_files::psf1({}), own_position},
        font_case{"psf2_without_table", psf_files::psf2({}), own_position},
        font_case{"psf1_table_in_reverse", psf_files::psf1(reversed()), psf_files::reversed_glyph},
        font_case{"psf2_table_in_reverse", psf_files::psf2(reversed()), psf_files::reversed_glyph},
        font_case{"psf1_upper_half_and_sequences", psf_files::psf1(upper_half_and_sequences()),
                  upper_half_glyph},
        font_case{"psf2_upper_half_and_sequences", psf_files::psf2(upper_half_and_sequences()),
                  upper_half_glyph},
        font_case{"gzip_psf1", psf_files::gzip(psf_files::psf1(reversed())),
                  psf_files::reversed_glyph},
        font_case{"gzip_psf2", psf_files::gzip(psf_files::psf2(reversed())),
                  psf_files::reversed_glyph}),
    [](const ::testing::TestParamInfo<font_case> &param) { return std::string(param.param.name); });

// The first glyph that lists a code point takes it; a later one listing it too does not.
TEST(psf_reader, first_glyph_for_a_code_point_wins) {
    font_shape shape;
    shape.table.resize(256);
    shape.table[10].code_points = {U'A'};
    shape.table[20].code_points = {U'A'};
    const psf_font font = platform::read_psf_font(psf_files::psf2(shape));
    // Both the later claim (glyph 20) and the character's own position (glyph 65) must lose to
    // glyph 10.
    EXPECT_EQ(character_glyph(font, 'A'), psf_files::glyph(10, 16));
}

// Files the reader refuses or leaves alone, and what it tells of them.
struct refusal_case {
    const char *name;
    bytes file;
    psf_font::outcome result;
    // Compared only when the outcome is other_size; the other rows fill in 0.
    int width, height;
};

void PrintTo(const refusal_case &c, std::ostream *out) {
    *out << c.name;
}

class psf_refusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(psf_refusal, says_why) {
    const refusal_case &c = GetParam();
    const psf_font font = platform::read_psf_font(c.file);
    EXPECT_EQ(font.result, c.result);
    if (c.result == psf_font::outcome::other_size) {
        EXPECT_EQ(font.width, c.width);
        EXPECT_EQ(font.height, c.height);
    }
}

bytes cut(bytes file, size_t size) {
    // The size must be below the file's own, or resize would pad with zeros instead of cutting.
    file.resize(size);
    return file;
}

bytes raw_font() {
    // As long as 256 glyphs of 16 bytes, but without any header.
    bytes file(4096);
    for (size_t i = 0; i < file.size(); ++i) {
        // Byte 2 becomes 26, while gzip's compression method there must be 8, so the file cannot
        // be unpacked despite its first two bytes.
        file[i] = static_cast<uint8_t>(i * 13);
    }
    file[0] = 0x1f; // gzip's magic number, by chance
    file[1] = 0x8b;
    return file;
}

// The outcome depends on how far the header gets. A PSF 1 file cut to 2000 bytes keeps its 4-byte
// header and is cut_short; a PSF 2 file cut to 20 bytes lacks part of its 32-byte header and is
// not_psf. A complete font of 100 glyphs also counts as cut_short.
INSTANTIATE_TEST_SUITE_P(
    psf, psf_refusal,
    ::testing::Values(
        refusal_case{"psf1_8x14", psf_files::psf1(psf_files::sized(8, 14)),
                     psf_font::outcome::other_size, 8, 14},
        refusal_case{"psf2_8x8", psf_files::psf2(psf_files::sized(8, 8)),
                     psf_font::outcome::other_size, 8, 8},
        refusal_case{"psf2_9x16", psf_files::psf2(psf_files::sized(9, 16)),
                     psf_font::outcome::other_size, 9, 16},
        refusal_case{"gzip_psf1_8x14", psf_files::gzip(psf_files::psf1(psf_files::sized(8, 14))),
                     psf_font::outcome::other_size, 8, 14},
        refusal_case{"psf2_of_100_glyphs", psf_files::psf2(psf_files::sized(8, 16, 100)),
                     psf_font::outcome::cut_short, 0, 0},
        refusal_case{"psf1_cut_in_its_glyphs", cut(psf_files::psf1({}), 2000),
                     psf_font::outcome::cut_short, 0, 0},
        refusal_case{"psf2_cut_in_its_header", cut(psf_files::psf2({}), 20),
                     psf_font::outcome::not_psf, 0, 0},
        refusal_case{"gzip_cut_in_the_glyphs", cut(psf_files::gzip(psf_files::psf2({})), 300),
                     psf_font::outcome::cut_short, 0, 0},
        refusal_case{"raw_font_that_starts_like_gzip", raw_font(), psf_font::outcome::not_psf, 0,
                     0},
        refusal_case{"gzip_of_a_raw_font", psf_files::gzip(raw_font()), psf_font::outcome::not_psf,
                     0, 0},
        refusal_case{"empty_file", {}, psf_font::outcome::not_psf, 0, 0}),
    [](const ::testing::TestParamInfo<refusal_case> &param) {
        // The name becomes part of the test's name, so it must be unique in its suite and free of
        // spaces and dashes.
        return std::string(param.param.name);
    });

// The font Linux consoles use by default, where console-data is installed: blank and the
// full block where code page 437 has them.
TEST(psf_reader, reads_the_system_s_default_font) {
    const char *path = "/usr/share/consolefonts/default8x16.psf.gz";
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        GTEST_SKIP() << path << " is missing (console-data)";
    }
    bytes data(1 << 16);
    // Shrinks the buffer to the bytes really read, so that no zeros trail the gzip data.
    data.resize(std::fread(data.data(), 1, data.size(), file));
    std::fclose(file);
    const psf_font font = platform::read_psf_font(data);
    // Stops the test here on failure, before glyphs are sliced below.
    ASSERT_EQ(font.result, psf_font::outcome::font);
    EXPECT_EQ(character_glyph(font, ' '), bytes(16, 0));
    EXPECT_EQ(character_glyph(font, 0xDB), bytes(16, 0xFF)) << "the full block";
}

} // namespace
