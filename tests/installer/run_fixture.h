// The fixture of the unpacking and deinstall runs: a fresh emulated PC, a scratch
// directory mapped as drive C:, the installer's buffers with the directories the dialog
// derives for C:\TC, the real command interpreter and a record of the command lines the
// run handed to it.
#ifndef TESTS_INSTALLER_RUN_FIXTURE_H
#define TESTS_INSTALLER_RUN_FIXTURE_H

#include "tests/support/scratch_drive.h"

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The head of the scripts of these tests: disk 1 of the QUARVEL library.
inline const std::string header = "Install disk 1\nQUARVEL 1.4\nThe QUARVEL library\n";

class run_fixture : public scratch_drive_test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The script as the entry point loads it: zero bytes behind it, its length recorded.
    static void load_script(std::string_view text);
    // The script with DOS line ends, as an editor on DOS saves it.
    static std::string with_crlf(std::string_view script);
    // The directories of the dialog: C:\TC (C:\TC\BIN with Turbo C++), C:\TC\INCLUDE and
    // C:\TC\LIB; none but the main path for products of value 8 and 16.
    static void choose_paths(int16_t product, int16_t compiler);
    static void set_path(char *buffer, std::string_view dos_path);

    // Files on drive C:, named by their host path below its root ("TC/LIB/A.LIB").
    std::filesystem::path host(std::string_view relative) const { return drive_c.host(relative); }
    void make_file(std::string_view relative) const;
    void make_files(const std::vector<std::string> &relatives) const;
    bool exists(std::string_view relative) const { return drive_c.exists(relative); }
    // Every file below the root, archives included.
    std::set<std::string> files() const;
    // `archive` at the root of C:, made with zip, holding one small file per member name.
    void make_archive(std::string_view archive, const std::vector<std::string> &members) const;
    // A directory of exactly `length` characters below C:\ ("C:\DIR00001\DIR00002\D"),
    // made on the host; returned as a DOS path.
    std::string make_directory_of_length(size_t length) const;

    // The command lines the run handed to the interpreter, "cls" included.
    static const std::vector<std::string> &commands();
    // The unzip commands among them.
    static std::vector<std::string> unzip_commands();

  private:
    scratch_directory staging_; // where the archives' members are made
    std::array<char, 81> main_{}, library_{}, include_{}, work_{};
    std::array<uint8_t, 4056> snapshot_{}, work_screen_{};
};

#endif
