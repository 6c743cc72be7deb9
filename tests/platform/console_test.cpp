/*
 * Checks the text console by calling its con_ functions and reading the screen, attributes and
 * cursor back through the fixture's helpers. Cursor moves and con_get_text_info's cursor count
 * from 1 within the current window, while the helpers count from 1 on the whole screen, so many
 * expectations rest on translating between the two. Tables of cases cover output inside a small
 * window and the rectangles a window may have. Single tests cover attributes, cursor limits,
 * rectangle copies, and the bell and cursor visibility as the headless front end sees them.
 */
#include "platform/pc/console.h"

#include "platform/pc/video.h"
#include "tests/support/headless_test.h"

#include <array>
#include <string>

namespace {

class console_test : public headless_test {};

// The layout every copy of the screen shares: 160 bytes a row, 2 a cell, from the top-left.
TEST(cell_offset, places_each_cell_row_after_row) {
    struct cell {
        int column, row;
        size_t offset;
    };
    // Columns and rows count from 1, so column 40 of row 13 lies at 12 * 160 + 39 * 2 = 1998, and
    // the last cell at 24 * 160 + 79 * 2 = 3998.
    for (const cell &c : {cell{1, 1, 0}, cell{2, 1, 2}, cell{80, 1, 158}, cell{1, 2, 160},
                          cell{40, 13, 1998}, cell{80, 25, 3998}}) {
        EXPECT_EQ(platform::cell_offset(c.column, c.row), c.offset) << c.column << "," << c.row;
    }
}

// Output into a window of columns 11 to 15 and rows 3 to 5 (5 x 3 cells) that starts with
// the cursor at its top-left cell.
struct output_case {
    const char *name;
    // A std::string because one case holds a byte 0, which would end a C string early; the test
    // passes its size along.
    std::string text;
    // The window's three rows afterwards, and the cursor relative to the window.
    std::array<const char *, 3> rows;
    int cursor_x, cursor_y;
};

void PrintTo(const output_case &c, std::ostream *out) {
    *out << c.name;
}

class console_output : public console_test, public ::testing::WithParamInterface<output_case> {};

TEST_P(console_output, writes_inside_the_window) {
    const output_case &c = GetParam();
    con_set_window(11, 3, 15, 5);
    con_write(c.text.data(), static_cast<int>(c.text.size()));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(screen_text(11, 3 + row, 5), c.rows[static_cast<size_t>(row)]) << "row " << row;
    }
    con_text_info info{};
    con_get_text_info(&info);
    EXPECT_EQ(info.cursor_x, c.cursor_x);
    EXPECT_EQ(info.cursor_y, c.cursor_y);
    // The columns just left and right of the window's first row must still be blank, so a wrap
    // that came too late would show here.
    EXPECT_EQ(screen_text(10, 3, 1) + screen_text(16, 3, 1), "  ");
}

// Wrapping happens as soon as the last column is filled, not at the next character: "abcde" leaves
// the cursor at column 1 of row 2, and a fifteenth character scrolls the window at once. Backspace
// moves without erasing: after "abc" two of them go from column 4 to 2, where X replaces b and c
// stays.
INSTANTIATE_TEST_SUITE_P(
    cases, console_output,
    ::testing::Values(
        output_case{"plain", "abc", {"abc  ", "     ", "     "}, 4, 1},
        output_case{"wraps_at_the_right_edge", "abcdefg", {"abcde", "fg   ", "     "}, 3, 2},
        output_case{"fills_the_row_exactly", "abcde", {"abcde", "     ", "     "}, 1, 2},
        output_case{
            "scrolls_below_the_bottom", "1\r\n2\r\n3\r\n4", {"2    ", "3    ", "4    "}, 2, 3},
        output_case{"last_cell_scrolls", "aaaaabbbbbccccc", {"bbbbb", "ccccc", "     "}, 1, 3},
        output_case{"carriage_return_to_column_1", "abc\rX", {"Xbc  ", "     ", "     "}, 2, 1},
        output_case{"line_feed_keeps_the_column", "ab\ncd", {"ab   ", "  cd ", "     "}, 5, 2},
        output_case{"backspace_moves_left", "abc\b\bX", {"aXc  ", "     ", "     "}, 3, 1},
        output_case{"backspace_stops_at_column_1", "\b\bX", {"X    ", "     ", "     "}, 2, 1},
        output_case{"bell_writes_nothing", "a\ab", {"ab   ", "     ", "     "}, 3, 1},
        output_case{
            "byte_0_is_a_glyph", std::string("a\0b", 3), {"a b  ", "     ", "     "}, 4, 1}),
    [](const auto &test) { return test.param.name; });

TEST_F(console_test, byte_0_is_stored_as_a_cell) {
    con_put_char(0);
    // Reads the cell's raw value, since screen_text shows byte 0 as a space and could not tell the
    // two apart.
    EXPECT_EQ(glyph(1, 1), 0);
    EXPECT_EQ(cursor(), (std::pair{2, 1}));
}

TEST_F(console_test, bell_rings_the_front_end) {
    con_put_char(7);
    EXPECT_EQ(platform::headless::bells(), 1);
}

TEST_F(console_test, scrolled_row_takes_the_text_attribute) {
    con_set_window(1, 1, 80, 2);
    con_set_attribute(0x1e);
    // The first line feed reaches row 2, the window's last, and the second scrolls. Nothing is
    // printed on row 2, so its attribute can only come from the scroll.
    con_printf("x\r\n\r\n");
    EXPECT_EQ(attribute(1, 2), 0x1e);
    EXPECT_EQ(attribute(1, 3), 7) << "rows below the window stay";
}

TEST_F(console_test, output_uses_the_text_attribute) {
    con_set_attribute(0x4e);
    con_printf("%d", 42);
    EXPECT_EQ(screen_text(1, 1, 2), "42");
    EXPECT_EQ(attribute(1, 1), 0x4e);
    // "42" fills columns 1 and 2; the next cell keeps its attribute, so setting one recolours
    // nothing by itself.
    EXPECT_EQ(attribute(3, 1), 7);
}

struct window_case {
    const char *name;
    int left, top, right, bottom;
    bool accepted;
};

void PrintTo(const window_case &c, std::ostream *out) {
    *out << c.name;
}

class console_set_window : public console_test,
                           public ::testing::WithParamInterface<window_case> {};

TEST_P(console_set_window, accepts_only_rectangles_on_the_screen) {
    const window_case &c = GetParam();
    con_set_window(5, 5, 20, 10);
    // Relative to a window at 5, 5 this is screen cell 7, 7, away from the top-left cell, so a
    // rejected call that still homed the cursor would be noticed.
    con_move_cursor(3, 3);
    con_set_window(c.left, c.top, c.right, c.bottom);
    con_text_info info{};
    con_get_text_info(&info);
    if (c.accepted) {
        // Left and bottom are enough to tell the windows apart: each case differs from the earlier
        // window's 5 and 10 in at least one of them.
        EXPECT_EQ(info.left, c.left);
        EXPECT_EQ(info.bottom, c.bottom);
        EXPECT_EQ(cursor(), (std::pair{c.left, c.top})) << "cursor at the top-left cell";
    } else {
        EXPECT_EQ(info.left, 5);
        EXPECT_EQ(info.bottom, 10);
        EXPECT_EQ(cursor(), (std::pair{7, 7})) << "cursor unchanged";
    }
}

// Both edges belong to the window, so equal edges make a valid single cell. The rejected cases
// show that a rectangle is refused whole, not clipped to the screen.
INSTANTIATE_TEST_SUITE_P(cases, console_set_window,
                         ::testing::Values(window_case{"whole_screen", 1, 1, 80, 25, true},
                                           window_case{"one_cell", 80, 25, 80, 25, true},
                                           window_case{"inverted_columns", 20, 5, 10, 10, false},
                                           window_case{"inverted_rows", 5, 10, 20, 5, false},
                                           window_case{"past_the_right", 70, 1, 81, 5, false},
                                           window_case{"below_the_bottom", 1, 20, 80, 26, false},
                                           window_case{"column_0", 0, 1, 10, 5, false}),
                         [](const auto &test) { return test.param.name; });

TEST_F(console_test, cursor_moves_outside_the_window_are_ignored) {
    con_set_window(10, 10, 19, 14);
    // Lands on screen cell 10 + 4 - 1, 10 + 2 - 1, that is 13, 11, where each ignored move must
    // leave it.
    con_move_cursor(4, 2);
    // The window is 10 columns by 5 rows, so 11 and 6 are the first values past its far edges, and
    // 0 the first before its near ones.
    for (const auto &[x, y] :
         std::array<std::pair<int, int>, 5>{{{0, 1}, {1, 0}, {11, 1}, {1, 6}, {-3, 2}}}) {
        con_move_cursor(x, y);
        EXPECT_EQ(cursor(), (std::pair{13, 11})) << x << "," << y;
    }
    con_move_cursor(10, 5);
    EXPECT_EQ(cursor(), (std::pair{19, 14}));
}

TEST_F(console_test, copy_out_and_in_move_rectangles) {
    con_printf("abcdef");
    // Three cells of two bytes, glyph before attribute: b, 7, c, 7, d, 7.
    std::array<uint8_t, 6> block{};
    ASSERT_EQ(con_copy_out(2, 1, 4, 1, block.data()), 1);
    EXPECT_EQ(block[0], 'b');
    EXPECT_EQ(block[1], 7);
    EXPECT_EQ(block[4], 'd');
    ASSERT_EQ(con_copy_in(1, 2, 3, 2, block.data()), 1);
    EXPECT_EQ(screen_text(1, 2, 4), "bcd ");
    EXPECT_EQ(con_copy_out(79, 1, 81, 1, block.data()), 0) << "off the screen";
}

TEST_F(console_test, cursor_shape_shows_or_hides) {
    // Hiding comes first, so the second check also shows that a later shape brings the cursor
    // back.
    con_set_cursor_shape(16, 0);
    EXPECT_FALSE(platform::headless::cursor_visible());
    con_set_cursor_shape(6, 7);
    EXPECT_TRUE(platform::headless::cursor_visible());
}

} // namespace
