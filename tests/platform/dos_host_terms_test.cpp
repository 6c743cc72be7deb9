// DOS paths and drives in host terms: host paths for messages, the hint about a drive that
// maps nowhere, and the user's own file argument that may name a host file anywhere.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "tests/support/scratch_drive.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Puts host paths, DOS paths and drive letters through the functions that turn one into the other,
// and compares the text that comes back. The fixture gives each test drives C: and D: plus a host
// directory on no drive, and moves the process into the host directory of C: so that relative host
// paths count from there. dos_user_file can give a directory on no drive a letter of its own,
// which changes the process's drive map, so later calls in a test depend on earlier ones.
class host_terms_test : public scratch_drive_test {
  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        map_drive_d();
        drive_c.write("Fonts/Cp437.fnt", "font");
        drive_c.write("cp850.fnt", "font");
        drive_d->write("x.fnt", "font");
        outside.write("my fonts/My Font.fnt", "font");
        // The link's name lies on C: but its target does not. Following it gives the target's own
        // directory and name, which is why the table below expects Z:\My Font.fnt and not
        // C:\LINK.FNT.
        std::filesystem::create_symlink(outside.host("my fonts/My Font.fnt"),
                                        drive_c.host("LINK.FNT"));
        // The shell's directory, against which relative host paths count.
        ASSERT_NE(::getcwd(previous_directory.data(), previous_directory.size()), nullptr);
        ASSERT_EQ(::chdir(drive_c.path().c_str()), 0);
    }
    void TearDown() override {
        // Goes back before the base class tears down, so that the process no longer stands in the
        // scratch drive by then.
        ASSERT_EQ(::chdir(previous_directory.data()), 0);
        scratch_drive_test::TearDown();
    }

    scratch_directory outside; // on no drive
    // Filled by getcwd in SetUp and read by chdir in TearDown. getcwd returns null when the path
    // does not fit, which the assertion in SetUp catches.
    std::array<char, PATH_MAX> previous_directory{};
};

struct user_file_case {
    const char *name;
    std::string argument;
    // Equal to the argument, letter for letter, wherever the argument is not taken for a host
    // file.
    std::string dos_path; // what the program is handed
};

TEST_F(host_terms_test, a_host_file_named_with_a_slash_is_that_file_and_all_else_a_dos_path) {
    const std::string c = drive_c.path();
    // Two conditions make an argument a host file: it holds a slash, and it names an existing file
    // that is no directory. "cp850.fnt" fails the first although the file is there,
    // "/no/such/file.fnt" and the Fonts directory fail the second, and all three come back
    // unchanged. Both cases on no drive expect Z:, because they end in the same host directory.
    const user_file_case cases[] = {
        {"absolute, on C:", c + "/Fonts/Cp437.fnt", "C:\\Fonts\\Cp437.fnt"},
        {"relative with a slash", "Fonts/Cp437.fnt", "C:\\Fonts\\Cp437.fnt"},
        {"relative, dots and all", "./Fonts/../Fonts/Cp437.fnt", "C:\\Fonts\\Cp437.fnt"},
        {"relative, in the directory", "./cp850.fnt", "C:\\cp850.fnt"},
        {"on D:", drive_d->host("x.fnt"), "D:\\x.fnt"},
        {"on no drive: the last free letter", outside.host("my fonts/My Font.fnt"),
         "Z:\\My Font.fnt"},
        {"a link on C: to a file on no drive", c + "/LINK.FNT", "Z:\\My Font.fnt"},
        {"a DOS spelling", "fonts\\cp437.fnt", "fonts\\cp437.fnt"},
        {"a DOS spelling with a drive", "C:\\FONTS\\CP437.FNT", "C:\\FONTS\\CP437.FNT"},
        {"no slash: a DOS name", "cp850.fnt", "cp850.fnt"},
        {"a slash but no such host file", "/no/such/file.fnt", "/no/such/file.fnt"},
        {"a host directory", c + "/Fonts", c + "/Fonts"},
    };
    for (const user_file_case &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(dos_user_file(each.argument.c_str()), each.dos_path);
    }
}

TEST_F(host_terms_test, the_letter_of_a_host_directory_reaches_the_file_and_is_used_again) {
    const std::string font = outside.host("my fonts/My Font.fnt");
    EXPECT_EQ(std::string(dos_user_file(font.c_str())), "Z:\\My Font.fnt");
    int handle = 0;
    // Opening through the new letter shows that it works as a drive for other DOS calls and is not
    // just text in the answer.
    ASSERT_EQ(dos_open("Z:\\My Font.fnt", 2, &handle), 0);
    dos_close(handle);
    EXPECT_EQ(std::string(dos_user_file(font.c_str())), "Z:\\My Font.fnt") << "no second letter";
    outside.write("other/b.fnt", "font");
    // Letters go to directories and are handed out from the end of the alphabet: Z: is taken by
    // "my fonts", so "other" gets Y:.
    EXPECT_EQ(std::string(dos_user_file(outside.host("other/b.fnt").c_str())), "Y:\\b.fnt");
    // Child processes see the letters too.
    const std::string map = getenv("TEXTWIN_DRIVES");
    // The map holds the directory with its links resolved, so the expected text is made canonical
    // too; a temporary directory reached through a link would not match otherwise.
    EXPECT_NE(map.find("Z=" + std::filesystem::canonical(outside.host("my fonts")).string()),
              std::string::npos)
        << map;
}

TEST_F(host_terms_test, host_paths_of_dos_paths) {
    std::array<char, PATH_MAX> host{};
    EXPECT_EQ(dos_host_path("c:\\fonts\\CP437.FNT", host.data(), host.size()), 0);
    EXPECT_EQ(std::string(host.data()), drive_c.host("Fonts/Cp437.fnt"));
    EXPECT_EQ(dos_host_path("C:\\TC\\INCLUDE", host.data(), host.size()), 0)
        << "directories still to be made";
    EXPECT_EQ(std::string(host.data()), drive_c.host("TC/INCLUDE"));
    EXPECT_EQ(dos_host_path("H:\\TC", host.data(), host.size()), DOS_INVALID_DRIVE);
    // The buffer still held the path from the call before, so the empty string shows that a
    // failure clears it.
    EXPECT_EQ(std::string(host.data()), "");
    // "/Fonts" and its terminator take seven bytes, which leaves one for the drive's host
    // directory. The call has to fail with an empty string and not give a cut path.
    std::array<char, 8> small{};
    EXPECT_EQ(dos_host_path("C:\\FONTS", small.data(), small.size()), DOS_PATH_NOT_FOUND);
    EXPECT_EQ(std::string(small.data()), "");
}

TEST_F(host_terms_test, a_drive_that_maps_nowhere_gets_a_hint_naming_the_setting) {
    std::array<char, 1024> hint{};
    EXPECT_EQ(dos_drive_hint('C', hint.data(), hint.size()), 0);
    EXPECT_EQ(dos_drive_hint('d', hint.data(), hint.size()), 0);
    // The result is 1 when a hint was written and 0 when the drive is mapped. The letter is given
    // in lower case here and comes out as "G:".
    ASSERT_EQ(dos_drive_hint('g', hint.data(), hint.size()), 1);
    const std::string map = platform::dos::drive_map_text();
    EXPECT_EQ(std::string(hint.data()),
              "Drive G: maps to no host directory. TEXTWIN_DRIVES maps drive letters to host "
              "directories (now \"" +
                  map + "\"), for example TEXTWIN_DRIVES=\"" + map + ";G=/path/to/g\".");
}

} // namespace
