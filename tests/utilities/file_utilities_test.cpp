#include "utilities/file_utilities.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "tests/support/private_mount.h"
#include "tests/support/started_library.h"
#include "windows/window_core.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using platform::testing::dos_call;
using platform::testing::inject_fault;

class file_utilities_test : public started_library_test {
  protected:
    static bytes random_bytes(size_t size) {
        std::mt19937 generator(static_cast<unsigned>(size));
        bytes content(size);
        for (uint8_t &b : content) {
            b = static_cast<uint8_t>(generator());
        }
        return content;
    }
};

TEST_F(file_utilities_test, copies_every_length_byte_for_byte) {
    // One block, one block exactly, a block and a byte, two blocks, and far beyond what a
    // 16-bit length could count.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{3999}, size_t{4000}, size_t{4001},
                              size_t{8000}, size_t{8001}, size_t{300007}}) {
        SCOPED_TRACE(size);
        const bytes content = random_bytes(size);
        write_host("SOURCE.BIN", content);
        write_host("COPY.BIN", bytes(9000, 0xaa)); // a longer old copy is replaced whole
        ASSERT_EQ(copy_file("source.bin", "copy.bin"), 0);
        EXPECT_EQ(read_host("COPY.BIN"), content);
        EXPECT_EQ(last_error, 0);
    }
}

TEST_F(file_utilities_test, copies_to_a_new_name_in_another_directory) {
    drive_c.make_directory("SUB");
    const bytes content = random_bytes(12345);
    write_host("SOURCE.BIN", content);
    ASSERT_EQ(copy_file("C:\\source.bin", "C:\\sub\\copy.bin"), 0);
    EXPECT_EQ(read_host("SUB/COPY.BIN"), content) << "new files get upper-case names";
}

TEST_F(file_utilities_test, a_missing_source_gives_2_and_leaves_no_copy) {
    EXPECT_EQ(copy_file("missing.bin", "copy.bin"), 2);
    EXPECT_EQ(last_error, 2);
    EXPECT_FALSE(exists("COPY.BIN"));

    write_host("COPY.BIN", bytes(10, 1));
    EXPECT_EQ(copy_file("missing.bin", "copy.bin"), 2);
    EXPECT_EQ(read_host("COPY.BIN"), bytes(10, 1)) << "an old copy is not opened for writing";
}

TEST_F(file_utilities_test, a_failed_read_or_write_leaves_no_destination) {
    struct case_ {
        const char *what;
        dos_call call;
        int nth;
        int host_errno;
        int16_t result;
    };
    const std::vector<case_> cases{
        {"full disk on the second chunk", dos_call::write, 2, ENOSPC, DOS_DISK_FULL},
        {"write fault on the first chunk", dos_call::write, 1, EIO, DOS_CRIT_WRITE_FAULT},
        {"read fault on the third chunk", dos_call::read, 3, EIO, DOS_CRIT_READ_FAULT},
        {"access denied on a read", dos_call::read, 1, EACCES, DOS_ACCESS_DENIED},
        // The source is closed first, then the destination.
        {"the destination's close", dos_call::close, 2, EIO, DOS_CRIT_GENERAL_FAILURE},
    };
    const bytes content = random_bytes(10000);
    write_host("SOURCE.BIN", content);
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        write_host("COPY.BIN", bytes(100, 7));
        platform::testing::clear_faults();
        inject_fault(c.call, c.nth, c.host_errno);
        EXPECT_EQ(copy_file("source.bin", "copy.bin"), c.result);
        EXPECT_FALSE(exists("COPY.BIN"));
        EXPECT_EQ(read_host("SOURCE.BIN"), content);
    }
}

// Copies that must not happen: each leaves the source and what stood at the destination
// exactly as they were.
TEST_F(file_utilities_test, a_copy_onto_itself_or_onto_what_cannot_be_written_is_refused) {
    struct case_ {
        const char *what;
        const char *source;
        const char *destination;
    };
    const case_ cases[] = {
        {"the same name", "SELF.BIN", "SELF.BIN"},
        {"a name differing in case", "self.bin", "Self.Bin"},
        {"two spellings of one path", "C:\\SELF.BIN", "SUB\\..\\SELF.BIN"},
        {"a hard link", "SELF.BIN", "LINK.BIN"},
        {"a read-only destination", "SELF.BIN", "READONLY.BIN"},
        {"a directory", "SELF.BIN", "SUB"},
    };
    const bytes content = random_bytes(10000);
    write_host("SELF.BIN", content);
    ASSERT_EQ(::link(host("SELF.BIN").c_str(), host("LINK.BIN").c_str()), 0);
    write_host("READONLY.BIN", bytes(50, 'r'));
    drive_c.make_read_only("READONLY.BIN");
    write_host("SUB/INSIDE.BIN", bytes(5, 'i'));
    for (const case_ &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(copy_file(c.source, c.destination), DOS_ACCESS_DENIED);
        EXPECT_EQ(last_error, DOS_ACCESS_DENIED);
        EXPECT_EQ(read_host("SELF.BIN"), content);
        EXPECT_EQ(read_host("READONLY.BIN"), bytes(50, 'r'));
        EXPECT_EQ(read_host("SUB/INSIDE.BIN"), bytes(5, 'i'));
    }
}

// A sparse source, which takes no room on the disk.
TEST_F(file_utilities_test, a_source_over_2_gib_is_refused_before_anything_is_written) {
    write_host("HUGE.BIN", {});
    if (::truncate(host("HUGE.BIN").c_str(), off_t{0x80000000} + 4000) != 0) {
        GTEST_SKIP() << "the file system holds no file over 2 GiB";
    }
    write_host("OLD.BIN", bytes(100, 'o'));
    EXPECT_EQ(copy_file("huge.bin", "old.bin"), DOS_FILE_TOO_LARGE);
    EXPECT_EQ(last_error, DOS_FILE_TOO_LARGE);
    EXPECT_EQ(read_host("OLD.BIN"), bytes(100, 'o')) << "an old copy stays as it was";
    EXPECT_EQ(copy_file("huge.bin", "new.bin"), DOS_FILE_TOO_LARGE);
    EXPECT_FALSE(exists("NEW.BIN"));
}

// A real full file system: a small tmpfs mounted in a mount namespace of this test's own.
// The disk fills up in the middle of the copy, or, when the whole source fits the stream's
// buffer, only when the copy is closed.
TEST_F(file_utilities_test, a_copy_onto_a_full_disk_leaves_no_destination) {
    drive_c.make_directory("FULL");
    const std::string mount_point = host("FULL");
    std::string why;
    if (!enter_private_mount_namespace(why) || !mount_tmpfs(mount_point, "16k", why)) {
        GTEST_SKIP() << why;
    }
    for (const size_t size : {size_t{256 * 1024}, size_t{40000}}) {
        SCOPED_TRACE(size);
        write_host("SOURCE.BIN", random_bytes(size));
        EXPECT_EQ(copy_file("source.bin", "full\\copy.bin"), DOS_DISK_FULL);
        EXPECT_EQ(last_error, DOS_DISK_FULL);
        EXPECT_FALSE(exists("FULL/COPY.BIN"));
    }

    const bytes small = random_bytes(8000);
    write_host("SMALL.BIN", small);
    EXPECT_EQ(copy_file("small.bin", "full\\copy.bin"), 0) << "the space was given back";
    EXPECT_EQ(read_host("FULL/COPY.BIN"), small);
    unmount(mount_point);
}

class find_file_test : public file_utilities_test {
  protected:
    void SetUp() override {
        file_utilities_test::SetUp();
        for (const char *name : {"alpha.txt", "Beta.TXT", "MiXeD.tXt", "gamma.doc"}) {
            write_host(name, bytes(3, 'x'));
        }
        drive_c.make_directory("SUBDIR.TXT");
        drive_c.make_directory("ONLYDIR");
        names.fill('#');
    }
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
    EXPECT_EQ(ensure_file("C:\\NOWHERE\\new.txt"), 1) << "a failure to create is not reported";
}

} // namespace
