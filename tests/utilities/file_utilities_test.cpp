/*
 * Checks file search and file creation against real host files on a scratch drive C:, with the
 * library started. The search tests share one set of files with mixed-case names and a result
 * array prefilled with a marker, so they can check both the names stored and the slots that must
 * stay unwritten.
 */
#include "utilities/file_utilities.h"

#include "tests/support/started_library.h"
#include "windows/window_core.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Whole-file copies, which this header declares too, are tested with the block I/O in
// tests/windows/file_blocks_test.cpp.
class file_utilities_test : public started_library_test {};

class find_file_test : public file_utilities_test {
  protected:
    void SetUp() override {
        file_utilities_test::SetUp();
        // Host names in mixed case show that matching ignores case and that results come back in
        // upper case.
        for (const char *name : {"alpha.txt", "Beta.TXT", "MiXeD.tXt", "gamma.doc"}) {
            write_host(name, bytes(3, 'x'));
        }
        // This name fits "*.txt", so only its being a directory keeps it out of the results.
        drive_c.make_directory("SUBDIR.TXT");
        drive_c.make_directory("ONLYDIR");
        names.fill('#');
    }
    // Names lie 13 bytes apart, each ended by a null: slot 2 starts at byte 26.
    std::string slot(int n) const { return std::string(names.data() + 13 * n); }
    bool slot_untouched(int n) const {
        return std::all_of(names.begin() + 13 * n, names.begin() + 13 * (n + 1),
                           [](char c) { return c == '#'; });
    }

    std::array<char, 13 * 5> names{};
};

TEST_F(find_file_test, stores_the_matches_in_upper_case) {
    ASSERT_EQ(find_file(names.data(), 4, "*.txt"), 0);
    EXPECT_EQ(slot(0), "ALPHA.TXT");
    EXPECT_EQ(slot(1), "BETA.TXT");
    EXPECT_EQ(slot(2), "MIXED.TXT");
    EXPECT_TRUE(slot_untouched(3)) << "a directory is no match, and nothing else is written";
    EXPECT_EQ(last_error, 0);
}

TEST_F(find_file_test, stores_no_more_names_than_asked_for_but_always_the_first) {
    // A count of 0 acts like 1: the first match is stored even then.
    for (const int16_t count : {int16_t{1}, int16_t{0}}) {
        SCOPED_TRACE(count);
        names.fill('#');
        ASSERT_EQ(find_file(names.data(), count, "C:\\*.TXT"), 0);
        EXPECT_EQ(slot(0), "ALPHA.TXT");
        EXPECT_TRUE(slot_untouched(1));
    }
}

TEST_F(find_file_test, matches_single_character_wildcards_without_regard_to_case) {
    ASSERT_EQ(find_file(names.data(), 5, "?ETA.*"), 0);
    EXPECT_EQ(slot(0), "BETA.TXT");
    EXPECT_TRUE(slot_untouched(1));
    ASSERT_EQ(find_file(names.data(), 5, "mixed.TXT"), 0);
    EXPECT_EQ(slot(0), "MIXED.TXT");
}

TEST_F(find_file_test, finds_nothing_in_directories_bad_paths_or_drives) {
    // The first two patterns fit only a directory, the third fits nothing, and the last two name a
    // missing directory and an unmapped drive.
    for (const char *pattern : {"ONLYDIR", "ONLY*.*", "*.PAS", "C:\\NOWHERE\\*.*", "Q:\\*.*"}) {
        EXPECT_EQ(find_file(names.data(), 5, pattern), 1) << pattern;
        EXPECT_TRUE(slot_untouched(0)) << pattern;
    }
}

TEST_F(file_utilities_test, ensure_file_creates_only_what_is_missing) {
    write_host("KEEP.TXT", bytes{'k', 'e', 'e', 'p'});
    drive_c.make_directory("DIR");
    EXPECT_EQ(ensure_file("keep.txt"), 0);
    EXPECT_EQ(read_host("KEEP.TXT"), (bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(ensure_file("C:\\DIR"), 0) << "a directory counts as existing";

    EXPECT_EQ(ensure_file("new.txt"), 1);
    ASSERT_TRUE(exists("NEW.TXT"));
    EXPECT_TRUE(read_host("NEW.TXT").empty());
    EXPECT_EQ(ensure_file("new.txt"), 0);
    // The result is 1 both for a file just created and for one that could not be, so callers
    // cannot tell them apart by it.
    EXPECT_EQ(ensure_file("C:\\NOWHERE\\new.txt"), 1) << "a failure to create is not reported";
}

} // namespace
