// What the installer tells the shell after its screen is gone, from what the runs met: the
// outcome in DOS and host paths, and where a run stopped and why.
#include "installer/deinstall_run.h"
#include "installer/installer_state.h"
#include "installer/shell_report.h"
#include "installer/unpack_run.h"
#include "platform/dos/dos_testing.h"
#include "tests/installer/run_fixture.h"
#include "tests/support/scratch_drive.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One run and the complete report expected from it. Members with a default let most cases stop at
// `said`; only the case without unzip goes on to the last one.
struct report_case {
    const char *name;
    std::string script;
    // Decides which paths the run gets: 8 leaves the header and library paths empty, so the report
    // has no second line about them.
    int16_t product;
    // 1 unpacks, 2 deinstalls; the same value tells the report which wording to use.
    int16_t action_choice;
    std::vector<std::string> present; // files on drive C: before the run
    bool interpreter = true;          // COMSPEC names the command interpreter
    // The lines said, "<C>" standing for the host directory of drive C:, "<PATH>" for an
    // empty directory that PATH names instead of the host's.
    std::vector<std::string> said;
    bool unzip_on_path = true;
};

// The lines said and product_line are globals that outlive a test, so both are reset around each
// case.
class shell_report_test : public run_fixture, public ::testing::WithParamInterface<report_case> {
  protected:
    void SetUp() override {
        run_fixture::SetUp();
        platform::testing::forget_lines_said_at_exit();
        // The script's head is not parsed in these tests, so the name in the report comes from
        // here and not from the script's second line.
        std::strcpy(product_line, "QUARVEL 1.4");
        // The one archive on the drive; a script that names NONE.ZIP therefore meets a missing
        // file.
        make_archive("MAIN.ZIP", {"MAIN.TXT"});
    }
    void TearDown() override {
        platform::testing::forget_lines_said_at_exit();
        product_line[0] = '\0';
        run_fixture::TearDown();
    }
    std::string with_host_paths(std::string line) const {
        // Loops because a line can hold the mark twice, as the archive lines do. With the drive at
        // /tmp/d, "<C>/NONE.ZIP into C:\TC = <C>/TC" becomes "/tmp/d/NONE.ZIP into C:\TC =
        // /tmp/d/TC". The search restarts at the front, so it ends only if the host path does not
        // itself contain "<C>".
        for (size_t at = line.find("<C>"); at != std::string::npos; at = line.find("<C>")) {
            line.replace(at, 3, drive_c.path());
        }
        if (const size_t at = line.find("<PATH>"); at != std::string::npos) {
            line.replace(at, 6, no_programs.path());
        }
        return line;
    }

    // Stays empty. As a member it gives the test body, which puts it in PATH, and the expected
    // text the same path.
    scratch_directory no_programs;
};

void PrintTo(const report_case &c, std::ostream *out) {
    *out << c.name;
}

// The scripts share one head, so a case differs by its sections, product value, action and
// surroundings. In the case with an escape byte, that byte is expected back as "?", so "A", 0x1b,
// "[2JB.ZIP" reads "A?[2JB.ZIP". The file that cannot be deleted is A.EXE, while B.EXE is present
// so that C:\TC exists and the error concerns the file, not the directory.
const report_case report_cases[] = {
    {"an_installation_names_its_three_directories",
     header + "###INMAIN\nMAIN.ZIP\n###END\n",
     1,
     1,
     {},
     true,
     {"QUARVEL 1.4 installed into C:\\TC = <C>/TC.",
      "Headers into C:\\TC\\INCLUDE = <C>/TC/INCLUDE, libraries into C:\\TC\\LIB = <C>/TC/LIB."}},
    {"a_product_without_compiler_paths_names_one",
     header + "###INMAIN\nMAIN.ZIP\n###END\n",
     8,
     1,
     {},
     true,
     {"QUARVEL 1.4 installed into C:\\TC = <C>/TC."}},
    {"a_missing_archive_names_it_and_the_status",
     header + "###INMAIN\nNONE.ZIP\n###END\n",
     1,
     1,
     {},
     true,
     {"QUARVEL 1.4 not completely installed into C:\\TC = <C>/TC.",
      "Archive NONE.ZIP = <C>/NONE.ZIP into C:\\TC = <C>/TC: \"unzip -o NONE.ZIP -d C:\\TC\" "
      "ended with status 9 (there is no such archive)."}},
    {"no_command_interpreter",
     header + "###INMAIN\nMAIN.ZIP\n###END\n",
     1,
     1,
     {},
     false,
     {"QUARVEL 1.4 not completely installed into C:\\TC = <C>/TC.",
      "Archive MAIN.ZIP = <C>/MAIN.ZIP into C:\\TC = <C>/TC: \"unzip -o MAIN.ZIP -d C:\\TC\" "
      "could not be started (status -1): COMSPEC is not set or names no command "
      "interpreter that starts."}},
    {"a_refused_archive_name",
     header + "###INMAIN\n-x MAIN.ZIP\n###END\n",
     1,
     1,
     {},
     true,
     {"QUARVEL 1.4 not completely installed into C:\\TC = <C>/TC.",
      "The script line \"-x MAIN.ZIP\" was refused: an archive is named by one plain file "
      "name."}},
    {"control_bytes_of_a_name_never_reach_the_terminal",
     header + "###INMAIN\nA\x1b[2JB.ZIP\n###END\n",
     1,
     1,
     {},
     true,
     {"QUARVEL 1.4 not completely installed into C:\\TC = <C>/TC.",
      "The script line \"A?[2JB.ZIP\" was refused: an archive is named by one plain file "
      "name."}},
    {"unzip_missing_from_path_is_named",
     header + "###INMAIN\nMAIN.ZIP\n###END\n",
     1,
     1,
     {},
     true,
     {"QUARVEL 1.4 not completely installed into C:\\TC = <C>/TC.",
      "Archive MAIN.ZIP = <C>/MAIN.ZIP into C:\\TC = <C>/TC: \"unzip -o MAIN.ZIP -d C:\\TC\" "
      "ended with status 1. unzip was not found on PATH (<PATH>), so the command interpreter "
      "said \"Bad command or file name\"; install unzip or add its directory to PATH."},
     false},
    {"a_script_that_names_no_archive_for_the_compiler",
     header + "###INLIBTCPP\nLIB.ZIP\n###END\n",
     1,
     1,
     {},
     true,
     {"QUARVEL 1.4 not installed: install.sys names no archive to install for the chosen "
      "compiler, so nothing was unpacked."}},
    {"a_garbage_script_names_nothing",
     header + "\x01\x02 garbage\n\xff\xfe\n",
     1,
     1,
     {},
     true,
     {"QUARVEL 1.4 not installed: install.sys names no archive to install for the chosen "
      "compiler, so nothing was unpacked."}},
    {"a_deinstallation",
     header + "###MAIN\nA.EXE\n###END\n",
     1,
     2,
     {"TC/A.EXE"},
     true,
     {"QUARVEL 1.4 removed from C:\\TC = <C>/TC.",
      "Headers removed from C:\\TC\\INCLUDE = <C>/TC/INCLUDE, libraries from C:\\TC\\LIB = "
      "<C>/TC/LIB."}},
    {"a_file_that_cannot_be_deleted",
     header + "###MAIN\nA.EXE\n###END\n",
     1,
     2,
     {"TC/B.EXE"},
     true,
     {"QUARVEL 1.4 not completely removed from C:\\TC = <C>/TC.",
      "C:\\TC\\A.EXE = <C>/TC/A.EXE could not be deleted: DOS error 2 (file not found)."}},
    {"a_listed_name_that_climbs_out",
     header + "###MAIN\n..\\A.EXE\n###END\n",
     1,
     2,
     {},
     true,
     {"QUARVEL 1.4 not completely removed from C:\\TC = <C>/TC.",
      "The script line \"..\\A.EXE\" was refused: a listed file stays inside its directory."}},
};

TEST_P(shell_report_test, says_what_the_run_did_and_where) {
    const report_case &c = GetParam();
    load_script(c.script);
    // Compiler 1 throughout, so the main path is C:\TC without BIN, and a section for the other
    // compiler does not apply.
    choose_paths(c.product, 1);
    make_files(c.present);
    if (!c.interpreter) {
        unsetenv("COMSPEC");
    }
    // Copied into a string because setenv may invalidate the pointer getenv returned. An unset
    // PATH comes back as an empty one.
    const std::string host_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Changed only now, since SetUp needed the host's PATH to find zip for MAIN.ZIP.
    if (!c.unzip_on_path) {
        setenv("PATH", no_programs.path().c_str(), 1);
    }
    const int16_t failed = c.action_choice == 1 ? unpack_run(1) : deinstall_run();
    // A script with no archive for the compiler is no failure to unpack_run, which returns 0, so
    // OUTCOME_DONE is noted; the report still has to say that nothing was installed.
    note_outcome(c.action_choice, failed ? OUTCOME_INCOMPLETE : OUTCOME_DONE);
    say_outcome();
    // Put back after the report, whose text quotes PATH, and before TearDown and later tests,
    // which need the host's programs.
    setenv("PATH", host_path.c_str(), 1);
    std::vector<std::string> expected;
    for (const std::string &line : c.said) {
        expected.push_back(with_host_paths(line));
    }
    // Compares whole lists, so an extra line, a missing one or a changed order fails as well as a
    // wrong word.
    EXPECT_EQ(platform::testing::lines_said_at_exit(), expected);
}

// Without a name generator the tests are numbered by their place in the table; the case's name
// appears through PrintTo.
INSTANTIATE_TEST_SUITE_P(runs, shell_report_test, ::testing::ValuesIn(report_cases));

// Uses the plain fixture, so the test sets and clears the globals itself. The second say_outcome
// must add nothing: the list expected below holds a single line after two calls.
TEST_F(run_fixture, a_dialog_left_unconfirmed_says_so_and_nothing_is_said_twice) {
    platform::testing::forget_lines_said_at_exit();
    std::strcpy(product_line, "QUARVEL 1.4");
    note_outcome(2, OUTCOME_NOT_CONFIRMED);
    say_outcome();
    say_outcome();
    EXPECT_EQ(
        platform::testing::lines_said_at_exit(),
        std::vector<std::string>{"QUARVEL 1.4 not removed: the deinstallation was not confirmed."});
    // Reached even when the comparison fails, because EXPECT_EQ does not leave the test.
    platform::testing::forget_lines_said_at_exit();
    product_line[0] = '\0';
}

} // namespace
