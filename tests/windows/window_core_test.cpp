/*
 * Starts and ends the window library on a scratch DOS drive and checks what init_window leaves
 * behind: the paths, sizes and contents of its three swap files, or the message, exit status and
 * cleanup when it gives up. Runs meant to end the program take place in the child process of
 * EXPECT_EXIT, so the library stays unstarted in the parent, while files left on the drive are
 * visible to both. Limits on free space and injected failures must be set before init_window runs.
 * The last tests start the library in their fixture and look at the path exchange and the page
 * buffer.
 */
#include "windows/window_core.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "tests/support/private_mount.h"
#include "tests/support/scratch_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using platform::testing::dos_call;

constexpr const char *swap_names[] = {"WIN.DAT", "MENUTEMP.DAT", "SCREEN.DAT"};

class window_core_test : public scratch_drive_test {
  protected:
    void TearDown() override {
        // screen_work tells whether the library is still running in this process; a run that ended
        // inside EXPECT_EXIT leaves it unset here. end_window comes before the base class's
        // TearDown because it deletes swap files on the scratch drive.
        if (screen_work) {
            end_window();
        }
        // An allocation failure that was armed but not used up would otherwise hit a later test.
        platform::testing::fail_allocation(0);
        scratch_drive_test::TearDown();
    }

    // Two windows, two menu slots and one screen give WIN.DAT 2 + 1 records, MENUTEMP.DAT 2 and
    // SCREEN.DAT 1 + 1: the window and screen files have a slot 0 besides the slots asked for.
    static void start(const char *drive = "C") { init_window(2, 2, 1, drive, 1); }

    // Whether a file holds `size` zero bytes and nothing else.
    static bool zero_filled(const std::string &contents, size_t size) {
        return contents.size() == size && std::count(contents.begin(), contents.end(), '\0') ==
                                              static_cast<std::ptrdiff_t>(size);
    }

    bool any_swap_file_left(const scratch_directory &directory) const {
        for (const char *name : swap_names) {
            if (directory.exists(name)) {
                return true;
            }
        }
        return false;
    }
};

// init_window and the swap files

TEST_F(window_core_test, swap_files_in_the_root_of_the_current_drive) {
    start("c");
    EXPECT_STREQ(win_path, "C:\\win.dat") << "one backslash in the root directory";
    EXPECT_STREQ(menu_path, "C:\\menutemp.dat");
    EXPECT_STREQ(screen_path, "C:\\screen.dat");
    EXPECT_TRUE(zero_filled(drive_c.read("WIN.DAT"), 3 * 4056));
    EXPECT_EQ(drive_c.read("MENUTEMP.DAT").size(), 2u * 2000);
    EXPECT_EQ(drive_c.read("SCREEN.DAT").size(), 2u * 4056);
    EXPECT_EQ(printer_port, 0);
    end_window();
    EXPECT_FALSE(any_swap_file_left(drive_c));
}

TEST_F(window_core_test, swap_files_in_the_current_directory) {
    drive_c.make_directory("PACKAGE");
    ASSERT_TRUE(platform::testing::set_current("C:\\PACKAGE"));
    start("C");
    EXPECT_STREQ(win_path, "C:\\PACKAGE\\win.dat");
    EXPECT_TRUE(drive_c.exists("PACKAGE/WIN.DAT"));
}

TEST_F(window_core_test, swap_files_in_the_root_of_another_drive) {
    map_drive_d();
    drive_c.make_directory("PACKAGE");
    ASSERT_TRUE(platform::testing::set_current("C:\\PACKAGE"));
    start("d");
    EXPECT_STREQ(win_path, "D:\\win.dat");
    EXPECT_STREQ(home_dir, "") << "the current directory is not where the swap files lie";
    EXPECT_TRUE(drive_d->exists("WIN.DAT"));
    EXPECT_FALSE(any_swap_file_left(drive_c));
}

TEST_F(window_core_test, a_character_outside_a_to_g_means_the_current_directory) {
    drive_c.make_directory("PACKAGE");
    ASSERT_TRUE(platform::testing::set_current("C:\\PACKAGE"));
    for (const char *drive : {"H", "1", "#"}) {
        // The free space of the current drive is tested: it has none to give.
        platform::testing::set_free_space('C', 5, 1, 4056);
        // Five units of 4056 bytes are one short of the six that start() needs, so the refusal
        // shows that C was the drive measured. The exit happens in the child process, and the same
        // start can then succeed here once the limit is lifted.
        EXPECT_EXIT(start(drive), ::testing::ExitedWithCode(1),
                    "Not enough disks space in init_window")
            << drive;
        platform::testing::clear_free_space();
        start(drive);
        EXPECT_STREQ(win_path, "C:\\PACKAGE\\win.dat") << drive;
        end_window();
    }
}

TEST_F(window_core_test, existing_swap_files_are_truncated_and_rewritten) {
    // The old file is longer than the new 12168 bytes, so a missing truncation would leave x
    // characters at the end.
    drive_c.write("WIN.DAT", std::string(100000, 'x'));
    drive_c.write("SCREEN.DAT", "old");
    start();
    EXPECT_TRUE(zero_filled(drive_c.read("WIN.DAT"), 3 * 4056));
    EXPECT_EQ(drive_c.read("SCREEN.DAT").size(), 2u * 4056);
}

TEST_F(window_core_test, no_menu_slots_make_an_empty_menu_file) {
    init_window(0, 0, 0, "C", 1);
    EXPECT_EQ(drive_c.read("WIN.DAT").size(), 4056u);
    EXPECT_TRUE(drive_c.exists("MENUTEMP.DAT"));
    EXPECT_EQ(drive_c.read("MENUTEMP.DAT").size(), 0u);
}

TEST_F(window_core_test, exactly_enough_free_space_is_accepted) {
    // 3 + 1 + 2 record units of 4056 bytes.
    platform::testing::set_free_space('C', 3, 2, 4056);
    start();
    EXPECT_TRUE(drive_c.exists("WIN.DAT"));
}

TEST_F(window_core_test, one_unit_too_little_is_refused) {
    platform::testing::set_free_space('C', 5, 2, 2028);
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(1), "Not enough disks space in init_window");
    EXPECT_FALSE(any_swap_file_left(drive_c));
}

// A menu slot counts as half a unit, rounded down: three of them need 3 + 1 + 2 units too.
TEST_F(window_core_test, an_odd_menu_slot_needs_no_space_of_its_own) {
    struct case_ {
        uint32_t clusters; // of one sector of 4056 bytes
        bool accepted;
    };
    for (const case_ &c : {case_{6, true}, case_{5, false}}) {
        SCOPED_TRACE(testing::Message() << c.clusters << " units free");
        // Three slots take 6000 bytes in the file but count as 3 / 2 = 1 unit, which is why six
        // free units pass and five do not.
        platform::testing::set_free_space('C', c.clusters, 1, 4056);
        if (c.accepted) {
            init_window(2, 3, 1, "C", 1);
            EXPECT_EQ(drive_c.read("MENUTEMP.DAT").size(), 3u * 2000);
            end_window();
        } else {
            EXPECT_EXIT(init_window(2, 3, 1, "C", 1), ::testing::ExitedWithCode(1),
                        "Not enough disks space in init_window");
            EXPECT_FALSE(any_swap_file_left(drive_c));
        }
    }
}

// 1048577 * 8 * 512 is 2^32 + 4096. Cut to 32 bits that leaves 4096 bytes, room for one record of
// 4056 and not for the six units needed.
TEST_F(window_core_test, a_large_disk_does_not_wrap_the_free_space) {
    // 2^32 + a little: a 32-bit product would wrap to a few bytes.
    platform::testing::set_free_space('C', 1048577, 8, 512);
    start();
    EXPECT_TRUE(drive_c.exists("WIN.DAT"));
}

// A disk that fills up after the free space was tested (here one that reports more than it
// has): the records of WIN.DAT wait in the stream's buffer and find the disk full only when
// the file is closed, which is the write error all the same.
TEST_F(window_core_test, a_swap_file_that_finds_the_disk_full_at_close_is_a_write_error) {
    map_drive_d();
    std::string why;
    // The namespace must come first, so that the mount stays private to this process. An 8 KB file
    // system cannot take the 12168 bytes of WIN.DAT; where mounting is not possible the test is
    // skipped.
    if (!enter_private_mount_namespace(why) || !mount_tmpfs(drive_d->path(), "8k", why)) {
        GTEST_SKIP() << why;
    }
    // Reports 1000 * 8 * 512 = 4096000 free bytes, so the space test passes and the failure comes
    // from writing.
    platform::testing::set_free_space('D', 1000, 8, 512);
    EXPECT_EXIT(start("d"), ::testing::ExitedWithCode(1),
                "Write error WIN.DAT file in init_window");
    EXPECT_FALSE(any_swap_file_left(*drive_d));
    unmount(drive_d->path());
}

// What a program that ends in init_window leaves: the attribute of row 25 and the heap
// blocks it still holds, reported after the headless front end has shown the screen.
int blocks_before_start = 0;
void report_bar_and_heap() {
    // A set of one element means that all 80 columns share an attribute; with more, the word mixed
    // keeps the expected text from matching.
    std::set<int> attributes;
    for (int column = 1; column <= 80; ++column) {
        attributes.insert(platform::headless::attribute_at(column, 25));
    }
    std::fprintf(stderr, "row 25 in attribute %s, %d heap blocks kept\n",
                 attributes.size() == 1 ? std::to_string(*attributes.begin()).c_str() : "mixed",
                 platform::testing::allocations_outstanding() - blocks_before_start);
}

// The expected message is two spaces, 32 characters and 46 spaces, which fills the 80 columns of
// the bar.
TEST_F(window_core_test, each_failed_allocation_ends_with_the_memory_bar) {
    for (int nth = 1; nth <= 8; ++nth) {
        // The block count is taken and the report registered before start(): exit handlers run in
        // reverse order, so this one runs after those that start() registers. The failure is armed
        // last, so that nth counts allocations made by start().
        const auto run = [nth] {
            blocks_before_start = platform::testing::allocations_outstanding();
            std::atexit(report_bar_and_heap);
            platform::testing::fail_allocation(nth);
            start();
        };
        // Row 25 carries the bar, yellow on red (14 + 16 * 4 = 78), and every buffer that
        // was obtained is released.
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
                    "\n  Not enough memory in init_window {46}\n(.|\n)*"
                    "row 25 in attribute 78, 0 heap blocks kept")
            << "allocation " << nth;
        platform::testing::fail_allocation(0);
        EXPECT_FALSE(any_swap_file_left(drive_c));
    }
}

// One injected fault and the message it must produce. nth counts calls of one kind over all three
// swap files together, so it decides which file is hit.
struct swap_failure {
    const char *name;
    dos_call call;
    int nth;
    int host_errno;
    const char *message;
};

void PrintTo(const swap_failure &c, std::ostream *out) {
    *out << c.name;
}

class swap_file_failures : public window_core_test,
                           public ::testing::WithParamInterface<swap_failure> {};

TEST_P(swap_file_failures, end_the_program_and_leave_no_swap_file) {
    const swap_failure &c = GetParam();
    // A failure on a later file has to clean up the earlier ones too: at write 7 all three swap
    // files have been opened.
    platform::testing::inject_fault(c.call, c.nth, c.host_errno);
    EXPECT_EXIT(start(), ::testing::ExitedWithCode(1), c.message);
    EXPECT_FALSE(any_swap_file_left(drive_c));
}

// installer's arguments: WIN.DAT takes writes 1 to 3, MENUTEMP.DAT 4 and 5, SCREEN.DAT 6
// and 7.
INSTANTIATE_TEST_SUITE_P(
    cases, swap_file_failures,
    ::testing::Values(swap_failure{"open_win", dos_call::open, 1, EACCES,
                                   "Can't open WIN.DAT file in init_window"},
                      swap_failure{"open_menu", dos_call::open, 2, EACCES,
                                   "Can't open MENUTEMP.DAT file in init_window"},
                      swap_failure{"open_screen", dos_call::open, 3, EIO,
                                   "Can't open SCREEN.DAT file in init_window"},
                      swap_failure{"write_win", dos_call::write, 2, ENOSPC,
                                   "Write error WIN.DAT file in init_window"},
                      swap_failure{"write_menu", dos_call::write, 4, ENOSPC,
                                   "Write error MENUTEMP.DAT file in init_window"},
                      swap_failure{"write_screen", dos_call::write, 7, EIO,
                                   "Write error SCREEN.DAT file in init_window"}),
    [](const auto &test) { return test.param.name; });

// The library started

class started_core_test : public window_core_test {
  protected:
    void SetUp() override {
        window_core_test::SetUp();
        start();
    }
};

TEST_F(started_core_test, swap_paths_change_places) {
    char path[255] = "C:\\OTHER.DAT";
    // Index 0 stands for win_path, and the two strings trade contents both ways. The second
    // exchange restores the original path before the fixture ends the library. Index 3 names no
    // path, so nothing changes.
    swap_path_exchange(path, 0);
    EXPECT_STREQ(win_path, "C:\\OTHER.DAT");
    EXPECT_STREQ(path, "C:\\win.dat");
    swap_path_exchange(path, 0);
    char unchanged[255] = "C:\\X.DAT";
    swap_path_exchange(unchanged, 3);
    EXPECT_STREQ(unchanged, "C:\\X.DAT");
    EXPECT_STREQ(win_path, "C:\\win.dat");
    EXPECT_STREQ(screen_path, "C:\\screen.dat");
    // The next allocation fails, so even the valid index 2 leaves the caller's path as it was.
    platform::testing::fail_allocation(1);
    swap_path_exchange(unchanged, 2);
    EXPECT_STREQ(unchanged, "C:\\X.DAT") << "no work copy, no exchange";
}

TEST_F(started_core_test, clear_page_blanks_the_page_and_ends_it) {
    // Index 4800 is the terminator and 4801 lies behind it: the marker there shows that clearing
    // does not write past the page.
    page_buffer[4801] = 'k';
    page_buffer[10] = 'x';
    clear_page();
    EXPECT_EQ(std::string(page_buffer, 4800), std::string(4800, ' '));
    EXPECT_EQ(page_buffer[4800], '\0');
    EXPECT_EQ(page_buffer[4801], 'k');
}

} // namespace
