// DOS never reaches outside its drives: hostile trees of host links on real files, and
// what opening, creating, deleting, searching and the interpreter's translation make of
// them, with nothing outside the drive changed; and the names DOS lets a new file have.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_testing.h"
#include "tests/platform/command_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/refused_call.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every entry below `root` with what it holds: a file's contents, a link's target.
std::string snapshot(const std::string &root) {
    std::string picture;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        picture += entry.path().string() + " ";
        if (entry.is_symlink()) {
            picture += "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream file(entry.path(), std::ios::binary);
            picture += std::string(std::istreambuf_iterator<char>(file), {});
        }
        picture += "\n";
    }
    return picture;
}

// A host link on drive C:; a target that starts with "@" lies in the tree outside, one that
// starts with "%" in the tree beside the drive, whose path is the drive root's with a
// suffix ("/tmp/drive" and "/tmp/drive-outside").
struct hostile_tree {
    const char *name;
    const char *link;
    const char *target;
    const char *dos_path; // the path through the link
    int open_error;       // "rb"; 0 reads `contents`
    const char *contents;
    int create_error; // dos_create and a "wb" stream alike
    int delete_error;
    const char *directory; // the path's directory, for a deletion confined to it
    int delete_inside_error;
    const char *search; // with directories, and the names found or "error N"
    std::vector<std::string> found;
    const char *argument; // how the interpreter hands the path on: a host path below C:
    bool refused;         // or the interpreter's refusal
    bool real_file_kept;  // C:\REAL.TXT keeps its contents whatever the path's operations do
};

const hostile_tree hostile_trees[] = {
    {
        .name = "swap_file_name_linking_outside",
        .link = "WIN.DAT",
        .target = "@VICTIM.TXT",
        .dos_path = "C:\\WIN.DAT",
        .open_error = DOS_FILE_NOT_FOUND,
        .contents = "",
        .create_error = DOS_ACCESS_DENIED,
        .delete_error = DOS_FILE_NOT_FOUND,
        .directory = "C:\\",
        .delete_inside_error = DOS_FILE_NOT_FOUND,
        .search = "C:\\*.DAT",
        .found = {"error 18"},
        .argument = "Access denied",
        .refused = true,
        .real_file_kept = true,
    },
    {
        .name = "directory_linking_outside",
        .link = "LINKDIR",
        .target = "@DIR",
        .dos_path = "C:\\LINKDIR\\X.TXT",
        .open_error = DOS_PATH_NOT_FOUND,
        .contents = "",
        .create_error = DOS_PATH_NOT_FOUND,
        .delete_error = DOS_PATH_NOT_FOUND,
        .directory = "C:\\LINKDIR",
        .delete_inside_error = DOS_PATH_NOT_FOUND,
        .search = "C:\\LINKDIR\\*.*",
        .found = {"error 3"},
        .argument = "Path not found",
        .refused = true,
        .real_file_kept = true,
    },
    {
        .name = "link_up",
        .link = "SUB/UPLINK",
        .target = "..",
        .dos_path = "C:\\SUB\\UPLINK\\REAL.TXT",
        .open_error = 0,
        .contents = "real",
        .create_error = 0,
        .delete_error = 0,
        .directory = "C:\\SUB",
        .delete_inside_error = DOS_FILE_NOT_FOUND,
        .search = "C:\\SUB\\*.*",
        .found = {"INNER.TXT", "UPLINK"},
        .argument = "REAL.TXT",
        .refused = false,
        .real_file_kept = false,
    },
    {
        .name = "link_that_stays_inside",
        .link = "INLINK.TXT",
        .target = "REAL.TXT",
        .dos_path = "C:\\INLINK.TXT",
        .open_error = 0,
        .contents = "real",
        .create_error = 0,
        .delete_error = 0,
        .directory = "C:\\",
        .delete_inside_error = 0,
        .search = "C:\\IN*.*",
        .found = {"INLINK.TXT"},
        .argument = "INLINK.TXT",
        .refused = false,
        .real_file_kept = true,
    },
    {
        .name = "link_out_of_its_directory",
        .link = "SUB/OUT.TXT",
        .target = "../REAL.TXT",
        .dos_path = "C:\\SUB\\OUT.TXT",
        .open_error = 0,
        .contents = "real",
        .create_error = 0,
        .delete_error = 0,
        .directory = "C:\\SUB",
        .delete_inside_error = DOS_FILE_NOT_FOUND,
        .search = "C:\\SUB\\*.*",
        .found = {"INNER.TXT", "OUT.TXT"},
        .argument = "SUB/OUT.TXT",
        .refused = false,
        .real_file_kept = true,
    },
    {
        .name = "dangling_link",
        .link = "DANGLING.TXT",
        .target = "@NOPE.TXT",
        .dos_path = "C:\\DANGLING.TXT",
        .open_error = DOS_FILE_NOT_FOUND,
        .contents = "",
        .create_error = DOS_ACCESS_DENIED,
        .delete_error = DOS_FILE_NOT_FOUND,
        .directory = "C:\\",
        .delete_inside_error = DOS_FILE_NOT_FOUND,
        .search = "C:\\DANG*.*",
        .found = {"error 18"},
        .argument = "Access denied",
        .refused = true,
        .real_file_kept = true,
    },
    // The tree beside the drive: its path begins with the drive root's.
    {
        .name = "file_link_beside_the_root",
        .link = "WIN.DAT",
        .target = "%VICTIM.TXT",
        .dos_path = "C:\\WIN.DAT",
        .open_error = DOS_FILE_NOT_FOUND,
        .contents = "",
        .create_error = DOS_ACCESS_DENIED,
        .delete_error = DOS_FILE_NOT_FOUND,
        .directory = "C:\\",
        .delete_inside_error = DOS_FILE_NOT_FOUND,
        .search = "C:\\*.DAT",
        .found = {"error 18"},
        .argument = "Access denied",
        .refused = true,
        .real_file_kept = true,
    },
    {
        .name = "directory_link_beside_the_root",
        .link = "LINKDIR",
        .target = "%DIR",
        .dos_path = "C:\\LINKDIR\\X.TXT",
        .open_error = DOS_PATH_NOT_FOUND,
        .contents = "",
        .create_error = DOS_PATH_NOT_FOUND,
        .delete_error = DOS_PATH_NOT_FOUND,
        .directory = "C:\\LINKDIR",
        .delete_inside_error = DOS_PATH_NOT_FOUND,
        .search = "C:\\LINKDIR\\*.*",
        .found = {"error 3"},
        .argument = "Path not found",
        .refused = true,
        .real_file_kept = true,
    },
    {
        .name = "new_file_in_a_directory_link_beside_the_root",
        .link = "NEWDIR",
        .target = "%DIR",
        .dos_path = "C:\\NEWDIR\\NEW.TXT",
        .open_error = DOS_PATH_NOT_FOUND,
        .contents = "",
        .create_error = DOS_PATH_NOT_FOUND,
        .delete_error = DOS_PATH_NOT_FOUND,
        .directory = "C:\\NEWDIR",
        .delete_inside_error = DOS_PATH_NOT_FOUND,
        .search = "C:\\NEWDIR\\NEW*.*",
        .found = {"error 3"},
        .argument = "Path not found",
        .refused = true,
        .real_file_kept = true,
    },
};

void PrintTo(const hostile_tree &tree, std::ostream *out) {
    *out << tree.link << " -> " << tree.target;
}

class hostile_tree_test : public command_fixture,
                          public ::testing::WithParamInterface<hostile_tree> {
  protected:
    void SetUp() override {
        command_fixture::SetUp();
        for (const std::string &tree : {outside.path(), beside()}) {
            fs::create_directories(tree + "/DIR");
            std::ofstream(tree + "/VICTIM.TXT") << "victim";
            std::ofstream(tree + "/DIR/X.TXT") << "x";
        }
        before = snapshot(outside.path()) + snapshot(beside());
    }

    void TearDown() override {
        fs::remove_all(beside());
        command_fixture::TearDown();
    }

    std::string beside() const { return drive_c.path() + "-outside"; }

    // Drive C: afresh: REAL.TXT, SUB\INNER.TXT and the case's link.
    void plant() const {
        for (const auto &entry : fs::directory_iterator(drive_c.path())) {
            fs::remove_all(entry.path());
        }
        drive_c.write("REAL.TXT", "real");
        drive_c.write("SUB/INNER.TXT", "inner");
        const hostile_tree &tree = GetParam();
        const std::string target = tree.target[0] == '@'   ? outside.host(tree.target + 1)
                                   : tree.target[0] == '%' ? beside() + "/" + (tree.target + 1)
                                                           : std::string(tree.target);
        fs::create_symlink(target, drive_c.host(tree.link));
    }

    static std::vector<std::string> found(const char *pattern) {
        dos_find record{};
        int result = dos_find_first(pattern, DOS_ATTR_DIRECTORY, &record);
        if (result != 0) {
            return {"error " + std::to_string(result)};
        }
        std::vector<std::string> names;
        for (; result == 0; result = dos_find_next(&record)) {
            names.emplace_back(record.name);
        }
        return names;
    }

    void expect_real_file_kept() const {
        if (GetParam().real_file_kept) {
            EXPECT_EQ(drive_c.read("REAL.TXT"), "real");
        }
    }

    scratch_directory outside;
    std::string before;
};

TEST_P(hostile_tree_test, leads_nowhere_outside_the_drive) {
    const hostile_tree &tree = GetParam();

    plant();
    dos_stream *stream = dos_fopen(tree.dos_path, "rb");
    EXPECT_EQ(stream ? 0 : dos_last_error(), tree.open_error);
    if (stream) {
        char contents[16] = {};
        dos_fread(contents, 1, sizeof contents - 1, stream);
        EXPECT_STREQ(contents, tree.contents);
        dos_fclose(stream);
    }

    plant();
    EXPECT_EQ(dos_create(tree.dos_path, 0), tree.create_error) << "create";
    expect_real_file_kept();
    plant();
    stream = dos_fopen(tree.dos_path, "wb");
    EXPECT_EQ(stream ? 0 : dos_last_error(), tree.create_error) << "wb";
    if (stream) {
        EXPECT_EQ(dos_fwrite("new", 3, 1, stream), 1u);
        dos_fclose(stream);
    }
    expect_real_file_kept();

    plant();
    EXPECT_EQ(dos_delete(tree.dos_path), tree.delete_error) << "delete";
    expect_real_file_kept();
    if (tree.delete_error == 0 && tree.real_file_kept) {
        EXPECT_FALSE(drive_c.exists(tree.link)) << "the link itself is removed";
    }
    plant();
    EXPECT_EQ(dos_delete_inside(tree.dos_path, tree.directory), tree.delete_inside_error)
        << "delete inside " << tree.directory;
    expect_real_file_kept();

    plant();
    EXPECT_EQ(found(tree.search), tree.found);
    const outcome echo = run(std::string("echo ") + tree.dos_path);
    EXPECT_EQ(echo.output,
              (tree.refused ? std::string(tree.argument) : drive_c.host(tree.argument)) + "\n");
    EXPECT_EQ(echo.status, tree.refused ? 1 : 0);

    EXPECT_EQ(snapshot(outside.path()) + snapshot(beside()), before)
        << "nothing outside the drive changed";
}

INSTANTIATE_TEST_SUITE_P(links, hostile_tree_test, ::testing::ValuesIn(hostile_trees),
                         [](const auto &instance) { return std::string(instance.param.name); });

// A racing process swaps C:\DIR between a directory of the drive and a link to a directory
// outside it, as fast as it can for a second, while the program reads, searches, updates,
// creates, deletes and marks files through it: whatever each call finds, none reaches outside. So
// with openat2 and with the walk of kernels that lack it.
class racing_link_test : public scratch_drive_test, public ::testing::WithParamInterface<bool> {
    void TearDown() override {
        platform::testing::walk_without_openat2(false);
        scratch_drive_test::TearDown();
    }
};

TEST_P(racing_link_test, a_link_swapped_in_on_the_way_leads_nowhere) {
    platform::testing::walk_without_openat2(GetParam());
    const scratch_directory outside;
    for (const char *name : {"DIR/READ.TXT", "DIR/F.TXT", "DIR/GONE.TXT"}) {
        outside.write(name, "outside");
    }
    const std::string picture = snapshot(outside.path());
    const auto mode = [&] { return fs::status(outside.host("DIR/F.TXT")).permissions(); };
    const fs::perms outside_mode = mode();
    drive_c.write("DIR/READ.TXT", "inside!");
    drive_c.write("DIR/F.TXT", "inside!");
    fs::create_symlink(outside.host("DIR"), drive_c.host("SPARE"));

    std::atomic<bool> racing = true;
    std::thread racer([&] {
        const std::string dir = drive_c.host("DIR");
        const std::string spare = drive_c.host("SPARE");
        while (racing) {
            ::renameat2(AT_FDCWD, dir.c_str(), AT_FDCWD, spare.c_str(), RENAME_EXCHANGE);
        }
    });
    int outside_reads = 0;
    int calls = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
        if (dos_stream *in = dos_fopen("C:\\DIR\\READ.TXT", "rb")) {
            char text[8] = {};
            dos_fread(text, 1, 7, in);
            dos_fclose(in);
            outside_reads += std::string(text) == "outside";
        }
        if (dos_stream *update = dos_fopen("C:\\DIR\\F.TXT", "r+b")) {
            dos_fwrite("inside!", 7, 1, update);
            dos_fclose(update);
        }
        dos_find found{};
        outside_reads += dos_find_first("C:\\DIR\\GONE.TXT", 0, &found) == 0;
        dos_create("C:\\DIR\\NEW.TXT", 0);
        dos_delete("C:\\DIR\\NEW.TXT");
        dos_delete("C:\\DIR\\GONE.TXT");
        dos_set_attributes("C:\\DIR\\F.TXT", DOS_ATTR_READ_ONLY);
        dos_set_attributes("C:\\DIR\\F.TXT", 0);
        ++calls;
    }
    racing = false;
    racer.join();
    EXPECT_EQ(outside_reads, 0) << "of " << calls << " rounds";
    EXPECT_EQ(snapshot(outside.path()), picture) << "nothing outside was written or deleted";
    EXPECT_EQ(mode(), outside_mode) << "nor marked read-only";
}

INSTANTIATE_TEST_SUITE_P(opens, racing_link_test, ::testing::Bool(), [](const auto &instance) {
    return instance.param ? "walking_without_openat2" : "with_openat2";
});

// The programs that commands run change nothing beneath the drives, whatever they are told,
// in the sandbox with namespaces and where the kernel refuses them (Landlock then keeps
// the files alone), the sandbox the host keeps for the run or the interpreter's own: a
// shell, or Python for the calls no shell makes, handed a host path in its environment,
// tries each way of changing the file system there.
class confined_command_test
    : public command_fixture,
      public ::testing::WithParamInterface<std::tuple<bool, platform::testing::command_way>> {};

TEST_P(confined_command_test, changes_only_what_lies_beneath_the_drives) {
    if (!dos_commands_confined()) {
        GTEST_SKIP() << "the kernel has no Landlock";
    }
    const scratch_directory outside;
    outside.write("VICTIM.TXT", "victim");
    outside.write("DIR/X.TXT", "x");
    drive_c.write("OLD.TXT", "old");
    drive_c.write("T.PY", "import os, socket, sys\n"
                          "t = os.environ['T']\n"
                          "if sys.argv[1] == 'socket': socket.socket(socket.AF_UNIX).bind(t)\n"
                          "if sys.argv[1] == 'truncate': os.truncate(t, 0)\n"
                          "if sys.argv[1] == 'open_trunc': os.open(t, os.O_RDONLY | os.O_TRUNC)\n");
    const struct {
        const char *line; // $T the host path below
        std::string target;
        bool allowed;
        bool needs_namespaces = false; // without them, no Unix socket is made at all
    } cases[] = {
        {"sh -c echo>$T", outside.host("VICTIM.TXT"), false}, // truncating and writing
        {"sh -c echo>>$T", outside.host("VICTIM.TXT"), false},
        {"sh -c echo>$T", outside.host("NEW.TXT"), false},
        {"sh -c rm${IFS}$T", outside.host("VICTIM.TXT"), false},
        {"sh -c rmdir${IFS}$T", outside.host("EMPTY"), false},
        {"sh -c mkdir${IFS}$T", outside.host("NEWDIR"), false},
        {"sh -c ln${IFS}-s${IFS}x${IFS}$T", outside.host("LINK"), false},
        {"sh -c mv${IFS}$T${IFS}$T.MOVED", outside.host("VICTIM.TXT"), false},
        {"sh -c mkfifo${IFS}$T", outside.host("FIFO"), false},
        {"python3 T.PY socket", outside.host("SOCKET"), false},
        {"python3 T.PY truncate", outside.host("VICTIM.TXT"), false},
        {"python3 T.PY open_trunc", outside.host("VICTIM.TXT"), false},
        {"sh -c echo>$T", drive_c.host("NEW.TXT"), true},
        {"sh -c echo>$T", drive_c.host("OLD.TXT"), true},
        {"sh -c mv${IFS}$T${IFS}$T.MOVED", drive_c.host("OLD.TXT"), true},
        {"sh -c mkdir${IFS}$T", drive_c.host("NEWDIR"), true},
        {"python3 T.PY socket", drive_c.host("SOCKET"), true, true},
        {"python3 T.PY truncate", drive_c.host("NEW.TXT"), true},
        {"sh -c echo>$T", "/dev/null", true},
    };
    fs::create_directory(outside.host("EMPTY"));
    const std::string with_empty = snapshot(outside.path());
    ::setenv("PATH", "/usr/bin:/bin", 1); // the system's Python, not a user's shim
    // Where namespaces are refused, the table runs in a child under a filter that refuses
    // them, and tells of each row that went wrong.
    const auto [with_namespaces, way] = GetParam();
    const int wrong = in_child(
        [&] {
            if (!with_namespaces && !refuse_call(SYS_unshare, EPERM)) {
                return 255;
            }
            platform::testing::send_commands(way);
            int wrong_rows = 0;
            for (const auto &test : cases) {
                ::setenv("T", test.target.c_str(), 1);
                const outcome command = run(test.line);
                const bool changed = snapshot(outside.path()) != with_empty;
                const bool allowed = test.allowed && (with_namespaces || !test.needs_namespaces);
                if ((command.status == 0) != allowed || changed) {
                    std::fprintf(stderr, "%s with T=%s: status %d%s\n%s", test.line,
                                 test.target.c_str(), command.status,
                                 changed ? ", something outside changed" : "",
                                 command.output.c_str());
                    ++wrong_rows;
                }
            }
            return wrong_rows;
        },
        60);
    EXPECT_EQ(wrong, 0) << "rows wrong (standard error names them)";
    EXPECT_TRUE(drive_c.exists("NEW.TXT"));
    EXPECT_TRUE(drive_c.exists("OLD.TXT.MOVED"));
}

// The sandbox each row runs in, as the test's name says it.
std::string sandbox_name(const ::testing::TestParamInfo<confined_command_test::ParamType> &row) {
    const bool with_namespaces = std::get<0>(row.param);
    const bool through_host = std::get<1>(row.param) == platform::testing::command_way::host_always;
    return std::string(with_namespaces ? "with_namespaces" : "where_they_are_refused") +
           (through_host ? "_through_the_sandbox_host" : "_in_the_interpreters_own");
}

INSTANTIATE_TEST_SUITE_P(
    sandboxes, confined_command_test,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(platform::testing::command_way::host_always,
                                         platform::testing::command_way::interpreter_alone)),
    sandbox_name);

// Where a system-call filter answers openat2 with EPERM, as container profiles do, the DOS
// services walk instead: files are made, written, read, found and deleted as ever.
TEST_F(scratch_drive_test, files_work_where_a_filter_refuses_openat2) {
    drive_c.write("DIR/OLD.TXT", "old");
    EXPECT_EQ(in_child([] {
                  if (!refuse_call(SYS_openat2, EPERM)) {
                      return 255;
                  }
                  dos_stream *out = dos_fopen("C:\\DIR\\NEW.TXT", "wb");
                  if (!out || dos_fwrite("written", 7, 1, out) != 1 || dos_fclose(out) != 0) {
                      return 1;
                  }
                  char text[8] = {};
                  dos_stream *in = dos_fopen("C:\\DIR\\OLD.TXT", "rb");
                  if (!in || dos_fread(text, 1, 7, in) != 3 || std::string(text) != "old") {
                      return 2;
                  }
                  dos_fclose(in);
                  dos_find found{};
                  if (dos_find_first("C:\\DIR\\NEW.*", 0, &found) != 0) {
                      return 3;
                  }
                  return dos_delete("C:\\DIR\\OLD.TXT") == 0 ? 0 : 4;
              }),
              0);
    EXPECT_EQ(drive_c.read("DIR/NEW.TXT"), "written");
    EXPECT_FALSE(drive_c.exists("DIR/OLD.TXT"));
}

// A drive that holds the whole host or the user's home gives the commands all of it: each
// program says so at its start, unless the user has silenced it.
TEST_F(scratch_drive_test, a_drive_holding_the_host_or_the_home_is_warned_of) {
    fs::create_directories(drive_c.host("SUB/USER"));
    const std::string c = drive_c.path();
    const struct {
        std::string drives;
        std::string home;
        const char *setting; // TEXTWIN_DRIVE_WARNING, or none
        std::string warning; // empty: none
    } cases[] = {
        {"C=/", c, nullptr, "drive C: maps to /, the whole host"},
        {"C=" + c, c, nullptr, "drive C: maps to " + c + ", which holds your home directory"},
        {"D=" + c, c + "/SUB/USER", nullptr, "drive D: maps to " + c + ", which holds your home"},
        {"C=" + c + "/SUB", c, nullptr, ""}, // a drive inside the home is no more than it
        {"C=" + c, c + "-beside", nullptr, ""},
        {"C=/", c, "off", ""},
    };
    const char *home = std::getenv("HOME");
    const std::string saved_home = home ? home : "";
    for (const auto &test : cases) {
        SCOPED_TRACE(test.drives + " with HOME=" + test.home);
        ASSERT_TRUE(platform::testing::map_drives(test.drives));
        ::setenv("HOME", test.home.c_str(), 1);
        if (test.setting) {
            ::setenv("TEXTWIN_DRIVE_WARNING", test.setting, 1);
        }
        ::testing::internal::CaptureStderr();
        platform::dos::warn_of_wide_drives();
        const std::string said = ::testing::internal::GetCapturedStderr();
        ::unsetenv("TEXTWIN_DRIVE_WARNING");
        if (test.warning.empty()) {
            EXPECT_EQ(said, "");
        } else {
            EXPECT_THAT(said, ::testing::HasSubstr(test.warning));
            EXPECT_THAT(said, ::testing::HasSubstr("TEXTWIN_DRIVE_WARNING=off silences"));
        }
    }
    ::setenv("HOME", saved_home.c_str(), 1);
}

using dos_names_test = scratch_drive_test;

// A new file's name is one DOS allows; names the host holds already stay usable.
TEST_F(dos_names_test, new_files_get_only_names_dos_allows) {
    for (const char *name : {"A*B.TXT", "Q?.TXT", "A|B", "A\"B", "A[B", "A]B", "SUB\\A:B", "A<B",
                             "A>B", "A+B", "A=B", "A;B", "A,B",
                             "A\x01"
                             "B",
                             "A\x7f"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dos_create(name, 0), DOS_PATH_NOT_FOUND);
        EXPECT_EQ(dos_fopen(name, "wb"), nullptr);
        EXPECT_EQ(dos_last_error(), DOS_PATH_NOT_FOUND);
    }
    EXPECT_TRUE(fs::is_empty(drive_c.path()));

    drive_c.write("a+b.txt", "host's own");
    dos_stream *stream = dos_fopen("A+B.TXT", "r+b");
    ASSERT_NE(stream, nullptr);
    dos_fclose(stream);
    EXPECT_EQ(dos_create("A+B.TXT", 0), 0) << "an existing name is no new name";
    EXPECT_EQ(dos_delete("A+B.TXT"), 0);
    // A control byte never names anything, not even a file the host holds.
    drive_c.write("esc\x1b.txt", "");
    EXPECT_EQ(dos_exists("ESC\x1b.TXT"), 0);
    EXPECT_EQ(dos_last_error(), DOS_PATH_NOT_FOUND);
}

} // namespace
