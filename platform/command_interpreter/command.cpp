// The command interpreter the programs find through COMSPEC: `command /c LINE`.
//
// It runs `cls` itself (clears the terminal and homes the cursor) and anything else as a
// host program found on PATH, with the line split on blanks. Arguments that are DOS paths
// are translated to host paths through the drive map (TEXTWIN_DRIVES, as the platform
// passes it on): an argument with a drive letter and colon or a backslash, or one that names
// an existing file or directory without regard to case ("main.zip" names MAIN.ZIP).
//
// No line ever reaches a host shell: there are no pipes, redirections, command separators
// or expansions, and characters such as ; | & $ ( ) ` > < go to the program as they are.
#include "platform/dos_host.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using platform::dos::host_path;
using platform::dos::resolve;

constexpr std::string_view clear_screen = "\x1b[H\x1b[2J";
constexpr int command_failed = 1;

std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) {
            break;
        }
        const size_t end = std::min(line.find_first_of(" \t", start), line.size());
        words.emplace_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char &c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

bool is_dos_form(std::string_view word) {
    const bool drive =
        word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
    return drive || word.find('\\') != std::string_view::npos;
}

bool is_program(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The host program a command word names: a DOS path, or a name looked up on PATH as it is
// and then in lower case (DOS names know no case; host programs are mostly lower case).
std::string program_for(const std::string &word) {
    if (is_dos_form(word) || word.find('/') != std::string::npos) {
        const host_path program = resolve(word);
        return program.error == 0 && is_program(program.path) ? program.path : std::string();
    }
    const char *search = std::getenv("PATH");
    const std::string_view path = search ? search : "/usr/local/bin:/usr/bin:/bin";
    for (const std::string &name : {word, lower_case(word)}) {
        size_t at = 0;
        while (at <= path.size()) {
            const size_t end = std::min(path.find(':', at), path.size());
            const std::string directory(path.substr(at, end - at));
            const std::string candidate = (directory.empty() ? "." : directory) + "/" + name;
            if (is_program(candidate)) {
                return candidate;
            }
            at = end + 1;
        }
    }
    return {};
}

// An argument as the host program gets it.
std::string translated(const std::string &word) {
    if (is_dos_form(word)) {
        const host_path path = resolve(word, true);
        return path.error == 0 ? path.path : word;
    }
    const host_path path = resolve(word);
    return path.error == 0 && path.exists ? path.path : word;
}

int bad_command() {
    std::fputs("Bad command or file name\n", stderr);
    return command_failed;
}

int run(const std::vector<std::string> &words) {
    if (lower_case(words.front()) == "cls") {
        std::fwrite(clear_screen.data(), 1, clear_screen.size(), stdout);
        std::fflush(stdout);
        return 0;
    }
    const std::string program = program_for(words.front());
    if (program.empty()) {
        return bad_command();
    }
    std::vector<std::string> arguments{words.front()};
    for (size_t i = 1; i < words.size(); ++i) {
        arguments.push_back(translated(words[i]));
    }
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return bad_command();
}

} // namespace

int main(int argc, char **argv) {
    const std::string_view switch_c = argc > 1 ? argv[1] : "";
    if (switch_c != "/c" && switch_c != "/C") {
        std::fprintf(stderr, "usage: %s /c COMMAND LINE\n", argv[0]);
        return command_failed;
    }
    std::string line;
    for (int i = 2; i < argc; ++i) {
        line += (i > 2 ? " " : "") + std::string(argv[i]);
    }
    const std::vector<std::string> words = words_of(line);
    return words.empty() ? 0 : run(words);
}
