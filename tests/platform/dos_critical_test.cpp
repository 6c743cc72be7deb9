// Device faults from a real file system: a tmpfs mounted read-only, and a full one, each in
// a mount namespace of a child process, so that nothing outside the test sees them.
#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "tests/support/scratch_drive.h"

#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each test forks a child that mounts a small tmpfs over a scratch directory, maps it as a DOS
// drive and runs one scenario there, so the errors come from the kernel. The child's checks
// collect text instead of asserting, and that text reaches the parent through a pipe put in place
// of the child's stdout. The parent reads the pipe to its end and then looks at the exit status: 0
// means the text lists complaints, and this value means it gives the reason to skip.
constexpr int not_permitted = 77;

std::vector<int> critical_codes;
void record_critical_error(int code) {
    critical_codes.push_back(code);
}

// What a check in the child found wrong, one line each.
std::string complaints;
// A failed check only adds a line and the scenario goes on, so code after it must still guard
// against a null stream.
void check(bool held, const std::string &what) {
    if (!held) {
        complaints += what + "\n";
    }
}

// Checks that a call failed as a write-protected disk fails it.
void check_write_protected(bool failed, const std::string &what) {
    check(failed, what + ": should fail");
    // Comparing the whole vector catches a handler that was not called as well as one called
    // twice.
    check(critical_codes == std::vector<int>{DOS_CRIT_WRITE_PROTECTED},
          what + ": the handler should get the write-protect code once");
    check(dos_last_error() == DOS_FAIL_ON_CRITICAL,
          what + ": last error " + std::to_string(dos_last_error()));
    // The next call starts from an empty list; the check after the reads also relies on this.
    critical_codes.clear();
}

// On failure errno is left for the caller to print. With MS_REMOUNT the call changes the tmpfs
// already mounted there instead of stacking a new one.
bool mount_tmpfs(const std::string &where, const char *size, unsigned long flags) {
    const std::string options = std::string("size=") + size;
    return ::mount("tmpfs", where.c_str(), "tmpfs", flags, options.c_str()) == 0;
}

void write_protected_disk(const scratch_directory &mount_point) {
    if (!mount_tmpfs(mount_point.path(), "1m", 0)) {
        std::printf("cannot mount a tmpfs: %s", std::strerror(errno));
        // _exit does not flush stdio, so without this the parent would get an empty reason and
        // would not skip.
        std::fflush(stdout);
        ::_exit(not_permitted);
    }
    // Written while the disk still takes writes; the remount below keeps the contents, where a
    // fresh read-only tmpfs would be empty.
    mount_point.write("FILE.TXT", "on disk");
    check(mount_tmpfs(mount_point.path(), "1m", MS_REMOUNT | MS_RDONLY), "remount read-only");
    check(platform::testing::map_drives("D=" + mount_point.path()), "map D:");

    check_write_protected(dos_fopen("D:\\FILE.TXT", "r+b") == nullptr, "r+b");
    check_write_protected(dos_fopen("D:\\NEW.DAT", "wb") == nullptr, "wb");
    check_write_protected(dos_create("D:\\NEW.DAT", 0) != 0, "create");
    check_write_protected(dos_delete("D:\\FILE.TXT") != 0, "delete");
    int handle = -1;
    check_write_protected(dos_open("D:\\FILE.TXT", 2, &handle) != 0, "open for update");

    dos_stream *stream = dos_fopen("D:\\FILE.TXT", "rb");
    check(stream != nullptr, "a write-protected disk can still be read");
    char text[7] = {};
    check(stream && dos_fread(text, 1, 7, stream) == 7 && std::string(text, 7) == "on disk",
          "read from the write-protected disk");
    if (stream) {
        dos_fclose(stream);
    }
    check(critical_codes.empty(), "reading raised no critical error");
}

void full_disk(const scratch_directory &mount_point) {
    if (!mount_tmpfs(mount_point.path(), "16k", 0)) {
        std::printf("cannot mount a tmpfs: %s", std::strerror(errno));
        std::fflush(stdout);
        ::_exit(not_permitted);
    }
    check(platform::testing::map_drives("E=" + mount_point.path()), "map E:");
    dos_stream *stream = dos_fopen("E:\\BIG.DAT", "wb");
    check(stream != nullptr, "open on the small disk");
    if (!stream) {
        return;
    }
    // 256 KiB is sixteen times the 16 KiB disk, so the write cannot fit.
    const std::vector<char> block(256 * 1024, 'x');
    const size_t written = dos_fwrite(block.data(), 1, block.size(), stream);
    check(written < block.size(), "the write should come back short");
    check(dos_last_error() == DOS_DISK_FULL,
          "a full disk should say so, not " + std::to_string(dos_last_error()));
    check(critical_codes.empty(), "a full disk is no critical error");
    // BIG.DAT is left in place to keep the disk full for the streams below.
    dos_fclose(stream);

    // Bytes that wait in a stream's buffer find the disk full only when they leave it: that
    // fails the call that sends them, the seek or the close, or after a child process ran
    // (which finds them in the file) the stream's next write and its close.
    const char *bin = std::getenv("TEXTWIN_BIN");
    ::setenv("COMSPEC", (std::string(bin ? bin : ".") + "/textwin-command").c_str(), 1);
    for (const std::string when : {"seek", "close", "child"}) {
        stream = dos_fopen("E:\\LATER.DAT", "wb");
        check(stream && dos_fwrite(block.data(), 1, 100, stream) == 100, when + ": buffered");
        if (!stream) {
            continue;
        }
        // The close is expected to report the full disk unless an earlier call has already taken
        // the failure: after the failed seek it returns 0, while after the child's run both the
        // write and the close fail.
        int at_close = DOS_DISK_FULL;
        if (when == "seek") {
            check(dos_fseek(stream, 0) == DOS_DISK_FULL, "the seek should fail");
            at_close = 0;
        } else if (when == "child") {
            check(dos_run_command("true") == 0, "the child runs");
            check(dos_fwrite(block.data(), 1, 1, stream) == 0, "the write after the child");
            check(dos_last_error() == DOS_DISK_FULL, "it says the disk is full");
        }
        check(dos_fclose(stream) == at_close, when + ": the close");
    }
}

class dos_critical_test : public scratch_drive_test {
  protected:
    // Runs `scenario` in a child in a mount namespace of its own; returns its complaints.
    std::string in_own_mount_namespace(void (*scenario)(const scratch_directory &)) {
        // The pipe has to exist before the fork so that both processes hold its ends.
        int report[2];
        EXPECT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(report[1], STDOUT_FILENO);
            // A new namespace can still share mount events with the old one; making the whole tree
            // private keeps the tmpfs from appearing outside.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                std::printf("no mount namespace: %s", std::strerror(errno));
                std::fflush(stdout);
                ::_exit(not_permitted);
            }
            critical_codes.clear();
            dos_set_critical_handler(record_critical_error);
            scenario(mount_point);
            ::umount2(mount_point.path().c_str(), MNT_DETACH);
            std::fputs(complaints.c_str(), stdout);
            std::fflush(stdout);
            ::_exit(0);
        }
        ::close(report[1]);
        std::string output;
        char buffer[256];
        // Reading ends only when no write end is open, hence the parent's close above. Draining
        // before waitpid also keeps a child with more output than the pipe holds from blocking
        // forever.
        for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) {
            output.append(buffer, static_cast<size_t>(got));
        }
        ::close(report[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == not_permitted) {
            skipped = output;
            return {};
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        return output;
    }

    scratch_directory mount_point;
    // GTEST_SKIP returns only from the function it stands in, so the helper stores the reason here
    // and the test body does the skipping.
    std::string skipped;
};

TEST_F(dos_critical_test, a_write_protected_disk_raises_the_critical_error_and_fails_the_call) {
    const std::string found = in_own_mount_namespace(write_protected_disk);
    if (!skipped.empty()) {
        GTEST_SKIP() << "needs a private mount namespace (root): " << skipped;
    }
    EXPECT_EQ(found, "");
}

TEST_F(dos_critical_test, a_full_disk_fails_writes_where_they_reach_it_without_a_critical_error) {
    const std::string found = in_own_mount_namespace(full_disk);
    // Tested before the result, because a skipped run also returns an empty string and would pass
    // as a success.
    if (!skipped.empty()) {
        GTEST_SKIP() << "needs a private mount namespace (root): " << skipped;
    }
    EXPECT_EQ(found, "");
}

} // namespace
