/*
 * Checks that menu texts go through a swap file, MENUTEMP.DAT, and come back onto the headless
 * screen. `put_menu` stores lines in a 2000-byte record, each ended by a carriage return, and
 * `show_menu` prints them in the window drawn before, so a test draws a window before it shows a
 * menu. The file is also read or patched directly, which pins the record's layout. The last test
 * covers the separate snapshot of screen and window parameters.
 */
#include "windows/menu_templates.h"

#include "tests/support/started_library.h"
#include "windows/screen_snapshots.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

namespace {

using menu_templates_test = started_library_test;
using bytes = started_library_test::bytes;

// A whole 2000-byte record: the text, then zero bytes, the first of which ends it. The text must
// not exceed 2000 bytes, since the copy does not check.
bytes record_of(const std::string &text) {
    bytes record(2000, 0);
    std::copy(text.begin(), text.end(), record.begin());
    return record;
}

TEST_F(menu_templates_test, the_installers_labels_are_stored_and_shown_under_each_other) {
    ASSERT_EQ(put_menu(0, 3, "Main path:", "Include Path:", "Libary path:"), 0);
    const std::string lines = "Main path:\rInclude Path:\rLibary path:\r";
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(read_host("MENUTEMP.DAT", 0, 2000), record_of(lines));
    EXPECT_EQ(read_host("MENUTEMP.DAT", 2000, 2000), bytes(2000, 0)) << "slot 1 untouched";

    draw_window(5, 5, 75, 16, 2, 0, 7, 0, 1, 0, 0, 0, ' ');
    // Column 3 and row 4 count from the window's corner at (5, 5), frame included: 5 + 3 - 1 = 7
    // and 5 + 4 - 1 = 8 on the screen.
    ASSERT_EQ(show_menu(0, 3, 4), 0);
    EXPECT_EQ(screen_text(7, 8, 10), "Main path:");
    EXPECT_EQ(screen_text(7, 9, 13), "Include Path:");
    EXPECT_EQ(screen_text(7, 10, 12), "Libary path:");
    EXPECT_EQ(screen_text(6, 11, 20), std::string(20, ' '));
    EXPECT_EQ(attribute(7, 8), 0x07);
}

TEST_F(menu_templates_test, a_template_written_by_another_program_is_shown) {
    // Offset 2000 is slot 1. Runs of returns yield no empty rows, and the zero after `Third` ends
    // that line.
    patch_host("MENUTEMP.DAT", 2000, record_of("First\r\r\rSecond\rThird"));
    draw_window(1, 1, 80, 25, 0, 0, 7, 0, 1, 0, 0, 0, ' ');
    ASSERT_EQ(show_menu(1, 2, 2), 0);
    EXPECT_EQ(screen_text(2, 2, 6), "First ");
    EXPECT_EQ(screen_text(2, 3, 7), "Second ");
    EXPECT_EQ(screen_text(2, 4, 6), "Third ") << "the last line needs no \\r";
}

// The limit is the number of rows inside the window's frame, whatever the first row.
TEST_F(menu_templates_test, the_window_height_limits_the_lines) {
    struct case_ {
        int16_t top, bottom, y;
        int lines_shown;
    };
    // The limit is bottom - top - 1: rows 10 to 12 allow one line, 10 to 11 none. Rows 5 to 16
    // allow ten, so all three lines appear, starting at 5 + 10 - 1 = 14 and ending on frame row
    // 16.
    const std::vector<case_> cases{
        {10, 12, 2, 1},
        {10, 11, 2, 0},
        {10, 14, 2, 3},
        {5, 16, 10, 3}, // down to the bottom frame row, which the limit allows
    };
    ASSERT_EQ(put_menu(1, 4, "one", "two", "three", "four"), 0);
    const std::vector<std::string> lines{"one", "two", "three"};
    for (const case_ &c : cases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.top << " to " << c.bottom);
        platform::headless::reset();
        draw_window(5, c.top, 75, c.bottom, 1, 0, 7, 0, 1, 0, 0, 0, ' ');
        ASSERT_EQ(show_menu(1, 3, c.y), 0);
        for (int i = 0; i < 3; ++i) {
            const int row = c.top + c.y - 1 + i;
            if (row > 25) {
                break;
            }
            const bool shown = i < c.lines_shown;
            EXPECT_EQ(screen_text(7, row, static_cast<int>(lines[i].size())) == lines[i], shown)
                << "line " << i;
        }
    }
}

TEST_F(menu_templates_test, an_empty_line_is_stored_as_a_lone_return_and_takes_no_row) {
    ASSERT_EQ(put_menu(1, 3, "Install", "", "Deinstall"), 0);
    EXPECT_EQ(read_host("MENUTEMP.DAT", 2000, 2000), record_of("Install\r\rDeinstall\r"));
    draw_window(5, 5, 75, 16, 2, 0, 7, 0, 1, 0, 0, 0, ' ');
    ASSERT_EQ(show_menu(1, 3, 2), 0);
    EXPECT_EQ(screen_text(7, 6, 7), "Install");
    EXPECT_EQ(screen_text(7, 7, 9), "Deinstall");
    EXPECT_EQ(screen_text(6, 8, 20), std::string(20, ' '));
}

// The first line and its return take bytes 0 to 1500, leaving 498 for the second before the final
// zero at 1999. A longer write would run into slot 1.
TEST_F(menu_templates_test, lines_longer_than_the_record_are_cut_within_it) {
    const std::string long_line(1500, 'x');
    ASSERT_EQ(put_menu(0, 2, long_line.c_str(), long_line.c_str()), 0);
    const bytes record = read_host("MENUTEMP.DAT", 0, 2000);
    EXPECT_EQ(record[1999], 0) << "the text ends inside the record";
    EXPECT_EQ(record[1500], '\r');
    EXPECT_EQ(read_host("MENUTEMP.DAT", 2000, 2000), bytes(2000, 0));
}

TEST_F(menu_templates_test, nothing_is_shown_from_an_empty_or_missing_slot) {
    draw_window(5, 5, 75, 16, 2, 0, 7, 0, 1, 0, 0, 0, ' ');
    const image before = screen();
    EXPECT_EQ(show_menu(1, 3, 2), 0) << "a slot never written holds 0 bytes";
    // Slot 2 would start at 4000, where the file ends, so the read comes up short with -1.
    EXPECT_EQ(show_menu(2, 3, 2), -1) << "slots 0 and 1 exist";
    EXPECT_EQ(screen(), before);
    ASSERT_EQ(std::remove(host("MENUTEMP.DAT").c_str()), 0);
    EXPECT_EQ(put_menu(0, 1, "Main path:"), 2);
    EXPECT_FALSE(exists("MENUTEMP.DAT"));
}

TEST_F(menu_templates_test, restoring_the_snapshot_leaves_the_console_alone) {
    fill_screen_with_pattern();
    draw_window(2, 2, 60, 20, 1, 0, 14, 1, 1, 0, 0, 0, ' ');
    const image before = screen();
    const window_param_pair pair_before = active_pair;
    save_screen();

    ASSERT_EQ(open_window(1, 10, 8, 50, 18, 2, 1, 15, 4, 1, 8, 0, 0, ' '), 0);
    move_cursor(4, 3);
    const con_text_info open = text_info();

    // The second round shows that a restore does not use up the snapshot. Screen and `active_pair`
    // go back, while the console's window, colour and cursor stay as `open_window` and
    // `move_cursor` left them.
    for (int round = 0; round < 2; ++round) {
        restore_screen();
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(std::memcmp(&active_pair, &pair_before, sizeof pair_before), 0);
        const con_text_info after = text_info();
        EXPECT_EQ(std::make_tuple(after.left, after.top, after.right, after.bottom, after.attribute,
                                  after.cursor_x, after.cursor_y),
                  std::make_tuple(open.left, open.top, open.right, open.bottom, open.attribute,
                                  open.cursor_x, open.cursor_y));
    }
}

} // namespace
