/*
 * Checks the window stack kept in WIN.DAT and the saved screens kept in SCREEN.DAT against three
 * witnesses: the cells on the headless screen, the console's text window and attribute, and the
 * raw bytes of the files on the host. A typical test fills the screen with a pattern, takes an
 * image of it, runs slot calls and compares what they put back. The calls share the library's
 * globals, among them active_pair, current_slot, screen_work and last_error, so the order of
 * drawing, defining and opening decides what each record holds.
 */
#include "windows/window_slots.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/pc/video.h"
#include "tests/support/started_library.h"
#include "windows/screen_snapshots.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

using window_slots_test = started_library_test;
using bytes = started_library_test::bytes;

// 80 by 25 cells of two bytes make 4000, and two parameter blocks of 14 words each add 56: 4000 +
// 56 = 4056.
constexpr size_t record_size = 4056;
constexpr size_t previous_at = 4000;
constexpr size_t current_at = 4028;

bytes little_endian(const std::vector<int16_t> &words) {
    bytes out;
    for (const int16_t word : words) {
        // Going through uint16_t keeps the sign out of the shift: -2 becomes 0xfffe and gives the
        // bytes fe ff. The order does not depend on the host.
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(word) & 0xff));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(word) >> 8));
    }
    return out;
}

// The fields stand in the order of define_window's arguments, which is also their order in the
// file, with the slot as the fourteenth word.
std::vector<int16_t> fields_of(const window_params &w) {
    return {w.left, w.top,         w.right,     w.bottom,    w.frame_style, w.shadow_kind, w.fg,
            w.bg,   w.shadow_side, w.shadow_fg, w.shadow_bg, w.frame_char,  w.fill_char,   w.slot};
}

// The text window and attribute, which the stack must restore exactly.
std::tuple<int, int, int, int, int> console_window() {
    const con_text_info info = started_library_test::text_info();
    return {info.left, info.top, info.right, info.bottom, info.attribute};
}

// The dialog window of the installer.
int16_t define_dialog(int16_t slot) {
    return define_window(slot, 5, 5, 75, 16, 2, 1, 7, 0, 1, 8, 0, 0, 0);
}

// Defining a window only records it: nothing is drawn, and the console keeps its text
// window and attribute.
TEST_F(window_slots_test, a_defined_window_is_recorded_in_little_endian_words_not_drawn) {
    struct case_ {
        int16_t slot;
        std::vector<int16_t> fields; // 1 to 13
    };
    const std::vector<case_> cases{
        {1, {5, 5, 75, 16, 2, 1, 7, 0, 1, 8, 0, 0, 0}},
        // Words whose high byte is set, and negative ones, show the byte order and sign.
        {2, {300, -2, 0x1234, -32768, 32767, 0, 15, 7, 4, 1, 2, 0x0102, -1}},
    };
    fill_screen_with_pattern();
    // Gives the console a text window and attribute different from those of the windows defined
    // below, so that applying one of them would show.
    draw_window(3, 3, 78, 22, 1, 0, 14, 1, 1, 0, 0, 0, 250);
    const image before = screen();
    const auto window_before = console_window();
    for (const case_ &c : cases) {
        const std::vector<int16_t> &f = c.fields;
        ASSERT_EQ(define_window(c.slot, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                                f[10], f[11], f[12]),
                  0);
        std::vector<int16_t> expected = f;
        expected.push_back(c.slot);
        EXPECT_EQ(read_host("WIN.DAT", record_size * c.slot + current_at, 28),
                  little_endian(expected))
            << "slot " << c.slot;
        EXPECT_EQ(fields_of(active_pair.current), expected) << "the defined window is current";
        EXPECT_EQ(screen(), before) << "slot " << c.slot;
        EXPECT_EQ(console_window(), window_before) << "slot " << c.slot;
    }
    EXPECT_EQ(read_host("WIN.DAT").size(), 3 * record_size) << "no record was added";
}

TEST_F(window_slots_test, a_record_written_by_another_program_reads_as_stored) {
    bytes record(record_size);
    // The cast keeps the low byte, so the values run through all 256 before they repeat, and a
    // shifted read would differ.
    for (size_t at = 0; at < 4000; ++at) {
        record[at] = static_cast<uint8_t>(at * 7);
    }
    const std::vector<int16_t> previous{1, 1, 80, 25, 1, 0, 14, 1, 1, 0, 0, 0, 0, 0};
    // -3 and 500 need the whole signed word, so a read that cut words to bytes or lost the sign
    // would show.
    const std::vector<int16_t> current{10, 3, 80, 14, 2, 1, 7, 0, 1, 8, 0, -3, 500, 2};
    const bytes pair = little_endian(previous);
    std::copy(pair.begin(), pair.end(), record.begin() + previous_at);
    const bytes words = little_endian(current);
    std::copy(words.begin(), words.end(), record.begin() + current_at);
    patch_host("WIN.DAT", 2 * record_size, record);
    const image before = screen();

    ASSERT_EQ(win_slot_read(2), 0);
    EXPECT_TRUE(std::equal(record.begin(), record.begin() + 4000, screen_work));
    EXPECT_EQ(fields_of(active_pair.previous), previous);
    EXPECT_EQ(fields_of(active_pair.current), current);
    EXPECT_EQ(screen(), before) << "reading shows nothing";
}

TEST_F(window_slots_test, reading_fails_beyond_the_end_and_without_the_file) {
    // Slot 3 would start at 3 * 4056 = 12168, just where the file ends.
    EXPECT_EQ(win_slot_read(3), -1) << "slots 0 to 2 exist";
    EXPECT_EQ(last_error, -1);

    drive_c.make_read_only("SCREEN.DAT");
    EXPECT_EQ(screen_slot_read(0), 5) << "the swap files are opened for update";
    // The library holds the file open, but its name is gone, and the next access goes by the name:
    // 2 is file not found.
    ASSERT_EQ(std::remove(host("WIN.DAT").c_str()), 0);
    EXPECT_EQ(win_slot_read(0), 2);
    EXPECT_EQ(win_slot_write(0), 2);
    EXPECT_FALSE(exists("WIN.DAT")) << "writing creates no file";
}

// The swap files are held open, yet each access sees what the name leads to now, as an open
// of the name would: another file put in its place, or the file cut short.
TEST_F(window_slots_test, a_swap_file_replaced_or_cut_meanwhile_is_what_the_next_access_meets) {
    fill_screen_with_pattern();
    ASSERT_EQ(screen_slot_write(1), 0);

    const std::string replacement = host("NEW.DAT");
    { std::ofstream(replacement, std::ios::binary) << std::string(100, 'x'); }
    ASSERT_EQ(std::rename(replacement.c_str(), host("SCREEN.DAT").c_str()), 0);
    EXPECT_EQ(screen_slot_read(0), -1) << "the replacement holds no whole record";
    ASSERT_EQ(screen_slot_write(1), 0);
    // Slot 1 covers bytes 4056 to 8111, so writing it also lengthens the 100-byte file past slot
    // 0, whose missing bytes become a gap that reads as zeros.
    EXPECT_EQ(read_host("SCREEN.DAT").size(), 2 * record_size) << "written to the replacement";

    ASSERT_EQ(::truncate(host("SCREEN.DAT").c_str(), record_size), 0);
    EXPECT_EQ(screen_slot_read(1), -1) << "slot 1 was cut off";
    EXPECT_EQ(screen_slot_read(0), 0);
}

// A drive that is not ready stores its critical-error code (2) in `last_error` and fails
// the call with 83. A WIN.DAT slot that cannot be opened reports the open's own error
// number; every other failure reports `last_error`.
TEST_F(window_slots_test, a_device_fault_reports_the_code_of_its_routine) {
    using platform::testing::dos_call;
    struct case_ {
        const char *what;
        int16_t (*routine)(int16_t);
        dos_call call;
        int host_errno;
        int16_t result;
        int16_t error;
    };
    const std::vector<case_> cases{
        // The held swap file's name is looked up where the file used to be opened.
        {"win_slot_read, lookup", win_slot_read, dos_call::stat, ENOMEDIUM, 83, 2},
        {"win_slot_write, lookup", win_slot_write, dos_call::stat, ENOMEDIUM, 83, 2},
        {"win_slot_read, plain lookup", win_slot_read, dos_call::stat, EACCES, 5, 5},
        {"win_slot_read, read", win_slot_read, dos_call::read, EIO, 11, 11},
        {"win_slot_write, write", win_slot_write, dos_call::write, EIO, 10, 10},
        {"screen_slot_read, lookup", screen_slot_read, dos_call::stat, ENOMEDIUM, 2, 2},
        {"screen_slot_write, lookup", screen_slot_write, dos_call::stat, ENOMEDIUM, 2, 2},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        platform::testing::clear_faults();
        // The count starts here, so the first such call made by the routine fails; clearing first
        // drops a fault that an earlier case left unspent.
        platform::testing::inject_fault(c.call, 1, c.host_errno);
        EXPECT_EQ(c.routine(1), c.result);
        EXPECT_EQ(last_error, c.error);
    }
    platform::testing::clear_faults();
    EXPECT_EQ(win_slot_read(1), 0) << "the program goes on";
}

TEST_F(window_slots_test, writing_a_slot_beyond_the_records_lengthens_the_file) {
    // Slot 4 starts at 4 * 4056 = 16224, beyond the three records there; writing it makes five,
    // with slot 3 as a gap.
    ASSERT_EQ(define_dialog(4), 0);
    EXPECT_EQ(read_host("WIN.DAT").size(), 5 * record_size);
    ASSERT_EQ(win_slot_read(4), 0);
    EXPECT_EQ(active_pair.current.slot, 4);
}

TEST_F(window_slots_test, showing_and_hiding_puts_back_screen_text_window_and_attribute) {
    fill_screen_with_pattern();
    // Defining makes the dialog current, so the window behind it is drawn afterwards, and its
    // parameters are the ones that hiding must bring back.
    ASSERT_EQ(define_dialog(1), 0);
    draw_window(3, 3, 78, 22, 1, 0, 14, 1, 1, 0, 0, 0, 250);
    print_at(2, 2, "behind the dialog");
    const image before = screen();
    const auto window_before = console_window();
    const window_params current_before = active_pair.current;

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(show_window(1), 0);
        EXPECT_EQ(glyph(5, 5), 201);
        EXPECT_EQ(glyph(75, 16), 188);
        // Shadow kind 1 on side 1 covers the two columns left of the window, 3 and 4, from one row
        // below its top.
        EXPECT_EQ(attribute(3, 10), 0x08) << "shadow";
        EXPECT_EQ(console_window(), std::make_tuple(5, 5, 75, 16, 0x07));
        EXPECT_EQ(current_slot, 1);

        ASSERT_EQ(hide_window(1), 0);
        EXPECT_EQ(screen(), before) << "round " << round;
        EXPECT_EQ(console_window(), window_before);
        EXPECT_EQ(fields_of(active_pair.current), fields_of(current_before));
    }
}

TEST_F(window_slots_test, a_screen_slot_puts_back_screen_parameters_and_console_window) {
    fill_screen_with_pattern();
    draw_window(10, 4, 50, 12, 3, 2, 15, 2, 3, 0, 7, 0, '.');
    const image saved = screen();
    const window_param_pair pair_saved = active_pair;
    ASSERT_EQ(screen_slot_write(1), 0);

    draw_window(1, 1, 80, 25, 1, 0, 14, 1, 1, 0, 0, 0, ' ');
    // Unlike win_slot_read, this puts the stored cells on the screen and sets the console's window
    // and attribute again.
    ASSERT_EQ(screen_slot_read(1), 0);
    EXPECT_EQ(screen(), saved);
    EXPECT_EQ(fields_of(active_pair.current), fields_of(pair_saved.current));
    EXPECT_EQ(fields_of(active_pair.previous), fields_of(pair_saved.previous));
    // 15 + 16 * 2 = 47: the foreground in the low four bits, the background above.
    EXPECT_EQ(console_window(), std::make_tuple(10, 4, 50, 12, 15 + 16 * 2));
}

TEST_F(window_slots_test, show_window_overwrites_screen_slot_0) {
    fill_screen_with_pattern();
    ASSERT_EQ(define_dialog(1), 0);
    // The filler makes it certain that the record read back below was written by show_window. A
    // screen that a program parked in slot 0 is therefore lost when it shows a window.
    patch_host("SCREEN.DAT", 0, bytes(record_size, 0xee));
    const image before = screen();
    const bytes pair_before = little_endian([] {
        std::vector<int16_t> words = fields_of(active_pair.previous);
        const std::vector<int16_t> current = fields_of(active_pair.current);
        words.insert(words.end(), current.begin(), current.end());
        return words;
    }());

    ASSERT_EQ(show_window(1), 0);
    const bytes record = read_host("SCREEN.DAT", 0, record_size);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), record.begin()));
    EXPECT_EQ(bytes(record.begin() + previous_at, record.end()), pair_before);
}

// The stack of two windows: each record holds the whole screen of its moment.
TEST_F(window_slots_test, two_windows_closed_in_either_order) {
    struct case_ {
        int16_t first_closed, second_closed;
        int16_t slot_after_first, slot_after_second;
        bool ends_with_window_1_shown;
    };
    // Closed in stack order, 2 uncovers window 1 and 1 uncovers the first screen. Closed the other
    // way round, 1 puts back the screen from before both, so window 2 vanishes with it, and 2 then
    // puts back the screen from its own opening, where window 1 still stood.
    const std::vector<case_> cases{
        {2, 1, 1, 0, false},
        {1, 2, 0, 1, true},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(testing::Message() << "closed " << c.first_closed << ", " << c.second_closed);
        platform::headless::reset();
        // The library's own globals are set back by hand, since a case may end with window 1 still
        // current.
        active_pair = {};
        current_slot = 0;
        draw_window(1, 1, 80, 25, 0, 0, 7, 0, 1, 0, 0, 0, ' ');
        fill_screen_with_pattern();
        const image before_both = screen();
        ASSERT_EQ(open_window(1, 5, 5, 40, 15, 1, 1, 15, 1, 3, 8, 0, 0, ' '), 0);
        EXPECT_EQ(current_slot, 1);
        const image with_window_1 = screen();
        const auto window_1 = console_window();
        ASSERT_EQ(open_window(2, 20, 10, 70, 20, 2, 2, 14, 4, 1, 7, 0, 0, ' '), 0);
        EXPECT_EQ(current_slot, 2);

        ASSERT_EQ(close_window(c.first_closed), 0);
        EXPECT_EQ(current_slot, c.slot_after_first);
        ASSERT_EQ(close_window(c.second_closed), 0);
        EXPECT_EQ(current_slot, c.slot_after_second);
        if (c.ends_with_window_1_shown) {
            EXPECT_EQ(screen(), with_window_1);
            EXPECT_EQ(console_window(), window_1);
        } else {
            EXPECT_EQ(screen(), before_both);
            EXPECT_EQ(console_window(), std::make_tuple(1, 1, 80, 25, 0x07));
        }
    }
}

TEST_F(window_slots_test, a_window_opened_in_slot_0_never_becomes_current_slot) {
    ASSERT_EQ(open_window(1, 5, 5, 40, 15, 1, 0, 15, 1, 1, 0, 0, 0, ' '), 0);
    fill_screen_with_pattern();
    const image before = screen();
    ASSERT_EQ(open_window(0, 10, 8, 30, 12, 2, 0, 14, 4, 1, 0, 0, 0, ' '), 0);
    // current_slot also holds 0 when no window is open, so slot 0 could not be told from that; it
    // stays at 1.
    EXPECT_EQ(current_slot, 1);
    EXPECT_EQ(glyph(10, 8), 201) << "drawn all the same";
    const bytes record = read_host("WIN.DAT", 0, record_size);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), record.begin()))
        << "and its slot holds the screen behind it";
    ASSERT_EQ(close_window(0), 0);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(current_slot, 1);
}

TEST_F(window_slots_test, a_window_whose_slot_cannot_be_written_is_not_drawn) {
    fill_screen_with_pattern();
    const image before = screen();
    drive_c.make_read_only("WIN.DAT");
    // 5 is access denied. The screen behind must be stored before anything is drawn, because a
    // window drawn without it could not be closed again.
    EXPECT_EQ(open_window(1, 5, 5, 40, 15, 1, 0, 15, 1, 1, 0, 0, 0, ' '), 5);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(current_slot, 0);
    EXPECT_EQ(console_window(), std::make_tuple(1, 1, 80, 25, 0x07));
}

TEST_F(window_slots_test, moving_the_dialog_keeps_frame_contents_cursor_and_snapshot) {
    fill_screen_with_pattern();
    const image background = screen();
    save_screen();
    const image snapshot = background;
    const window_param_pair snapshot_params = snapshot_pair;
    draw_hline('=', '=', '=', 1, 80, 1); // the screen moves on after the snapshot

    const image behind_dialog = screen();
    ASSERT_EQ(open_window(1, 5, 5, 75, 16, 2, 1, 7, 0, 1, 8, 0, 0, 0), 0);
    print_at(3, 4, "Main path:");
    print_at(60, 11, "end");
    move_cursor(7, 6);
    const image at_old_place = screen();

    ASSERT_EQ(move_window(10, 3), 0);

    const image moved = screen();
    const auto cell = [](const image &from, int column, int row) {
        const size_t at = platform::cell_offset(column, row);
        return std::make_pair(from[at], from[at + 1]);
    };
    for (int row = 3; row <= 14; ++row) {
        for (int column = 10; column <= 80; ++column) {
            // Five columns right and two rows up: cell 10, 3 came from 5, 5, and cell 80, 14 from
            // 75, 16.
            ASSERT_EQ(cell(moved, column, row), cell(at_old_place, column - 5, row + 2))
                << "(" << column << ", " << row << ")";
        }
    }
    // Kind 1, side 1: two columns to the left, one row down.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const bool in_window = column >= 10 && row >= 3 && row <= 14;
            // The shadow is the window's rectangle moved by -2, +1, that is columns 8 to 78 and
            // rows 4 to 15, less what the window itself covers.
            const bool in_shadow = (column >= 8 && column <= 9 && row >= 4 && row <= 15) ||
                                   (row == 15 && column >= 10 && column <= 78);
            if (in_window) {
                continue;
            }
            const auto [c, a] = cell(behind_dialog, column, row);
            // A shadow keeps the character and changes the attribute to shadow foreground 8 on
            // background 0.
            ASSERT_EQ(cell(moved, column, row), std::make_pair(c, in_shadow ? uint8_t{8} : a))
                << "(" << column << ", " << row << ")";
        }
    }
    // Positions in a window count from 1: 10 + 7 - 1 = 16 and 3 + 6 - 1 = 8.
    EXPECT_EQ(cursor(), std::make_pair(16, 8)) << "column 7, row 6 of the moved window";
    EXPECT_EQ(console_window(), std::make_tuple(10, 3, 80, 14, 0x07));
    EXPECT_EQ(current_slot, 1);
    EXPECT_EQ(fields_of(active_pair.current),
              (std::vector<int16_t>{10, 3, 80, 14, 2, 1, 7, 0, 1, 8, 0, 0, 0, 1}));

    // Both the cells and the parameters are checked, because a move parks the snapshot in
    // SCREEN.DAT while it works and has to bring back the two together.
    EXPECT_TRUE(std::equal(snapshot.begin(), snapshot.end(), screen_save));
    EXPECT_EQ(fields_of(snapshot_pair.current), fields_of(snapshot_params.current));
    EXPECT_EQ(fields_of(snapshot_pair.previous), fields_of(snapshot_params.previous));

    // The slot now holds the background, so closing the moved window uncovers it.
    ASSERT_EQ(close_window(1), 0);
    EXPECT_EQ(screen(), behind_dialog);
}

// Cells moved off the screen are lost, and only those: a window moved back shows the frame
// and fill drawn afresh there, never cells of another row or from beyond the screen.
TEST_F(window_slots_test, a_window_moved_off_an_edge_and_back_is_as_if_drawn_afresh) {
    struct case_ {
        const char *what;
        int16_t x, y;
    };
    // The window is 20 columns by 8 rows. At column 70 it would reach column 89 and loses 9
    // columns; at row 20 it would reach row 27 and loses 2 rows.
    const case_ cases[] = {
        {"past the right edge", 70, 5}, {"past the bottom edge", 5, 20}, {"past both", 75, 22}};
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        platform::headless::reset();
        fill_screen_with_pattern();
        // Nothing is printed into the window: text lost past the edge would not come back, and the
        // comparison with a new window would fail.
        ASSERT_EQ(open_window(1, 5, 5, 24, 12, 2, 1, 7, 0, 1, 8, 0, 0, 0), 0);
        ASSERT_EQ(move_window(c.x, c.y), 0);
        ASSERT_EQ(move_window(5, 5), 0);
        const image moved_back = screen();
        ASSERT_EQ(close_window(1), 0);
        ASSERT_EQ(open_window(1, 5, 5, 24, 12, 2, 1, 7, 0, 1, 8, 0, 0, 0), 0);
        EXPECT_EQ(moved_back, screen());
        ASSERT_EQ(close_window(1), 0);
    }
}

// Swap-file accesses during a move: SCREEN.DAT to park the snapshot, WIN.DAT to close the
// window, WIN.DAT to record the new place; each first looks its name up.
TEST_F(window_slots_test, a_move_that_fails_keeps_the_snapshot) {
    using platform::testing::dos_call;
    struct case_ {
        const char *what;
        // Counts the lookups from 1 in the order given above; the second, for closing the window,
        // has no case here.
        int failing_lookup;
        int host_errno;
        int16_t result;
        int16_t error;
    };
    const std::vector<case_> cases{
        {"the snapshot cannot be parked", 1, EACCES, 5, 5},
        {"the new place cannot be recorded", 3, ENOMEDIUM, 83, 2},
    };
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        platform::headless::reset();
        fill_screen_with_pattern();
        save_screen();
        const image snapshot = screen();
        const window_param_pair snapshot_params = snapshot_pair;
        ASSERT_EQ(open_window(1, 5, 5, 75, 16, 2, 1, 7, 0, 1, 8, 0, 0, 0), 0);

        // Set up only after open_window, whose own lookups would otherwise use up the count.
        platform::testing::inject_fault(dos_call::stat, c.failing_lookup, c.host_errno);
        EXPECT_EQ(move_window(10, 3), c.result);
        EXPECT_EQ(last_error, c.error);
        platform::testing::clear_faults();
        // In the second case the move has already parked the snapshot and closed the window when
        // it fails, so the snapshot must be brought back on that way out too.
        EXPECT_TRUE(std::equal(snapshot.begin(), snapshot.end(), screen_save));
        EXPECT_EQ(fields_of(snapshot_pair.current), fields_of(snapshot_params.current));
    }
}

} // namespace
