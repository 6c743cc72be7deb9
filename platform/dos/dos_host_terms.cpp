// DOS paths and drives in host terms: the host path of a DOS path, a hint about a drive
// that maps nowhere and the program a command name finds on PATH, for what a program tells
// the user's shell; and the user's own file argument, which may name a host file anywhere.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>

namespace {

using namespace platform::dos;

// Copies `text` into a buffer of `size` bytes; false, with an empty buffer, when it does
// not fit.
bool copy_whole(const std::string &text, char *buffer, size_t size) {
    if (size == 0) {
        return false;
    }
    if (text.size() >= size) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool names_an_existing_file(const std::string &argument) {
    struct stat info {};
    return argument.find('/') != std::string::npos && ::stat(argument.c_str(), &info) == 0 &&
           !S_ISDIR(info.st_mode);
}

// The DOS path that reaches the existing host file `argument`, or the argument itself when
// no DOS path can (a name with a backslash, every drive letter taken).
std::string reach_host_file(const std::string &argument) {
    char real[PATH_MAX];
    if (!::realpath(argument.c_str(), real)) {
        return argument;
    }
    const std::string host(real);
    if (const std::string on_a_drive = dos_path_of(host); !on_a_drive.empty()) {
        return on_a_drive;
    }
    const size_t slash = host.rfind('/');
    const std::string name = host.substr(slash + 1);
    if (name.find('\\') != std::string::npos) {
        return argument;
    }
    const char letter = map_free_drive(slash == 0 ? "/" : host.substr(0, slash));
    return letter ? std::string(1, letter) + ":\\" + name : argument;
}

} // namespace

namespace platform::dos {

std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char &c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

bool is_program(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::string command_search_path() {
    const char *search = std::getenv("PATH");
    return search ? search : "/usr/local/bin:/usr/bin:/bin";
}

std::string program_on_path(const std::string &name) {
    const std::string path = command_search_path();
    for (const std::string &candidate_name : {name, lower_case(name)}) {
        size_t at = 0;
        while (at <= path.size()) {
            const size_t end = std::min(path.find(':', at), path.size());
            const std::string directory = path.substr(at, end - at);
            const std::string candidate =
                (directory.empty() ? "." : directory) + "/" + candidate_name;
            if (is_program(candidate)) {
                return candidate;
            }
            at = end + 1;
        }
    }
    return {};
}

} // namespace platform::dos

extern "C" {

int dos_host_path(const char *dos_path, char *buffer, size_t size) {
    if (!buffer) {
        return DOS_INVALID_FUNCTION;
    }
    const host_path resolved = resolve(dos_path, true);
    if (resolved.error != 0) {
        copy_whole("", buffer, size);
        return resolved.error;
    }
    return copy_whole(resolved.path, buffer, size) ? 0 : DOS_PATH_NOT_FOUND;
}

int dos_drive_hint(char letter, char *buffer, size_t size) {
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (!buffer || drive < 'A' || drive > 'Z' || !drive_root(drive - 'A').empty()) {
        return 0;
    }
    const std::string map = drive_map_text();
    std::snprintf(buffer, size,
                  "Drive %c: maps to no host directory. %s maps drive letters to host "
                  "directories (now \"%s\"), for example %s=\"%s;%c=/path/to/%c\".",
                  drive, drive_map_setting, map.c_str(), drive_map_setting, map.c_str(), drive,
                  static_cast<char>(std::tolower(static_cast<unsigned char>(drive))));
    return 1;
}

int dos_program_on_path(const char *name, char *buffer, size_t size) {
    if (!name || !buffer) {
        return 0;
    }
    const std::string program = program_on_path(name);
    const std::string said = program.empty() ? command_search_path() : program;
    std::snprintf(buffer, size, "%s", said.c_str());
    return program.empty() ? 0 : 1;
}

char *dos_user_file(const char *argument) {
    // Every result stays where it is while later ones are added.
    static std::deque<std::string> results;
    if (!argument) {
        return nullptr;
    }
    const std::string typed(argument);
    results.push_back(names_an_existing_file(typed) ? reach_host_file(typed) : typed);
    return results.back().data();
}

} // extern "C"
