#include "installer/installer_state.h"
#include "installer/shell_report.h"
#include "installer/unpack_run.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/pc/quoted_text.h"
#include "tests/installer/run_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct unpack_case {
    const char *name;
    std::string script; // line ends in line feeds; each case also runs with CR LF
    int16_t compiler;
    int16_t product;
    int16_t result;
    std::vector<std::string> unzips;   // the unzip commands run, in order
    std::vector<std::string> unpacked; // the files unzip left on drive C:
};

const unpack_case unpack_cases[] = {
    {"main_and_include",
     header + "###INMAIN\nMAIN.ZIP\n###INHEADER\nHEAD.ZIP\n###END\n",
     1,
     1,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC", "unzip -o HEAD.ZIP -d C:\\TC\\INCLUDE"},
     {"TC/MAIN.TXT", "TC/INCLUDE/HEAD.TXT"}},
    {"carriage_return_inside_a_line",
     header + "###IN\rMAIN\nMA\rIN.ZIP\n###END\n",
     1,
     1,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC"},
     {"TC/MAIN.TXT"}},
    {"keyword_with_trailing_blank", header + "###INMAIN \nMAIN.ZIP\n###END\n", 1, 1, 0, {}, {}},
    {"only_first_archive_of_a_section",
     header + "###INMAIN\nMAIN.ZIP\nEXTRA.ZIP\n###END\n",
     1,
     1,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC"},
     {"TC/MAIN.TXT"}},
    {"empty_archive_name",
     header + "###INHEADER\n\nHEAD.ZIP\n###END\n",
     1,
     1,
     1,
     {"unzip -o  -d C:\\TC\\INCLUDE"},
     {}},
    {"deinstall_keyword_keeps_the_target",
     header + "###INMAIN\n###MAIN\nMAIN.ZIP\n###END\n",
     1,
     1,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC"},
     {"TC/MAIN.TXT"}},
    {"end_as_line_one", "###END\n###INMAIN\nMAIN.ZIP\n###END\n", 1, 1, 0, {}, {}},
    {"content_before_the_first_keyword",
     header + "MAIN.ZIP\n###INHEADER\nHEAD.ZIP\n###END\n",
     1,
     1,
     0,
     {"unzip -o HEAD.ZIP -d C:\\TC\\INCLUDE"},
     {"TC/INCLUDE/HEAD.TXT"}},
    {"content_after_end",
     header + "###INHEADER\nHEAD.ZIP\n###END\n###INMAIN\nMAIN.ZIP\n",
     1,
     1,
     0,
     {"unzip -o HEAD.ZIP -d C:\\TC\\INCLUDE"},
     {"TC/INCLUDE/HEAD.TXT"}},
    {"turbo_c_library",
     header + "###INLIBTC\nLIBTC.ZIP\n###INLIBTCPP\nLIBCPP.ZIP\n###END\n",
     1,
     1,
     0,
     {"unzip -o LIBTC.ZIP -d C:\\TC\\LIB"},
     {"TC/LIB/LIBTC.TXT"}},
    {"turbo_cpp_library",
     header + "###INLIBTC\nLIBTC.ZIP\n###INLIBTCPP\nLIBCPP.ZIP\n###END\n",
     2,
     1,
     0,
     {"unzip -o LIBCPP.ZIP -d C:\\TC\\LIB"},
     {"TC/LIB/LIBCPP.TXT"}},
    {"turbo_cpp_main_path",
     header + "###INMAIN\nMAIN.ZIP\n###END\n",
     2,
     1,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC\\BIN"},
     {"TC/BIN/MAIN.TXT"}},
    {"second_of_three_fails",
     header + "###INMAIN\nMAIN.ZIP\n###INHEADER\nMISSING.ZIP\n###INLIBTC\nLIBTC.ZIP\n###END\n",
     1,
     1,
     1,
     {"unzip -o MAIN.ZIP -d C:\\TC", "unzip -o MISSING.ZIP -d C:\\TC\\INCLUDE"},
     {"TC/MAIN.TXT"}},
    // A section that does not apply to the compiler takes the target away: the archive after
    // it goes nowhere, not where the section before would have sent it.
    {"other_compilers_section_clears_the_target",
     header + "###INMAIN\n###INLIBTCPP\nLIBCPP.ZIP\n###END\n",
     1,
     1,
     0,
     {},
     {}},
    {"no_install_sections", header + "###MAIN\nMAIN.ZIP\n###END\n", 1, 1, 0, {}, {}},
    {"script_without_end",
     header + "###INMAIN\nMAIN.ZIP\n",
     1,
     1,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC"},
     {"TC/MAIN.TXT"}},
    {"last_line_without_line_feed", header + "###INMAIN\nMAIN.ZIP", 1, 1, 0, {}, {}},
    // Blanks and tabs behind a name are dropped, as DOS ignores them.
    {"trailing_blanks_and_tabs",
     header + "###INMAIN\nMAIN.ZIP \t \n###INHEADER\nHEAD.ZIP\t\n###END\n",
     1,
     1,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC", "unzip -o HEAD.ZIP -d C:\\TC\\INCLUDE"},
     {"TC/MAIN.TXT", "TC/INCLUDE/HEAD.TXT"}},
    // "###" far past the end of the line buffer still makes a keyword line, which changes
    // nothing, so the archive after it is the section's first content line.
    {"overlong_keyword_line",
     header + "###INMAIN\n" + std::string(90, 'X') + "###\nMAIN.ZIP\n###END\n",
     1,
     1,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC"},
     {"TC/MAIN.TXT"}},
    // A product without library and include paths skips their sections.
    {"main_path_only_product",
     "Disk\nTORNABE 1.1\nTools\n###INHEADER\nHEAD.ZIP\n###INLIBTC\nLIBTC.ZIP\n"
     "###INMAIN\nMAIN.ZIP\n###END\n",
     1,
     8,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC"},
     {"TC/MAIN.TXT"}},
    {"main_path_only_product_16",
     "Disk\nMISKALDO 1.2\nTools\n###INLIBTCPP\nLIBCPP.ZIP\n###INHEADER\nHEAD.ZIP\n"
     "###INMAIN\nMAIN.ZIP\n###END\n",
     1,
     16,
     0,
     {"unzip -o MAIN.ZIP -d C:\\TC"},
     {"TC/MAIN.TXT"}},
};

void PrintTo(const unpack_case &test, std::ostream *out) {
    *out << test.name;
}

class unpack_run_test : public run_fixture {
  protected:
    void SetUp() override {
        run_fixture::SetUp();
        drive_c.make_directory("TC"); // the compiler's directory; unzip makes one level only
        make_archive("MAIN.ZIP", {"MAIN.TXT"});
        make_archive("EXTRA.ZIP", {"EXTRA.TXT"});
        make_archive("LIBTC.ZIP", {"LIBTC.TXT"});
        make_archive("LIBCPP.ZIP", {"LIBCPP.TXT"});
        make_archive("HEAD.ZIP", {"HEAD.TXT"});
    }

    // What the run unpacked: the files on the drive other than the archives.
    std::set<std::string> unpacked() const {
        std::set<std::string> added;
        for (const std::string &file : files()) {
            if (!file.ends_with(".ZIP")) {
                added.insert(file);
            }
        }
        return added;
    }

    // The line the shell hears about where the run stopped.
    static std::string stop_said() {
        platform::testing::forget_lines_said_at_exit();
        note_outcome(1, OUTCOME_INCOMPLETE);
        say_outcome();
        const std::vector<std::string> said = platform::testing::lines_said_at_exit();
        platform::testing::forget_lines_said_at_exit();
        return said.size() == 2 ? said[1] : std::string();
    }

    // Runs the script and checks that the screen is as it was before.
    int16_t run(const std::string &script, int16_t compiler) {
        load_script(script);
        fill_screen_with_pattern();
        const int16_t result = unpack_run(compiler);
        EXPECT_TRUE(pattern_kept_outside(0, 0, 0, 0)) << "the screen was not put back";
        return result;
    }
};

class unpack_cases_test : public unpack_run_test,
                          public ::testing::WithParamInterface<std::tuple<unpack_case, bool>> {};

TEST_P(unpack_cases_test, unpacks_the_first_archive_of_each_section_that_applies) {
    const auto &[test, crlf] = GetParam();
    choose_paths(test.product, test.compiler);
    EXPECT_EQ(run(crlf ? with_crlf(test.script) : test.script, test.compiler), test.result);
    EXPECT_EQ(unzip_commands(), test.unzips);
    EXPECT_EQ(unpacked(), std::set<std::string>(test.unpacked.begin(), test.unpacked.end()));
}

INSTANTIATE_TEST_SUITE_P(scripts, unpack_cases_test,
                         ::testing::Combine(::testing::ValuesIn(unpack_cases), ::testing::Bool()),
                         [](const auto &instance) {
                             return std::string(std::get<0>(instance.param).name) +
                                    (std::get<1>(instance.param) ? "_crlf" : "_lf");
                         });

TEST_F(unpack_run_test, each_unzip_command_follows_a_cls) {
    EXPECT_EQ(run(header + "###INMAIN\nMAIN.ZIP\n###INHEADER\nHEAD.ZIP\n###END\n", 1), 0);
    EXPECT_EQ(commands(), (std::vector<std::string>{"cls", "unzip -o MAIN.ZIP -d C:\\TC", "cls",
                                                    "unzip -o HEAD.ZIP -d C:\\TC\\INCLUDE"}));
}

// "unzip -o " + archive + " -d " + directory fills the 80-character work line exactly with a
// directory of 59 characters; one more and the command is refused before anything runs.
TEST_F(unpack_run_test, command_of_80_characters_runs_and_one_longer_is_refused) {
    const std::string fits = make_directory_of_length(59);
    set_path(main_path, fits);
    EXPECT_EQ(run(header + "###INMAIN\nMAIN.ZIP\n###END\n", 1), 0);
    ASSERT_EQ(unzip_commands(), std::vector<std::string>{"unzip -o MAIN.ZIP -d " + fits});
    EXPECT_EQ(unzip_commands()[0].size(), 80u);
    EXPECT_EQ(unpacked().size(), 1u);

    set_path(main_path, make_directory_of_length(60));
    const size_t before = commands().size();
    EXPECT_EQ(run(header + "###INMAIN\nMAIN.ZIP\n###END\n", 1), 1);
    EXPECT_EQ(commands().size(), before) << "no command runs, not even cls";
    EXPECT_EQ(unpacked().size(), 1u);
}

TEST_F(unpack_run_test, archive_line_longer_than_the_line_buffer_is_refused) {
    make_archive(std::string(78, 'A') + ".ZIP", {"LONG.TXT"});
    EXPECT_EQ(run(header + "###INMAIN\n" + std::string(78, 'A') + ".ZIP\n###END\n", 1), 1);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(unpacked().empty());
}

// The interpreter splits the line on blanks and hands the words to unzip as they are, so
// nothing in a script's archive line is run as shell syntax. A line that would split into
// several words, or one that unzip would read as an option, is refused before anything
// runs: it could hand unzip options of the script's own.
struct hostile_archive {
    const char *name;
    const char *line;
    bool runs; // handed to the interpreter (and failing there), or refused before
};

const hostile_archive hostile_archives[] = {
    {"ampersand_and_redirection", "A.ZIP & echo pwned > HACKED", false},
    {"ampersand_without_blanks", "MAIN.ZIP&echo>HACKED", true},
    {"command_substitution", "$(echo>HACKED)", true},
    {"backquotes", "`echo>HACKED`", true},
    {"semicolon", "MAIN.ZIP;echo>HACKED", true},
    {"option_letting_members_climb_out", "-:", false},
    {"second_option_and_archive", "MAIN.ZIP -d C:\\HACKED", false},
    // unzip would echo the name, and the terminal would take the bytes as a command.
    {"terminal_title_escape", "\x1b]2;HACKED\x07.ZIP", false},
    {"delete_character", "MAIN\x7f.ZIP", false},
    // A C1 control, here the CSI in UTF-8, is refused by the interpreter.
    {"c1_control",
     "A\xc2\x9b"
     "2J.ZIP",
     true},
    // The interpreter keeps every path on the drives: a host path is a switch it refuses,
    // a link out of the drive is no archive.
    {"host_path", "/etc/HACKED.ZIP", true},
    {"link_out_of_the_drive", "OUT.ZIP", true},
};

// Control bytes shown escaped, so that the test's output cannot drive a terminal either.
void PrintTo(const hostile_archive &test, std::ostream *out) {
    for (const char c : std::string_view(test.line)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte >= 0x7f) {
            *out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
        } else {
            *out << c;
        }
    }
}

class hostile_archive_test : public unpack_run_test,
                             public ::testing::WithParamInterface<hostile_archive> {};

TEST_P(hostile_archive_test, runs_no_shell_syntax_and_no_options) {
    const hostile_archive &archive = GetParam();
    const scratch_directory outside;
    std::filesystem::copy_file(host("MAIN.ZIP"), outside.host("OUT.ZIP"));
    std::filesystem::create_symlink(outside.host("OUT.ZIP"), host("OUT.ZIP"));
    EXPECT_EQ(run(header + "###INMAIN\n" + archive.line + "\n###END\n", 1), 1);
    if (archive.runs) {
        EXPECT_EQ(unzip_commands(),
                  std::vector<std::string>{std::string("unzip -o ") + archive.line + " -d C:\\TC"});
    } else {
        EXPECT_TRUE(commands().empty());
    }
    const std::string said = stop_said();
    EXPECT_FALSE(platform::holds_terminal_control(said)) << "no control reaches the terminal";
    EXPECT_TRUE(unpacked().empty()) << "nothing was unpacked and no file was made";
    EXPECT_FALSE(std::filesystem::exists("HACKED"));
}

INSTANTIATE_TEST_SUITE_P(lines, hostile_archive_test, ::testing::ValuesIn(hostile_archives),
                         [](const auto &instance) { return std::string(instance.param.name); });

// The directory typed in the dialog is a DOS path in whatever spelling: every archive goes
// to the same place on the drive, or none goes anywhere.
TEST_F(unpack_run_test, directories_in_any_dos_spelling_stay_on_the_drive) {
    const struct {
        const char *main_path;
        std::set<std::string> made; // what the run made on the drive
    } cases[] = {
        {"../../OUT", {"OUT/MAIN.TXT", "OUT/INCLUDE", "OUT/INCLUDE/HEAD.TXT"}}, // ".." stops
        {"\\OUT", {"OUT/MAIN.TXT", "OUT/INCLUDE", "OUT/INCLUDE/HEAD.TXT"}},     // at the root
        {"/OUT", {}},   // a switch, never a host path
        {"E:\\TC", {}}, // a drive that maps nowhere
    };
    drive_c.make_directory("OUT");
    const auto entries = [this] {
        std::set<std::string> found;
        const std::filesystem::path root = drive_c.path();
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
            found.insert(entry.path().lexically_relative(root).generic_string());
        }
        return found;
    };
    const std::set<std::string> before = entries();
    for (const auto &test : cases) {
        SCOPED_TRACE(test.main_path);
        set_path(main_path, test.main_path);
        set_path(include_path, std::string(test.main_path) + "\\INCLUDE");
        EXPECT_EQ(run(header + "###INMAIN\nMAIN.ZIP\n###INHEADER\nHEAD.ZIP\n###END\n", 1),
                  test.made.empty() ? 1 : 0);
        std::set<std::string> made;
        std::ranges::set_difference(entries(), before, std::inserter(made, made.end()));
        EXPECT_EQ(made, test.made);
        std::filesystem::remove_all(host("OUT/INCLUDE"));
        std::filesystem::remove(host("OUT/MAIN.TXT"));
    }
}

// Archives and destinations that would lead unzip off the drive, beside trees that nothing may
// touch: one elsewhere ("@") and one whose path is the drive root's with a suffix ("%").
// Each archive is listed before it is unpacked; one that holds a link, or a member that
// would be written through a link off the drive, is refused before anything is written.
struct hostile_destination {
    const char *name;
    const char *script;                // the install sections, after the header
    std::vector<std::string> links;    // "PLACE=TARGET": host links made on C: beforehand
    std::vector<std::string> refusal;  // what the shell hears, in part; empty: installed
    std::vector<std::string> unpacked; // files that must be there on C: afterwards
};

const hostile_destination hostile_destinations[] = {
    {"an_archive_holding_a_link_and_one_through_it",
     "###INMAIN\nA1.ZIP\n###INMAIN\nA2.ZIP\n",
     {},
     {"\"A1.ZIP\"", "member \"EVIL\" is a link"},
     {}},
    // unzip -Z warns about bytes before the archive (status 1), and unzip still unpacks it.
    {"a_link_in_an_archive_with_a_warning",
     "###INMAIN\nJUNK.ZIP\n",
     {},
     {"\"JUNK.ZIP\"", "member \"EVIL\" is a link"},
     {}},
    {"a_member_through_a_directory_link_off_the_drive",
     "###INMAIN\nDOCS.ZIP\n",
     {"TC/DOCS=@DIR"},
     {"\"DOCS.ZIP\"", "member \"DOCS/README.TXT\" would be written through a link"},
     {}},
    {"a_link_spelt_in_another_case",
     "###INMAIN\nDOCS.ZIP\n",
     {"TC/docs=@DIR"},
     {"\"DOCS.ZIP\"", "member \"DOCS/README.TXT\""},
     {}},
    {"a_member_through_a_link_beside_the_drive_root",
     "###INMAIN\nDOCS.ZIP\n",
     {"TC/DOCS=%DIR"},
     {"\"DOCS.ZIP\"", "member \"DOCS/README.TXT\""},
     {}},
    {"a_member_on_a_dangling_link",
     "###INMAIN\nMAIN.ZIP\n",
     {"TC/MAIN.TXT=@NEW.TXT"},
     {"\"MAIN.ZIP\"", "member \"MAIN.TXT\" would be written through a link"},
     {}},
    {"a_destination_that_is_a_link_off_the_drive",
     "###INMAIN\nMAIN.ZIP\n",
     {"TC=@DIR"},
     {"\"MAIN.ZIP\"", "member \"MAIN.TXT\""},
     {}},
    {"a_link_that_stays_on_the_drive_is_unpacked_through",
     "###INMAIN\nDOCS.ZIP\n",
     {"TC/DOCS=../SHARED"},
     {},
     {"SHARED/README.TXT"}},
};

void PrintTo(const hostile_destination &test, std::ostream *out) {
    *out << test.name;
}

class hostile_tree_test : public unpack_run_test {
  protected:
    void SetUp() override {
        unpack_run_test::SetUp();
        platform::testing::forget_lines_said_at_exit();
        for (const std::string &tree : {outside.path(), beside()}) {
            std::filesystem::create_directories(tree + "/DIR");
            write_host(tree + "/DIR/README.TXT", "outside");
        }
        before = picture(outside.path()) + picture(beside());
        drive_c.make_directory("SHARED");
        make_archive("DOCS.ZIP", {"DOCS/README.TXT"});
        // A1.ZIP holds only a link EVIL to the tree outside, as "zip -y" stores it; A2.ZIP
        // holds EVIL/PWNED.TXT.
        std::filesystem::create_symlink(outside.host("DIR"), staging.host("EVIL"));
        ASSERT_EQ(std::system(("cd '" + staging.path() + "' && zip -qy '" +
                               host("A1.ZIP").string() + "' EVIL")
                                  .c_str()),
                  0);
        make_archive("A2.ZIP", {"EVIL/PWNED.TXT"});
        std::ifstream a1(host("A1.ZIP"), std::ios::binary);
        std::ofstream(host("JUNK.ZIP"), std::ios::binary) << "junk" << a1.rdbuf();
    }

    void TearDown() override {
        std::filesystem::remove_all(beside());
        platform::testing::pretend_no_landlock(false);
        platform::testing::forget_lines_said_at_exit();
        unpack_run_test::TearDown();
    }

    std::string beside() const { return drive_c.path() + "-outside"; }

    void make_links(const std::vector<std::string> &links) const {
        for (const std::string &link : links) {
            const size_t equals = link.find('=');
            const std::string place = link.substr(0, equals);
            const std::string target = link.substr(equals + 1);
            std::filesystem::remove_all(host(place));
            std::filesystem::create_symlink(target[0] == '@'   ? outside.host(target.substr(1))
                                            : target[0] == '%' ? beside() + "/" + target.substr(1)
                                                               : target,
                                            host(place));
        }
    }

    static void write_host(const std::string &path, const std::string &contents) {
        std::FILE *file = std::fopen(path.c_str(), "w");
        std::fputs(contents.c_str(), file);
        std::fclose(file);
    }

    // Every entry below `root`: a link by its target, a file by its contents.
    static std::string picture(const std::string &root) {
        std::string text;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
            text += entry.path().string();
            if (entry.is_symlink()) {
                text += " -> " + std::filesystem::read_symlink(entry.path()).string();
            } else if (entry.is_regular_file()) {
                std::FILE *file = std::fopen(entry.path().c_str(), "r");
                char contents[64] = {};
                std::fread(contents, 1, sizeof contents - 1, file);
                std::fclose(file);
                text += std::string(" ") + contents;
            }
            text += "\n";
        }
        return text;
    }

    scratch_directory outside, staging;
    std::string before;
};

class hostile_destination_test : public hostile_tree_test,
                                 public ::testing::WithParamInterface<hostile_destination> {};

TEST_P(hostile_destination_test, unpacks_nothing_off_the_drive) {
    const hostile_destination &test = GetParam();
    make_links(test.links);
    const int16_t result = run(header + test.script + "###END\n", 1);
    const std::string said = stop_said();
    if (test.refusal.empty()) {
        EXPECT_EQ(result, 0) << said;
        EXPECT_EQ(unzip_commands().size(), 1u);
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(commands().empty()) << "refused before anything ran";
        for (const std::string &part : test.refusal) {
            EXPECT_THAT(said, ::testing::HasSubstr(part));
        }
        EXPECT_FALSE(std::filesystem::is_symlink(host("TC/EVIL")));
    }
    for (const std::string &file : test.unpacked) {
        EXPECT_TRUE(exists(file)) << file;
    }
    EXPECT_EQ(picture(outside.path()) + picture(beside()), before)
        << "nothing outside the drive changed";
}

INSTANTIATE_TEST_SUITE_P(trees, hostile_destination_test, ::testing::ValuesIn(hostile_destinations),
                         [](const auto &instance) { return std::string(instance.param.name); });

// Behind the listing the kernel keeps unzip to the drives: the two archives unpacked
// without it, the second one's member is not written through the first one's link.
TEST_F(hostile_tree_test, the_kernel_stops_what_unzip_writes_through_a_link) {
    if (!dos_commands_confined()) {
        GTEST_SKIP() << "the kernel has no Landlock";
    }
    EXPECT_EQ(dos_run_command("unzip -qq -o A1.ZIP -d C:\\TC"), 0);
    ASSERT_TRUE(std::filesystem::is_symlink(host("TC/EVIL"))) << "the link came";
    EXPECT_NE(dos_run_command("unzip -qq -o A2.ZIP -d C:\\TC"), 0);
    EXPECT_EQ(picture(outside.path()) + picture(beside()), before)
        << "nothing outside the drive changed";
}

// Where the kernel cannot keep unzip to the drives, the user's shell hears so once a run,
// however many archives it unpacks; the listing still refuses the link.
TEST_F(hostile_tree_test, a_kernel_without_landlock_is_told_of_once) {
    platform::testing::pretend_no_landlock(true);
    EXPECT_EQ(run(header + "###INMAIN\nMAIN.ZIP\n###INHEADER\nHEAD.ZIP\n###END\n", 1), 0);
    EXPECT_EQ(run(header + "###INMAIN\nA1.ZIP\n###END\n", 1), 1);
    const std::vector<std::string> said = platform::testing::lines_said_at_exit();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_THAT(said[0], ::testing::HasSubstr("no Landlock"));
    EXPECT_FALSE(std::filesystem::is_symlink(host("TC/EVIL")));
}

// An archive whose listing is sound but whose data is damaged reaches unzip, which fails.
TEST_F(unpack_run_test, an_archive_that_lists_but_does_not_unpack_stops_the_run) {
    make_archive("BAD.ZIP", {"BAD.TXT"});
    // The member's data, stored as it is, is its own name: the second of the three.
    std::ifstream in(host("BAD.ZIP"), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    in.close();
    const size_t data = bytes.find("BAD.TXT", bytes.find("BAD.TXT") + 1);
    ASSERT_NE(data, std::string::npos);
    bytes[data] = 'X';
    std::ofstream(host("BAD.ZIP"), std::ios::binary) << bytes;
    EXPECT_EQ(run(header + "###INMAIN\nBAD.ZIP\n###END\n", 1), 1);
    EXPECT_EQ(unzip_commands(), std::vector<std::string>{"unzip -o BAD.ZIP -d C:\\TC"});
    EXPECT_THAT(stop_said(),
                ::testing::HasSubstr("\"unzip -o BAD.ZIP -d C:\\TC\" ended with status"));
}

} // namespace
