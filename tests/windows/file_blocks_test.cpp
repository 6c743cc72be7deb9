// Blocks of named files, read, written and copied, and whole files copied.
#include "windows/window_core.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "tests/support/private_mount.h"
#include "tests/support/started_library.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using platform::testing::dos_call;
using platform::testing::inject_fault;

// Block I/O

// The library started as a program starts it: the transfers record their errors in
// `last_error`, and the copies go through its work buffer.
class block_io_test : public started_library_test {};

// The arguments are buffer, file name, length and offset. Two bytes at 4 turn `0123456789` into
// `0123ab6789` without shortening the file. Three bytes at 12 then start two past the end, so the
// file grows to 12 + 3 = 15 bytes; the content of the gap is not checked.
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

// The file holds 900 of the 2600 bytes asked for. The read delivers those 900 and reports the
// shortage as -1, a value apart from the positive DOS error numbers; the `#` filling makes a write
// into the other 1700 visible.
TEST_F(block_io_test, a_short_file_gives_its_bytes_and_minus_1) {
    drive_c.write("SHORT.TXT", std::string(900, 's'));
    std::string buffer(2600, '#');
    EXPECT_EQ(read_file(buffer.data(), "short.txt", 2600, 0), -1);
    EXPECT_EQ(last_error, -1);
    EXPECT_EQ(buffer.substr(0, 900), std::string(900, 's'));
    EXPECT_EQ(buffer.substr(900), std::string(1700, '#')) << "the rest stays as it was";
}

// A file name and the DOS error that both a read and a write of it must give. `name` becomes part
// of the test's name, so it keeps to letters, digits and underscores.
struct refusal_case {
    const char *name;
    const char *file;
    int16_t error;
};

void PrintTo(const refusal_case &c, std::ostream *out) {
    *out << c.name;
}

class refused_files : public block_io_test, public ::testing::WithParamInterface<refusal_case> {};

// Reading a read-only file fails with 5 as well, because a block read opens its file for update.
// That is why one expected error serves both calls; opening for reading only would break the
// `read_only` case.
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

// DOS tells a missing file (2) from a missing directory on the way to it (3); 5 is access denied.
INSTANTIATE_TEST_SUITE_P(cases, refused_files,
                         ::testing::Values(refusal_case{"missing", "missing.txt", 2},
                                           refusal_case{"read_only", "ro.txt", 5},
                                           refusal_case{"no_such_directory", "NODIR\\X.TXT", 3}),
                         [](const auto &test) { return test.param.name; });

// A host error injected into one kind of DOS call, and the number that must come back both as the
// result and in `last_error`.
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
    // The write fault needs `write_file`; the read and open faults are met through `read_file`,
    // which opens the file before it reads.
    const int16_t result = c.call == dos_call::write ? write_file("ab", "DATA.BIN", 2, 0)
                                                     : read_file(buffer, "DATA.BIN", 2, 0);
    EXPECT_EQ(result, c.error);
    EXPECT_EQ(last_error, c.error);
    // The fault has to be gone before the second read, which shows that a failed transfer leaves
    // nothing behind to spoil the next.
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
    // The order matters: `||` stops at the first failure, so nothing is mounted unless the private
    // namespace was entered. Where the machine refuses either step, the test is skipped.
    if (!enter_private_mount_namespace(why) || !mount_tmpfs(mount_point, "64k", why)) {
        GTEST_SKIP() << why;
    }
    // The file is written while the mount still accepts writes, that is, after mounting and before
    // the remount. FROM.BIN lies outside the mount, so in the copy below only the destination can
    // be the cause of 83.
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
    // The empty file is made beforehand because `write_file` does not create one. The block of
    // 40000 bytes cannot fit in 16 KiB, which is 16384 bytes.
    drive_c.write("FULL/DATA.BIN", "");
    const std::string block(40000, 'b');
    EXPECT_EQ(write_file(block.data(), "FULL\\DATA.BIN", 40000, 0), DOS_DISK_FULL);
    EXPECT_EQ(last_error, DOS_DISK_FULL);
    unmount(mount_point);
}

// The source's offset follows its name, the destination's offset follows its own, and the length
// comes last. Four bytes from 2, `cdef`, land at 5 and lengthen the eight-byte file to nine.
TEST_F(block_io_test, copy_block_between_files) {
    drive_c.write("FROM.BIN", "abcdefgh");
    drive_c.write("TO.BIN", "--------");
    char buffer[8] = {};
    EXPECT_EQ(copy_block(buffer, "FROM.BIN", 2, "TO.BIN", 5, 4), 0);
    EXPECT_EQ(drive_c.read("TO.BIN"), "-----cdef");
    // From offset 6 only `gh` is left of the eight bytes, two short of the four wanted.
    EXPECT_EQ(copy_block(buffer, "FROM.BIN", 6, "TO.BIN", 0, 4), -1) << "source ends early";
    EXPECT_EQ(copy_block(buffer, "NONE.BIN", 0, "TO.BIN", 0, 4), 2);
    EXPECT_EQ(copy_block(buffer, "FROM.BIN", 0, "NONE.BIN", 0, 4), 2);
    EXPECT_FALSE(drive_c.exists("NONE.BIN"));
}

size_t open_descriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto &entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Whichever close fails, the other file is closed all the same, and the written bytes of
// the destination are the failure when its own close loses them.
TEST_F(block_io_test, a_failed_close_in_copy_block_leaves_no_file_open) {
    drive_c.write("FROM.BIN", "abcdefgh");
    drive_c.write("TO.BIN", "--------");
    char buffer[8] = {};
    const size_t before = open_descriptors();
    for (int nth : {1, 2}) {
        SCOPED_TRACE(nth == 1 ? "the source's close" : "the destination's close");
        inject_fault(dos_call::close, nth, EIO);
        EXPECT_EQ(copy_block(buffer, "FROM.BIN", 0, "TO.BIN", 0, 4), DOS_CRIT_GENERAL_FAILURE);
        platform::testing::clear_faults();
        EXPECT_EQ(open_descriptors(), before);
    }
}

// Whole-file copies

class file_copy_test : public started_library_test {
  protected:
    // The size is the seed, so a given size yields the same bytes on each call and a failure can
    // be repeated.
    static bytes random_bytes(size_t size) {
        std::mt19937 generator(static_cast<unsigned>(size));
        bytes content(size);
        for (uint8_t &b : content) {
            b = static_cast<uint8_t>(generator());
        }
        return content;
    }
};

// Lengths on both sides of a multiple of 4000 catch a lost last block or a superfluous one. For
// sizes up to 8001 the old copy is the longer one, so an old tail left in place would show as
// extra bytes.
TEST_F(file_copy_test, copies_every_length_byte_for_byte) {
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

TEST_F(file_copy_test, copies_to_a_new_name_in_another_directory) {
    drive_c.make_directory("SUB");
    const bytes content = random_bytes(12345);
    write_host("SOURCE.BIN", content);
    ASSERT_EQ(copy_file("C:\\source.bin", "C:\\sub\\copy.bin"), 0);
    EXPECT_EQ(read_host("SUB/COPY.BIN"), content) << "new files get upper-case names";
}

// The source is opened before the destination is touched. So a missing source neither creates a
// copy nor empties an old one, as the second half checks with ten bytes already standing there.
TEST_F(file_copy_test, a_missing_source_gives_2_and_leaves_no_copy) {
    EXPECT_EQ(copy_file("missing.bin", "copy.bin"), 2);
    EXPECT_EQ(last_error, 2);
    EXPECT_FALSE(exists("COPY.BIN"));

    write_host("COPY.BIN", bytes(10, 1));
    EXPECT_EQ(copy_file("missing.bin", "copy.bin"), 2);
    EXPECT_EQ(read_host("COPY.BIN"), bytes(10, 1)) << "an old copy is not opened for writing";
}

// Once the copy has begun, a failure removes the destination, even where an older file stood, so
// that a partial copy cannot pass for a whole one. A missing source, by contrast, leaves the old
// file. The source stays intact in each case.
TEST_F(file_copy_test, a_failed_read_or_write_leaves_no_destination) {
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
TEST_F(file_copy_test, a_copy_onto_itself_or_onto_what_cannot_be_written_is_refused) {
    struct case_ {
        const char *what;
        const char *source;
        const char *destination;
    };
    // A hard link is one file under two names, so comparing names, even after resolving `..` and
    // case, would not reveal it. Emptying the destination for writing would destroy the source
    // before it was read.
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
TEST_F(file_copy_test, a_source_over_2_gib_is_refused_before_anything_is_written) {
    write_host("HUGE.BIN", {});
    // `truncate` lengthens the empty file without writing data. The size, 0x80000000 + 4000 =
    // 2147487648, lies just above the largest signed 32-bit value, 2147483647.
    if (::truncate(host("HUGE.BIN").c_str(), off_t{0x80000000} + 4000) != 0) {
        GTEST_SKIP() << "the file system holds no file over 2 GiB";
    }
    write_host("OLD.BIN", bytes(100, 'o'));
    // The size is judged before the destination is opened for writing; otherwise OLD.BIN would be
    // emptied and NEW.BIN created.
    EXPECT_EQ(copy_file("huge.bin", "old.bin"), DOS_FILE_TOO_LARGE);
    EXPECT_EQ(last_error, DOS_FILE_TOO_LARGE);
    EXPECT_EQ(read_host("OLD.BIN"), bytes(100, 'o')) << "an old copy stays as it was";
    EXPECT_EQ(copy_file("huge.bin", "new.bin"), DOS_FILE_TOO_LARGE);
    EXPECT_FALSE(exists("NEW.BIN"));
}

// A real full file system: a small tmpfs mounted in a mount namespace of this test's own.
// The disk fills up in the middle of the copy, or, when the whole source fits the stream's
// buffer, only when the copy is closed.
TEST_F(file_copy_test, a_copy_onto_a_full_disk_leaves_no_destination) {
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

    // 8000 bytes fit in the 16384 of the mount only if the failed copies no longer fill it.
    const bytes small = random_bytes(8000);
    write_host("SMALL.BIN", small);
    EXPECT_EQ(copy_file("small.bin", "full\\copy.bin"), 0) << "the space was given back";
    EXPECT_EQ(read_host("FULL/COPY.BIN"), small);
    unmount(mount_point);
}

} // namespace
