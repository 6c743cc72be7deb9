// Commands through COMSPEC: the project's own interpreter, `cls`, host programs with DOS
// paths translated, exit statuses, the cases that give -1, and lines that a shell would
// have taken apart; each the same whether the sandbox host starts the interpreter in the
// sandbox it keeps for the run or the interpreter makes a sandbox of its own.
#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/pc/abort_hook.h"
#include "tests/platform/command_fixture.h"
#include "tests/support/child_process.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A file of process `pid` in /proc; empty for a process that is gone, which may happen
// between any two reads (a stream would throw then).
std::string process_file(const std::string &pid, const char *name) {
    const int file = ::open(("/proc/" + pid + "/" + name).c_str(), O_RDONLY);
    std::string text;
    char chunk[256];
    for (ssize_t got; file >= 0 && (got = ::read(file, chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<size_t>(got));
    }
    if (file >= 0) {
        ::close(file);
    }
    return text;
}

// Whether a process has ended: gone, or a zombie nobody has reaped yet.
bool has_ended(pid_t process) {
    for (int tries = 0; tries < 200; ++tries) {
        const std::string stat = process_file(std::to_string(process), "stat");
        const size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos || stat.compare(name_end, 4, ") Z ") == 0) {
            return true;
        }
        ::usleep(10000);
    }
    return false;
}

// The process whose command line is `argv` (its words joined by spaces), or 0.
pid_t process_running(const std::string &argv) {
    DIR *processes = ::opendir("/proc");
    pid_t found = 0;
    for (dirent *entry; processes && found == 0 && (entry = ::readdir(processes));) {
        std::string line = process_file(entry->d_name, "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (line == argv + " ") {
            found = std::atoi(entry->d_name);
        }
    }
    if (processes) {
        ::closedir(processes);
    }
    return found;
}

using platform::testing::command_way;

class command_interpreter_test : public command_fixture,
                                 public ::testing::WithParamInterface<command_way> {
  protected:
    void SetUp() override {
        command_fixture::SetUp();
        platform::testing::send_commands(GetParam());
        drive_c.write("Sub/File.txt", "hello\n");
    }
    void TearDown() override {
        platform::testing::send_commands(command_way::host_when_ready);
        command_fixture::TearDown();
    }
};

TEST_P(command_interpreter_test, cls_clears_the_terminal_and_the_screen_counts_as_blank) {
    fill_screen_with_pattern();
    const outcome cls = run("cls");
    EXPECT_EQ(cls.status, 0);
    EXPECT_EQ(cls.output, "\x1b[H\x1b[2J");
    EXPECT_EQ(screen_row(1), std::string(80, ' '));
    EXPECT_EQ(screen_row(25), std::string(80, ' '));
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    EXPECT_EQ(run("CLS").output, "\x1b[H\x1b[2J");
}

TEST_P(command_interpreter_test, runs_host_programs_with_dos_paths_translated) {
    const struct {
        const char *current;
        const char *line;
    } cases[] = {
        {"C:\\", "cat C:\\SUB\\FILE.TXT"},
        {"C:\\", "cat c:\\sub\\file.txt"},
        {"C:\\", "cat sub\\file.txt"},
        {"C:\\", "cat SUB/FILE.TXT"},    // either slash, as DOS takes both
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

// Every argument that is a path in a DOS spelling is resolved inside its drive; options
// go as they are; what cannot stay inside the drives stops the command before it runs.
TEST_P(command_interpreter_test, translates_every_dos_path_inside_its_drive) {
    drive_c.write("-O", "a file named like an option");
    drive_c.write("Sub/-O", "another");
    drive_c.write("Sub/CAF\x82.ZIP", "an archive with a code page 437 letter");
    ASSERT_EQ(::symlink(capture.path().c_str(), drive_c.host("Sub/Out.lnk").c_str()), 0);
    ASSERT_TRUE(platform::testing::set_current("C:\\SUB"));
    const std::string c = drive_c.path();
    const struct {
        const char *argument;
        std::string output;   // what echo prints: the argument as the program got it
        bool refused = false; // the interpreter said why and ran nothing
    } cases[] = {
        {"..\\SUB\\FILE.TXT", c + "/Sub/File.txt"},
        {"new\\dir", c + "/Sub/NEW/DIR"},
        {"\\etc\\passwd", c + "/ETC/PASSWD"},
        {"../sub/file.txt", c + "/Sub/File.txt"},
        {"SUB/../../x", c + "/X"},
        {"../../x", c + "/X"}, // ".." stops at the drive's root
        {"..", c},
        {".", c + "/Sub"},
        {"C:\\SUB", c + "/Sub"},
        {"c:file.txt", c + "/Sub/File.txt"},
        {"file.txt", c + "/Sub/File.txt"}, // a bare word that names a file
        {"hello", "hello"},                // one that names nothing goes as it is
        {"*.H", "*.H"},
        {"-o", "-o"}, // an option, also beside a file named like it
        {"-d/x", "-d/x"},
        {"E:\\TC", "Invalid drive specification", true},
        {"e:", "Invalid drive specification", true},
        {"/etc/passwd", "Invalid switch - /etc/passwd", true}, // no host path gets through
        {"/c", "Invalid switch - /c", true},
        {"out.lnk", "Access denied", true},     // a name a link out of the drive holds
        {"out.lnk\\x", "Path not found", true}, // a link out of the drive on the way
        {"NEW\\A|B", "Path not found", true},   // no name a new file may not have
        {"FILE.TXT\\X", "Path not found", true},
        {"A\x1b]2;TITLE\x07", "Invalid parameter", true}, // C0 controls and DEL
        {"-\x7f", "Invalid parameter", true},             // also in an option
        {"/\x01", "Invalid parameter", true},             // or a switch, never quoted back
        {"caf\xc3\xa9", "caf\xc3\xa9"},                   // UTF-8 letters go as they are
        {"CAF\x82.ZIP", c + "/Sub/CAF\x82.ZIP"},          // and so do code page 437 letters
        {"NEW\\\x9b\x9c", c + "/Sub/NEW/\x9b\x9c"},       // 0x80 to 0x9F among them
        {"/\x82", "Invalid switch - /?", true},           // quoted where it is echoed
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.argument);
        const outcome echo = run(std::string("echo ") + test.argument);
        EXPECT_EQ(echo.output, test.output + "\n");
        EXPECT_EQ(echo.status, test.refused ? 1 : 0);
    }
    EXPECT_FALSE(drive_c.exists("Sub/NEW")) << "translating makes no directory";
}

TEST_P(command_interpreter_test, the_child_works_in_the_current_directory_on_the_same_drives) {
    map_drive_d();
    drive_d->write("Other.txt", "on d\n");
    EXPECT_EQ(run("cat D:\\OTHER.TXT").output, "on d\n");

    ASSERT_EQ(run("mkdir -p C:\\TC\\INCLUDE").status, 0); // missing directories: upper case
    EXPECT_TRUE(drive_c.exists("TC/INCLUDE"));
    ASSERT_TRUE(platform::testing::set_current("C:\\SUB"));
    ASSERT_EQ(run("touch new.txt").status, 0);
    EXPECT_TRUE(drive_c.exists("Sub/new.txt"));

    // A drive whose directory holds the map's separator.
    drive_c.write("a;b/Inner.txt", "inner\n");
    ASSERT_TRUE(platform::testing::map_drives("C=" + drive_c.path() + "/a;;b"));
    EXPECT_EQ(run("cat INNER.TXT").output, "inner\n");
}

// A child sees the files as the program's open streams left them: what was written is in
// the file, and what the child changes is read afresh afterwards.
TEST_P(command_interpreter_test, a_child_finds_open_files_as_the_program_left_them) {
    drive_c.write("LOG.TXT", "0123456789");
    drive_c.write("NEWLOG.TXT", "abcdefghij");
    dos_stream *out = dos_fopen("C:\\OUT.TXT", "wb");
    dos_stream *log = dos_fopen("C:\\LOG.TXT", "rb");
    ASSERT_TRUE(out && log);
    char bytes[3] = {};
    EXPECT_EQ(dos_fwrite("first", 1, 5, out), 5u);
    EXPECT_EQ(dos_fread(bytes, 1, 2, log), 2u);
    EXPECT_EQ(run("cp C:\\OUT.TXT C:\\SEEN.TXT").status, 0);
    EXPECT_EQ(run("cp C:\\NEWLOG.TXT C:\\LOG.TXT").status, 0);
    EXPECT_EQ(dos_fwrite("second", 1, 6, out), 6u);
    EXPECT_EQ(dos_fread(bytes, 1, 3, log), 3u);
    EXPECT_EQ(std::string(bytes, 3), "cde");
    EXPECT_EQ(dos_fclose(out), 0);
    EXPECT_EQ(dos_fclose(log), 0);
    EXPECT_EQ(drive_c.read("SEEN.TXT"), "first");
    EXPECT_EQ(drive_c.read("OUT.TXT"), "firstsecond");
}

TEST_P(command_interpreter_test, returns_the_exit_status_of_the_command) {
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

TEST_P(command_interpreter_test, gives_minus_one_when_no_interpreter_can_run_the_line) {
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

TEST_P(command_interpreter_test, never_hands_a_line_to_a_shell) {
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

// A signal that ends the program ends the command with its whole process group: SIGTERM,
// and SIGKILL after a short grace for one that ignores SIGTERM. The program here is a
// child of the test whose SIGTERM handler runs the abort clean-up that DOS set, as the
// terminal's does.
TEST_P(command_interpreter_test, a_signal_that_ends_the_program_ends_the_command) {
    const std::string interpreter = capture.host("slow-interpreter");
    for (const bool ignores_sigterm : {false, true}) {
        SCOPED_TRACE(ignores_sigterm ? "ignoring SIGTERM" : "ending at SIGTERM");
        // A sleep no other process has, to be found by.
        const std::string sleep =
            "sleep 30." + std::to_string(::getpid()) + (ignores_sigterm ? "1" : "0");
        capture.write("slow-interpreter", std::string("#!/bin/sh\n") +
                                              (ignores_sigterm ? "trap '' TERM\n" : "") + "exec " +
                                              sleep + "\n");
        ASSERT_EQ(::chmod(interpreter.c_str(), 0755), 0);
        ::setenv("COMSPEC", interpreter.c_str(), 1);
        const pid_t program = ::fork();
        if (program == 0) {
            ::signal(SIGTERM, [](int) {
                platform::run_abort_cleanup();
                ::_exit(9);
            });
            ::_exit(dos_run_command("wait") == 0 ? 0 : 1);
        }
        pid_t command = 0;
        for (int tries = 0; tries < 500 && command == 0; ++tries) {
            command = process_running(sleep);
            ::usleep(10000);
        }
        ASSERT_GT(command, 0) << "the command never started";
        EXPECT_EQ(::getpgid(command), command) << "the command leads a process group of its own";

        ::kill(program, SIGTERM);
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
        EXPECT_TRUE(has_ended(command)) << "the command outlived the program";
    }
}

// What a command leaves running when it ends is ended with it, and the command's end does
// not wait for it: a program that left a sleep of ten minutes behind is done at once.
TEST_P(command_interpreter_test, nothing_a_command_leaves_running_outlives_it) {
    const std::string sleep = "sleep 600." + std::to_string(::getpid());
    const std::string line = "sh -c " + std::string(sleep).replace(5, 1, "${IFS}") + "&";
    EXPECT_EQ(in_child([&] { return run(line).status; }, 60), 0) << "the command's end waited";
    bool ended = false;
    for (int tries = 0; tries < 100 && !ended; ++tries) {
        ended = process_running(sleep) == 0;
        ::usleep(10000);
    }
    EXPECT_TRUE(ended) << sleep << " outlived its command";
}

// The drives a command sees are the drives of its moment, even where the sandbox was made
// for others before.
TEST_P(command_interpreter_test, a_command_sees_the_drives_mapped_when_it_runs) {
    EXPECT_EQ(run("touch C:\\FIRST.TXT").status, 0);
    const scratch_directory other;
    ASSERT_TRUE(platform::testing::map_drives("C=" + other.path()));
    EXPECT_EQ(run("touch C:\\SECOND.TXT").status, 0);
    EXPECT_TRUE(drive_c.exists("FIRST.TXT"));
    EXPECT_TRUE(other.exists("SECOND.TXT"));
    EXPECT_FALSE(drive_c.exists("SECOND.TXT"));
}

INSTANTIATE_TEST_SUITE_P(ways, command_interpreter_test,
                         ::testing::Values(command_way::host_always,
                                           command_way::interpreter_alone),
                         [](const auto &instance) {
                             return instance.param == command_way::host_always
                                        ? "through_the_sandbox_host"
                                        : "in_the_interpreters_own_sandbox";
                         });

// A program starting up: the interpreter shares the start of every program (the drive map
// from the environment, COMSPEC), so it is started here as a user would start a program.
class program_start_test : public ::testing::Test {
  protected:
    struct outcome {
        int status;
        std::string output;
    };

    // Starts `command /c LINE` in `directory` with PATH and `settings` as its environment.
    static outcome start(const std::string &directory, const std::string &line,
                         const std::vector<std::string> &settings) {
        std::vector<std::string> environment = settings;
        environment.push_back(std::string("PATH=") + std::getenv("PATH"));
        std::vector<char *> envp;
        for (std::string &setting : environment) {
            envp.push_back(setting.data());
        }
        envp.push_back(nullptr);
        std::string program = interpreter_path();
        std::string switch_c = "/c";
        std::string command = line;
        char *argv[] = {program.data(), switch_c.data(), command.data(), nullptr};

        int output[2];
        EXPECT_EQ(::pipe(output), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
        pid_t child = 0;
        const int started =
            posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        std::string text;
        char buffer[256];
        for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<size_t>(got));
        }
        ::close(output[0]);
        int status = -1;
        if (started == 0) {
            ::waitpid(child, &status, 0);
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
    }

    scratch_directory disk;
};

TEST_F(program_start_test, drive_c_is_the_start_directory_and_comspec_the_interpreter_beside) {
    disk.make_directory("Start");
    const std::string start_directory = disk.host("Start");
    EXPECT_EQ(start(start_directory, "printenv TEXTWIN_DRIVES", {}).output,
              "C=" + start_directory + "\n");
    char interpreter[4096];
    ASSERT_NE(::realpath(interpreter_path().c_str(), interpreter), nullptr);
    EXPECT_EQ(start(start_directory, "printenv COMSPEC", {}).output,
              std::string(interpreter) + "\n");
    EXPECT_EQ(start(start_directory, "printenv COMSPEC", {"COMSPEC=/own/choice"}).output,
              "/own/choice\n");
}

TEST_F(program_start_test, starts_in_the_directory_of_the_drive_it_was_started_in) {
    disk.write("Sub/File.txt", "hello\n");
    const std::vector<std::string> map = {"TEXTWIN_DRIVES=C=" + disk.path()};
    EXPECT_EQ(start(disk.host("Sub"), "cat FILE.TXT", map).output, "hello\n");
    EXPECT_EQ(start(disk.host("Sub"), "cat ..\\SUB\\FILE.TXT", map).output, "hello\n");
}

TEST_F(program_start_test, refuses_to_start_outside_every_drive_or_with_a_bad_map) {
    disk.make_directory("Inside");
    disk.make_directory("Outside");
    const outcome outside =
        start(disk.host("Outside"), "true", {"TEXTWIN_DRIVES=C=" + disk.host("Inside")});
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(
        outside.output.find("the start directory " + disk.host("Outside") + " lies on no drive"),
        std::string::npos)
        << outside.output;

    const outcome missing =
        start(disk.path(), "true", {"TEXTWIN_DRIVES=D=" + disk.host("Nowhere")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("is no directory"), std::string::npos) << missing.output;

    const outcome twice = start(disk.path(), "true",
                                {"TEXTWIN_DRIVES=C=" + disk.path() + ";C=" + disk.host("Inside")});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.output.find("TEXTWIN_DRIVES: \"C=" + disk.host("Inside") +
                                "\": drive C: is mapped twice"),
              std::string::npos)
        << twice.output;
}

} // namespace
