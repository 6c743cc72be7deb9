// Commands through COMSPEC: the project's own interpreter, `cls`, host programs with DOS
// paths translated, exit statuses, the cases that give -1, and lines that a shell would
// have taken apart.
#include "platform/dos.h"
#include "platform/dos_testing.h"
#include "tests/support/scratch_drive.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

std::string interpreter_path() {
    const char *bin = std::getenv("TEXTWIN_BIN");
    if (bin) {
        return std::string(bin) + "/command";
    }
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string directory(self, length > 0 ? static_cast<size_t>(length) : 0);
    directory = directory.substr(0, directory.rfind('/'));
    return directory + "/../bin/command";
}

class command_interpreter_test : public scratch_drive_test {
  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        if (const char *comspec = std::getenv("COMSPEC")) {
            previous_comspec = comspec;
        }
        ::setenv("COMSPEC", interpreter_path().c_str(), 1);
        drive_c.write("Sub/File.txt", "hello\n");
    }
    void TearDown() override {
        if (previous_comspec) {
            ::setenv("COMSPEC", previous_comspec->c_str(), 1);
        } else {
            ::unsetenv("COMSPEC");
        }
        scratch_drive_test::TearDown();
    }

    struct outcome {
        int status;
        std::string output; // what the command wrote to standard output and error
    };

    // Runs a command line with the child's output caught in a file.
    outcome run(const std::string &line) {
        const std::string caught = capture.host("output");
        std::fflush(stdout);
        std::fflush(stderr);
        const int saved_out = ::dup(STDOUT_FILENO);
        const int saved_err = ::dup(STDERR_FILENO);
        const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(file, STDOUT_FILENO);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
        const int status = dos_run_command(line.c_str());
        ::dup2(saved_out, STDOUT_FILENO);
        ::dup2(saved_err, STDERR_FILENO);
        ::close(saved_out);
        ::close(saved_err);
        return {status, capture.read("output")};
    }

    scratch_directory capture; // outside the drive, so that commands cannot see it
    std::optional<std::string> previous_comspec;
};

TEST_F(command_interpreter_test, cls_clears_the_terminal_and_the_screen_counts_as_blank) {
    fill_screen_with_pattern();
    const outcome cls = run("cls");
    EXPECT_EQ(cls.status, 0);
    EXPECT_EQ(cls.output, "\x1b[H\x1b[2J");
    EXPECT_EQ(screen_row(1), std::string(80, ' '));
    EXPECT_EQ(screen_row(25), std::string(80, ' '));
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    EXPECT_EQ(run("CLS").output, "\x1b[H\x1b[2J");
}

TEST_F(command_interpreter_test, runs_host_programs_with_dos_paths_translated) {
    const struct {
        const char *current;
        const char *line;
    } cases[] = {
        {"C:\\", "cat C:\\SUB\\FILE.TXT"},
        {"C:\\", "cat c:\\sub\\file.txt"},
        {"C:\\", "cat sub\\file.txt"},
        {"C:\\", "cat SUB/FILE.TXT"},    // names an existing file without regard to case
        {"C:\\", "CAT \\Sub\\File.txt"}, // a command name in upper case, as DOS allows
        {"C:\\SUB", "cat file.txt"},
        {"C:\\SUB", "cat ..\\SUB\\FILE.TXT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " > " + c.line);
        ASSERT_TRUE(platform::testing::set_current(c.current));
        const outcome cat = run(c.line);
        EXPECT_EQ(cat.status, 0);
        EXPECT_EQ(cat.output, "hello\n");
    }
}

TEST_F(command_interpreter_test, the_child_works_in_the_current_directory_on_the_same_drives) {
    map_drive_d();
    drive_d->write("Other.txt", "on d\n");
    EXPECT_EQ(run("cat D:\\OTHER.TXT").output, "on d\n");

    ASSERT_EQ(run("mkdir -p C:\\TC\\INCLUDE").status, 0); // missing directories: upper case
    EXPECT_TRUE(drive_c.exists("TC/INCLUDE"));
    ASSERT_TRUE(platform::testing::set_current("C:\\SUB"));
    ASSERT_EQ(run("touch new.txt").status, 0);
    EXPECT_TRUE(drive_c.exists("Sub/new.txt"));
}

TEST_F(command_interpreter_test, returns_the_exit_status_of_the_command) {
    const struct {
        const char *line;
        int status;
    } cases[] = {
        {"true", 0},
        {"false", 1},
        {"ls C:\\MISSING", 2},
        {"", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(c.line).status, c.status) << c.line;
    }
    const outcome unknown = run("nosuchprogram C:\\SUB");
    EXPECT_NE(unknown.status, 0);
    EXPECT_EQ(unknown.output, "Bad command or file name\n");
}

TEST_F(command_interpreter_test, gives_minus_one_when_no_interpreter_can_run_the_line) {
    const std::string longest = "echo " + std::string(118, 'x');
    ASSERT_EQ(longest.size(), 123u);
    EXPECT_EQ(run(longest).status, 0);
    EXPECT_EQ(run(longest + "x").status, -1);

    ::setenv("COMSPEC", "", 1);
    EXPECT_EQ(run("true").status, -1);
    ::unsetenv("COMSPEC");
    EXPECT_EQ(run("true").status, -1);
    ::setenv("COMSPEC", drive_c.host("NOSUCH.COM").c_str(), 1);
    EXPECT_EQ(run("true").status, -1);
}

TEST_F(command_interpreter_test, never_hands_a_line_to_a_shell) {
    const struct {
        const char *line;
        const char *output;
    } cases[] = {
        {"echo a & touch HACKED", "a & touch HACKED\n"},
        {"echo a && touch HACKED", "a && touch HACKED\n"},
        {"echo a ; touch HACKED", "a ; touch HACKED\n"},
        {"echo a;touch HACKED", "a;touch HACKED\n"},
        {"echo a | touch HACKED", "a | touch HACKED\n"},
        {"echo a > HACKED", "a > HACKED\n"},
        {"echo `touch HACKED`", "`touch HACKED`\n"},
        {"echo $(touch HACKED)", "$(touch HACKED)\n"},
        {"echo $HOME *", "$HOME *\n"},
        {"$(touch HACKED)", "Bad command or file name\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(c.line).output, c.output) << c.line;
        EXPECT_FALSE(drive_c.exists("HACKED")) << c.line;
        EXPECT_FALSE(drive_c.exists("HACKED)")) << c.line;
    }
    // The check itself can see a file the command makes.
    run("touch HACKED");
    EXPECT_TRUE(drive_c.exists("HACKED"));
}

} // namespace
