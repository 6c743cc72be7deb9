#include "installer/deinstall_run.h"
#include "installer/installer_state.h"
#include "tests/installer/run_fixture.h"
#include "utilities/file_utilities.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct deinstall_case {
    const char *name;
    std::string script; // line ends in line feeds; each case also runs with CR LF
    int16_t product;
    int16_t compiler;
    std::vector<std::string> present; // files on drive C: before the run
    int16_t result;
    std::vector<std::string> remaining;
};

const deinstall_case deinstall_cases[] = {
    {"each_section_in_its_directory",
     header + "###MAIN\nA.EXE\nSUB\\A.DAT\n###LIB\nA.LIB\n###HEADER\nA.H\n###END\n",
     1,
     1,
     {"TC/A.EXE", "TC/B.EXE", "TC/SUB/A.DAT", "TC/LIB/A.LIB", "TC/LIB/B.LIB", "TC/INCLUDE/A.H"},
     0,
     {"TC/B.EXE", "TC/LIB/B.LIB"}},
    {"names_without_regard_to_case",
     header + "###MAIN\na.exe\n###END\n",
     1,
     1,
     {"TC/A.EXE"},
     0,
     {}},
    {"trailing_blanks_and_tabs_of_names",
     header + "###MAIN\nA.EXE \t\n###LIB\nA.LIB\t\n###END\n",
     1,
     1,
     {"TC/A.EXE", "TC/LIB/A.LIB"},
     0,
     {}},
    {"name_with_a_control_byte",
     header + "###MAIN\nA.EXE\x1b\nB.EXE\n###END\n",
     1,
     1,
     {"TC/A.EXE", "TC/B.EXE"},
     1,
     {"TC/A.EXE", "TC/B.EXE"}},
    {"keyword_with_trailing_blank",
     header + "###MAIN \nA.EXE\n###END\n",
     1,
     1,
     {"TC/A.EXE"},
     0,
     {"TC/A.EXE"}},
    {"install_keyword_starts_skipping",
     header + "###MAIN\nA.EXE\n###INMAIN\nB.EXE\n###END\n",
     1,
     1,
     {"TC/A.EXE", "TC/B.EXE"},
     0,
     {"TC/B.EXE"}},
    {"end_as_line_one", "###END\n###MAIN\nA.EXE\n###END\n", 1, 1, {"TC/A.EXE"}, 0, {"TC/A.EXE"}},
    {"content_before_the_first_keyword",
     header + "A.EXE\n###MAIN\nB.EXE\n###END\n",
     1,
     1,
     {"TC/A.EXE", "TC/B.EXE"},
     0,
     {"TC/A.EXE"}},
    {"content_after_end",
     header + "###MAIN\nA.EXE\n###END\nB.EXE\n",
     1,
     1,
     {"TC/A.EXE", "TC/B.EXE"},
     0,
     {"TC/B.EXE"}},
    {"missing_file_ends_the_run",
     header + "###MAIN\nA.EXE\nMISSING.EXE\nB.EXE\n###END\n",
     1,
     1,
     {"TC/A.EXE", "TC/B.EXE"},
     1,
     {"TC/B.EXE"}},
    // An empty line names the directory itself, which is no file to delete.
    {"empty_line_names_the_directory",
     header + "###MAIN\n\nA.EXE\n###END\n",
     1,
     1,
     {"TC/A.EXE"},
     1,
     {"TC/A.EXE"}},
    {"turbo_cpp_main_path",
     header + "###MAIN\nA.EXE\n###EXTRA\nDV91.DOC\n###FILES\n###FILES2\nS2.LIB\n###END\n",
     1,
     2,
     {"TC/A.EXE", "TC/DV91.DOC", "TC/BIN/A.EXE", "TC/BIN/S2.LIB"},
     0,
     {"TC/A.EXE", "TC/DV91.DOC"}},
    {"files1_before_files_is_skipped",
     header + "###FILES1\nS1.LIB\n###FILES\n###FILES1\nS1B.LIB\n###FILES2\nS2.LIB\n###END\n",
     4,
     1,
     {"TC/S1.LIB", "TC/S1B.LIB", "TC/S2.LIB"},
     0,
     {"TC/S1.LIB", "TC/S2.LIB"}},
    {"extra_after_files_does_not_count",
     header + "###FILES\n###EXTRA\nDV91.DOC\n###FILES2\nS2.LIB\n###END\n",
     1,
     1,
     {"TC/DV91.DOC", "TC/S2.LIB"},
     0,
     {"TC/DV91.DOC"}},
    // A later "###FILES" that finds another product still installed keeps the list that an
    // earlier one chose.
    {"earlier_shared_list_stays",
     header + "###FILES\n###EXTRA\nDV91.DOC\n###FILES\n###FILES2\nS2.LIB\n###END\n",
     1,
     1,
     {"TC/DV91.DOC", "TC/S2.LIB"},
     0,
     {"TC/DV91.DOC"}},
    {"probe_in_lower_case",
     header + "###EXTRA\ndv91.doc\n###FILES\n###FILES2\nS2.LIB\n###END\n",
     1,
     1,
     {"TC/DV91.DOC", "TC/S2.LIB"},
     0,
     {"TC/DV91.DOC", "TC/S2.LIB"}},
    {"probe_with_wildcards",
     header + "###EXTRA\nPEL*.*\n###FILES\n###FILES1\nS1.LIB\n###END\n",
     1,
     1,
     {"TC/PELIM22.DOC", "TC/S1.LIB"},
     0,
     {"TC/PELIM22.DOC"}},
    // Found twice, DORVANT counts once: as a sum its value would make PELIM (4) found.
    {"same_document_twice",
     header + "###EXTRA\nDV91.DOC\nDV91.DOC\n###FILES\n###FILES1\nS1.LIB\n###END\n",
     1,
     1,
     {"TC/DV91.DOC", "TC/S1.LIB"},
     0,
     {"TC/DV91.DOC", "TC/S1.LIB"}},
    {"script_without_end", header + "###MAIN\nA.EXE\n", 1, 1, {"TC/A.EXE"}, 0, {}},
    {"last_line_without_line_feed",
     header + "###MAIN\nA.EXE\nB.EXE",
     1,
     1,
     {"TC/A.EXE", "TC/B.EXE"},
     0,
     {"TC/B.EXE"}},
    // "###" far past the end of the line buffer still makes a keyword line, an unlisted one.
    {"overlong_keyword_line",
     header + "###MAIN\n" + std::string(85, 'X') + "###\nA.EXE\n###END\n",
     1,
     1,
     {"TC/A.EXE"},
     0,
     {"TC/A.EXE"}},
    // A product without library and include paths deletes nothing there: with empty paths
    // the names would otherwise land in the root of the drive.
    {"main_path_only_product",
     "Disk\nTORNABE 1.1\nTools\n###LIB\nA.LIB\n###HEADER\nA.H\n###MAIN\nA.EXE\n###END\n",
     8,
     1,
     {"A.LIB", "A.H", "TC/A.EXE"},
     0,
     {"A.LIB", "A.H"}},
    {"main_path_only_product_16",
     "Disk\nMISKALDO 1.2\nTools\n###HEADER\nA.H\n###MAIN\nA.EXE\n###LIB\nA.LIB\n###END\n",
     16,
     1,
     {"A.LIB", "A.H", "TC/A.EXE"},
     0,
     {"A.LIB", "A.H"}},
};

void PrintTo(const deinstall_case &test, std::ostream *out) {
    *out << test.name;
}

class deinstall_cases_test
    : public run_fixture,
      public ::testing::WithParamInterface<std::tuple<deinstall_case, bool>> {};

TEST_P(deinstall_cases_test, deletes_what_the_sections_list) {
    const auto &[test, crlf] = GetParam();
    choose_paths(test.product, test.compiler);
    make_files(test.present);
    load_script(crlf ? with_crlf(test.script) : test.script);
    EXPECT_EQ(deinstall_run(), test.result);
    EXPECT_EQ(files(), std::set<std::string>(test.remaining.begin(), test.remaining.end()));
}

INSTANTIATE_TEST_SUITE_P(scripts, deinstall_cases_test,
                         ::testing::Combine(::testing::ValuesIn(deinstall_cases),
                                            ::testing::Bool()),
                         [](const auto &instance) {
                             return std::string(std::get<0>(instance.param).name) +
                                    (std::get<1>(instance.param) ? "_crlf" : "_lf");
                         });

// Which of the shared lists goes when a product is removed, by the other products whose
// documents are still installed.
enum shared_lists { NEITHER, LIST_1, LIST_2 };

struct shared_case {
    int16_t product;
    std::vector<std::string> documents;
    shared_lists deleted;
};

const shared_case shared_cases[] = {
    {1, {}, LIST_2},
    {1, {"QUARVL14.DOC"}, LIST_2},
    {1, {"DV91.DOC"}, NEITHER},
    {1, {"MISKALDO.DOC"}, NEITHER},
    {1, {"PELIM22.DOC"}, LIST_1},
    {1, {"TORNABE.DOC"}, LIST_1},
    {1, {"DV91.DOC", "PELIM22.DOC"}, NEITHER},
    {2, {}, LIST_2},
    {2, {"DV91.DOC"}, LIST_2},
    {2, {"QUARVL14.DOC"}, NEITHER},
    {2, {"MISKALDO.DOC"}, NEITHER},
    {2, {"PELIM22.DOC"}, LIST_1},
    {2, {"TORNABE.DOC", "DV91.DOC"}, LIST_1},
    {4, {}, LIST_1},
    {4, {"PELIM22.DOC"}, LIST_1},
    {4, {"QUARVL14.DOC"}, NEITHER},
    {4, {"DV91.DOC"}, NEITHER},
    {4, {"TORNABE.DOC"}, NEITHER},
    {4, {"MISKALDO.DOC"}, NEITHER},
    {8, {}, LIST_1},
    {8, {"TORNABE.DOC"}, LIST_1},
    {8, {"QUARVL14.DOC"}, NEITHER},
    {8, {"DV91.DOC"}, NEITHER},
    {8, {"PELIM22.DOC"}, NEITHER},
    {8, {"MISKALDO.DOC"}, NEITHER},
    {16, {}, LIST_2},
    {16, {"MISKALDO.DOC"}, LIST_2},
    {16, {"QUARVL14.DOC"}, NEITHER},
    {16, {"DV91.DOC"}, NEITHER},
    {16, {"PELIM22.DOC"}, LIST_1},
    {16, {"TORNABE.DOC"}, LIST_1},
    {16, {"TORNABE.DOC", "QUARVL14.DOC"}, NEITHER},
    {0, {}, NEITHER},
    {0, {"PELIM22.DOC"}, NEITHER},
};

void PrintTo(const shared_case &test, std::ostream *out) {
    *out << "product " << test.product << ", " << test.documents.size() << " documents";
}

class shared_files_test : public run_fixture, public ::testing::WithParamInterface<shared_case> {};

TEST_P(shared_files_test, go_only_when_no_product_that_needs_them_remains) {
    const shared_case &test = GetParam();
    choose_paths(test.product, 1);
    make_files({"TC/S1.LIB", "TC/S2.LIB"});
    for (const std::string &document : test.documents) {
        make_file("TC/" + document);
    }
    load_script(header +
                "###EXTRA\nQUARVL14.DOC\nDV91.DOC\nPELIM22.DOC\nTORNABE.DOC\nMISKALDO.DOC\n"
                "###FILES\n###FILES1\nS1.LIB\n###FILES2\nS2.LIB\n###END\n");
    EXPECT_EQ(deinstall_run(), 0);
    EXPECT_EQ(exists("TC/S1.LIB"), test.deleted != LIST_1);
    EXPECT_EQ(exists("TC/S2.LIB"), test.deleted != LIST_2);
}

INSTANTIATE_TEST_SUITE_P(products, shared_files_test, ::testing::ValuesIn(shared_cases),
                         [](const auto &instance) {
                             std::string name = "product_" + std::to_string(instance.param.product);
                             for (const std::string &document : instance.param.documents) {
                                 name += "_" + document.substr(0, document.find('.'));
                             }
                             return name;
                         });

// Of a pattern only the first match counts: the search reports NOTES.DOC first, which is no
// document, so removing QUARVEL deletes list 2. Counting every match would find TORNABE.DOC
// and delete list 1 instead.
TEST_F(run_fixture, probe_pattern_counts_only_its_first_match) {
    make_files({"TC/NOTES.DOC", "TC/TORNABE.DOC", "TC/S1.LIB", "TC/S2.LIB"});
    char first[13] = {};
    ASSERT_EQ(find_file(first, 1, "C:\\TC\\*.DOC"), 0);
    ASSERT_STREQ(first, "NOTES.DOC");
    load_script(header +
                "###EXTRA\n*.DOC\n###FILES\n###FILES1\nS1.LIB\n###FILES2\nS2.LIB\n###END\n");
    EXPECT_EQ(deinstall_run(), 0);
    EXPECT_TRUE(exists("TC/S1.LIB"));
    EXPECT_FALSE(exists("TC/S2.LIB"));
}

// A name that would leave its section's directory is refused as a failed deletion.
struct escaping_name {
    const char *name;
    const char *section;
    const char *line;
};

const escaping_name escaping_names[] = {
    {"parent", "###MAIN", "..\\OUT.TXT"},
    {"parent_further_down", "###MAIN", "SUB\\..\\..\\OUT.TXT"},
    {"parent_with_slashes", "###MAIN", "../OUT.TXT"},
    {"root", "###MAIN", "\\OUT.TXT"},
    {"drive", "###MAIN", "C:\\OUT.TXT"},
    {"drive_relative", "###MAIN", "C:OUT.TXT"},
    {"library_parent", "###LIB", "..\\..\\OUT.TXT"},
    {"header_parent", "###HEADER", "..\\..\\OUT.TXT"},
    {"shared_list_1", "###FILES1", "..\\OUT.TXT"},
    {"shared_list_2", "###FILES2", "..\\OUT.TXT"},
};

void PrintTo(const escaping_name &test, std::ostream *out) {
    *out << test.section << " " << test.line;
}

class escaping_name_test : public run_fixture,
                           public ::testing::WithParamInterface<escaping_name> {};

TEST_P(escaping_name_test, is_refused) {
    const escaping_name &test = GetParam();
    make_files({"OUT.TXT", "TC/SUB/X.TXT", "TC/LIB/X.LIB", "TC/INCLUDE/X.H"});
    // With no document found, removing DORVANT deletes list 2 and PELIM list 1.
    choose_paths(std::string(test.section) == "###FILES1" ? 4 : 2, 1);
    load_script(header + "###FILES\n" + test.section + "\n" + test.line + "\n###END\n");
    EXPECT_EQ(deinstall_run(), 1);
    EXPECT_TRUE(exists("OUT.TXT"));
    EXPECT_EQ(files().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(lines, escaping_name_test, ::testing::ValuesIn(escaping_names),
                         [](const auto &instance) { return std::string(instance.param.name); });

// A listed name is deleted only when the file it really names, links resolved, lies in its
// section's directory; a link is removed itself, never what it names.
TEST_F(run_fixture, deletions_through_links_stay_in_their_directory) {
    const scratch_directory outside;
    outside.write("VICTIM.TXT", "victim");
    make_files({"QUARVEL/INSTALL.SYS", "TC/REAL.H"});
    std::filesystem::create_symlink(outside.path(), host("TC/LINKDIR"));
    std::filesystem::create_symlink("..", host("TC/UPLINK"));
    std::filesystem::create_symlink("REAL.H", host("TC/ALIAS.H"));
    const struct {
        const char *line;
        int16_t result;
    } cases[] = {
        {"LINKDIR\\VICTIM.TXT", 1},
        {"UPLINK\\QUARVEL\\INSTALL.SYS", 1},
        {"ALIAS.H", 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.line);
        load_script(header + "###MAIN\n" + test.line + "\n###END\n");
        EXPECT_EQ(deinstall_run(), test.result);
    }
    EXPECT_EQ(outside.read("VICTIM.TXT"), "victim");
    EXPECT_TRUE(exists("QUARVEL/INSTALL.SYS"));
    EXPECT_FALSE(exists("TC/ALIAS.H"));
    EXPECT_TRUE(exists("TC/REAL.H"));
}

// A file the host refuses to delete, in a directory of mode 0555, stops the run with 1 and
// stays, and so does what the script lists after it. Root deletes from such a directory all
// the same, so the case needs another user.
TEST_F(run_fixture, a_file_the_host_will_not_delete_stops_the_run) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may delete from a directory of mode 0555";
    }
    make_files({"TC/KEPT/A.EXE", "TC/B.EXE"});
    std::filesystem::permissions(host("TC/KEPT"), std::filesystem::perms(0555));
    load_script(header + "###MAIN\nKEPT\\A.EXE\nB.EXE\n###END\n");
    EXPECT_EQ(deinstall_run(), 1);
    EXPECT_TRUE(exists("TC/KEPT/A.EXE"));
    EXPECT_TRUE(exists("TC/B.EXE"));
}

// The full name, directory + "\" + line, fills the 80-character work line exactly with a
// main path of 70 characters and a name of 9; a name one longer is refused, not cut.
TEST_F(run_fixture, name_of_80_characters_is_deleted_and_one_longer_refused) {
    const std::string directory = make_directory_of_length(70);
    set_path(main_path, directory);
    const std::string host_directory = directory.substr(3);
    std::string relative = host_directory;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    make_files({relative + "/ABCDE.TXT", relative + "/ABCDEF.TXT"});

    load_script(header + "###MAIN\nABCDE.TXT\n###END\n");
    EXPECT_EQ(deinstall_run(), 0);
    EXPECT_FALSE(exists(relative + "/ABCDE.TXT"));

    load_script(header + "###MAIN\nABCDEF.TXT\n###END\n");
    EXPECT_EQ(deinstall_run(), 1);
    EXPECT_TRUE(exists(relative + "/ABCDEF.TXT"));
}

// A probe whose full name is longer than 80 characters finds nothing; cut to 80, this one
// would have found DV91.DOC and kept the shared files.
TEST_F(run_fixture, probe_longer_than_80_characters_finds_nothing) {
    const std::string directory = make_directory_of_length(71);
    set_path(main_path, directory);
    std::string relative = directory.substr(3);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    make_files({relative + "/DV91.DOC", relative + "/S2.LIB"});

    load_script(header + "###EXTRA\nDV91.DOCX\n###FILES\n###FILES2\nS2.LIB\n###END\n");
    EXPECT_EQ(deinstall_run(), 0);
    EXPECT_FALSE(exists(relative + "/S2.LIB"));
}

} // namespace
