/*
 * Runs the whole installer, from the drive letter typed on standard input to its last cls, against
 * a small package on a scratch drive. Refused starts end the process, so they run inside
 * EXPECT_EXIT: a child process gets the queued input and any armed allocation failure, and the
 * test then looks on the drive for swap files the child left. Runs that reach the dialog return
 * from installer_main and are called directly, so that leftover keys and heap blocks can be
 * checked. Input, keys and COMSPEC must be in place before the call.
 */
#include "installer/installer_main.h"

#include "installer/installer_state.h"
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "tests/support/scratch_drive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char *swap_names[] = {"WIN.DAT", "MENUTEMP.DAT", "SCREEN.DAT"};

// The installer started in C:\ of a scratch drive that holds a small package. There is no
// command interpreter, so "cls" does nothing (and gives -1, which start-up ignores).
class installer_start : public scratch_drive_test {
  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        ::unsetenv("COMSPEC");
        // Three head lines and the end mark, with no section between them: enough to bring up the
        // dialog, with nothing to unpack or delete.
        drive_c.write("INSTALL.SYS", "Install script\nQUARVEL 1.4\nA package\n###END\n");
    }
    void TearDown() override {
        // A failure armed for a death test is used up in the child alone and stays armed here, so
        // it is taken back before the base class cleans up.
        platform::testing::fail_allocation(0);
        scratch_drive_test::TearDown();
    }

    // Files outlive the child process of a death test, so this sees what a refused start left
    // behind.
    bool any_swap_file_left() const {
        for (const char *name : swap_names) {
            if (drive_c.exists(name)) {
                return true;
            }
        }
        return false;
    }
};

// `typed` is all of standard input; `message` is a regular expression that has to match somewhere
// in what the child writes to standard error.
struct refused_start {
    const char *name;
    const char *typed;
    const char *message;
};

// GoogleTest finds this by its name and signature and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const refused_start &c, std::ostream *out) {
    *out << c.name;
}

class refused_starts : public installer_start,
                       public ::testing::WithParamInterface<refused_start> {};

TEST_P(refused_starts, end_with_status_1_and_no_swap_file) {
    const refused_start &c = GetParam();
    platform::headless::push_stdin(c.typed);
    EXPECT_EXIT(installer_main(), ::testing::ExitedWithCode(1), c.message);
    EXPECT_FALSE(any_swap_file_left());
}

// The names become part of the test names, so they may hold letters, digits and underscores only.
// The last case types nothing but blanks and empty lines, so the input runs out and a second
// message follows the first.
INSTANTIATE_TEST_SUITE_P(
    cases, refused_starts,
    ::testing::Values(refused_start{"letter_past_g", "h\n",
                                    "Enter Destination drive: *\n *Ivalid drive !"},
                      refused_start{"digit", "1\n", "Ivalid drive !"},
                      refused_start{"input_ends_first", "  \n\n",
                                    "Ivalid drive !.*\nStandard input ended before a drive "
                                    "letter was typed\\.\n$"}),
    [](const auto &test) { return test.param.name; });

TEST_F(installer_start, each_failed_buffer_ends_with_not_enough_memory) {
    // The window library takes the first eight blocks, the installer the next six.
    for (int nth = 9; nth <= 14; ++nth) {
        platform::headless::push_stdin("c\n");
        // The count starts afresh at this call: 9 lets the library's eight blocks through and
        // fails the installer's first, 14 fails its sixth.
        platform::testing::fail_allocation(nth);
        EXPECT_EXIT(installer_main(), ::testing::ExitedWithCode(1), "Not enough memory!")
            << "allocation " << nth;
        EXPECT_FALSE(any_swap_file_left()) << "allocation " << nth;
    }
}

TEST_F(installer_start, a_script_that_cannot_be_opened_for_update_is_not_found) {
    // The file exists and has a sound head, so it is the opening for update that fails, and the
    // user sees the same message as for a missing script.
    drive_c.make_read_only("INSTALL.SYS");
    platform::headless::push_stdin("c\n");
    EXPECT_EXIT(installer_main(), ::testing::ExitedWithCode(1), "INSTALL.SYS not found!");
    EXPECT_FALSE(any_swap_file_left());
}

// The screen keeps its own text; the shell hears where the installer looked and why.
TEST_F(installer_start, a_script_not_found_names_the_directory_looked_in) {
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // `spoil`.
    const struct {
        const char *name;
        void (*spoil)(const scratch_directory &drive);
        const char *why;
    } cases[] = {
        {"missing",
         [](const scratch_directory &drive) { std::filesystem::remove(drive.host("INSTALL.SYS")); },
         "DOS error 2 \\(file not found\\)"},
        {"read_only", [](const scratch_directory &drive) { drive.make_read_only("INSTALL.SYS"); },
         "DOS error 5 \\(access denied\\)"},
    };
    for (const auto &c : cases) {
        // Written anew for each case because the first one removes the script. The read-only case
        // comes last, so this write does not meet a file that was made read only.
        drive_c.write("INSTALL.SYS", "Install script\nQUARVEL 1.4\nA package\n###END\n");
        c.spoil(drive_c);
        platform::headless::push_stdin("c\n");
        // A regular expression: the four backslashes in the source are two in the pattern and
        // match the single one of "C:\".
        const std::string said =
            std::string("INSTALL.SYS not found!.*\ninstall.sys cannot be read in C:\\\\ = ") +
            drive_c.path() + ": " + c.why +
            "\\. Start the installer in the package's directory, the one that "
            "holds install.sys, install.scr and the archives\\.\n";
        EXPECT_EXIT(installer_main(), ::testing::ExitedWithCode(1), said) << c.name;
        EXPECT_FALSE(any_swap_file_left()) << c.name;
    }
}

TEST_F(installer_start, a_declined_dialog_ends_through_the_normal_shutdown) {
    // An empty line and a blank before the letter are skipped, so this starts on drive C: just as
    // "c\n" does.
    platform::headless::push_stdin("  \n c\n");
    // A key on the main screen, install, Turbo C, the path as offered, Y, then N.
    keys("x1\r1\r\rY\rN\r");
    EXPECT_EQ(installer_main(), -1) << "the status of the final cls, here without COMSPEC";
    EXPECT_FALSE(any_swap_file_left());
    EXPECT_EQ(platform::headless::keys_left(), 0u);
    // Means something only because the run took place in this process; the blocks of a death
    // test's child are out of reach.
    EXPECT_EQ(platform::testing::allocations_outstanding(), 0);
    EXPECT_TRUE(platform::headless::cursor_visible()) << "the cursor is switched on at the end";
}

// Scripts of any length are read whole, in the blocks the library's block reads take.
class long_script : public installer_start {
  protected:
    // `body` must be empty or end in a line feed, or "###END" would be joined to its last line and
    // the script would lose its end mark.
    static std::string script(const std::string &body) {
        return "Install script\nQUARVEL 1.4\nA package\n" + body + "###END\n";
    }
    // "FILE0001.TXT" to "FILE5000.TXT", one a line.
    static std::string numbered_names(int count) {
        std::string names;
        char name[32];
        for (int n = 1; n <= count; ++n) {
            // Four digits keep each line at 13 bytes, the line feed included, up to 9999 names;
            // the deinstall test steps through the text by that width.
            std::snprintf(name, sizeof name, "FILE%04d.TXT\n", n);
            names += name;
        }
        return names;
    }
};

TEST_F(long_script, a_deinstall_of_5000_listed_files_deletes_every_one) {
    const std::string names = numbered_names(5000);
    drive_c.write("INSTALL.SYS", script("###MAIN\n" + names));
    // 5000 lines of 13 bytes are 65000, so this guards the test against a list that has become too
    // short to be a long script.
    ASSERT_GT(names.size(), 60000u);
    // Name n starts at byte 13 * (n - 1), and taking 12 bytes leaves its line feed out.
    for (size_t at = 0; at < names.size(); at += 13) {
        // Lower case on the host, as an archive unpacked them.
        std::string name = names.substr(at, 12);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        drive_c.write("TC/" + name, "x");
    }
    drive_c.write("TC/keep.txt", "not listed");
    platform::headless::push_stdin("c\n");
    keys("x2\r1\r\rY\rY\rx"); // deinstall, Turbo C, C:\TC, Y, Y, a key at the outcome
    EXPECT_EQ(installer_main(), -1);
    EXPECT_EQ(platform::headless::keys_left(), 0u);
    EXPECT_FALSE(drive_c.exists("TC/file0001.txt"));
    EXPECT_FALSE(drive_c.exists("TC/file2600.txt"));
    EXPECT_FALSE(drive_c.exists("TC/file5000.txt"));
    EXPECT_TRUE(drive_c.exists("TC/keep.txt"));
    // One entry left, keep.txt, covers the names between the three looked up above.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive_c.host("TC")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(long_script, an_archive_named_at_the_end_of_3000_lines_is_unpacked) {
    const char *bin = std::getenv("TEXTWIN_BIN");
    // An assertion, not an expectation, since building a std::string from a null pointer below
    // would be undefined.
    ASSERT_NE(bin, nullptr) << "TEXTWIN_BIN names the directory of the command interpreter";
    ::setenv("COMSPEC", (std::string(bin) + "/textwin-command").c_str(), 1);
    drive_c.write("STAGE/last.txt", "the last archive");
    // Zipped from inside STAGE, so the member is stored as "last.txt" without a directory and
    // lands directly in C:\TC.
    const std::string zip =
        "cd '" + drive_c.host("STAGE") + "' && zip -q '" + drive_c.host("LAST.ZIP") + "' last.txt";
    ASSERT_EQ(std::system(zip.c_str()), 0) << zip;
    drive_c.make_directory("TC");
    drive_c.write("INSTALL.SYS", script(numbered_names(2995) + "###INMAIN\nLAST.ZIP\n"));
    platform::headless::push_stdin("c\n");
    keys("x1\r1\r\rY\rY\rx"); // install, Turbo C, C:\TC, Y, Y, a key at the outcome
    EXPECT_EQ(installer_main(), 0) << "the final cls";
    EXPECT_EQ(drive_c.read("TC/last.txt"), "the last archive");
}

// Padding after "###END" that brings the script to `size` bytes.
std::string script_of_size(size_t size) {
    // This text is 44 bytes long and `size` must not be smaller, because the unsigned subtraction
    // below would wrap round to a huge count.
    std::string text = "Install script\nQUARVEL 1.4\nA package\n###END\n";
    text += std::string(size - text.size(), 'x');
    return text;
}

TEST_F(installer_start, a_script_past_the_bound_is_refused_never_cut) {
    drive_c.write("INSTALL.SYS", script_of_size(SCRIPT_SIZE_LIMIT + 1));
    platform::headless::push_stdin("c\n");
    EXPECT_EXIT(installer_main(), ::testing::ExitedWithCode(1),
                "INSTALL.SYS too large! \\(at most 1048576 bytes\\)");
    EXPECT_FALSE(any_swap_file_left());

    // Exactly at the bound, one byte less than the script refused above; together the two runs pin
    // down the limit from both sides.
    drive_c.write("INSTALL.SYS", script_of_size(SCRIPT_SIZE_LIMIT));
    platform::headless::push_stdin("c\n");
    keys("x1\r1\r\rY\rN\r"); // the script of the bound's size is taken: the dialog runs
    EXPECT_EQ(installer_main(), -1);
    EXPECT_EQ(platform::headless::keys_left(), 0u);
    EXPECT_FALSE(any_swap_file_left());
}

} // namespace
