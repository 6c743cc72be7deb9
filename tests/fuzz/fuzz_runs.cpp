// Feeds arbitrary scripts to both runs, with a command runner and a file system of its
// own that check what the runs hand them: every command fits the 80-character work line
// and is "cls" or one unzip command with a single archive argument, a DOS name (no control
// byte, no trailing blank), into one of the product's directories; every deletion is
// confined to its section's directory and names a file inside it, a DOS name too; the
// screen is put back after every unpacking run.
// AddressSanitizer watches the buffers; the script is handed over in a block of exactly
// its own length, so a read past the loaded data is caught too.
#include "installer/deinstall_run.h"
#include "installer/install_script.h"
#include "installer/installer_state.h"
#include "installer/run_services.h"
#include "installer/unpack_run.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_off_drive.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

int saved_screens = 0;

void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void fake_save_screen() {
    ++saved_screens;
}
void fake_restore_screen() {
    require(saved_screens > 0, "screen restored without a snapshot");
}

bool fits_work_line(const char *text) {
    return strnlen(text, PATH_BUFFER_SIZE) < PATH_BUFFER_SIZE;
}

// No control byte (it could drive the terminal) and nothing DOS would drop behind it.
bool dos_name(std::string_view name) {
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 1 && byte < ' ') || byte == 0x7f;
    });
    return !control && (name.empty() || (name.back() != ' ' && name.back() != '\t'));
}

// The archive of "unzip -o " + archive + " -d " + directory when the directory is the
// given one.
bool unzip_into(std::string_view command, const char *directory, std::string_view *archive) {
    constexpr std::string_view head = "unzip -o ";
    const std::string tail = std::string(" -d ") + directory;
    if (command.size() < head.size() + tail.size() || command.substr(0, head.size()) != head ||
        command.substr(command.size() - tail.size()) != tail) {
        return false;
    }
    *archive = command.substr(head.size(), command.size() - head.size() - tail.size());
    return true;
}

int fake_run_command(const char *line) {
    require(fits_work_line(line), "command longer than the work line");
    const std::string_view command(line);
    if (command == "cls") {
        return 0;
    }
    std::string_view archive;
    require(unzip_into(command, main_path, &archive) ||
                (product_has_compiler_paths() && (unzip_into(command, library_path, &archive) ||
                                                  unzip_into(command, include_path, &archive))),
            "not an unzip command into one of the product's directories");
    require(archive.find_first_of(" \t") == std::string_view::npos,
            "archive splits into several arguments");
    require(archive.empty() || archive[0] != '-', "archive read as an option");
    require(dos_name(archive), "archive is no DOS name");
    return archive.size() % 3 == 2; // some archives fail, so that both ways out are taken
}

bool inside(std::string_view path, const char *directory) {
    const std::string prefix = std::string(directory) + "\\";
    if (path.substr(0, prefix.size()) != prefix) {
        return false;
    }
    const std::string_view rest = path.substr(prefix.size());
    if (rest.find(':') != std::string_view::npos || (!rest.empty() && rest[0] == '\\')) {
        return false;
    }
    for (size_t start = 0; start <= rest.size();) {
        const size_t end = std::min(rest.find_first_of("\\/", start), rest.size());
        if (rest.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool section_directory(const char *directory) {
    return directory == main_path || (product_has_compiler_paths() &&
                                      (directory == library_path || directory == include_path));
}

int fake_delete_file(const char *path, const char *directory) {
    require(fits_work_line(path), "deleted name longer than the work line");
    require(section_directory(directory), "deletion confined to no section's directory");
    const std::string_view name(path);
    require(inside(name, directory), "deletion outside the directory it is confined to");
    require(dos_name(name), "deleted name is no DOS name");
    return name.back() == '!' ? 2 : 0;
}

int16_t fake_find_file(char *names, int16_t count, const char *pattern) {
    require(fits_work_line(pattern), "probe longer than the work line");
    require(count == 1, "more than one name asked for");
    const size_t length = std::strlen(pattern);
    const size_t row = length % (PRODUCT_COUNT + 1);
    if (row == PRODUCT_COUNT) {
        return 1;
    }
    std::memcpy(names, document_table[row], DOCUMENT_NAME_SIZE);
    return 0;
}

struct directories {
    const char *main;
    const char *library;
    const char *include;
};

// Short paths, and paths long enough that names reach the work line's limit.
const directories path_sets[] = {
    {"C:\\TC\\BIN", "C:\\TC\\LIB", "C:\\TC\\INCLUDE"},
    {"C:\\A234567890123456789012345678901234567890123456789012345678901234567890",
     "C:\\B2345678901234567890123456789012345678901234567890", "C:\\C2345"},
    {"C:\\TORNABE", "", ""},
};

const int16_t product_masks[] = {0, 1, 2, 4, 8, 16};

std::array<char, PATH_BUFFER_SIZE> main_buffer, library_buffer, include_buffer, work_buffer;

void use_paths(const directories &set) {
    std::snprintf(main_buffer.data(), PATH_BUFFER_SIZE, "%s", set.main);
    std::snprintf(library_buffer.data(), PATH_BUFFER_SIZE, "%s", set.library);
    std::snprintf(include_buffer.data(), PATH_BUFFER_SIZE, "%s", set.include);
    main_path = main_buffer.data();
    library_path = library_buffer.data();
    include_path = include_buffer.data();
    work_line = work_buffer.data();
}

} // namespace

// What the runs' notes for the user's shell ask of the platform: a host path for every DOS
// path that fits, the current directory, where a program lies on PATH, and no line said.
extern "C" int dos_host_path(const char *dos_path, char *buffer, size_t size) {
    const std::string host = std::string("/host/") + dos_path;
    if (host.size() >= size) {
        return DOS_PATH_NOT_FOUND;
    }
    std::memcpy(buffer, host.c_str(), host.size() + 1);
    return 0;
}
extern "C" int dos_drive_hint(char, char *, size_t) {
    return 0;
}
extern "C" void dos_say_at_exit(const char *) {}
extern "C" int dos_current_directory(char *buffer, int size) {
    std::snprintf(buffer, static_cast<size_t>(size), "C:\\QUARVEL");
    return 0;
}
// The kernel keeps the commands to the drives, and no path leads off them.
extern "C" int dos_commands_confined(void) {
    return 1;
}
extern "C" long dos_first_leading_off_drive(const char *, const char *const *, size_t) {
    return -1;
}

// The listing of an archive before it is unpacked: "unzip -Z " + a DOS name; it lists
// nothing, as for an archive that is not there.
int fake_command_lines(const char *line, void (*)(const char *, void *), void *) {
    require(fits_work_line(line), "listing longer than the work line");
    constexpr std::string_view head = "unzip -Z ";
    const std::string_view command(line);
    require(command.substr(0, head.size()) == head && dos_name(command.substr(head.size())),
            "not a listing of one archive");
    return 9;
}

// unzip is on PATH; any other program is not, and PATH is told instead.
extern "C" int dos_program_on_path(const char *name, char *buffer, size_t size) {
    const bool unzip = std::strcmp(name, "unzip") == 0;
    std::snprintf(buffer, size, "%s", unzip ? "/usr/bin/unzip" : "/usr/bin:/bin");
    return unzip ? 1 : 0;
}

extern "C" run_services_table run_services = {fake_save_screen, fake_restore_screen,
                                              fake_run_command, fake_delete_file,
                                              fake_find_file,   fake_command_lines};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > SCRIPT_SIZE_LIMIT) {
        return -1;
    }
    std::vector<char> script(data, data + size);
    script_buffer = script.data();
    script_length = static_cast<uint32_t>(size);
    for (const directories &set : path_sets) {
        use_paths(set);
        for (const int16_t mask : product_masks) {
            product_mask = mask;
            for (const int16_t compiler : {int16_t{1}, int16_t{2}}) {
                saved_screens = 0;
                const int16_t result = unpack_run(compiler);
                require(result == 0 || result == 1, "unpacking result not 0 or 1");
                require(saved_screens == 1, "unpacking run without one snapshot");
            }
            const int16_t result = deinstall_run();
            require(result == 0 || result == 1, "deinstall result not 0 or 1");
        }
    }
    return 0;
}
