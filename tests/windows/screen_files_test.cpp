/*
 * Checks the showing of prepared screens and texts from files made of 2000-byte records, and the
 * loading of whole files into the swap files. `show_screen_file` treats a record as a map of the
 * 80 by 25 screen and puts its characters into the current window, while `show_text_record` prints
 * a record as lines ended by carriage returns. Both work on the window drawn before, and a file
 * that cannot be read leaves the screen alone. A loaded menu file is then shown through
 * `show_menu`.
 */
#include "windows/screen_files.h"

#include "platform/pc/video.h"
#include "tests/support/started_library.h"
#include "windows/menu_templates.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <string>

namespace {

using screen_files_test = started_library_test;
using bytes = started_library_test::bytes;

// A character map with `c` at the given screen positions and blanks elsewhere.
struct placed {
    int column, row;
    uint8_t c;
};
bytes character_map(const std::vector<placed> &cells) {
    bytes map(2000, ' ');
    for (const placed &cell : cells) {
        // Rows lie one after another, 80 bytes each: (40, 1) goes to index 39, (1, 12) to 880 and
        // (80, 25) to 1999, the last.
        map[static_cast<size_t>(80 * (cell.row - 1) + cell.column - 1)] = cell.c;
    }
    return map;
}

bytes joined(const std::vector<bytes> &records) {
    bytes file;
    for (const bytes &record : records) {
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

TEST_F(screen_files_test, a_record_over_the_framed_full_screen_window_replaces_frame_cells) {
    const std::vector<placed> characters{
        {1, 1, 'A'}, {40, 1, 'T'}, {80, 25, 'Z'}, {1, 12, 'L'}, {20, 10, 'm'}};
    std::vector<placed> record = characters;
    record.push_back({3, 1, 0}); // 0, like a blank, lets the frame show
    write_host("INSTALL.SCR", joined({character_map({}), character_map(record)}));
    draw_window(1, 1, 80, 25, 1, 0, 14, 1, 1, 0, 0, 0, 0);
    const image before = screen();

    ASSERT_EQ(show_screen_file(0, "install.scr"), 0);
    EXPECT_EQ(screen(), before) << "a record of blanks changes nothing";

    ASSERT_EQ(show_screen_file(1, "install.scr"), 0);
    image expected = before;
    for (const placed &cell : characters) {
        // A cell is a character byte followed by its attribute byte; only the first is replaced
        // here, so a changed colour would fail the comparison.
        expected[platform::cell_offset(cell.column, cell.row)] = cell.c;
    }
    EXPECT_EQ(screen(), expected) << "only those characters, and no attribute, change";
    EXPECT_EQ(glyph(1, 1), 'A') << "over the frame corner";
    EXPECT_EQ(glyph(3, 1), 196);
}

TEST_F(screen_files_test, a_smaller_window_clips_the_record) {
    bytes record(2000); // visible characters that differ from cell to cell
    for (size_t at = 0; at < record.size(); ++at) {
        // The values run from 33 to 126, with no blank or 0 among them, so each cell inside the
        // window must take the record's character. As 80 is no multiple of 94, a shift by one row
        // shows.
        record[at] = static_cast<uint8_t>('!' + at % 94);
    }
    write_host("FULL.SCR", record);
    fill_screen_with_pattern();
    draw_window(10, 5, 30, 12, 2, 1, 14, 1, 1, 8, 0, 0, ' ');
    const image before = screen();

    ASSERT_EQ(show_screen_file(0, "full.scr"), 0);
    // The shadow reaches two columns left of 10 and one row below 12, which gives the box from (8,
    // 5) to (30, 13).
    EXPECT_TRUE(pattern_kept_outside(8, 5, 30, 13)) << "window and shadow";
    const image now = screen();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const size_t at = platform::cell_offset(column, row);
            // The frame's own cells count as inside. The window's corner (10, 5) takes byte 80 * 4
            // + 9 = 329 of the record, not byte 0.
            const bool inside = column >= 10 && column <= 30 && row >= 5 && row <= 12;
            ASSERT_EQ(now[at], inside ? record[static_cast<size_t>(80 * (row - 1) + column - 1)]
                                      : before[at])
                << "the record is laid out by screen position (" << column << ", " << row << ")";
            ASSERT_EQ(now[at + 1], before[at + 1]) << "(" << column << ", " << row << ")";
        }
    }
}

TEST_F(screen_files_test, a_file_that_cannot_be_read_changes_nothing) {
    write_host("SHORT.SCR", joined({bytes(2000, 'X'), bytes(100, 'Y')}));
    write_host("LOCKED.SCR", bytes(2000, 'X'));
    drive_c.make_read_only("LOCKED.SCR");
    struct case_ {
        int16_t record;
        const char *name;
        int16_t result;
    };
    // Record 1 of SHORT.SCR has 100 of its 2000 bytes, and record 2 would start at 4000 in a file
    // of 2100; a partial record is not shown either.
    const std::vector<case_> cases{
        {1, "short.scr", -1}, // the record lies past the end
        {2, "short.scr", -1},
        {0, "missing.scr", 2},
        {0, "locked.scr", 5}, // opened for update, as every library file
    };
    fill_screen_with_pattern();
    const image before = screen();
    for (const case_ &c : cases) {
        EXPECT_EQ(show_screen_file(c.record, c.name), c.result) << c.name << " " << c.record;
        EXPECT_EQ(show_text_record(c.record, c.name), c.result) << c.name << " " << c.record;
        EXPECT_EQ(screen(), before) << c.name;
    }
}

TEST_F(screen_files_test, a_text_record_is_printed_from_column_3_row_2_without_empty_lines) {
    bytes second(2000, 0);
    const std::string text = "First line\r\rSecond line\r";
    std::copy(text.begin(), text.end(), second.begin());
    write_host("TEXT.SCR", joined({bytes(2000, 0), second}));
    draw_window(5, 5, 60, 9, 1, 0, 14, 1, 1, 0, 0, 0, ' ');

    ASSERT_EQ(show_text_record(1, "text.scr"), 0);
    EXPECT_EQ(screen_text(7, 6, 11), "First line ");
    EXPECT_EQ(screen_text(7, 7, 12), "Second line ");
    EXPECT_EQ(screen_text(6, 8, 20), std::string(20, ' '));
    EXPECT_EQ(attribute(7, 6), 0x1e);
}

// Unlike `show_menu`, this goes on past the two rows inside the frame. The third line lands on row
// 8; positions below the window are not taken, so `d` and `e` follow `c` on that row at columns 8
// and 9.
TEST_F(screen_files_test, a_text_record_has_no_line_limit) {
    std::string text;
    for (char c = 'a'; c <= 'e'; ++c) {
        text += std::string(1, c) + "\r";
    }
    bytes record(2000, 0);
    std::copy(text.begin(), text.end(), record.begin());
    write_host("TEXT.SCR", record);
    draw_window(5, 5, 60, 8, 1, 0, 14, 1, 1, 0, 0, 0, ' ');

    ASSERT_EQ(show_text_record(0, "text.scr"), 0);
    EXPECT_EQ(screen_text(7, 6, 1), "a");
    EXPECT_EQ(screen_text(7, 7, 1), "b");
    EXPECT_EQ(screen_text(7, 8, 1), "c") << "on the bottom frame row";
    EXPECT_EQ(screen_text(8, 8, 2), "de") << "past the window: where the cursor stands";
}

// The text sits at offset 2000, which makes it slot 1 once the file has taken the place of
// MENUTEMP.DAT; `show_menu` then finds it without a `put_menu`.
TEST_F(screen_files_test, a_prepared_menu_file_replaces_the_swap_file) {
    bytes prepared(4000, 0);
    const std::string text = "Prepared\r";
    std::copy(text.begin(), text.end(), prepared.begin() + 2000);
    write_host("PREPARED.MNU", prepared);

    ASSERT_EQ(load_menu_file("prepared.mnu"), 0);
    EXPECT_EQ(read_host("MENUTEMP.DAT"), prepared);
    draw_window(5, 5, 60, 12, 1, 0, 14, 1, 1, 0, 0, 0, ' ');
    ASSERT_EQ(show_menu(1, 3, 2), 0);
    EXPECT_EQ(screen_text(7, 6, 8), "Prepared");

    EXPECT_EQ(load_window_file("missing.win"), 2);
    EXPECT_EQ(read_host("WIN.DAT").size(), 3u * 4056) << "the swap file stays";
}

} // namespace
