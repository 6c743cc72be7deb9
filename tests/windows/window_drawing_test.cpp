/*
 * Draws windows, lines and text on the headless screen and checks the character and attribute of
 * single cells, with columns and rows counted from 1. Several tests first fill the screen with a
 * pattern, so that a cell touched by mistake shows up outside the drawn rectangle. draw_window
 * also sets the console's text window, attribute and cursor and records its arguments in
 * active_pair. print_at, move_cursor and clear_window then work relative to that text window,
 * while draw_hline and draw_vline take screen coordinates.
 */
#include "windows/window_drawing.h"

#include "platform/pc/console.h"
#include "platform/pc/video.h"
#include "tests/support/headless_test.h"
#include "windows/window_core.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Drawing needs only the screen work buffer of the library, which the fixture lends it.
class drawing_test : public headless_test {
  protected:
    void SetUp() override {
        headless_test::SetUp();
        screen_work = work.data();
        active_pair = {};
    }
    // The buffer belongs to the fixture, so the library must not keep a pointer to it once the
    // test is over.
    void TearDown() override { screen_work = nullptr; }

    std::array<uint8_t, SLOT_RECORD_SIZE> work{};
};

struct cell_run {
    int first_column, last_column, row;
};

// Whether exactly the cells of `runs` (and no other) carry `attr` among the cells that the
// pattern put there.
void expect_attribute_on(const std::vector<cell_run> &runs, uint8_t attr) {
    // Looks at the listed cells alone; callers add pattern_kept_outside or a count of their own to
    // catch stray ones.
    for (const cell_run &run : runs) {
        for (int column = run.first_column; column <= run.last_column; ++column) {
            EXPECT_EQ(platform::headless::attribute_at(column, run.row), attr)
                << "(" << column << ", " << run.row << ")";
        }
    }
}

TEST_F(drawing_test, dialog_window_with_its_shadow) {
    fill_screen_with_pattern();
    const uint8_t under_shadow = glyph(3, 10);
    // The arguments are left, top, right, bottom, frame style, shadow kind, two colours, shadow
    // side, two shadow colours, frame character and fill character.
    draw_window(5, 5, 75, 16, 2, 1, 7, 0, 1, 8, 0, 0, 0);

    EXPECT_EQ(glyph(5, 5), 201);
    EXPECT_EQ(glyph(6, 5), 205);
    EXPECT_EQ(glyph(75, 5), 187);
    EXPECT_EQ(glyph(5, 10), 186);
    EXPECT_EQ(glyph(75, 10), 186);
    EXPECT_EQ(glyph(5, 16), 200);
    EXPECT_EQ(glyph(75, 16), 188);
    EXPECT_EQ(glyph(40, 10), 0) << "fill 0";
    expect_attribute_on({{5, 75, 5}, {5, 75, 10}, {5, 75, 16}}, 0x07);

    // Columns 3 and 4 of rows 6 to 17 and columns 5 to 73 of row 17.
    std::vector<cell_run> shadow;
    // The shadow is the window's rectangle moved two columns left and one row down, to columns 3
    // to 73 and rows 6 to 17, less what the window covers.
    for (int row = 6; row <= 17; ++row) {
        shadow.push_back({3, 4, row});
    }
    shadow.push_back({5, 73, 17});
    expect_attribute_on(shadow, 0x08);
    EXPECT_EQ(glyph(3, 10), under_shadow) << "the shadow keeps the characters";
    EXPECT_TRUE(pattern_kept_outside(3, 5, 75, 17));
    // These two cells lie inside the rectangle just checked but outside the shadow, so they need a
    // look of their own.
    EXPECT_NE(attribute(74, 17), 0x08);
    EXPECT_NE(attribute(3, 5), 0x08);

    con_text_info info{};
    con_get_text_info(&info);
    EXPECT_EQ((std::array{info.left, info.top, info.right, info.bottom}),
              (std::array<uint8_t, 4>{5, 5, 75, 16}));
    EXPECT_EQ(info.attribute, 0x07);
    EXPECT_EQ(cursor(), (std::pair{5, 5}));
    EXPECT_EQ(active_pair.current.right, 75);
    EXPECT_EQ(active_pair.current.shadow_bg, 0);
}

struct shadow_case {
    const char *name;
    int16_t kind, side;
    std::vector<cell_run> shadow;
    std::array<int16_t, 4> window{5, 5, 75, 16}; // left, top, right, bottom
};

void PrintTo(const shadow_case &c, std::ostream *out) {
    *out << c.name;
}

class shadow_placement : public drawing_test, public ::testing::WithParamInterface<shadow_case> {};

TEST_P(shadow_placement, lies_where_its_side_says) {
    const shadow_case &c = GetParam();
    const auto [left, top, right, bottom] = c.window;
    draw_window(left, top, right, bottom, 2, c.kind, 7, 0, c.side, 8, 0, 0, 0);
    expect_attribute_on(c.shadow, 0x08);
    // Counting over the whole screen catches shadow cells outside the runs. Side 2 of kind 1, for
    // example, expects 12 rows of 2 cells and 69 more cells in row 4, 93 in all. The runs of a
    // case must not overlap, or expected would count a cell twice.
    int shadow_cells = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            shadow_cells += attribute(column, row) == 0x08;
        }
    }
    int expected = 0;
    for (const cell_run &run : c.shadow) {
        expected += run.last_column - run.first_column + 1;
    }
    EXPECT_EQ(shadow_cells, expected);
}

std::vector<cell_run> column_strip(int first, int last, int top, int bottom) {
    std::vector<cell_run> runs;
    for (int row = top; row <= bottom; ++row) {
        runs.push_back({first, last, row});
    }
    return runs;
}

std::vector<cell_run> with(std::vector<cell_run> runs, cell_run more) {
    runs.push_back(more);
    return runs;
}

// Kind 1 moves the shadow two columns sideways, kind 2 one. Side 1 is below left, 2 above left, 3
// below right and 4 above right. In the left edge case the window starts at column 2 and ends at
// row 25, so its strips would lie in columns 0 and 1 and in row 26, and column 1 alone remains.
INSTANTIATE_TEST_SUITE_P(
    cases, shadow_placement,
    ::testing::Values(
        shadow_case{"kind2_side3", 2, 3, with(column_strip(76, 76, 6, 17), {6, 75, 17})},
        shadow_case{"kind1_side2", 1, 2, with(column_strip(3, 4, 4, 15), {5, 73, 4})},
        shadow_case{"kind1_side4", 1, 4, with(column_strip(76, 77, 4, 15), {7, 75, 4})},
        shadow_case{"side0_is_side1", 1, 0, with(column_strip(3, 4, 6, 17), {5, 73, 17})},
        shadow_case{"side5_is_side1", 1, 5, with(column_strip(3, 4, 6, 17), {5, 73, 17})},
        shadow_case{"kind3_none", 3, 1, {}},
        // Strips partly off the screen keep the part that lies on it.
        shadow_case{"side1_left_edge", 1, 1, column_strip(1, 1, 11, 25), {2, 10, 20, 25}},
        shadow_case{"side3_right_edge", 1, 3, column_strip(80, 80, 11, 25), {60, 10, 79, 25}},
        shadow_case{"side4_top_right", 1, 4, column_strip(80, 80, 1, 9), {60, 1, 79, 10}}),
    [](const auto &test) { return test.param.name; });

TEST_F(drawing_test, shadow_leaving_the_screen_is_clipped) {
    fill_screen_with_pattern();
    draw_window(1, 20, 10, 25, 1, 1, 7, 1, 1, 8, 0, 0, 0);
    // Only the part of the shadow that lies on the screen: nothing of it at all here, as
    // the window stands at column 1 and row 25.
    EXPECT_TRUE(pattern_kept_outside(1, 20, 10, 25));
    EXPECT_EQ(glyph(1, 20), 218);
    EXPECT_EQ(glyph(10, 25), 217);
}

struct style_case {
    int16_t style;
    std::array<uint8_t, 6> corners_and_sides; // top left, top right, bottom left, bottom right,
                                              // horizontal, vertical
};

void PrintTo(const style_case &c, std::ostream *out) {
    *out << "style " << c.style;
}

class frame_styles : public drawing_test, public ::testing::WithParamInterface<style_case> {};

TEST_P(frame_styles, frame_with_the_style_characters) {
    const style_case &c = GetParam();
    fill_screen_with_pattern();
    // Shadow kind 0 draws no shadow, so nothing outside the frame may change. The frame character
    // is passed with every style, but it is expected in style 5 only; styles 0 and 6 put character
    // 0 there.
    draw_window(10, 3, 20, 8, c.style, 0, 15, 1, 1, 0, 0, '*', ' ');
    const auto &f = c.corners_and_sides;
    EXPECT_EQ(glyph(10, 3), f[0]);
    EXPECT_EQ(glyph(20, 3), f[1]);
    EXPECT_EQ(glyph(10, 8), f[2]);
    EXPECT_EQ(glyph(20, 8), f[3]);
    EXPECT_EQ(glyph(15, 3), f[4]);
    EXPECT_EQ(glyph(15, 8), f[4]);
    EXPECT_EQ(glyph(10, 5), f[5]);
    EXPECT_EQ(glyph(20, 5), f[5]);
    EXPECT_EQ(glyph(15, 5), ' ');
    EXPECT_EQ(attribute(10, 3), 0x1f);
    EXPECT_EQ(attribute(15, 5), 0x1f);
    EXPECT_TRUE(pattern_kept_outside(10, 3, 20, 8));
}

INSTANTIATE_TEST_SUITE_P(cases, frame_styles,
                         ::testing::Values(style_case{1, {218, 191, 192, 217, 196, 179}},
                                           style_case{2, {201, 187, 200, 188, 205, 186}},
                                           style_case{3, {214, 183, 211, 189, 196, 186}},
                                           style_case{4, {213, 184, 212, 190, 205, 179}},
                                           style_case{5, {'*', '*', '*', '*', '*', '*'}},
                                           style_case{0, {0, 0, 0, 0, 0, 0}},
                                           style_case{6, {0, 0, 0, 0, 0, 0}}),
                         [](const auto &test) {
                             return "style_" + std::to_string(test.param.style);
                         });

TEST_F(drawing_test, one_row_bar_of_style_0) {
    // Colour 14 on 4 gives the attribute 14 + 16 * 4 = 78, or 0x4e.
    draw_window(1, 25, 80, 25, 0, 0, 14, 4, 0, 0, 0, 0, 0);
    for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(glyph(column, 25), 0);
        ASSERT_EQ(attribute(column, 25), 0x4e);
    }
    EXPECT_EQ(attribute(1, 24), 0x07);
}

TEST_F(drawing_test, narrow_windows_show_the_later_corners) {
    // The left and right corners fall on the same cell, and the right one, written later, replaces
    // 218 with 191.
    draw_window(10, 3, 10, 6, 1, 0, 7, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(glyph(10, 3), 191) << "a window one column wide shows its right-hand corners";
    EXPECT_EQ(glyph(10, 6), 217);
    draw_window(30, 10, 40, 10, 1, 0, 7, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(glyph(30, 10), 192) << "a window one row high shows its bottom row";
    EXPECT_EQ(glyph(35, 10), 196);
}

TEST_F(drawing_test, print_at_counts_from_the_frame_corner) {
    draw_window(5, 5, 75, 16, 2, 1, 7, 0, 1, 8, 0, 0, 0);
    print_at(1, 1, "X");
    EXPECT_EQ(glyph(5, 5), 'X') << "over the top-left frame corner";
    // Column 2, row 2 of a window at (5, 5) is (6, 6) on the screen; four characters later the
    // cursor stands at column 10.
    print_at(2, 2, "%s %d", "ab", 7);
    EXPECT_EQ(screen_text(6, 6, 4), "ab 7");
    EXPECT_EQ(attribute(6, 6), 0x07);
    EXPECT_EQ(cursor(), (std::pair{10, 6}));
}

TEST_F(drawing_test, print_at_outside_the_window_prints_at_the_cursor) {
    draw_window(5, 5, 20, 10, 1, 0, 7, 0, 1, 0, 0, 0, 0);
    print_at(3, 3, "a");
    // Column 30 lies outside a window 16 columns wide, so the position is ignored and the text
    // continues behind the first letter, at (8, 7).
    print_at(30, 2, "b");
    EXPECT_EQ(screen_text(7, 7, 2), "ab");
}

TEST_F(drawing_test, print_at_wraps_inside_the_window) {
    draw_window(5, 5, 14, 10, 1, 0, 7, 0, 1, 0, 0, 0, 0);
    // Column 8 is screen column 12, which leaves room for three letters up to column 14; the rest
    // goes on at column 5 of the next row. Both parts may run over the frame.
    print_at(8, 2, "abcdef");
    EXPECT_EQ(screen_text(12, 6, 3), "abc");
    EXPECT_EQ(screen_text(5, 7, 3), "def");
}

TEST_F(drawing_test, clear_window_keeps_the_frame) {
    draw_window(5, 5, 20, 10, 2, 0, 7, 1, 1, 0, 0, 0, 'x');
    // clear_window fills with the attribute in force at the time, not with the 0x17 that the
    // window was drawn in. The area it clears here is columns 6 to 19 and rows 6 to 9.
    con_set_attribute(0x4e);
    move_cursor(3, 3);
    clear_window(0);
    EXPECT_EQ(glyph(5, 5), 201);
    EXPECT_EQ(glyph(20, 7), 186);
    EXPECT_EQ(glyph(6, 6), 0);
    EXPECT_EQ(attribute(6, 6), 0x4e);
    EXPECT_EQ(glyph(19, 9), 0);
    EXPECT_EQ(attribute(5, 5), 0x17);
    EXPECT_EQ(cursor(), (std::pair{7, 7})) << "the cursor does not move";
}

TEST_F(drawing_test, hline_joins_a_double_frame) {
    draw_window(5, 5, 75, 16, 2, 1, 7, 0, 1, 8, 0, 0, 0);
    // Set to show that the line changes characters only and ignores the current attribute.
    con_set_attribute(0x1e);
    draw_hline(199, 196, 182, 5, 75, 13);
    EXPECT_EQ(glyph(5, 13), 199);
    EXPECT_EQ(glyph(6, 13), 196);
    EXPECT_EQ(glyph(74, 13), 196);
    EXPECT_EQ(glyph(75, 13), 182);
    EXPECT_EQ(attribute(40, 13), 0x07) << "attributes stay";
}

TEST_F(drawing_test, lines_of_one_cell_and_reversed_lines) {
    fill_screen_with_pattern();
    // The end character is written after the start character, so a line of one cell shows the end.
    // With the columns reversed, each end character still goes to the column given for it.
    draw_hline('a', 'b', 'c', 10, 10, 3);
    EXPECT_EQ(glyph(10, 3), 'c');
    draw_hline('a', 'b', 'c', 20, 15, 4);
    EXPECT_EQ(glyph(20, 4), 'a');
    EXPECT_EQ(glyph(15, 4), 'c');
    draw_vline('d', 'e', 'f', 30, 5, 8);
    EXPECT_EQ(screen_text(30, 5, 1) + screen_text(30, 6, 1) + screen_text(30, 7, 1) +
                  screen_text(30, 8, 1),
              "deef");
    EXPECT_TRUE(pattern_kept_outside(10, 3, 30, 8));
}

TEST_F(drawing_test, cursor_on_and_off) {
    // A function and not a value, because cursor_off and cursor_on change the state between the
    // two readings.
    const auto shape = [] {
        return std::pair{platform::video().cursor_start, platform::video().cursor_end};
    };
    cursor_off();
    EXPECT_EQ(shape(), (std::pair{16, 0})) << "start above the end hides the cursor";
    cursor_on();
    EXPECT_EQ(shape(), (std::pair{6, 7})) << "an underline cursor";
}

} // namespace
