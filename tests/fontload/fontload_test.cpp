#include "fontload/fontload.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/pc/console.h"
#include "platform/pc/devices.h"
#include "tests/platform/psf_files.h"
#include "tests/support/scratch_drive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr size_t slot_bytes = 32;

// A file of `size` bytes in which the byte at every offset differs from its neighbours.
std::vector<uint8_t> font_bytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(1 + i * 7 % 251);
    }
    return bytes;
}

// The scan lines of a glyph as the character generator holds it.
std::vector<uint8_t> loaded_glyph(int character) {
    const auto start = platform::headless::font().begin() +
                       static_cast<std::ptrdiff_t>(static_cast<size_t>(character) * slot_bytes);
    return {start, start + FONT_GLYPH_BYTES};
}

std::vector<uint8_t> glyph_of(const std::vector<uint8_t> &font, int character) {
    const auto start = font.begin() + character * FONT_GLYPH_BYTES;
    return {start, start + FONT_GLYPH_BYTES};
}

// A fresh PC with a scratch drive C: and a screen full of text.
class fontload_test : public scratch_drive_test {
  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        fill_screen_with_pattern();
    }

    void TearDown() override {
        platform::testing::fail_allocation(0);
        scratch_drive_test::TearDown();
    }

    void make_file(const std::string &name, const std::vector<uint8_t> &bytes,
                   bool read_only = false) const {
        drive_c.write(name, {reinterpret_cast<const char *>(bytes.data()), bytes.size()});
        if (read_only) {
            drive_c.make_read_only(name);
        }
    }

    // Whether every cell still holds the text the test filled the screen with.
    static ::testing::AssertionResult whole_screen_kept() {
        return pattern_kept_outside(0, 0, 0, 0); // an empty rectangle: no cell is excepted
    }

    // The character generator's glyphs before the program runs: unlike any file glyph.
    static void load_old_font() {
        const std::vector<uint8_t> old(256 * FONT_GLYPH_BYTES, 0xa5);
        video_load_font(old.data(), FONT_GLYPH_BYTES, 0, 0, 256);
    }
};

// How one run of the loader ends, by the file it is given.
struct exit_case {
    const char *name;
    const char *argument;
    int file_size;  // no file is made when negative
    bool read_only; // the file's owner write bit is cleared
    int read_errno; // the host error the read meets, 0 for none
    int16_t exit_code;
};

void PrintTo(const exit_case &c, std::ostream *out) {
    *out << c.name;
}

class fontload_exit : public fontload_test, public ::testing::WithParamInterface<exit_case> {};

TEST_P(fontload_exit, ends_with_its_exit_code) {
    const exit_case &c = GetParam();
    const std::vector<uint8_t> file = font_bytes(c.file_size < 0 ? 0 : c.file_size);
    if (c.file_size >= 0) {
        make_file("FONT.FNT", file, c.read_only);
    }
    if (c.read_errno != 0) {
        platform::testing::inject_fault(platform::testing::dos_call::read, 1, c.read_errno);
    }
    load_old_font();
    // Exactly the font's size, so that reading past it shows under the address sanitizer.
    std::vector<uint8_t> buffer(FONT_FILE_SIZE, 0xee);

    EXPECT_EQ(load_font_file(c.argument, buffer.data()), c.exit_code);

    // A pop-up shows for three seconds and leaves the screen as it was.
    EXPECT_TRUE(whole_screen_kept());
    if (c.exit_code != 0) {
        EXPECT_EQ(platform::headless::clock_ms(), 3000u);
        EXPECT_EQ(platform::headless::font_loads(), 1) << "only the old font was loaded";
        return;
    }
    EXPECT_EQ(platform::headless::clock_ms(), 0u) << "nothing shows when the font loads";
    EXPECT_EQ(platform::headless::font_loads(), 2);
    // The first 4096 bytes of the file, zero bytes where a shorter file ends.
    std::vector<uint8_t> expected(FONT_FILE_SIZE, 0);
    std::copy_n(file.begin(), std::min<size_t>(file.size(), FONT_FILE_SIZE), expected.begin());
    EXPECT_EQ(buffer, expected);
    for (int character = 0; character < 255; ++character) {
        ASSERT_EQ(loaded_glyph(character), glyph_of(expected, character)) << character;
    }
    EXPECT_EQ(loaded_glyph(255), std::vector<uint8_t>(FONT_GLYPH_BYTES, 0xa5))
        << "character 255 keeps its glyph";
}

INSTANTIATE_TEST_SUITE_P(
    fontload, fontload_exit,
    ::testing::Values(exit_case{"whole_font", "FONT.FNT", 4096, false, 0, 0},
                      exit_case{"longer_file", "font.fnt", 5000, false, 0, 0},
                      exit_case{"shorter_file", "FONT.FNT", 1000, false, 0, 0},
                      exit_case{"empty_file", "FONT.FNT", 0, false, 0, 0},
                      exit_case{"no_argument", "", -1, false, 0, 1},
                      exit_case{"missing_file", "OTHER.FNT", 4096, false, 0, 1},
                      exit_case{"missing_path", "FONTS\\FONT.FNT", 4096, false, 0, 1},
                      exit_case{"read_only_file", "FONT.FNT", 4096, true, 0, 1},
                      exit_case{"directory", "C:\\", -1, false, 0, 1},
                      exit_case{"read_denied", "FONT.FNT", 4096, false, EACCES, DOS_ACCESS_DENIED},
                      exit_case{"read_fault", "FONT.FNT", 4096, false, EIO, DOS_FAIL_ON_CRITICAL}),
    [](const ::testing::TestParamInfo<exit_case> &param) { return std::string(param.param.name); });

// The console fonts Linux ships: each character takes the glyph the font's Unicode table
// gives it, whatever the file's name.
struct psf_case {
    const char *name;
    std::vector<uint8_t> file;
    std::function<size_t(size_t)> glyph_of; // the font's glyph that character c takes
};

void PrintTo(const psf_case &c, std::ostream *out) {
    *out << c.name;
}

class fontload_psf : public fontload_test, public ::testing::WithParamInterface<psf_case> {};

TEST_P(fontload_psf, loads_the_font_s_glyphs_in_code_page_437_s_order) {
    make_file("FONT.PSF", GetParam().file);
    load_old_font();
    std::vector<uint8_t> buffer(FONT_FILE_SIZE);

    EXPECT_EQ(load_font_file("FONT.PSF", buffer.data()), 0);

    EXPECT_EQ(platform::headless::clock_ms(), 0u) << "no pop-up";
    EXPECT_TRUE(whole_screen_kept());
    for (int character = 0; character < 255; ++character) {
        ASSERT_EQ(loaded_glyph(character), psf_files::glyph(GetParam().glyph_of(character), 16))
            << character;
    }
    EXPECT_EQ(loaded_glyph(255), std::vector<uint8_t>(FONT_GLYPH_BYTES, 0xa5))
        << "character 255 keeps its glyph";
}

psf_files::font_shape in_reverse() {
    psf_files::font_shape shape;
    shape.table = psf_files::reversed_table(psf_files::code_page_437);
    return shape;
}

INSTANTIATE_TEST_SUITE_P(
    fontload, fontload_psf,
    ::testing::Values(
        psf_case{"psf1", psf_files::psf1({}), [](size_t c) { return c; }},
        psf_case{"psf2_with_table", psf_files::psf2(in_reverse()), psf_files::reversed_glyph},
        psf_case{"gzip_psf1_with_table", psf_files::gzip(psf_files::psf1(in_reverse())),
                 psf_files::reversed_glyph}),
    [](const ::testing::TestParamInfo<psf_case> &param) { return std::string(param.param.name); });

// A PSF font of another size is no font the character generator can take: the pop-up, the
// old glyphs kept, and a line for the shell that names the size.
TEST_F(fontload_test, refuses_a_psf_font_of_another_size) {
    make_file("FONT.PSF", psf_files::gzip(psf_files::psf2(psf_files::sized(8, 14))));
    load_old_font();
    std::vector<uint8_t> buffer(FONT_FILE_SIZE);

    EXPECT_EQ(load_font_file("FONT.PSF", buffer.data()), 1);

    EXPECT_EQ(platform::headless::clock_ms(), 3000u);
    EXPECT_EQ(platform::headless::font_loads(), 1) << "only the old font was loaded";
    EXPECT_TRUE(whole_screen_kept());
}

// The program as main runs it: the entry point's result becomes the exit status.
[[noreturn]] void run_program(std::vector<std::string> arguments) {
    std::vector<char *> argv{const_cast<char *>("fontload")};
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    dos_exit(fontload_main(static_cast<int>(argv.size() - 1), argv.data()));
}

using fontload_program_test = fontload_test;

TEST_F(fontload_program_test, loads_the_file_its_first_argument_names) {
    make_file("FONT.FNT", font_bytes(4096));
    EXPECT_EXIT(run_program({"FONT.FNT", "IGNORED"}), ::testing::ExitedWithCode(0), "");
}

TEST_F(fontload_program_test, holds_a_name_of_any_length_whole) {
    const std::string name = "A FONT FILE NAMED AT GREAT LENGTH, FAR PAST NINETEEN.FNT";
    make_file(name, font_bytes(4096));
    EXPECT_EXIT(run_program({name}), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(run_program({name.substr(0, 19)}), ::testing::ExitedWithCode(1), "");
}

TEST_F(fontload_program_test, without_an_argument_finds_no_font_file) {
    EXPECT_EXIT(run_program({}), ::testing::ExitedWithCode(1), "program ended with status 1");
}

TEST_F(fontload_program_test, names_the_size_of_a_font_it_refuses) {
    make_file("FONT.PSF", psf_files::psf1(psf_files::sized(8, 14)));
    EXPECT_EXIT(run_program({"FONT.PSF"}), ::testing::ExitedWithCode(1),
                "fontload: the PSF font's glyphs are 8x14 dots; fontload loads fonts of 8x16 "
                "glyphs");
}

TEST_F(fontload_program_test, without_heap_ends_with_not_enough_memory) {
    make_file("FONT.FNT", font_bytes(4096));
    for (int request = 1; request <= 2; ++request) {
        platform::testing::fail_allocation(request);
        EXPECT_EXIT(run_program({"FONT.FNT"}), ::testing::ExitedWithCode(DOS_NOT_ENOUGH_MEMORY), "")
            << "heap request " << request;
    }
}

// The text state of the console, as the pop-up must leave it.
struct text_state {
    int left, top, right, bottom, attribute;
    bool operator==(const text_state &) const = default;
};

text_state current_text_state() {
    con_text_info info{};
    con_get_text_info(&info);
    return {info.left, info.top, info.right, info.bottom, info.attribute};
}

struct popup_case {
    const char *name;
    int left, top, right, bottom; // the text window
    int cursor_x, cursor_y;       // in the window
    int end_column, end_row;      // where the cursor ends, in screen coordinates
};

void PrintTo(const popup_case &c, std::ostream *out) {
    *out << c.name;
}

class popup : public fontload_test, public ::testing::WithParamInterface<popup_case> {};

TEST_P(popup, puts_the_screen_back_and_the_cursor_on_the_next_line) {
    const popup_case &c = GetParam();
    con_set_window(c.left, c.top, c.right, c.bottom);
    con_set_attribute(0x1e);
    con_move_cursor(c.cursor_x, c.cursor_y);
    const text_state before = current_text_state();

    popup_error("No Font file found!");

    EXPECT_TRUE(whole_screen_kept());
    EXPECT_EQ(current_text_state(), before);
    EXPECT_EQ(cursor(), std::make_pair(c.end_column, c.end_row));
    EXPECT_EQ(platform::headless::clock_ms(), 3000u);
}

INSTANTIATE_TEST_SUITE_P(fontload, popup,
                         ::testing::Values(popup_case{"row_20", 1, 1, 80, 25, 17, 20, 1, 21},
                                           popup_case{"last_row", 1, 1, 80, 25, 40, 25, 1, 1},
                                           popup_case{"window_row", 10, 5, 70, 20, 7, 3, 10, 8},
                                           popup_case{"window_last_row", 10, 5, 70, 20, 7, 16, 10,
                                                      5}),
                         [](const ::testing::TestParamInfo<popup_case> &param) {
                             return std::string(param.param.name);
                         });

// What the pop-up paints inside its rectangle is put back afterwards; a message too long
// for it shows the rest of its painting: from column 30 of row 12, in yellow on red, on the
// whole screen (it runs on at column 1 of row 13, not inside the program's window), with a
// blank on either side.
TEST_F(fontload_test, popup_paints_the_message_from_column_30_of_row_12_in_yellow_on_red) {
    con_set_window(10, 5, 70, 20);
    con_set_attribute(0x1e);
    const std::string message = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string painted = " " + message + " ";

    popup_error(message.c_str());

    EXPECT_EQ(screen_text(54, 12, 27), painted.substr(54 - 30, 27));
    const size_t on_row_13 = painted.size() - 51;
    EXPECT_EQ(screen_text(1, 13, static_cast<int>(on_row_13)), painted.substr(51));
    for (int column = 54; column <= 80; ++column) {
        EXPECT_EQ(attribute(column, 12), 0x4e) << column;
    }
    EXPECT_EQ(attribute(1, 13), 0x4e);
    EXPECT_TRUE(pattern_kept_outside(1, 12, 80, 13));
}

} // namespace
