// The swap files against what else happens on the machine: a second program started in
// the same directory, a program that crashed, a deep current directory, a swap file made
// read-only meanwhile.
#include "windows/window_core.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_drive.h"

#include <sys/file.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// swap_files_in reports names in this order, so its result can be compared directly with
// all_three.
constexpr const char *swap_names[] = {"WIN.DAT", "MENUTEMP.DAT", "SCREEN.DAT"};
constexpr const char *in_use = "Swap files in use by another program";
constexpr const char *too_long = "Current directory too long in init_window";

// A refused start ends the process with exit code 1, so the tests that expect a refusal call this
// inside EXPECT_EXIT, which runs it in a child.
void start() {
    init_window(2, 2, 1, "C", 1);
}

// Another program that has started the library in the current directory and runs until
// the test lets it end.
class other_program {
  public:
    // One pipe brings the child's sign that the library is up, the other carries the order to end.
    // The constructor returns once the sign has come or the child has gone, so the child's locks
    // are in place before the test goes on.
    other_program() {
        if (::pipe(ready_) != 0 || ::pipe(go_) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        child_ = ::fork();
        // The child keeps its own copy of the write end of go_, so its read would see no end of
        // file if the test died; the alarm ends it after 30 seconds instead.
        if (child_ == 0) {
            ::alarm(30);
            start();
            [[maybe_unused]] const ssize_t told = ::write(ready_[1], "r", 1);
            char byte = 0;
            [[maybe_unused]] const ssize_t heard = ::read(go_[0], &byte, 1);
            // _exit follows at once, so the test's destructors and exit handlers do not run a
            // second time in the child.
            end_window();
            ::_exit(0);
        }
        ::close(ready_[1]);
        ::close(go_[0]);
        char byte = 0;
        // The parent has closed its write end, so a child that exits during the start gives an end
        // of file here: read returns 0 and started_ stays false.
        started_ = ::read(ready_[0], &byte, 1) == 1;
    }
    ~other_program() { end(); }
    other_program(const other_program &) = delete;
    other_program &operator=(const other_program &) = delete;

    bool started() const { return started_; }
    // Lets it end; its exit status.
    int end() {
        // Covers failed pipes, a failed fork and a second call, such as the destructor's after the
        // test has already called end.
        if (child_ <= 0) {
            return -1;
        }
        [[maybe_unused]] const ssize_t told = ::write(go_[1], "g", 1);
        int status = 0;
        ::waitpid(child_, &status, 0);
        child_ = -1;
        ::close(ready_[0]);
        ::close(go_[1]);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    pid_t child_ = -1;
    bool started_ = false;
};

class swap_files_test : public scratch_drive_test {
  protected:
    // A non-null screen_work serves as the sign that this process has the library running. It is
    // ended before the base class's TearDown, while the drive is still there.
    void TearDown() override {
        if (screen_work) {
            end_window();
        }
        scratch_drive_test::TearDown();
    }

    // The swap files that exist in a host directory of drive C: ("" for its root).
    std::vector<std::string> swap_files_in(const std::string &directory) const {
        std::vector<std::string> found;
        for (const char *name : swap_names) {
            if (drive_c.exists(directory.empty() ? name : directory + "/" + name)) {
                found.emplace_back(name);
            }
        }
        return found;
    }
    const std::vector<std::string> all_three{swap_names[0], swap_names[1], swap_names[2]};
};

TEST_F(swap_files_test, a_second_program_refuses_and_touches_nothing_of_the_first) {
    other_program first;
    ASSERT_TRUE(first.started());
    ASSERT_EQ(swap_files_in(""), all_three);
    // The lock does not keep the test from writing, so it can leave a mark that a second start
    // would destroy if it truncated or refilled the file.
    drive_c.write("WIN.DAT", "the first program's windows");

    EXPECT_EXIT(start(), ::testing::ExitedWithCode(1), in_use);
    EXPECT_EQ(swap_files_in(""), all_three);
    EXPECT_EQ(drive_c.read("WIN.DAT"), "the first program's windows");
    EXPECT_EQ(drive_c.read("SCREEN.DAT").size(), 2u * SLOT_RECORD_SIZE);

    EXPECT_EQ(first.end(), 0);
    EXPECT_TRUE(swap_files_in("").empty());
    start();
    EXPECT_EQ(swap_files_in(""), all_three) << "free again once the first has ended";
}

// Another program holds MENUTEMP.DAT alone: WIN.DAT, made by this start, goes again;
// the other program's file stays as it was, and SCREEN.DAT is never made.
TEST_F(swap_files_test, a_start_that_meets_a_lock_undoes_only_what_it_made) {
    drive_c.write("MENUTEMP.DAT", "another program's menus");
    // flock accepts a descriptor opened for reading. The lock belongs to this open of the file,
    // not to the process, so a separate open in the forked child meets it although the child
    // inherited the descriptor.
    const int other = ::open(drive_c.host("MENUTEMP.DAT").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    EXPECT_EXIT(start(), ::testing::ExitedWithCode(1), in_use);
    EXPECT_EQ(swap_files_in(""), std::vector<std::string>{"MENUTEMP.DAT"});
    EXPECT_EQ(drive_c.read("MENUTEMP.DAT"), "another program's menus");
    ::close(other);
}

// What the program's descriptors lead to, the platform's queue of directory changes (an
// anonymous inode) among them.
std::multiset<std::string> open_descriptors() {
    std::multiset<std::string> targets;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone;
        targets.insert(std::filesystem::read_symlink(entry.path(), gone).string());
    }
    targets.erase("/proc/" + std::to_string(::getpid()) + "/fd"); // the listing's own
    return targets;
}

TEST_F(swap_files_test, the_locks_hold_from_init_window_to_end_window) {
    const std::multiset<std::string> descriptors_before = open_descriptors();
    start();
    char buffer[16] = {};
    // Opens and closes two locked files by name. With POSIX record locks such a close would drop
    // the process's lock, so the loop below checks that the locks survive it.
    ASSERT_EQ(write_file("x", win_path, 1, 0), 0);
    ASSERT_EQ(read_file(buffer, menu_path, 16, 0), 0);
    for (const char *path : {win_path, menu_path, screen_path}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(in_child([path] {
                      int lock = -1;
                      return dos_lock_file(path, &lock);
                  }),
                  DOS_LOCK_VIOLATION)
            << "the library's own opens and closes keep the lock";
    }
    end_window();
    EXPECT_TRUE(swap_files_in("").empty());
    EXPECT_EQ(open_descriptors(), descriptors_before)
        << "end_window lets the locks, the held swap files and the name index go";
}

TEST_F(swap_files_test, a_program_that_crashed_leaves_no_lock) {
    // SIGKILL cannot be caught, so end_window does not run, while the kernel closes the
    // descriptors and thereby frees the locks. in_child gives -1 for a child ended by a signal.
    EXPECT_EQ(in_child([] {
                  start();
                  return ::raise(SIGKILL);
              }),
              -1);
    ASSERT_EQ(swap_files_in(""), all_three) << "a killed program cannot clean up";
    drive_c.write("WIN.DAT", "left behind");
    start();
    // The mark is gone and the file is three zeroed records, so a start resets a left-over file
    // whole.
    EXPECT_EQ(drive_c.read("WIN.DAT"), std::string(3 * SLOT_RECORD_SIZE, '\0'));
}

TEST_F(swap_files_test, read_only_swap_files_go_at_the_end_all_the_same) {
    start();
    // DOS refuses to delete a read-only file, so a plain delete in end_window would leave these
    // behind.
    for (const char *name : swap_names) {
        drive_c.make_read_only(name);
    }
    end_window();
    EXPECT_TRUE(swap_files_in("").empty());
}

// A DOS directory of exactly `length` characters below C:\, made on the host.
std::string directory_of_length(const scratch_directory &drive, size_t length) {
    std::string dos = "C:";
    std::string host;
    while (dos.size() < length) {
        const size_t room = length - dos.size() - 1;
        size_t take = std::min<size_t>(8, room);
        // For 300 the path reaches 290 characters with room for 9. Taking 8 would give 299 and
        // leave space for a lone backslash; taking 7 gives 298, and a last backslash and letter
        // make 300.
        if (room - take == 1) {
            --take; // the last component needs a backslash and a character
        }
        const std::string name(take, static_cast<char>('A' + dos.size() % 26));
        dos += "\\" + name;
        host += (host.empty() ? "" : "/") + name;
    }
    drive.make_directory(host);
    return dos;
}

std::string host_of(const std::string &dos_directory) {
    std::string host = dos_directory.substr(3);
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

// The paths hold 254 characters: a directory of up to 241 takes "\menutemp.dat".
TEST_F(swap_files_test, lie_in_the_current_directory_however_long_it_is) {
    // 79 is the longest directory home_dir takes and 241 the longest the paths take, since 241 and
    // the 13 characters of \menutemp.dat make 254.
    for (const size_t length : {79u, 92u, 200u, 241u}) {
        SCOPED_TRACE(length);
        const std::string directory = directory_of_length(drive_c, length);
        ASSERT_EQ(directory.size(), length);
        ASSERT_TRUE(platform::testing::set_current(directory));
        start();
        EXPECT_EQ(std::string(win_path), directory + "\\win.dat");
        EXPECT_EQ(std::string(menu_path), directory + "\\menutemp.dat");
        EXPECT_EQ(swap_files_in(host_of(directory)), all_three);
        EXPECT_TRUE(swap_files_in("").empty()) << "nothing in the root";
        EXPECT_EQ(std::string(home_dir), length <= 79 ? directory : "")
            << "home_dir holds 79 characters; a longer directory is left out, not cut";
        end_window();
        EXPECT_TRUE(swap_files_in(host_of(directory)).empty());
    }
}

TEST_F(swap_files_test, a_directory_too_long_for_the_paths_is_refused) {
    // 242 and 13 make 255, one more than a path holds.
    for (const size_t length : {242u, 300u}) {
        SCOPED_TRACE(length);
        const std::string directory = directory_of_length(drive_c, length);
        ASSERT_TRUE(platform::testing::set_current(directory));
        EXPECT_EXIT(start(), ::testing::ExitedWithCode(1), too_long);
        EXPECT_TRUE(swap_files_in(host_of(directory)).empty());
        EXPECT_TRUE(swap_files_in("").empty()) << "never silently elsewhere";
    }
}

} // namespace
