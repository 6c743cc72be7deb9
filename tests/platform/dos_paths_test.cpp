// DOS paths on the host: resolution without regard to case, and the directory search.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_testing.h"
#include "tests/support/scratch_drive.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using platform::dos::resolve;

// Checks two things over real files in a scratch directory mapped as C:, how a DOS path becomes a
// host path and which names a directory search reports. Each of the two fixtures adds its own
// small tree after the base class has set up, and the tests compare what resolve or the dos_find
// calls give with the names on the host. The current directory and the drive map belong to the
// process, not to a call, so a test sets them before it resolves anything that depends on them.
class dos_paths_test : public scratch_drive_test {
  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        drive_c.write("Docs/ReadMe.txt", "read me");
        drive_c.write("Docs/Sub/deep.txt", "deep");
        drive_c.write("upper.TXT", "upper");
        // These are two files only where the host file system tells case apart. Elsewhere the
        // second write would land in the first file, and the cases about names that differ only in
        // case would fail.
        drive_c.write("dup.txt", "lower");
        drive_c.write("DUP.TXT", "upper");
    }

    // The host path relative to drive C:, "" for its root.
    std::string on_c(const platform::dos::host_path &path) const {
        const std::string &root = drive_c.path();
        // The 1 skips the slash after the root: with the root /tmp/x, the path /tmp/x/Docs gives
        // "Docs". The path must lie beneath the root, because substr throws when the path is
        // shorter than the part it skips.
        return path.path == root ? "" : path.path.substr(root.size() + 1);
    }
};

// The host name and the exists flag are compared only in rows whose error is 0; in the others they
// are mere fillers.
struct resolution_case {
    const char *current;
    const char *dos_path;
    int error;
    const char *host; // relative to drive C:
    bool exists;
};

TEST_F(dos_paths_test, resolves_without_regard_to_case_one_component_at_a_time) {
    // The rows cover relative paths as well: a ".." at the root stays there, and a drive letter
    // without a backslash starts from the current directory, so "C:SUB\DEEP.TXT" in C:\DOCS means
    // Docs/Sub/deep.txt. "Dup.Txt" has no exact match, and DUP.TXT wins over dup.txt because "D"
    // (68) sorts before "d" (100).
    const resolution_case cases[] = {
        {"C:\\", "C:\\DOCS\\README.TXT", 0, "Docs/ReadMe.txt", true},
        {"C:\\", "c:\\docs\\readme.txt", 0, "Docs/ReadMe.txt", true},
        {"C:\\", "\\Docs\\ReadMe.txt", 0, "Docs/ReadMe.txt", true},
        {"C:\\", "docs/readme.txt", 0, "Docs/ReadMe.txt", true},
        {"C:\\", "docs\\..\\DOCS\\.\\sub\\DEEP.TXT", 0, "Docs/Sub/deep.txt", true},
        {"C:\\", "..\\..\\docs\\readme.txt", 0, "Docs/ReadMe.txt", true},
        {"C:\\", "C:", 0, "", true},
        {"C:\\", "C:\\", 0, "", true},
        {"C:\\", "C:\\DOCS\\", 0, "Docs", true},
        {"C:\\DOCS", "README.TXT", 0, "Docs/ReadMe.txt", true},
        {"C:\\DOCS", "..\\UPPER.TXT", 0, "upper.TXT", true},
        {"C:\\DOCS", "C:SUB\\DEEP.TXT", 0, "Docs/Sub/deep.txt", true},
        {"C:\\DOCS\\SUB", "\\upper.txt", 0, "upper.TXT", true},
        // The exact name first; otherwise the first in byte order of those that match.
        {"C:\\", "dup.txt", 0, "dup.txt", true},
        {"C:\\", "DUP.TXT", 0, "DUP.TXT", true},
        {"C:\\", "Dup.Txt", 0, "DUP.TXT", true},
        // New files get upper-case names.
        {"C:\\", "C:\\docs\\new.txt", 0, "Docs/NEW.TXT", false},
        {"C:\\DOCS", "new.txt", 0, "Docs/NEW.TXT", false},
        // A missing directory on the way, or a file taken for one.
        {"C:\\", "C:\\MISSING\\FILE.TXT", DOS_PATH_NOT_FOUND, "", false},
        {"C:\\", "C:\\DOCS\\README.TXT\\X", DOS_PATH_NOT_FOUND, "", false},
        {"C:\\", "E:\\X", DOS_INVALID_DRIVE, "", false},
    };
    for (const resolution_case &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " + " + c.dos_path);
        // The current directory outlives a row, so each row sets its own. A failure here ends the
        // test, as resolving from the wrong directory would prove nothing.
        ASSERT_TRUE(platform::testing::set_current(c.current));
        const platform::dos::host_path path = resolve(c.dos_path);
        EXPECT_EQ(path.error, c.error);
        if (c.error == 0) {
            EXPECT_EQ(on_c(path), c.host);
            EXPECT_EQ(path.exists, c.exists);
        }
    }
}

TEST_F(dos_paths_test, names_missing_directories_in_upper_case_when_asked_to) {
    // Without the second argument the missing "tc" would give DOS_PATH_NOT_FOUND, as
    // C:\MISSING\FILE.TXT does above. "docs" exists and keeps its host spelling, while the two
    // missing components are put in upper case.
    const platform::dos::host_path path = resolve("C:\\docs\\tc\\include", true);
    EXPECT_EQ(path.error, 0);
    EXPECT_EQ(on_c(path), "Docs/TC/INCLUDE");
    EXPECT_FALSE(path.exists);
}

TEST_F(dos_paths_test, each_drive_has_its_own_root_and_the_map_reaches_the_environment) {
    map_drive_d();
    drive_d->write("Other.Txt", "d");
    const platform::dos::host_path path = resolve("d:\\OTHER.TXT");
    EXPECT_EQ(path.path, drive_d->host("Other.Txt"));
    // The variable lists the drives by letter, parted by semicolons. The plain comparison holds as
    // long as neither scratch path has a semicolon in it, since that would be written twice.
    EXPECT_EQ(std::string(std::getenv("TEXTWIN_DRIVES")),
              "C=" + drive_c.path() + ";D=" + drive_d->path());
    ASSERT_TRUE(platform::testing::set_current("D:\\"));
    // Drives are counted from 1 for A:, so D: is 4. A path that names C: must still resolve there
    // while D: is current.
    EXPECT_EQ(dos_current_drive(), 4);
    EXPECT_EQ(on_c(resolve("C:\\upper.txt")), "upper.TXT");
}

// A letter mapped to another directory resolves in that one at once, however alike the
// two trees are: nothing opened beneath the old root answers for the new.
TEST_F(dos_paths_test, a_letter_mapped_afresh_resolves_beneath_its_new_root) {
    const scratch_directory other;
    other.write("Docs/ReadMe.txt", "other");
    other.write("Docs/Sub/deep.txt", "other");
    // These lookups have to come before the new mapping: they give the resolver its chance to keep
    // something of the old root, without which the test would show nothing.
    ASSERT_TRUE(resolve("C:\\DOCS\\README.TXT").exists);
    ASSERT_TRUE(resolve("C:\\Docs\\Sub\\deep.txt").exists);
    ASSERT_TRUE(platform::testing::map_drives("C=" + other.path()));
    // Both trees hold these names, so a delete in the wrong one would also return 0. Only the
    // checks of the files afterwards tell which tree was touched.
    EXPECT_EQ(dos_delete("C:\\DOCS\\README.TXT"), 0);
    EXPECT_EQ(dos_delete("C:\\Docs\\Sub\\deep.txt"), 0);
    EXPECT_FALSE(other.exists("Docs/ReadMe.txt"));
    EXPECT_FALSE(other.exists("Docs/Sub/deep.txt"));
    EXPECT_TRUE(drive_c.exists("Docs/ReadMe.txt")) << "the old root is left alone";
    EXPECT_TRUE(drive_c.exists("Docs/Sub/deep.txt"));
}

TEST_F(dos_paths_test, reports_the_current_drive_and_directory) {
    char directory[80];
    EXPECT_EQ(dos_current_drive(), 3);
    ASSERT_EQ(dos_current_directory(directory, sizeof directory), 0);
    EXPECT_STREQ(directory, "C:\\");

    ASSERT_TRUE(platform::testing::set_current("c:\\docs\\sub"));
    ASSERT_EQ(dos_current_directory(directory, sizeof directory), 0);
    // The path comes back in upper case, whatever the case it was set in or the host's own
    // "Docs/Sub". Unlike the root, a deeper directory has no backslash at its end.
    EXPECT_STREQ(directory, "C:\\DOCS\\SUB");
    // Too small a buffer gets nothing rather than a cut path.
    EXPECT_NE(dos_current_directory(directory, 8), 0);
    // "C:\DOCS\SUB" takes 12 bytes with its terminator, so 8 are too few. The buffer still held
    // that path from the call before, so an empty string shows that the failing call cleared it.
    EXPECT_STREQ(directory, "");
    EXPECT_FALSE(platform::testing::set_current("C:\\NOWHERE"));
}

TEST_F(dos_paths_test, refuses_a_drive_map_it_cannot_use) {
    EXPECT_FALSE(platform::testing::map_drives("C=" + drive_c.host("nowhere")));
    EXPECT_FALSE(platform::testing::map_drives("CC=/tmp"));
    // Letters are compared without regard to case, so "C" and "c" are the same drive.
    EXPECT_FALSE(platform::testing::map_drives("C=/tmp;c=" + drive_c.path()))
        << "a letter mapped twice";
    EXPECT_FALSE(platform::testing::map_drives(""));
    // Nothing changed.
    EXPECT_EQ(resolve("C:\\upper.txt").path, drive_c.host("upper.TXT"));
}

TEST_F(dos_paths_test, directories_holding_semicolons_reach_child_processes_as_they_are) {
    for (const char *name : {"a;b", "end;", "x;;y"}) {
        drive_c.make_directory(name);
    }
    const std::string inside = drive_c.path() + "/";
    // Reading from the left, a pair of semicolons is one that belongs to the name and a single one
    // ends the entry. So "end;;;D=" is the directory "end;", a separator, and then drive D:. The
    // last row also shows that the letters may come in another order and that a separator may end
    // the map.
    const struct {
        std::string map; // a ";" inside a directory is written twice
        const char *on_c;
        const char *on_d; // nullptr: no drive D:
    } cases[] = {
        {"C=" + inside + "a;;b", "a;b", nullptr},
        {"C=" + inside + "end;;;D=" + inside + "x;;;;y", "end;", "x;;y"},
        {"D=" + inside + "a;;b;C=" + inside + "x;;;;y;", "x;;y", "a;b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.map);
        // The first mapping writes the variable and the second reads it back, so the two must
        // agree on the doubling. Were "a;b" written with one semicolon, the second would cut the
        // directory off after "a".
        ASSERT_TRUE(platform::testing::map_drives(c.map));
        // What a child process reads back from the environment.
        ASSERT_TRUE(platform::testing::map_drives(std::getenv("TEXTWIN_DRIVES")));
        EXPECT_EQ(resolve("C:\\").path, drive_c.host(c.on_c));
        if (c.on_d) {
            EXPECT_EQ(resolve("D:\\").path, drive_c.host(c.on_d));
        } else {
            EXPECT_EQ(resolve("D:\\").error, DOS_INVALID_DRIVE);
        }
    }
}

// Lookups in one directory while it changes: through this program's own creates and
// deletes, and behind its back through other programs (a shell's touch, rm and mv), after
// its names have been looked up once.
struct lookup_step {
    // A null pointer leaves the directory as the step before left it.
    const char *change;   // "dos-create X", "dos-delete X", or a shell command run in C:\CASES
    const char *dos_name; // looked up in C:\CASES afterwards
    const char *host;     // the host name found; nullptr: none
};

TEST_F(dos_paths_test, lookups_follow_the_directory_as_it_changes) {
    for (const char *name :
         {"UPPER.TXT", "lower.txt", "MiXed.Txt", "dup.txt", "DUP.TXT", "Dup.txt"}) {
        drive_c.write(std::string("Cases/") + name, name);
    }
    // The steps build on each other, so their order matters. With DUP.TXT removed, "dUP.TXT" falls
    // to Dup.txt, which sorts before dup.txt, and goes back to DUP.TXT once that is touched again.
    // NONE.TXT is looked up in vain first, so that finding it later shows a miss is not
    // remembered.
    const lookup_step steps[] = {
        {nullptr, "upper.txt", "UPPER.TXT"},
        {nullptr, "LOWER.TXT", "lower.txt"},
        {nullptr, "mixed.txt", "MiXed.Txt"},
        // Of names that differ only in case the exact one, else the first in byte order.
        {nullptr, "dUP.TXT", "DUP.TXT"},
        {nullptr, "dup.txt", "dup.txt"},
        {nullptr, "NONE.TXT", nullptr},
        // Another program changes the directory.
        {"touch Later.Txt", "LATER.TXT", "Later.Txt"},
        {"rm DUP.TXT", "dUP.TXT", "Dup.txt"},
        {"touch DUP.TXT", "dUP.TXT", "DUP.TXT"},
        {"rm lower.txt", "LOWER.TXT", nullptr},
        {"mv MiXed.Txt renamed.txt", "MIXED.TXT", nullptr},
        {nullptr, "RENAMED.TXT", "renamed.txt"},
        {"touch none.txt", "NONE.TXT", "none.txt"},
        // The program's own creates and deletes.
        {"dos-create C:\\CASES\\new.txt", "new.txt", "NEW.TXT"},
        {"dos-delete C:\\CASES\\RENAMED.TXT", "renamed.txt", nullptr},
        // The directory replaced by another of its name.
        {"cd .. && rm -r Cases && mkdir Cases && touch Cases/Fresh.txt", "FRESH.TXT", "Fresh.txt"},
        {nullptr, "UPPER.TXT", nullptr},
    };
    for (const lookup_step &step : steps) {
        const std::string change = step.change ? step.change : "";
        SCOPED_TRACE(change + " then " + step.dos_name);
        if (change.starts_with("dos-create ")) {
            // Both prefixes, with their space, are 11 characters long; what follows is the DOS
            // path.
            ASSERT_EQ(dos_create(change.substr(11).c_str(), 0), 0);
        } else if (change.starts_with("dos-delete ")) {
            ASSERT_EQ(dos_delete(change.substr(11).c_str()), 0);
        } else if (!change.empty()) {
            // The command runs in a shell of its own, so its cd does not move the test program.
            // The && carries a failed cd into the exit status, which the next line checks.
            const std::string command = "cd '" + drive_c.host("Cases") + "' && " + change;
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        const platform::dos::host_path path = resolve(std::string("C:\\CASES\\") + step.dos_name);
        // A missing last component is no error: resolve still gives the path a new file would have
        // and says so through exists alone.
        ASSERT_EQ(path.error, 0);
        EXPECT_EQ(path.exists, step.host != nullptr);
        if (step.host) {
            EXPECT_EQ(on_c(path), std::string("Cases/") + step.host);
        }
    }
}

// A child made by fork shares the parent's notifications of changes; what the child takes
// of them must not be lost to the parent.
TEST_F(dos_paths_test, a_forked_child_takes_no_changes_from_its_parent) {
    drive_c.write("Forked/first.txt", "");
    // The parent must have looked the directory up before the fork, or there would be nothing for
    // the child to share.
    ASSERT_TRUE(resolve("C:\\FORKED\\FIRST.TXT").exists);
    const pid_t child = ::fork();
    // The child's own lookup makes it take in the change. It leaves by _exit, which skips the exit
    // handlers and static destructors it has copied from the test program.
    if (child == 0) {
        drive_c.write("Forked/second.txt", "");
        ::_exit(resolve("C:\\FORKED\\SECOND.TXT").exists ? 0 : 1);
    }
    int status = -1;
    // Waiting puts the parent's lookup after the child's, the order in which a change could be
    // lost.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(resolve("C:\\FORKED\\SECOND.TXT").exists);
}

class dos_search_test : public scratch_drive_test {
  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        // Several names have no 8.3 form (too long, two dots, a space, a dot at the start or end),
        // and the searches must pass over them. Each file holds its own name, so its size is the
        // length of that name.
        for (const char *name : {"report.doc", "Letter.DOC", "ro.doc", "ab.txt", "a.c", "ABC.TXT",
                                 "README", "Makefile", "longfilename.doc", "archive.tar.gz",
                                 "a b.doc", ".hidden", ".x.doc", "trailing."}) {
            drive_c.write(std::string("Find/") + name, name);
        }
        drive_c.make_read_only("Find/ro.doc");
        drive_c.make_directory("Find/docdir.doc");
    }

    // Every name the search reports, in order, or the error that ended it first.
    static std::vector<std::string> found(const char *pattern,
                                          int attributes = DOS_ATTR_READ_ONLY) {
        std::vector<std::string> names;
        dos_find record{};
        // A search that fails at once becomes a single entry such as "error 18", so that one table
        // can expect either names or an error.
        int result = dos_find_first(pattern, attributes, &record);
        if (result != 0) {
            return {"error " + std::to_string(result)};
        }
        while (result == 0) {
            names.emplace_back(record.name);
            result = dos_find_next(&record);
        }
        EXPECT_EQ(result, DOS_NO_MORE_FILES);
        return names;
    }
};

using names = std::vector<std::string>;

TEST_F(dos_search_test, matches_dos_wildcards_and_reports_upper_case_8_3_names) {
    const struct {
        const char *pattern;
        names expected;
    } cases[] = {
        {"C:\\FIND\\*.DOC", {"LETTER.DOC", "REPORT.DOC", "RO.DOC"}},
        {"c:\\find\\*.doc", {"LETTER.DOC", "REPORT.DOC", "RO.DOC"}},
        {"C:\\FIND\\A?.*", {"A.C", "AB.TXT"}},
        {"C:\\FIND\\???.TXT", {"AB.TXT", "ABC.TXT"}},
        {"C:\\FIND\\R*.DOC", {"REPORT.DOC", "RO.DOC"}},
        {"C:\\FIND\\*", {"MAKEFILE", "README"}},
        {"C:\\FIND\\*.*",
         {"A.C", "AB.TXT", "ABC.TXT", "LETTER.DOC", "MAKEFILE", "README", "REPORT.DOC", "RO.DOC"}},
        {"C:\\FIND\\readme", {"README"}},
        {"C:\\FIND\\DOCDIR.DOC", {"error 18"}},
        {"C:\\FIND\\LONGFILE*.*", {"error 18"}},
        {"C:\\FIND\\NOPE*.*", {"error 18"}},
        {"C:\\MISSING\\*.*", {"error 3"}},
        {"C:\\FIND\\README\\*.*", {"error 3"}},
        {"Q:\\*.*", {"error 15"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(found(c.pattern), c.expected) << c.pattern;
    }
}

TEST_F(dos_search_test, searches_the_current_directory_and_reports_attributes_and_size) {
    ASSERT_TRUE(platform::testing::set_current("C:\\FIND"));
    EXPECT_EQ(found("R*.DOC"), (names{"REPORT.DOC", "RO.DOC"}));
    dos_find record{};
    ASSERT_EQ(dos_find_first("RO.DOC", DOS_ATTR_READ_ONLY, &record), 0);
    EXPECT_EQ(record.attributes & DOS_ATTR_READ_ONLY, DOS_ATTR_READ_ONLY);
    EXPECT_EQ(record.size, 6u);
    ASSERT_EQ(dos_find_first("REPORT.DOC", DOS_ATTR_READ_ONLY, &record), 0);
    EXPECT_EQ(record.attributes & DOS_ATTR_READ_ONLY, 0);
}

TEST_F(dos_search_test, directories_match_only_when_the_search_asks_for_them) {
    // Asking for directories adds them to the files instead of replacing these, and the read-only
    // file is found without being asked for.
    EXPECT_EQ(found("C:\\FIND\\*.DOC", DOS_ATTR_DIRECTORY),
              (names{"DOCDIR.DOC", "LETTER.DOC", "REPORT.DOC", "RO.DOC"}));
}

TEST_F(dos_search_test, goes_on_after_the_last_match_when_files_are_deleted_meanwhile) {
    dos_find record{};
    ASSERT_EQ(dos_find_first("C:\\FIND\\*.DOC", DOS_ATTR_READ_ONLY, &record), 0);
    EXPECT_STREQ(record.name, "LETTER.DOC");
    // Both the name just reported and the one due next are deleted. The search must neither report
    // REPORT.DOC from an old list nor, by counting entries, step past RO.DOC, now the first match
    // left.
    ASSERT_EQ(dos_delete("C:\\FIND\\LETTER.DOC"), 0);
    ASSERT_EQ(dos_delete("C:\\FIND\\REPORT.DOC"), 0);
    ASSERT_EQ(dos_find_next(&record), 0);
    EXPECT_STREQ(record.name, "RO.DOC");
    dos_find_close(&record);
    EXPECT_EQ(dos_find_next(&record), DOS_NO_MORE_FILES);
}

} // namespace
