/*
 * Builds the surroundings in which the unpacking and deinstall runs can be called directly,
 * without the installer's start-up. SetUp points the installer's global buffers at arrays of the
 * fixture, loads an empty script and puts a recorder in front of the command runner; a test then
 * loads its own script, chooses paths and creates files before it starts a run. The script and the
 * recorded commands are kept at file level because static methods use them, so they outlive a
 * single test. TearDown detaches the globals again.
 */
#include "tests/installer/run_fixture.h"

#include "installer/install_script.h"
#include "installer/installer_state.h"
#include "installer/run_services.h"
#include "platform/dos/dos.h"
#include "windows/window_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Owns the bytes script_buffer points to. Loading another script may move them, so pointers into
// the earlier one must not be kept.
std::vector<char> script;
std::vector<std::string> recorded_commands;

// Records the line before running it, so a command that cannot be started is listed as well. The
// status goes back to the run unchanged.
int record_and_run(const char *line) {
    recorded_commands.emplace_back(line);
    return dos_run_command(line);
}

} // namespace

// Only line feeds are replaced: "A\nB" becomes "A\r\nB", while text that already has DOS line ends
// would get a second carriage return.
std::string run_fixture::with_crlf(std::string_view script) {
    std::string converted;
    for (const char c : script) {
        converted += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return converted;
}

void run_fixture::SetUp() {
    scratch_drive_test::SetUp();
    const char *bin = std::getenv("TEXTWIN_BIN");
    ASSERT_NE(bin, nullptr) << "TEXTWIN_BIN names the directory of the command interpreter";
    setenv("COMSPEC", (std::filesystem::path(bin) / "textwin-command").c_str(), 1);

    // The pointers must be set before choose_paths at the end, which writes through three of them.
    main_path = main_.data();
    library_path = library_.data();
    include_path = include_.data();
    work_line = work_.data();
    screen_save = snapshot_.data();
    screen_work = work_screen_.data();
    load_script("");
    recorded_commands.clear();
    run_services.run_command = record_and_run;
    choose_paths(1, 1);
}

// Puts the real command runner back and clears the pointers, because the arrays behind them are
// destroyed with the fixture.
void run_fixture::TearDown() {
    run_services.run_command = dos_run_command;
    main_path = library_path = include_path = work_line = script_buffer = nullptr;
    screen_save = screen_work = nullptr;
    product_mask = 0;
    scratch_drive_test::TearDown();
}

void run_fixture::load_script(std::string_view text) {
    // At least one zero byte follows the text even when it is longer than the usual buffer;
    // script_length leaves that byte out.
    script.assign(std::max<size_t>(SCRIPT_BUFFER_SIZE, text.size() + 1), 0);
    std::copy(text.begin(), text.end(), script.begin());
    script_buffer = script.data();
    script_length = static_cast<uint32_t>(text.size());
}

void run_fixture::set_path(char *buffer, std::string_view dos_path) {
    // Strictly less, so that the terminating zero still fits. On failure only this function
    // returns, with the buffer left as it was.
    ASSERT_LT(dos_path.size(), size_t{PATH_BUFFER_SIZE});
    std::copy(dos_path.begin(), dos_path.end(), buffer);
    buffer[dos_path.size()] = '\0';
}

void run_fixture::choose_paths(int16_t product, int16_t compiler) {
    // Stored first because product_has_compiler_paths takes no argument and has to find the
    // product here. Product 8, for example, gives "C:\TC" and two empty paths whatever the
    // compiler.
    product_mask = product;
    set_path(main_path, compiler == 2 && product_has_compiler_paths() ? "C:\\TC\\BIN" : "C:\\TC");
    set_path(library_path, product_has_compiler_paths() ? "C:\\TC\\LIB" : "");
    set_path(include_path, product_has_compiler_paths() ? "C:\\TC\\INCLUDE" : "");
}

void run_fixture::make_file(std::string_view relative) const {
    // The file's own path serves as its content, so each file can be told apart.
    drive_c.write(relative, relative);
}

void run_fixture::make_files(const std::vector<std::string> &relatives) const {
    for (const std::string &relative : relatives) {
        make_file(relative);
    }
}

std::set<std::string> run_fixture::files() const {
    std::set<std::string> found;
    const std::filesystem::path root = drive_c.path();
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            // Gives names in the form make_file takes, such as "TC/LIB/A.LIB"; directories are
            // left out.
            found.insert(entry.path().lexically_relative(root).generic_string());
        }
    }
    return found;
}

void run_fixture::make_archive(std::string_view archive,
                               const std::vector<std::string> &members) const {
    // zip runs inside the staging directory so that members are stored without its path. Names are
    // put in single quotes and must not contain one themselves.
    std::string command = "cd '" + staging_.path() + "' && zip -q '" + host(archive).string() + "'";
    for (const std::string &member : members) {
        staging_.write(member, member);
        command += " '" + member + "'";
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string run_fixture::make_directory_of_length(size_t length) const {
    std::string dos_path = "C:";
    std::filesystem::path host_path = drive_c.path();
    for (int number = 1; dos_path.size() < length; ++number) {
        // "\DIR00001" and so on; the last ones shorter, so that the length comes out exactly.
        size_t take = std::min<size_t>(9, length - dos_path.size());
        // A single remaining character would leave room for a backslash but no name. For a length
        // of 12, "C:" leaves 10: the first step drops from 9 to 8 and adds "\DIR0000", and the
        // last 2 become "\D".
        if (length - dos_path.size() - take == 1) {
            --take;
        }
        const std::string digits = std::to_string(number);
        const std::string component =
            ("DIR" + std::string(5 - digits.size(), '0') + digits).substr(0, take - 1);
        dos_path += "\\" + component;
        host_path /= component;
    }
    std::filesystem::create_directories(host_path);
    return dos_path;
}

const std::vector<std::string> &run_fixture::commands() {
    return recorded_commands;
}

// Whatever is not exactly "cls" counts as an unzip command, in the order the run issued it.
std::vector<std::string> run_fixture::unzip_commands() {
    std::vector<std::string> unzips;
    std::copy_if(recorded_commands.begin(), recorded_commands.end(), std::back_inserter(unzips),
                 [](const std::string &line) { return line != "cls"; });
    return unzips;
}
