// Streams, low-level files, creation, deletion, free space, error numbers, injected device
// faults and the files removed on abort.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_testing.h"
#include "platform/pc/abort_hook.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_drive.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::testing::dos_call;

// Codes in the order the handler got them. SetUp empties the list for each test; a test that
// compares several calls in turn clears it between them.
std::vector<int> critical_codes;
void record_critical_error(int code) {
    critical_codes.push_back(code);
}

// What a test opened, read a byte from: 0, or the DOS error of the open or the read.
int stream_read(dos_stream *stream) {
    // Takes a stream straight from dos_fopen, null included, and closes it, so callers can pass
    // the result of the open without keeping it.
    if (!stream) {
        return dos_last_error();
    }
    char byte = 0;
    // The end of the file counts as a successful read, so an empty file gives 0 and not an old
    // error.
    const bool read = dos_fread(&byte, 1, 1, stream) == 1 || dos_feof(stream);
    dos_fclose(stream);
    // Can be asked after the close, because a call that succeeds leaves the last error as it was.
    return read ? 0 : dos_last_error();
}

// The same probe for low-level files. The error of the read is kept in a variable, so the result
// of the close cannot replace it.
int handle_read(const char *path, int access) {
    int handle = -1;
    if (const int error = dos_open(path, access, &handle)) {
        return error;
    }
    char byte = 0;
    unsigned transferred = 0;
    const int error = dos_read(handle, &byte, 1, &transferred);
    dos_close(handle);
    return error;
}

class dos_files_test : public scratch_drive_test {
  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        critical_codes.clear();
        dos_set_critical_handler(record_critical_error);
        // Mixed case on the host, while the tests ask for C:\DATA\TEN.BIN: on a case-sensitive
        // file system these opens work only if the path is matched without regard to case.
        drive_c.write("Data/Ten.bin", "0123456789");
        drive_c.write("Data/locked.txt", "locked");
        drive_c.make_read_only("Data/locked.txt");
    }
    void TearDown() override {
        // The handler is set for the whole process, so it is taken out again before another
        // fixture runs.
        dos_set_critical_handler(nullptr);
        scratch_drive_test::TearDown();
    }
};

struct open_case {
    const char *path;
    const char *mode;
    // Compared with dos_last_error only when the open should fail, since a success does not reset
    // the last error.
    int error; // 0: the open succeeds
};

TEST_F(dos_files_test, opens_streams_as_dos_allows_them) {
    const open_case cases[] = {
        {"C:\\DATA\\TEN.BIN", "r+b", 0},
        {"c:\\data\\ten.bin", "rb", 0},
        {"C:\\DATA\\LOCKED.TXT", "rb", 0},
        // Read-only files cannot be opened for update, root or not.
        {"C:\\DATA\\LOCKED.TXT", "r+b", DOS_ACCESS_DENIED},
        {"C:\\DATA\\LOCKED.TXT", "wb", DOS_ACCESS_DENIED},
        {"C:\\DATA\\MISSING.BIN", "r+b", DOS_FILE_NOT_FOUND},
        {"C:\\DATA\\MISSING.BIN", "rb", DOS_FILE_NOT_FOUND},
        {"C:\\NODIR\\TEN.BIN", "r+b", DOS_PATH_NOT_FOUND},
        {"C:\\NODIR\\NEW.BIN", "wb", DOS_PATH_NOT_FOUND},
        {"C:\\DATA", "r+b", DOS_ACCESS_DENIED},
        {"C:\\DATA", "rb", DOS_ACCESS_DENIED},
        {"X:\\TEN.BIN", "rb", DOS_INVALID_DRIVE},
        {"C:\\DATA\\TEN.BIN", "a+", DOS_INVALID_ACCESS},
    };
    for (const open_case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.mode);
        dos_stream *stream = dos_fopen(c.path, c.mode);
        if (c.error == 0) {
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(dos_fclose(stream), 0);
        } else {
            EXPECT_EQ(stream, nullptr);
            EXPECT_EQ(dos_last_error(), c.error);
        }
    }
    // The refused "wb" must not have emptied the file, nor the failed "r+b" have created the
    // missing one.
    EXPECT_EQ(drive_c.read("Data/locked.txt"), "locked");
    EXPECT_FALSE(drive_c.exists("Data/MISSING.BIN"));
}

TEST_F(dos_files_test, reads_and_writes_whole_items_at_32_bit_offsets) {
    dos_stream *stream = dos_fopen("C:\\DATA\\TEN.BIN", "r+b");
    ASSERT_NE(stream, nullptr);
    char items[12] = {};
    ASSERT_EQ(dos_fseek(stream, 2), 0);
    EXPECT_EQ(dos_fread(items, 4, 3, stream), 2u); // 8 bytes are left: two whole items
    EXPECT_EQ(std::string(items, 8), "23456789");
    // The read asked for 12 bytes and met the end after 8, which sets the end-of-file mark; the
    // seek below clears it, even though it goes past the end.
    EXPECT_NE(dos_feof(stream), 0);
    // Two bytes past the end of a 10-byte file. Writing 2 bytes there gives 14, with offsets 10
    // and 11 filled with zeros.
    ASSERT_EQ(dos_fseek(stream, 12), 0);
    EXPECT_EQ(dos_feof(stream), 0);
    EXPECT_EQ(dos_fwrite("AB", 1, 2, stream), 2u); // past the end lengthens the file
    EXPECT_EQ(dos_fclose(stream), 0);
    // The length is given because the literal holds zero bytes, and a string built from the
    // pointer alone would stop at the first one.
    EXPECT_EQ(drive_c.read("Data/Ten.bin"), std::string("0123456789\0\0AB", 14));

    stream = dos_fopen("C:\\DATA\\TEN.BIN", "rb");
    ASSERT_NE(stream, nullptr);
    // A negative offset is refused, and the stream can still be closed normally.
    EXPECT_NE(dos_fseek(stream, -1), 0);
    EXPECT_EQ(dos_fclose(stream), 0);
}

// Reads, writes and seeks in any order meet the file where the program stands in it, however
// the blocks fall against the stream's buffer: a model of the file follows every call.
TEST_F(dos_files_test, reads_writes_and_seeks_in_turn_keep_the_file_as_the_program_sees_it) {
    // A fixed seed, so a failing step number means the same sequence of calls on the next run.
    std::mt19937 generator(13);
    std::string model(300000, '\0');
    for (char &c : model) {
        c = static_cast<char>('a' + generator() % 26);
    }
    drive_c.write("Data/Turns.bin", model);
    dos_stream *stream = dos_fopen("C:\\DATA\\TURNS.BIN", "r+b");
    ASSERT_NE(stream, nullptr);
    // From a single byte to the file's whole starting length, with sizes on and just beside 64 KiB
    // and 128 KiB, where mistakes at block borders would show.
    const size_t sizes[] = {1, 7, 4000, 65535, 65536, 131071, 131072, 131073, 300000};
    size_t position = 0;
    std::string block;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const size_t size = sizes[generator() % std::size(sizes)];
        // Reads and writes follow each other here without a seek between them, which C's own
        // streams do not allow on an update stream; a DOS stream has to cope with it.
        switch (generator() % 3) {
        case 0: { // a read, short at the end of the file
            // Filled with a character the model never holds, so bytes that the read did not
            // deliver cannot match by chance.
            block.assign(size, '?');
            // At position 299000 of 300000 a read of 4000 should give 1000. The inner min keeps
            // the unsigned subtraction from wrapping if the position were past the end.
            const size_t expected = std::min(size, model.size() - std::min(position, model.size()));
            ASSERT_EQ(dos_fread(block.data(), 1, size, stream), expected);
            ASSERT_EQ(block.substr(0, expected), model.substr(position, expected));
            position += expected;
            break;
        }
        case 1: { // a write, which lengthens the file past its end
            block.resize(size);
            for (size_t i = 0; i < size; ++i) {
                // Upper case marks written bytes off from the original lower-case ones, and the
                // shift by `step` makes neighbouring steps differ, so a stale block is noticed.
                block[i] = static_cast<char>('A' + (step + i) % 26);
            }
            ASSERT_EQ(dos_fwrite(block.data(), 1, size, stream), size);
            if (model.size() < position + size) {
                model.resize(position + size, '\0');
            }
            model.replace(position, size, block);
            position += size;
            break;
        }
        default:
            // The + 1 lets the seek land exactly on the end, where a read gives nothing and a
            // write appends.
            position = generator() % (model.size() + 1);
            ASSERT_EQ(dos_fseek(stream, static_cast<int32_t>(position)), 0);
        }
    }
    // Asked before the close, so the length has to include bytes that may still be in the buffer.
    EXPECT_EQ(dos_stream_length(stream), static_cast<int32_t>(model.size()));
    EXPECT_EQ(dos_fclose(stream), 0);
    EXPECT_EQ(drive_c.read("Data/Turns.bin"), model);
}

TEST_F(dos_files_test, writes_new_files_under_upper_case_names_and_truncates_old_ones) {
    dos_stream *stream = dos_fopen("C:\\data\\new.dat", "wb");
    ASSERT_NE(stream, nullptr);
    // One item of three bytes: the result counts items, so 1 and not 3.
    EXPECT_EQ(dos_fwrite("xyz", 3, 1, stream), 1u);
    EXPECT_EQ(dos_fclose(stream), 0);
    EXPECT_EQ(drive_c.read("Data/NEW.DAT"), "xyz");

    stream = dos_fopen("C:\\DATA\\ten.bin", "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(dos_fclose(stream), 0);
    // An existing file is emptied under the spelling it already has on the host; the next check
    // makes sure that no second file appeared beside it in upper case.
    EXPECT_EQ(drive_c.read("Data/Ten.bin"), "");
    EXPECT_FALSE(drive_c.exists("Data/TEN.BIN"));
}

TEST_F(dos_files_test, low_level_files_open_read_and_tell_their_length) {
    int handle = -1;
    // Access 2 opens for reading and writing, 1 for writing and 0 for reading; 3 is refused below
    // as invalid.
    ASSERT_EQ(dos_open("C:\\DATA\\TEN.BIN", 2, &handle), 0);
    EXPECT_EQ(dos_file_length(handle), 10);
    char bytes[16] = {};
    unsigned transferred = 0;
    EXPECT_EQ(dos_read(handle, bytes, 4, &transferred), 0);
    EXPECT_EQ(transferred, 4u);
    // After the first 4 of 10 bytes, a request for 16 gives the 6 that are left. A short read is a
    // success, and `transferred` is the one sign of it.
    EXPECT_EQ(dos_read(handle, bytes, 16, &transferred), 0);
    EXPECT_EQ(transferred, 6u);
    EXPECT_EQ(std::string(bytes, 6), "456789");
    EXPECT_EQ(dos_close(handle), 0);

    EXPECT_EQ(dos_open("C:\\DATA\\LOCKED.TXT", 2, &handle), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_open("C:\\DATA\\LOCKED.TXT", 1, &handle), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_open("C:\\DATA\\NONE.TXT", 0, &handle), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos_open("C:\\DATA\\TEN.BIN", 3, &handle), DOS_INVALID_ACCESS);
    EXPECT_EQ(dos_close(handle), DOS_INVALID_HANDLE); // closed above
    EXPECT_EQ(dos_read(handle, bytes, 1, &transferred), DOS_INVALID_HANDLE);
    // The length itself has no room for an error code, so -1 sends the caller to dos_last_error.
    EXPECT_EQ(dos_file_length(handle), -1);
    EXPECT_EQ(dos_last_error(), DOS_INVALID_HANDLE);
}

// A deletion held to a directory deletes what lies in it, however the name is spelt, and
// nothing beside it: not in a directory whose name starts the same, nor a name that climbs
// out of it.
TEST_F(dos_files_test, deletes_inside_a_directory_only) {
    // Directories spelt as on the host and files in another case, as a product's files are.
    for (const char *file : {"PROD/one.txt", "PROD/SUB/two.txt", "PRODX/three.txt",
                             "OTHER/four.txt", "PROD/locked.txt", "PROD/KEPT.TXT", "prodxy"}) {
        drive_c.write(file, "x");
    }
    drive_c.make_read_only("PROD/locked.txt");
    drive_c.make_read_only("PROD/KEPT.TXT");
    const struct {
        const char *path;
        const char *directory;
        int error;
        const char *host; // the file, which is gone when error is 0 and kept otherwise
    } cases[] = {
        // Spelt as on the host, first (the kernel finds them before any index does).
        {"C:\\PROD\\KEPT.TXT", "C:\\PROD", DOS_ACCESS_DENIED, "PROD/KEPT.TXT"},
        {"C:\\PROD\\SUB", "C:\\PROD", DOS_ACCESS_DENIED, "PROD/SUB"},
        {"C:\\PROD\\ONE.TXT", "C:\\PROD", 0, "PROD/one.txt"},
        {"C:\\PROD\\SUB\\TWO.TXT", "C:\\PROD", 0, "PROD/SUB/two.txt"},
        {"C:\\PRODX\\THREE.TXT", "C:\\PROD", DOS_FILE_NOT_FOUND, "PRODX/three.txt"},
        {"C:\\PROD\\..\\OTHER\\FOUR.TXT", "C:\\PROD", DOS_FILE_NOT_FOUND, "OTHER/four.txt"},
        {"C:\\OTHER\\FOUR.TXT", "C:\\PROD", DOS_FILE_NOT_FOUND, "OTHER/four.txt"},
        {"C:\\PRODXY", "C:\\PROD", DOS_FILE_NOT_FOUND, "prodxy"},
        {"C:\\PROD\\LOCKED.TXT", "C:\\PROD", DOS_ACCESS_DENIED, "PROD/locked.txt"},
        {"C:\\PROD\\NONE.TXT", "C:\\PROD", DOS_FILE_NOT_FOUND, nullptr},
        {"C:\\NODIR\\NONE.TXT", "C:\\NODIR", DOS_PATH_NOT_FOUND, nullptr},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dos_delete_inside(c.path, c.directory), c.error) << c.path;
        if (c.host) {
            EXPECT_EQ(drive_c.exists(c.host), c.error != 0) << c.path;
        }
    }
}

// A deletion finds the directory of the one before it held open. Moved off the drive between
// the two, that directory is no longer C:\PROD\SUB whatever now stands at its path (nothing,
// a link to where it went, a fresh directory), and the second deletion never reaches it;
// so with the directory itself and with one on its way moved.
TEST_F(dos_files_test, a_directory_moved_off_the_drive_between_deletions_is_not_reached) {
    const scratch_directory outside;
    const struct {
        const char *name;
        const char *moved; // below C:, moved to the same place outside
        bool link;         // a link to where it went takes its place
        bool fresh;        // a fresh directory holding two.txt takes its place
    } cases[] = {
        {"the directory", "PROD/SUB", false, false},
        {"the directory, a link in its place", "PROD/SUB", true, false},
        {"the directory, a fresh one in its place", "PROD/SUB", false, true},
        {"one on its way", "PROD", false, false},
        {"one on its way, a link in its place", "PROD", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        drive_c.write("PROD/SUB/one.txt", "x");
        drive_c.write("PROD/SUB/two.txt", "x");
        ASSERT_EQ(dos_delete("C:\\PROD\\SUB\\ONE.TXT"), 0);
        fs::create_directories(fs::path(outside.host(c.moved)).parent_path());
        fs::rename(drive_c.host(c.moved), outside.host(c.moved));
        if (c.link) {
            fs::create_directory_symlink(outside.host(c.moved), drive_c.host(c.moved));
        }
        if (c.fresh) {
            drive_c.write(std::string(c.moved) + "/two.txt", "x");
        }
        EXPECT_EQ(dos_delete("C:\\PROD\\SUB\\TWO.TXT"), c.fresh ? 0 : DOS_PATH_NOT_FOUND);
        EXPECT_TRUE(outside.exists("PROD/SUB/two.txt")) << "nothing outside was deleted";
        if (c.fresh) {
            EXPECT_FALSE(drive_c.exists("PROD/SUB/two.txt")) << "the fresh one was";
        }
        fs::remove_all(drive_c.host("PROD"));
        fs::remove_all(outside.host("PROD"));
    }
}

TEST_F(dos_files_test, creates_deletes_and_tells_what_exists) {
    // With 0 as second argument an existing file is emptied, as TEN.BIN is below; with 1 it is
    // refused with DOS_FILE_EXISTS.
    EXPECT_EQ(dos_create("C:\\data\\win.dat", 0), 0);
    ASSERT_TRUE(drive_c.exists("Data/WIN.DAT"));
    struct stat info {};
    ASSERT_EQ(::stat(drive_c.host("Data/WIN.DAT").c_str(), &info), 0);
    // The new file must be writable by its owner on the host, or later opens for update would be
    // refused as read-only.
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
    EXPECT_EQ(dos_create("C:\\DATA\\TEN.BIN", 0), 0);
    EXPECT_EQ(drive_c.read("Data/Ten.bin"), "");
    EXPECT_EQ(dos_create("C:\\DATA\\TEN.BIN", 1), DOS_FILE_EXISTS);
    EXPECT_EQ(dos_create("C:\\DATA\\FRESH.DAT", 1), 0);
    EXPECT_EQ(dos_create("C:\\DATA\\LOCKED.TXT", 0), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_create("C:\\NODIR\\X.DAT", 0), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos_create("C:\\DATA", 0), DOS_ACCESS_DENIED);

    EXPECT_NE(dos_exists("C:\\DATA\\FRESH.DAT"), 0);
    EXPECT_NE(dos_exists("c:\\data"), 0);
    EXPECT_NE(dos_exists("C:\\"), 0);
    EXPECT_EQ(dos_exists("C:\\DATA\\NONE"), 0);
    // dos_exists returns 0 for both, so the last error is what separates a missing name from a
    // missing directory on the way to it.
    EXPECT_EQ(dos_last_error(), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos_exists("C:\\NODIR\\NONE"), 0);
    EXPECT_EQ(dos_last_error(), DOS_PATH_NOT_FOUND);

    EXPECT_EQ(dos_delete("c:\\data\\fresh.dat"), 0);
    EXPECT_FALSE(drive_c.exists("Data/FRESH.DAT"));
    EXPECT_EQ(dos_delete("C:\\DATA\\FRESH.DAT"), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos_delete("C:\\NODIR\\FRESH.DAT"), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(dos_delete("C:\\DATA\\LOCKED.TXT"), DOS_ACCESS_DENIED);
    EXPECT_EQ(dos_delete("C:\\DATA"), DOS_ACCESS_DENIED);
    EXPECT_TRUE(drive_c.exists("Data/locked.txt"));
    // A later success leaves the last error as it was.
    EXPECT_NE(dos_exists("C:\\DATA"), 0);
    // The error still comes from deleting the directory C:\DATA; the dos_exists that succeeded in
    // between has not touched it.
    EXPECT_EQ(dos_last_error(), DOS_ACCESS_DENIED);
}

// A FIFO blocks an open for reading, or a read, until a writer comes; a socket cannot be
// opened at all. Each way of opening a file refuses both, and a directory, at once; a
// character device opens and reads as it did.
TEST_F(dos_files_test, names_that_are_no_files_are_refused_without_waiting) {
    drive_c.make_directory("Data/Dir");
    ASSERT_EQ(::mkfifo(drive_c.host("Data/Fifo").c_str(), 0666), 0);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = drive_c.host("Data/Socket");
    // sun_path is a fixed array and strcpy adds a terminating zero, so the path must be strictly
    // shorter. A long scratch path stops the test here instead of overrunning the array.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    // Binding is what makes the name appear in the directory; the socket needs neither to listen
    // nor to be connected.
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);

    // Each way opens the name, reads a byte from what it opened and gives the DOS error.
    struct way {
        const char *what;
        // A plain function pointer, so the lambdas in the table can capture nothing and take the
        // path as their argument.
        int (*open_and_read)(const char *path);
    };
    const way ways[] = {
        {"stream rb", [](const char *path) { return stream_read(dos_fopen(path, "rb")); }},
        {"stream r+b", [](const char *path) { return stream_read(dos_fopen(path, "r+b")); }},
        {"stream wb", [](const char *path) { return stream_read(dos_fopen(path, "wb")); }},
        {"low-level read", [](const char *path) { return handle_read(path, 0); }},
        {"low-level read and write", [](const char *path) { return handle_read(path, 2); }},
        {"create", [](const char *path) { return dos_create(path, 0); }},
    };
    for (const way &w : ways) {
        for (const char *name : {"C:\\DATA\\FIFO", "C:\\DATA\\SOCKET", "C:\\DATA\\DIR"}) {
            SCOPED_TRACE(std::string(w.what) + " " + name);
            // Run in a child process, so an open that blocks on the FIFO holds up that child and
            // not the whole test run.
            EXPECT_EQ(in_child([&] { return w.open_and_read(name); }), DOS_ACCESS_DENIED)
                << "-1: it waited";
        }
    }
    ::close(socket);

    // Mapping replaces the whole set of drives, so C: is named again beside the new D:, which
    // makes the host's devices reachable by DOS paths.
    ASSERT_TRUE(platform::testing::map_drives("C=" + drive_c.path() + ";D=/dev"));
    int handle = -1;
    ASSERT_EQ(dos_open("D:\\ZERO", 2, &handle), 0);
    // Starts as ones, so the zeros expected below can only have come from the device.
    char bytes[4] = {1, 1, 1, 1};
    unsigned transferred = 0;
    EXPECT_EQ(dos_read(handle, bytes, 4, &transferred), 0);
    EXPECT_EQ(transferred, 4u);
    EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
    EXPECT_EQ(dos_close(handle), 0);
}

// A stream on a device keeps no buffer: what the program writes to a terminal shows there
// at once, not when the stream is closed.
TEST_F(dos_files_test, a_stream_on_a_terminal_writes_at_once) {
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The other side of the pair cannot be opened until access to it is granted and its lock is
    // released, so both calls come before dos_fopen.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    // Keeps the part after the last slash: /dev/pts/3 gives "3", which is opened as D:\3.
    const std::string name = terminal.substr(terminal.rfind('/') + 1);
    ASSERT_TRUE(platform::testing::map_drives("C=" + drive_c.path() + ";D=/dev/pts"));
    dos_stream *stream = dos_fopen(("D:\\" + name).c_str(), "r+b");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(dos_fwrite("shown", 1, 5, stream), 5u);
    // Polls for up to two seconds before the stream is closed. Bytes held in a buffer would make
    // this fail, where a plain read of the terminal would wait for ever.
    pollfd readable{master, POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 2000), 1) << "nothing reached the terminal";
    char shown[8] = {};
    EXPECT_EQ(::read(master, shown, sizeof shown), 5);
    // `shown` starts as zeros and is longer than the five bytes read, so it ends as a C string.
    EXPECT_STREQ(shown, "shown");
    EXPECT_EQ(dos_fclose(stream), 0);
    ::close(master);
}

// A file longer than a 32-bit length counts (a sparse one, which takes no room).
TEST_F(dos_files_test, a_file_over_2_gib_has_no_stream_length) {
    const std::string path = drive_c.host("Data/HUGE.BIN");
    // The largest length a signed 32-bit number holds, 2147483647, and then 2 GiB plus 5 bytes,
    // which would turn negative if cut to 32 bits.
    for (const off_t size : {off_t{0x7fffffff}, off_t{0x80000000} + 5}) {
        SCOPED_TRACE(size);
        drive_c.write("Data/HUGE.BIN", "");
        // Lengthening the emptied file this way stores no data, so the size is there without the
        // room being used. A file system that refuses the size makes the test skip.
        if (::truncate(path.c_str(), size) != 0) {
            GTEST_SKIP() << "the file system holds no file of " << size << " bytes";
        }
        dos_stream *stream = dos_fopen("C:\\DATA\\HUGE.BIN", "rb");
        ASSERT_NE(stream, nullptr);
        const bool too_long = size > 0x7fffffff;
        EXPECT_EQ(dos_stream_length(stream), too_long ? -1 : 0x7fffffff);
        if (too_long) {
            EXPECT_EQ(dos_last_error(), DOS_FILE_TOO_LARGE);
        }
        EXPECT_EQ(dos_fclose(stream), 0);
        int handle = -1;
        ASSERT_EQ(dos_open("C:\\DATA\\HUGE.BIN", 0, &handle), 0);
        // The two lengths differ for the larger file: the stream gives -1 and an error, the
        // low-level call stops at 2147483647 for a file of 2147483653 bytes.
        EXPECT_EQ(dos_file_length(handle), 0x7fffffff) << "the low-level length tells the most";
        EXPECT_EQ(dos_close(handle), 0);
    }
}

TEST_F(dos_files_test, the_read_only_attribute_is_set_and_cleared) {
    ASSERT_EQ(dos_set_attributes("c:\\data\\ten.bin", DOS_ATTR_READ_ONLY), 0);
    EXPECT_EQ(dos_fopen("C:\\DATA\\TEN.BIN", "r+b"), nullptr);
    EXPECT_EQ(dos_delete("C:\\DATA\\TEN.BIN"), DOS_ACCESS_DENIED);
    // Attributes of 0 take the read-only mark off again, also from a file that was protected on
    // the host and not through DOS; the delete that follows proves it.
    ASSERT_EQ(dos_set_attributes("C:\\DATA\\LOCKED.TXT", 0), 0);
    EXPECT_EQ(dos_delete("C:\\DATA\\LOCKED.TXT"), 0);
    EXPECT_EQ(dos_set_attributes("C:\\DATA\\NONE.TXT", 0), DOS_FILE_NOT_FOUND);
    EXPECT_EQ(dos_set_attributes("C:\\NODIR\\NONE.TXT", 0), DOS_PATH_NOT_FOUND);
}

TEST_F(dos_files_test, free_space_comes_in_dos_figures_whose_product_fits_32_bits) {
    dos_disk_space space{};
    // Drives count from 1 for A:, so 3 is C:, and 0 stands for the current drive. Below, 4 is a
    // drive that is not mapped and 27 lies beyond Z:.
    ASSERT_EQ(dos_free_space(3, &space), 0);
    struct statvfs host {};
    ASSERT_EQ(::statvfs(drive_c.path().c_str(), &host), 0);
    // Widened before the multiplication, so that the product is worked out in 64 bits and cannot
    // wrap on a large disk; the cluster figures below are treated alike.
    const uint64_t host_free = uint64_t{host.f_bavail} * host.f_frsize;
    const uint64_t cluster = uint64_t{space.sectors_per_cluster} * space.bytes_per_sector;
    const uint64_t reported = space.available_clusters * cluster;
    EXPECT_EQ(space.bytes_per_sector, 512u);
    EXPECT_LE(space.available_clusters, 65535u);
    // The figure may be rounded down to whole clusters but never up: a program must not be told of
    // room that the host does not have.
    EXPECT_LE(reported, host_free);
    // All of the free space, to within a cluster, up to what DOS can report.
    EXPECT_GE(reported + cluster, std::min<uint64_t>(host_free, 65535 * cluster));

    dos_disk_space current{};
    ASSERT_EQ(dos_free_space(0, &current), 0);
    EXPECT_EQ(current.sectors_per_cluster, space.sectors_per_cluster);

    EXPECT_EQ(dos_free_space(4, &space), DOS_INVALID_DRIVE);
    EXPECT_EQ(dos_last_error(), DOS_INVALID_DRIVE);
    EXPECT_EQ(dos_free_space(27, &space), DOS_INVALID_DRIVE);

    // Fixes the figures for C:, here 3 clusters of 4 sectors of 512 bytes, or 6144 bytes, and they
    // have to come back unchanged whatever the host's disk holds.
    platform::testing::set_free_space('C', 3, 4, 512);
    ASSERT_EQ(dos_free_space(3, &space), 0);
    EXPECT_EQ(space.available_clusters, 3u);
    EXPECT_EQ(space.sectors_per_cluster, 4u);
    EXPECT_EQ(space.bytes_per_sector, 512u);
}

struct fault_case {
    const char *what;
    dos_call kind;
    // The errno that the injected fault makes the host's side of the call fail with.
    int host_errno;
    // Empty for an ordinary error, which must not reach the handler at all.
    std::vector<int> handler_codes; // what the critical-error handler was called with
    int error;                      // the last error afterwards
};

// Runs the call of `kind` once on C:\DATA\TEN.BIN; true when it succeeded.
bool run_call(dos_call kind) {
    // An open counts as done only if the close succeeds too, and the stream does not stay open for
    // the next case.
    if (kind == dos_call::open) {
        dos_stream *stream = dos_fopen("C:\\DATA\\TEN.BIN", "r+b");
        return stream && dos_fclose(stream) == 0;
    }
    if (kind == dos_call::create) {
        return dos_create("C:\\DATA\\NEW.DAT", 0) == 0;
    }
    if (kind == dos_call::remove) {
        // Makes the file it deletes, so it can be run again and again. The create is of another
        // kind and does not use up a fault meant for the delete.
        return dos_create("C:\\DATA\\GONE.DAT", 0) == 0 && dos_delete("C:\\DATA\\GONE.DAT") == 0;
    }
    if (kind == dos_call::free_space) {
        dos_disk_space space{};
        return dos_free_space(3, &space) == 0;
    }
    // Reading, writing and seeking need an open stream; this open does not count towards a fault
    // set for one of them.
    dos_stream *stream = dos_fopen("C:\\DATA\\TEN.BIN", "r+b");
    if (!stream) {
        return false;
    }
    char bytes[4] = {};
    bool done = false;
    if (kind == dos_call::read) {
        done = dos_fread(bytes, 1, 4, stream) == 4;
    } else if (kind == dos_call::write) {
        done = dos_fwrite(bytes, 1, 4, stream) == 4;
    } else if (kind == dos_call::seek) {
        done = dos_fseek(stream, 1) == 0;
    }
    // The result is not looked at: `done` already holds the outcome, and the callers compare the
    // last error that the failed call left.
    dos_fclose(stream);
    return done;
}

TEST_F(dos_files_test, device_faults_go_to_the_critical_error_handler_and_fail_the_call) {
    // One errno can mean different things: EIO gives the read, write or general-failure code
    // depending on the call it hits. The last error is 83 for every device fault here, so the
    // handler's code is what tells them apart.
    const fault_case cases[] = {
        {"write-protected open", dos_call::open, EROFS, {DOS_CRIT_WRITE_PROTECTED}, 83},
        {"no disk in the drive", dos_call::open, ENOMEDIUM, {DOS_CRIT_DRIVE_NOT_READY}, 83},
        {"read fault", dos_call::read, EIO, {DOS_CRIT_READ_FAULT}, 83},
        {"write fault", dos_call::write, EIO, {DOS_CRIT_WRITE_FAULT}, 83},
        {"seek on a failing disk", dos_call::seek, EIO, {DOS_CRIT_GENERAL_FAILURE}, 83},
        {"write-protected create", dos_call::create, EROFS, {DOS_CRIT_WRITE_PROTECTED}, 83},
        {"write-protected delete", dos_call::remove, EROFS, {DOS_CRIT_WRITE_PROTECTED}, 83},
        {"free space, no disk", dos_call::free_space, ENXIO, {DOS_CRIT_DRIVE_NOT_READY}, 83},
        // Not device faults: a full disk is a short write, access denied an ordinary error.
        {"full disk", dos_call::write, ENOSPC, {}, DOS_DISK_FULL},
        {"access denied", dos_call::open, EACCES, {}, DOS_ACCESS_DENIED},
        {"too many open files", dos_call::open, EMFILE, {}, DOS_TOO_MANY_FILES},
    };
    for (const fault_case &c : cases) {
        SCOPED_TRACE(c.what);
        critical_codes.clear();
        // The 1 means the very next call of that kind. The fault is used up by it, which is why
        // the same call succeeds when it is run again below.
        platform::testing::inject_fault(c.kind, 1, c.host_errno);
        EXPECT_FALSE(run_call(c.kind));
        EXPECT_EQ(critical_codes, c.handler_codes);
        EXPECT_EQ(dos_last_error(), c.error);
        // The second run is not compared with the codes, but the list is emptied so that it starts
        // without those of the fault.
        critical_codes.clear();
        EXPECT_TRUE(run_call(c.kind)) << "the fault hits one call only";
    }
}

TEST_F(dos_files_test, a_fault_hits_the_nth_call_of_its_kind) {
    // Set for the second read: the open and the first read go through, the second read fails, and
    // the third works again because the fault is spent.
    platform::testing::inject_fault(dos_call::read, 2, EIO);
    EXPECT_TRUE(run_call(dos_call::open)); // other kinds do not count
    EXPECT_TRUE(run_call(dos_call::read));
    EXPECT_FALSE(run_call(dos_call::read));
    EXPECT_EQ(critical_codes, std::vector<int>{DOS_CRIT_READ_FAULT});
    EXPECT_TRUE(run_call(dos_call::read));

    // Without a handler the call fails all the same.
    dos_set_critical_handler(nullptr);
    // The same fault as in the table above, now with no handler to call: the caller still gets the
    // failure and the critical last error.
    platform::testing::inject_fault(dos_call::open, 1, EROFS);
    EXPECT_FALSE(run_call(dos_call::open));
    EXPECT_EQ(dos_last_error(), DOS_FAIL_ON_CRITICAL);
}

TEST_F(dos_files_test, files_registered_for_abort_are_removed_by_the_abort_cleanup) {
    // Lower case on the host but registered as C:\WIN.DAT, so the registration has to find the
    // file by its DOS name.
    drive_c.write("win.dat", "");
    ASSERT_EQ(dos_create("C:\\SCREEN.DAT", 0), 0);
    ASSERT_EQ(dos_create("C:\\KEEP.DAT", 0), 0);
    dos_remove_on_abort("C:\\WIN.DAT");
    dos_remove_on_abort("C:\\SCREEN.DAT");
    dos_remove_on_abort("C:\\KEEP.DAT");
    dos_remove_on_abort("C:\\MENUTEMP.DAT"); // registered before it exists
    ASSERT_EQ(dos_create("C:\\MENUTEMP.DAT", 0), 0);
    // The file stays on the drive and just loses its registration, so the clean-up below has to
    // leave it alone.
    dos_forget_on_abort("C:\\KEEP.DAT");
    // A name that a link off the drive holds is no file of the program's.
    ASSERT_EQ(::symlink("/nowhere/at/all", drive_c.host("LINK.DAT").c_str()), 0);
    dos_remove_on_abort("C:\\LINK.DAT");

    // Deleted and forgotten: the name may come back as the user's own file.
    ASSERT_EQ(dos_delete("C:\\WIN.DAT"), 0);
    // Forgetting has to go with the delete: the clean-up must not take the new file that is put
    // under the old name on the next line.
    dos_forget_on_abort("C:\\WIN.DAT");
    drive_c.write("win.dat", "the user's");

    platform::run_abort_cleanup();
    EXPECT_FALSE(drive_c.exists("SCREEN.DAT"));
    EXPECT_FALSE(drive_c.exists("MENUTEMP.DAT"));
    EXPECT_TRUE(drive_c.exists("KEEP.DAT"));
    EXPECT_TRUE(drive_c.exists("LINK.DAT"));
    EXPECT_EQ(drive_c.read("win.dat"), "the user's");
    // Takes the names off the list again, so that a clean-up run later in the same process does
    // not act on them.
    dos_forget_on_abort("C:\\SCREEN.DAT");
    dos_forget_on_abort("C:\\MENUTEMP.DAT");
}

// A racing process puts a link to a directory outside in the place of the directory of a
// registered file: the abort clean-up removes the program's own file, which now lies
// elsewhere on the drive, and nothing outside.
TEST_F(dos_files_test, the_abort_cleanup_removes_nothing_through_a_link_swapped_in) {
    const scratch_directory outside;
    // The same name as the registered file, so a clean-up that simply followed the old path would
    // find this file and delete it.
    outside.write("WIN.DAT", "outside");
    ASSERT_EQ(dos_create("C:\\DATA\\WIN.DAT", 0), 0);
    // Registered while DATA is still the real directory; the swap comes afterwards.
    dos_remove_on_abort("C:\\DATA\\WIN.DAT");
    // The rename carries the program's file along to MOVED/WIN.DAT, and the link then takes the
    // old name, so C:\DATA\WIN.DAT leads to the outside directory.
    ASSERT_EQ(::rename(drive_c.host("Data").c_str(), drive_c.host("MOVED").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), drive_c.host("Data").c_str()), 0);

    platform::run_abort_cleanup();
    EXPECT_EQ(outside.read("WIN.DAT"), "outside");
    // Both checks are needed: a clean-up that did nothing would pass the first, and one that went
    // by the path alone would fail it.
    EXPECT_FALSE(drive_c.exists("MOVED/WIN.DAT")) << "the program's own file is gone";
    ::unlink(drive_c.host("Data").c_str());
    ::rename(drive_c.host("MOVED").c_str(), drive_c.host("Data").c_str());
    // Comes after the link is gone and the directory has its old name back, so the path means the
    // same place as when it was registered.
    dos_forget_on_abort("C:\\DATA\\WIN.DAT");
}

// A null pointer is refused before anything is done: a path names no file, a stream is an
// invalid handle, any other pointer an invalid function; the drive stays as it was.
TEST_F(dos_files_test, null_pointers_are_refused_with_nothing_done) {
    drive_c.write("X.TXT", "x");
    // Opened before the table is built, so that the rows with a null buffer have a valid stream
    // and fail for the buffer alone.
    dos_stream *stream = dos_fopen("X.TXT", "r+b");
    ASSERT_NE(stream, nullptr);
    char buffer[8] = {};
    int handle = -1;
    unsigned transferred = 0;
    dos_find record{};
    // The calls run while the array is being filled, row by row from the top; the loop further
    // down only compares what they returned.
    const struct {
        const char *name;
        int result;   // what the call returned, as an int
        int expected; // and `dos_last_error` afterwards, where the call sets it
    } calls[] = {
        {"dos_fopen path", dos_fopen(nullptr, "rb") ? 0 : dos_last_error(), DOS_PATH_NOT_FOUND},
        {"dos_fopen mode", dos_fopen("X.TXT", nullptr) ? 0 : dos_last_error(), DOS_INVALID_ACCESS},
        {"dos_fseek", dos_fseek(nullptr, 0), DOS_INVALID_HANDLE},
        {"dos_fread stream", static_cast<int>(dos_fread(buffer, 1, 1, nullptr)) + dos_last_error(),
         DOS_INVALID_HANDLE},
        {"dos_fread buffer", static_cast<int>(dos_fread(nullptr, 1, 1, stream)) + dos_last_error(),
         DOS_INVALID_FUNCTION},
        {"dos_fwrite stream",
         static_cast<int>(dos_fwrite(buffer, 1, 1, nullptr)) + dos_last_error(),
         DOS_INVALID_HANDLE},
        {"dos_fwrite buffer",
         static_cast<int>(dos_fwrite(nullptr, 1, 1, stream)) + dos_last_error(),
         DOS_INVALID_FUNCTION},
        {"dos_feof", dos_feof(nullptr), 0},
        {"dos_fclose", dos_fclose(nullptr), DOS_INVALID_HANDLE},
        {"dos_stream_length", dos_stream_length(nullptr) == -1 ? dos_last_error() : 0,
         DOS_INVALID_HANDLE},
        {"dos_open path", dos_open(nullptr, 0, &handle), DOS_PATH_NOT_FOUND},
        {"dos_open handle", dos_open("X.TXT", 0, nullptr), DOS_INVALID_FUNCTION},
        {"dos_read buffer", dos_read(0, nullptr, 1, &transferred), DOS_INVALID_FUNCTION},
        {"dos_read transferred", dos_read(0, buffer, 1, nullptr), DOS_INVALID_FUNCTION},
        {"dos_create", dos_create(nullptr, 0), DOS_PATH_NOT_FOUND},
        {"dos_delete", dos_delete(nullptr), DOS_PATH_NOT_FOUND},
        {"dos_delete_inside path", dos_delete_inside(nullptr, "C:\\"), DOS_PATH_NOT_FOUND},
        {"dos_delete_inside directory", dos_delete_inside("X.TXT", nullptr), DOS_PATH_NOT_FOUND},
        {"dos_exists", dos_exists(nullptr) + dos_last_error(), DOS_PATH_NOT_FOUND},
        {"dos_leads_off_drive", dos_leads_off_drive(nullptr), 0},
        {"dos_same_file", dos_same_file(nullptr, "X.TXT") + dos_same_file("X.TXT", nullptr), 0},
        {"dos_set_attributes", dos_set_attributes(nullptr, DOS_ATTR_READ_ONLY), DOS_PATH_NOT_FOUND},
        {"dos_lock_file path", dos_lock_file(nullptr, &handle), DOS_PATH_NOT_FOUND},
        {"dos_lock_file lock", dos_lock_file("X.TXT", nullptr), DOS_INVALID_FUNCTION},
        {"dos_find_first pattern", dos_find_first(nullptr, 0, &record), DOS_PATH_NOT_FOUND},
        {"dos_find_first record", dos_find_first("*.*", 0, nullptr), DOS_INVALID_FUNCTION},
        {"dos_find_next", dos_find_next(nullptr), DOS_INVALID_FUNCTION},
        {"dos_current_directory", dos_current_directory(nullptr, 80), DOS_INVALID_FUNCTION},
        {"dos_free_space", dos_free_space(0, nullptr), DOS_INVALID_FUNCTION},
        {"dos_run_command", dos_run_command(nullptr), -1},
        {"dos_command_lines line",
         dos_command_lines(
             nullptr, [](const char *, void *) {}, nullptr),
         -1},
        {"dos_command_lines taker", dos_command_lines("echo", nullptr, nullptr), -1},
        {"dos_host_path path", dos_host_path(nullptr, buffer, sizeof buffer), DOS_PATH_NOT_FOUND},
        {"dos_host_path buffer", dos_host_path("X.TXT", nullptr, 8), DOS_INVALID_FUNCTION},
        {"dos_drive_hint", dos_drive_hint('Q', nullptr, 8), 0},
        {"dos_user_file", dos_user_file(nullptr) == nullptr ? 0 : 1, 0},
    };
    // Nothing is compared for these four: what counts is that they come back from a null pointer,
    // and that the checks on the drive below still hold.
    dos_find_close(nullptr);
    dos_say_at_exit(nullptr);
    dos_remove_on_abort(nullptr);
    dos_forget_on_abort(nullptr);
    for (const auto &call : calls) {
        EXPECT_EQ(call.result, call.expected) << call.name;
    }
    // The stream that was passed along with null buffers must still be usable, and X.TXT must keep
    // its one byte.
    EXPECT_EQ(dos_fclose(stream), 0);
    EXPECT_EQ(drive_c.read("X.TXT"), "x");
    // A default-made iterator is the end, so the distance counts the entries directly in the
    // drive's root and does not go into Data.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive_c.path()),
                            std::filesystem::directory_iterator()),
              2)
        << "nothing made beside X.TXT and the fixture's Data";
}

int lines_made = 0;

std::string a_costly_line() {
    ++lines_made;
    return "made\x1b at the end";
}

std::string no_line() {
    ++lines_made;
    return {};
}

TEST(ExitLines, LinesMadeAtTheEndKeepTheirPlacesAndAnEmptyOneDropsOut) {
    platform::testing::forget_lines_said_at_exit();
    lines_made = 0;
    dos_say_at_exit("first");
    platform::dos::say_at_exit_made_then(a_costly_line);
    platform::dos::say_at_exit_made_then(no_line);
    dos_say_at_exit("last");
    EXPECT_EQ(lines_made, 0) << "made only as the program ends";
    const std::vector<std::string> expected{"first", "made? at the end", "last"};
    EXPECT_EQ(platform::testing::lines_said_at_exit(), expected);
    EXPECT_EQ(platform::testing::lines_said_at_exit(), expected) << "each made once";
    EXPECT_EQ(lines_made, 2);
    platform::testing::forget_lines_said_at_exit();
}

} // namespace
