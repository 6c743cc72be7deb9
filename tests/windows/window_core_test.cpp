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
        if (screen_work) {
            end_window();
        }
        platform::testing::fail_allocation(0);
        scratch_drive_test::TearDown();
    }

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
    if (!enter_private_mount_namespace(why) || !mount_tmpfs(drive_d->path(), "8k", why)) {
        GTEST_SKIP() << why;
    }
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
    std::set<int> attributes;
    for (int column = 1; column <= 80; ++column) {
        attributes.insert(platform::headless::attribute_at(column, 25));
    }
    std::fprintf(stderr, "row 25 in attribute %s, %d heap blocks kept\n",
                 attributes.size() == 1 ? std::to_string(*attributes.begin()).c_str() : "mixed",
                 platform::testing::allocations_outstanding() - blocks_before_start);
}

TEST_F(window_core_test, each_failed_allocation_ends_with_the_memory_bar) {
    for (int nth = 1; nth <= 8; ++nth) {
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

// Block I/O on named files

class block_io_test : public window_core_test {
  protected:
    void SetUp() override {
        window_core_test::SetUp();
        start();
    }
};

TEST_F(block_io_test, read_and_write_at_an_offset) {
    drive_c.write("DATA.BIN", "0123456789");
    EXPECT_EQ(write_file("ab", "C:\\data.bin", 2, 4), 0);
    EXPECT_EQ(drive_c.read("DATA.BIN"), "0123ab6789");
    EXPECT_EQ(write_file("xyz", "data.bin", 3, 12), 0) << "writing past the end lengthens";
    EXPECT_EQ(drive_c.read("DATA.BIN").size(), 15u);
    char buffer[4] = {};
    EXPECT_EQ(read_file(buffer, "DATA.BIN", 3, 3), 0);
    EXPECT_EQ(std::string(buffer, 3), "3ab");
    EXPECT_EQ(last_error, 0);
}

TEST_F(block_io_test, a_short_file_gives_its_bytes_and_minus_1) {
    drive_c.write("SHORT.TXT", std::string(900, 's'));
    std::string buffer(2600, '#');
    EXPECT_EQ(read_file(buffer.data(), "short.txt", 2600, 0), -1);
    EXPECT_EQ(last_error, -1);
    EXPECT_EQ(buffer.substr(0, 900), std::string(900, 's'));
    EXPECT_EQ(buffer.substr(900), std::string(1700, '#')) << "the rest stays as it was";
}

struct refusal_case {
    const char *name;
    const char *file;
    int16_t error;
};

void PrintTo(const refusal_case &c, std::ostream *out) {
    *out << c.name;
}

class refused_files : public block_io_test, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(refused_files, fail_with_the_dos_error) {
    const refusal_case &c = GetParam();
    drive_c.write("RO.TXT", "read only");
    drive_c.make_read_only("RO.TXT");
    char buffer[8] = {};
    EXPECT_EQ(read_file(buffer, c.file, 4, 0), c.error);
    EXPECT_EQ(write_file(buffer, c.file, 4, 0), c.error);
    EXPECT_EQ(last_error, c.error);
    EXPECT_EQ(drive_c.read("RO.TXT"), "read only");
    EXPECT_FALSE(drive_c.exists("MISSING.TXT")) << "writing never creates the file";
}

INSTANTIATE_TEST_SUITE_P(cases, refused_files,
                         ::testing::Values(refusal_case{"missing", "missing.txt", 2},
                                           refusal_case{"read_only", "ro.txt", 5},
                                           refusal_case{"no_such_directory", "NODIR\\X.TXT", 3}),
                         [](const auto &test) { return test.param.name; });

struct fault_case {
    const char *name;
    dos_call call;
    int host_errno;
    int16_t error;
};

void PrintTo(const fault_case &c, std::ostream *out) {
    *out << c.name;
}

class device_faults : public block_io_test, public ::testing::WithParamInterface<fault_case> {};

TEST_P(device_faults, reach_the_caller_as_last_error) {
    const fault_case &c = GetParam();
    drive_c.write("DATA.BIN", "0123456789");
    char buffer[4] = {};
    platform::testing::inject_fault(c.call, 1, c.host_errno);
    const int16_t result = c.call == dos_call::write ? write_file("ab", "DATA.BIN", 2, 0)
                                                     : read_file(buffer, "DATA.BIN", 2, 0);
    EXPECT_EQ(result, c.error);
    EXPECT_EQ(last_error, c.error);
    platform::testing::clear_faults();
    EXPECT_EQ(read_file(buffer, "DATA.BIN", 2, 0), 0) << "the program goes on";
}

// A write-protected disk has critical-error code 0, which the error number of the failed
// call (83, fail on critical error) then replaces.
INSTANTIATE_TEST_SUITE_P(
    cases, device_faults,
    ::testing::Values(fault_case{"read_fault", dos_call::read, EIO, 11},
                      fault_case{"write_fault", dos_call::write, EIO, 10},
                      fault_case{"drive_not_ready", dos_call::open, ENOMEDIUM, 2},
                      fault_case{"write_protected", dos_call::open, EROFS, 83}),
    [](const auto &test) { return test.param.name; });

// A real write-protected disk: its critical-error code is 0, so the failed call's error
// number, 83, is what the operations report; the program goes on.
TEST_F(block_io_test, a_write_protected_disk_fails_every_operation) {
    drive_c.make_directory("RO");
    const std::string mount_point = drive_c.host("RO");
    std::string why;
    if (!enter_private_mount_namespace(why) || !mount_tmpfs(mount_point, "64k", why)) {
        GTEST_SKIP() << why;
    }
    drive_c.write("RO/DATA.BIN", "0123");
    drive_c.write("FROM.BIN", "abcd");
    ASSERT_TRUE(remount_read_only(mount_point, why)) << why;
    char buffer[4] = {};
    EXPECT_EQ(write_file("ab", "RO\\DATA.BIN", 2, 0), 83);
    EXPECT_EQ(read_file(buffer, "RO\\DATA.BIN", 2, 0), 83) << "update mode is refused too";
    EXPECT_EQ(copy_block(buffer, "FROM.BIN", 0, "RO\\DATA.BIN", 0, 2), 83);
    EXPECT_EQ(drive_c.read("RO/DATA.BIN"), "0123");
    EXPECT_EQ(read_file(buffer, "FROM.BIN", 2, 0), 0);
    unmount(mount_point);
}

// A real full disk: the block waits in the stream's buffer and finds the disk full only
// when the file is closed, which fails the write all the same.
TEST_F(block_io_test, a_write_that_finds_the_disk_full_at_close_fails) {
    drive_c.make_directory("FULL");
    const std::string mount_point = drive_c.host("FULL");
    std::string why;
    if (!enter_private_mount_namespace(why) || !mount_tmpfs(mount_point, "16k", why)) {
        GTEST_SKIP() << why;
    }
    drive_c.write("FULL/DATA.BIN", "");
    const std::string block(40000, 'b');
    EXPECT_EQ(write_file(block.data(), "FULL\\DATA.BIN", 40000, 0), DOS_DISK_FULL);
    EXPECT_EQ(last_error, DOS_DISK_FULL);
    unmount(mount_point);
}

TEST_F(block_io_test, copy_block_between_files) {
    drive_c.write("FROM.BIN", "abcdefgh");
    drive_c.write("TO.BIN", "--------");
    char buffer[8] = {};
    EXPECT_EQ(copy_block(buffer, "FROM.BIN", 2, "TO.BIN", 5, 4), 0);
    EXPECT_EQ(drive_c.read("TO.BIN"), "-----cdef");
    EXPECT_EQ(copy_block(buffer, "FROM.BIN", 6, "TO.BIN", 0, 4), -1) << "source ends early";
    EXPECT_EQ(copy_block(buffer, "NONE.BIN", 0, "TO.BIN", 0, 4), 2);
    EXPECT_EQ(copy_block(buffer, "FROM.BIN", 0, "NONE.BIN", 0, 4), 2);
    EXPECT_FALSE(drive_c.exists("NONE.BIN"));
}

TEST_F(block_io_test, swap_paths_change_places) {
    char path[255] = "C:\\OTHER.DAT";
    swap_path_exchange(path, 0);
    EXPECT_STREQ(win_path, "C:\\OTHER.DAT");
    EXPECT_STREQ(path, "C:\\win.dat");
    swap_path_exchange(path, 0);
    char unchanged[255] = "C:\\X.DAT";
    swap_path_exchange(unchanged, 3);
    EXPECT_STREQ(unchanged, "C:\\X.DAT");
    EXPECT_STREQ(win_path, "C:\\win.dat");
    EXPECT_STREQ(screen_path, "C:\\screen.dat");
    platform::testing::fail_allocation(1);
    swap_path_exchange(unchanged, 2);
    EXPECT_STREQ(unchanged, "C:\\X.DAT") << "no work copy, no exchange";
}

TEST_F(block_io_test, clear_page_blanks_the_page_and_ends_it) {
    page_buffer[4801] = 'k';
    page_buffer[10] = 'x';
    clear_page();
    EXPECT_EQ(std::string(page_buffer, 4800), std::string(4800, ' '));
    EXPECT_EQ(page_buffer[4800], '\0');
    EXPECT_EQ(page_buffer[4801], 'k');
}

} // namespace
