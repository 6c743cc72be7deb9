#include "utilities/text_viewer.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "platform/pc/console.h"
#include "platform/pc/key_codes.h"
#include "platform/pc/key_names.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "tests/support/started_library.h"
#include "utilities/text_viewer_start.h"
#include "windows/window_drawing.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint16_t first_page = 0; // the step of a script that shows the first page

// The viewer's text attribute differs from the window's colours, so that a test tells which
// cells the viewer wrote.
constexpr uint8_t text_attribute = 0x1e;

using page = std::vector<std::string>;

struct window_box {
    int16_t left, top, right, bottom;
};
constexpr window_box full_screen{1, 1, 80, 25}; // 76 text columns by 23 text rows

// "Line first" to "Line last", each ended by CR LF.
std::string numbered_lines(int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) {
        text += "Line " + std::to_string(n) + "\r\n";
    }
    return text;
}
page lines(int first, int last) {
    page shown;
    for (int n = first; n <= last; ++n) {
        shown.push_back("Line " + std::to_string(n));
    }
    return shown;
}
page operator+(page first, const page &then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}
const page empty_row{""};

std::string repeated(const std::string &unit, size_t length) {
    std::string text;
    while (text.size() < length) {
        text += unit;
    }
    return text.substr(0, length);
}

class text_viewer_test : public started_library_test {
  protected:
    // The viewer's window, framed, over a patterned screen.
    void open_window(window_box w) {
        fill_screen_with_pattern();
        draw_window(w.left, w.top, w.right, w.bottom, 2, 0, 7, 1, 1, 0, 0, 0, 0);
        con_set_attribute(text_attribute);
        box = w;
        before = screen();
    }

    static void push(const std::vector<uint16_t> &codes) {
        for (const uint16_t code : codes) {
            key(code);
        }
    }

    // The text area's rows, trailing blanks and trailing empty rows cut.
    page shown() const {
        page rows;
        const int text_columns = box.right - box.left + 1 - 4;
        for (int row = box.top + 1; row < box.bottom; ++row) {
            std::string text = screen_text(box.left + 2, row, text_columns);
            text.erase(text.find_last_not_of(' ') + 1);
            rows.push_back(text);
        }
        while (!rows.empty() && rows.back().empty()) {
            rows.pop_back();
        }
        return rows;
    }

    // The interior is the viewer's: every cell in the text attribute, the margin columns
    // beside the frame empty; every cell outside the interior is as the window left it.
    ::testing::AssertionResult only_the_interior_written() const {
        const image now = screen();
        for (int row = 1; row <= CON_ROWS; ++row) {
            for (int column = 1; column <= CON_COLUMNS; ++column) {
                const size_t at = platform::cell_offset(column, row);
                const bool inside =
                    column > box.left && column < box.right && row > box.top && row < box.bottom;
                const bool margin = column == box.left + 1 || column == box.right - 1;
                const bool kept = now[at] == before[at] && now[at + 1] == before[at + 1];
                if (inside ? now[at + 1] != text_attribute || (margin && now[at] != 0) : !kept) {
                    return ::testing::AssertionFailure()
                           << "cell (" << column << ", " << row << ")";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    void write_text(const std::string &text) const { drive_c.write("VIEW.TXT", text); }

    window_box box = full_screen;
    image before{};
};

// A page turn and the page it shows; a script starts with the first page.
struct page_step {
    uint16_t key;
    page expected;
};

struct paging_case {
    const char *name;
    std::string text;
    std::vector<int16_t> modes;
    window_box window;
    std::vector<page_step> steps;
};

void PrintTo(const paging_case &c, std::ostream *out) {
    *out << c.name;
}

class paging_test : public text_viewer_test, public ::testing::WithParamInterface<paging_case> {};

// Each step is checked on its own run from the top of the file, with the keys of the steps
// before it, and then Esc, which leaves the page on the screen.
TEST_P(paging_test, shows_each_page_of_the_script) {
    const paging_case &c = GetParam();
    write_text(c.text);
    for (const int16_t mode : c.modes) {
        for (size_t step = 0; step < c.steps.size(); ++step) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", step " + std::to_string(step));
            open_window(c.window);
            for (size_t k = 1; k <= step; ++k) {
                key(c.steps[k].key);
            }
            key(KB_ESC);
            ASSERT_EQ(view_file("view.txt", mode), 0);
            EXPECT_EQ(shown(), c.steps[step].expected);
            EXPECT_TRUE(only_the_interior_written());
            EXPECT_FALSE(kb_key_waiting());
        }
    }
}

const std::string hundred = repeated("0123456789", 100);
// Twenty lines of 98 characters and CR LF: cut at 76 columns they fill 20 of the 23 rows.
const std::string twenty_long_lines = [] {
    std::string text;
    for (char c = 'a'; c < 'a' + 20; ++c) {
        text += std::string(1, c) + repeated("-+", 97) + "\r\n";
    }
    return text;
}();
const page twenty_long_lines_cut = [] {
    page shown;
    for (char c = 'a'; c < 'a' + 20; ++c) {
        shown.push_back(std::string(1, c) + repeated("-+", 75));
    }
    return shown;
}();
// Twenty lines of 60 characters, each ended by 39 carriage returns and a line feed.
const std::string twenty_lines_with_returns = [] {
    std::string text;
    for (char c = 'A'; c < 'A' + 20; ++c) {
        text += std::string(60, c) + std::string(39, '\r') + "\n";
    }
    return text;
}();
const page twenty_lines_shown = [] {
    page shown;
    for (char c = 'A'; c < 'A' + 20; ++c) {
        shown.push_back(std::string(60, c));
    }
    return shown;
}();
// Lines that all end with the letter r, ended by a line feed alone.
const std::string lines_ending_in_r = [] {
    std::string text;
    for (int n = 1; n <= 60; ++n) {
        text += "Line " + std::to_string(n) + " colour\n";
    }
    return text;
}();
page colour_lines(int first, int last) {
    page shown;
    for (int n = first; n <= last; ++n) {
        shown.push_back("Line " + std::to_string(n) + " colour");
    }
    return shown;
}

// A small window: 16 text columns by 4 text rows.
constexpr window_box small_window{10, 5, 29, 10};
const std::string wrapping_across_pages =
    "one\r\ntwo\r\nthree\r\nabcdefghijklmnopqrstuvwxyz0123456789ABCD\r\nend\r\n";

const std::vector<int16_t> cut_modes{0, 2, -1};
const std::vector<int16_t> both_modes{0, 1};

const paging_case paging_cases[] = {
    {"an_empty_file_shows_an_empty_page",
     "",
     both_modes,
     full_screen,
     {{first_page, {}}, {KB_PGDN, {}}, {KB_PGUP, {}}, {KB_PGDN, {}}}},
    {"a_block_handled_whole_moves_on_by_2000_in_cut_mode",
     twenty_long_lines,
     cut_modes,
     full_screen,
     {{first_page, twenty_long_lines_cut},
      {KB_PGDN, {}}, // the read at 2000 meets the end of the file at once
      {KB_PGDN, {}},
      {KB_PGUP, twenty_long_lines_cut}}},
    {"a_block_handled_whole_moves_on_by_2000_in_wrap_mode",
     twenty_lines_with_returns,
     {1},
     full_screen,
     {{first_page, twenty_lines_shown},
      {KB_PGDN, {}},
      {KB_PGDN, {}},
      {KB_PGUP, twenty_lines_shown}}},
    {"a_long_line_wraps_onto_the_next_row",
     hundred + "\r\nnext\r\n",
     {1},
     full_screen,
     {{first_page, {hundred.substr(0, 76), hundred.substr(76), "next"}}}},
    {"a_long_line_is_cut_at_the_right_edge",
     hundred + "\r\nnext\r\n",
     cut_modes,
     full_screen,
     {{first_page, {hundred.substr(0, 76), "next"}}}},
    // The carriage return before the line feed that used up the rows stops the scan, so the
    // page begins with a whole line.
    {"page_up_in_cut_mode_shows_the_lines_before_the_page",
     numbered_lines(1, 60),
     cut_modes,
     full_screen,
     {{first_page, lines(1, 23)},
      {KB_PGDN, lines(24, 46)},
      {KB_PGUP, lines(1, 23)},
      {KB_PGDN, lines(24, 46)},
      {KB_PGDN, lines(47, 60)},
      {KB_PGUP, lines(24, 46)},
      {KB_PGDN, lines(47, 60)},
      {KB_PGUP, lines(24, 46)},
      {KB_PGUP, lines(1, 23)}}},
    // The scan passes over the letter r: before a line ending in r it stops one character
    // early, and the page begins with the line feed.
    {"page_up_in_cut_mode_after_a_line_ending_in_r",
     lines_ending_in_r,
     cut_modes,
     full_screen,
     {{first_page, colour_lines(1, 23)},
      {KB_PGDN, colour_lines(24, 46)},
      {KB_PGDN, colour_lines(47, 60)},
      {KB_PGUP, empty_row + colour_lines(24, 45)},
      {KB_PGDN, colour_lines(46, 60)}}},
    // The line feed just before the page uses up a row.
    {"page_up_in_wrap_mode_begins_with_an_empty_row",
     numbered_lines(1, 60),
     {1},
     full_screen,
     {{first_page, lines(1, 23)},
      {KB_PGDN, lines(24, 46)},
      {KB_PGDN, lines(47, 60)},
      {KB_PGUP, empty_row + lines(25, 46)},
      {KB_PGDN, lines(47, 60)},
      {KB_PGUP, empty_row + lines(25, 46)},
      {KB_PGUP, empty_row + lines(2, 23)},
      {KB_PGUP, lines(1, 23)}}},
    {"page_up_on_the_first_page_shows_it_again",
     numbered_lines(1, 30),
     both_modes,
     full_screen,
     {{first_page, lines(1, 23)}, {KB_PGUP, lines(1, 23)}, {KB_PGUP, lines(1, 23)}}},
    {"other_keys_change_nothing",
     numbered_lines(1, 60),
     both_modes,
     full_screen,
     {{first_page, lines(1, 23)},
      {KB_PGDN, lines(24, 46)},
      {platform::bios_code_for_char('x'), lines(24, 46)},
      {platform::bios_code_for_char('\r'), lines(24, 46)},
      {platform::bios_code_for_char(' '), lines(24, 46)},
      {0x4939, lines(24, 46)}, // keypad 9: the scan code of PgUp with a character
      {0x5133, lines(24, 46)}, // keypad 3
      {KB_CTRL_PGUP, lines(24, 46)},
      {KB_CTRL_PGDN, lines(24, 46)},
      {KB_UP, lines(24, 46)},
      {KB_HOME, lines(24, 46)},
      {KB_F1, lines(24, 46)},
      {KB_PGDN, lines(47, 60)}}},
    // Block read whole: PgDn moves to the zero byte, and there stays.
    {"a_zero_byte_ends_the_page_inside_the_file",
     numbered_lines(1, 5) + std::string(1, '\0') + numbered_lines(6, 400),
     both_modes,
     full_screen,
     {{first_page, lines(1, 5)},
      {KB_PGDN, {}},
      {KB_PGDN, {}},
      {KB_PGUP, lines(1, 5)},
      {KB_PGDN, {}}}},
    // The end of the file inside the block: PgDn shows the same page again.
    {"a_zero_byte_near_the_end_of_the_file",
     numbered_lines(1, 2) + std::string(1, '\0') + numbered_lines(3, 4),
     both_modes,
     full_screen,
     {{first_page, lines(1, 2)}, {KB_PGDN, lines(1, 2)}, {KB_PGUP, lines(1, 2)}}},
    {"a_carriage_return_inside_a_line_is_passed_over",
     "ab\rcd\r\r\nef\n\rgh",
     both_modes,
     full_screen,
     {{first_page, {"abcd", "ef", "gh"}}}},
    // Counted backwards from the end of a line, the rows of a long line begin elsewhere than
    // on the way forward; a line as long as a row adds an empty row.
    {"wrap_mode_in_a_small_window",
     wrapping_across_pages,
     {1},
     small_window,
     {{first_page, {"one", "two", "three", "abcdefghijklmnop"}},
      {KB_PGDN, {"qrstuvwxyz012345", "6789ABCD", "end"}},
      {KB_PGUP, {"", "two", "three", "abcdefghijklmnop"}},
      {KB_PGDN, {"qrstuvwxyz012345", "6789ABCD", "end"}},
      {KB_PGDN, {"qrstuvwxyz012345", "6789ABCD", "end"}}}},
    {"cut_mode_in_a_small_window",
     wrapping_across_pages,
     cut_modes,
     small_window,
     {{first_page, {"one", "two", "three", "abcdefghijklmnop"}},
      {KB_PGDN, {"end"}},
      {KB_PGUP, {"one", "two", "three", "abcdefghijklmnop"}}}},
    {"a_line_as_wide_as_the_text_area_is_followed_by_an_empty_row_when_wrapping",
     "ABCDEFGHIJKLMNOP\r\nnext",
     {1},
     small_window,
     {{first_page, {"ABCDEFGHIJKLMNOP", "", "next"}}}},
    {"a_line_as_wide_as_the_text_area_takes_one_row_when_cutting",
     "ABCDEFGHIJKLMNOP\r\nnext",
     cut_modes,
     small_window,
     {{first_page, {"ABCDEFGHIJKLMNOP", "next"}}}},
    {"wrap_mode_counts_the_rows_of_a_long_line_from_its_end",
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\none\r\ntwo\r\nthree\r\nfour\r\nfive\r\n",
     {1},
     small_window,
     {{first_page, {"ABCDEFGHIJKLMNOP", "QRSTUVWXYZ", "one", "two"}},
      {KB_PGDN, {"three", "four", "five"}},
      {KB_PGUP, {"KLMNOPQRSTUVWXYZ", "", "one", "two"}},
      {KB_PGDN, {"three", "four", "five"}}}},
    // The smallest window: one text column, one text row.
    {"a_window_of_5_by_3_shows_one_character_a_page_when_wrapping",
     "ab\r\ncd",
     {1},
     {10, 10, 14, 12},
     {{first_page, {"a"}},
      {KB_PGDN, {"b"}},
      {KB_PGDN, {}}, // the line feed that wrapped onto the row below
      {KB_PGDN, {"c"}},
      {KB_PGDN, {"d"}},
      {KB_PGDN, {"d"}}}},
    {"a_window_of_5_by_3_shows_one_line_a_page_when_cutting",
     "ab\r\ncd",
     cut_modes,
     {10, 10, 14, 12},
     {{first_page, {"a"}}, {KB_PGDN, {"c"}}, {KB_PGDN, {"c"}}, {KB_PGUP, {"a"}}}},
};

INSTANTIATE_TEST_SUITE_P(text_viewer, paging_test, ::testing::ValuesIn(paging_cases),
                         [](const ::testing::TestParamInfo<paging_case> &param) {
                             return std::string(param.param.name);
                         });

TEST_F(text_viewer_test, control_codes_reach_the_console) {
    write_text("a\x07"
               "b\x08"
               "c\x01\x1b\t\x7f\xb0z\r\nnext");
    open_window(full_screen);
    key(KB_ESC);
    ASSERT_EQ(view_file("view.txt", 0), 0);
    // The bell sounds and the backspace moves the cursor back: neither writes its cell.
    EXPECT_EQ(shown(), (page{"a b c\x01\x1b\t\x7f\xb0z", "next"}));
    EXPECT_EQ(glyph(4, 2), 0);
    EXPECT_EQ(glyph(6, 2), 0);
    EXPECT_EQ(platform::headless::bells(), 1);
}

TEST_F(text_viewer_test, a_missing_file_returns_the_read_result_at_once) {
    open_window({5, 3, 60, 20});
    push({KB_PGDN, KB_ESC});
    EXPECT_EQ(view_file("missing.txt", 0), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(shown(), page{});
    EXPECT_EQ(glyph(30, 10), 0) << "the interior is cleared with byte 0";
    EXPECT_TRUE(only_the_interior_written());
    EXPECT_EQ(platform::headless::keys_left(), 2u) << "no key is read";
}

TEST_F(text_viewer_test, a_failed_read_while_paging_ends_the_viewer) {
    struct case_ {
        const char *what;
        std::vector<uint16_t> keys;
        int nth_read;
    };
    const case_ cases[] = {
        {"the read of the next page", {KB_PGDN, KB_ESC}, 2},
        {"the read of the text before the page", {KB_PGDN, KB_PGUP, KB_ESC}, 3},
    };
    write_text(numbered_lines(1, 100));
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        open_window(full_screen);
        push(c.keys);
        platform::testing::clear_faults();
        platform::testing::inject_fault(platform::testing::dos_call::read, c.nth_read, EIO);
        EXPECT_EQ(view_file("view.txt", 1), DOS_CRIT_READ_FAULT);
        EXPECT_EQ(shown(), page{}) << "the interior is left cleared";
        EXPECT_TRUE(only_the_interior_written());
        ASSERT_TRUE(kb_key_waiting()) << "Esc is not read";
        EXPECT_EQ(kb_read_key(), KB_ESC);
    }
}

TEST_F(text_viewer_test, a_window_smaller_than_5_by_3_is_refused_untouched) {
    write_text(numbered_lines(1, 5));
    for (const window_box w : {window_box{10, 10, 13, 12}, window_box{10, 10, 14, 11},
                               window_box{1, 1, 80, 1}, window_box{40, 1, 40, 25}}) {
        SCOPED_TRACE(std::to_string(w.right - w.left + 1) + " by " +
                     std::to_string(w.bottom - w.top + 1));
        open_window(w);
        push({KB_ESC});
        EXPECT_EQ(view_file("view.txt", 1), VIEW_WINDOW_TOO_SMALL);
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(platform::headless::keys_left(), 1u);
        platform::headless::reset();
    }
}

// A sparse file a little longer than the last offset a signed 32-bit number reaches, with
// text at 1.9 GB and a block of text just before that last offset.
class large_file_test : public text_viewer_test {
  protected:
    static constexpr int32_t deep = 1'900'000'000;
    static constexpr int32_t last_block = std::numeric_limits<int32_t>::max() - 1000;

    void SetUp() override {
        text_viewer_test::SetUp();
        write_text("");
        std::filesystem::resize_file(host("VIEW.TXT"), (uintmax_t{1} << 31) + 4096);
        write_at(deep, numbered_lines(1, 60));
        write_at(last_block, twenty_long_lines);
    }
    void write_at(int64_t offset, const std::string &text) const {
        std::fstream file(host("VIEW.TXT"), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(offset);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        ASSERT_TRUE(file.good());
    }
};

TEST_F(large_file_test, pages_turn_at_1_9_gigabytes) {
    const struct {
        std::vector<uint16_t> keys;
        page expected;
    } cases[] = {
        {{KB_ESC}, lines(1, 23)},
        {{KB_PGDN, KB_ESC}, lines(24, 46)},
        {{KB_PGDN, KB_PGDN, KB_PGUP, KB_ESC}, lines(24, 46)},
    };
    for (const auto &c : cases) {
        open_window(full_screen);
        push(c.keys);
        EXPECT_EQ(view_file_from("view.txt", 0, deep), 0);
        EXPECT_EQ(shown(), c.expected);
    }
}

// The block before the last offset is read whole and shown whole; the next page would
// begin beyond what a 32-bit offset reaches.
TEST_F(large_file_test, page_down_stays_where_32_bit_offsets_end) {
    open_window(full_screen);
    push({KB_PGDN, KB_ESC});
    EXPECT_EQ(view_file_from("view.txt", 0, last_block), 0);
    EXPECT_EQ(shown(), twenty_long_lines_cut);
}

// Several thousand numbered lines of different lengths, paged to the end and back.
class long_file_test : public text_viewer_test {
  protected:
    static constexpr int line_count = 3000;
    static constexpr int rows = 23;

    static std::string line(int n) {
        std::string number = std::to_string(n);
        number.insert(0, 4 - number.size(), '0');
        return number + " " + repeated("lorem ipsum ", static_cast<size_t>(n % 61));
    }
    static page lines_of(int first, int last) {
        page shown;
        for (int n = first; n <= std::min(last, line_count); ++n) {
            shown.push_back(line(n));
            shown.back().erase(shown.back().find_last_not_of(' ') + 1);
        }
        return shown;
    }

    void SetUp() override {
        text_viewer_test::SetUp();
        std::string text;
        for (int n = 1; n <= line_count; ++n) {
            text += line(n) + "\r\n";
        }
        write_text(text);
    }

    page view_after(int16_t mode, int downs, int ups) {
        open_window(full_screen);
        push(std::vector<uint16_t>(static_cast<size_t>(downs), KB_PGDN));
        push(std::vector<uint16_t>(static_cast<size_t>(ups), KB_PGUP));
        key(KB_ESC);
        EXPECT_EQ(view_file("view.txt", mode), 0);
        return shown();
    }
};

TEST_F(long_file_test, pages_forward_to_the_end_and_back_to_the_start) {
    const int last_page = (line_count - 1) / rows;
    const int last_first_line = last_page * rows + 1;
    for (const int16_t mode : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(mode);
        // Forward, and at the end PgDn shows the last page again.
        for (int downs = 0; downs <= last_page + 1; ++downs) {
            const int first = std::min(downs, last_page) * rows + 1;
            ASSERT_EQ(view_after(mode, downs, 0), lines_of(first, first + rows - 1)) << downs;
        }
        // Back. Cut: the rows lines before the first line shown. Wrapped: the line feed before
        // the page takes a row, and from then on the line whose end is just before the page.
        int first = last_first_line;
        for (int ups = 1; first > 1; ++ups) {
            page expected;
            if (first - rows < 1) {
                first = 1;
                expected = lines_of(1, rows);
            } else if (mode == 0) {
                first -= rows;
                expected = lines_of(first, first + rows - 1);
            } else {
                first -= rows;
                expected = empty_row + lines_of(first + 1, first + rows - 1);
            }
            ASSERT_EQ(view_after(mode, last_page, ups), expected) << ups;
        }
        EXPECT_EQ(view_after(mode, last_page, last_page + 1), lines_of(1, rows))
            << "the start comes back";
    }
}

} // namespace
