// The command interpreter the programs find through COMSPEC: `textwin-command /c LINE`.
//
// It runs `cls` itself (clears the terminal and homes the cursor) and anything else as a
// host program found on PATH, with the line split on blanks. The arguments keep the DOS
// view of the disk, so that nothing a line names leads out of the drives:
//
// - one that starts with "-" is an option of the host program and goes to it as it is;
// - one that starts with "/" is a DOS switch, which a host program would take for a host
//   path: it is refused ("Invalid switch - /X");
// - one that is a DOS path by its spelling (a drive letter and colon, a backslash or a
//   slash) is resolved inside its drive through the drive map (TEXTWIN_DRIVES, as the
//   platform passes it on), ".." stopping at the drive's root, and handed over as the host
//   path; missing directories on the way get upper-case names;
// - any other word is translated when it names a file or directory without regard to case
//   ("main.zip" names MAIN.ZIP, ".." the parent), and otherwise goes as it is.
//
// A path on an unmapped drive ("Invalid drive specification"), one that leads through a
// host link out of its drive or is a new name DOS does not allow ("Path not found"), a
// name a link out of the drive holds ("Access denied") and a C0 control or DEL anywhere
// ("Invalid parameter") make the interpreter end with status 1 and run nothing. Bytes 0x80
// to 0xFF go as they are: 0x80 to 0x9F are code page 437 letters of DOS names (0x82 is
// "e" with an acute accent); where the interpreter quotes a word back, they show as "?".
//
// The program runs in a sandbox the kernel keeps: it sees only the drives, the system's
// programs and libraries and the terminal, writes only on the drives and ends, with
// everything it started, when it ends or the program that asked ends. Started by a program
// on the library, the interpreter is inside that program's sandbox already (see
// dos_command_host.cpp) and runs its program in place; started otherwise, it makes one
// around its program (dos_sandbox.cpp).
//
// No line ever reaches a host shell: there are no pipes, redirections, command separators
// or expansions, and characters such as ; | & $ ( ) ` > < go to the program as they are.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/program_flags.h"
#include "platform/dos/settings_check.h"
#include "platform/pc/quoted_text.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using platform::dos::host_path;
using platform::dos::lower_case;
using platform::dos::resolve;

const char usage[] =
    "Usage: textwin-command /c LINE\n"
    "Runs one DOS command line for the programs on the textwin library, which find\n"
    "it through COMSPEC or beside themselves: cls clears the terminal, and any other\n"
    "command runs as a host program found on PATH, with the line split on blanks. No\n"
    "line is given to a host shell (no pipes, redirections or variables). Arguments\n"
    "that are DOS paths (C:\\TC\\LIB, ..\\X, main.zip naming MAIN.ZIP) go to the\n"
    "program as the host paths they stand for; a path off the drives runs nothing.\n"
    "\n"
    "Settings (environment):\n"
    "  TEXTWIN_DRIVES  the DOS drives, as \"C=/home/u/dos;D=/media/usb\"; by default\n"
    "                  C: is the directory it is started in\n"
    "  PATH            where the commands are found\n"
    "\n"
    "Exit status: the command's; 1 for a command not found (\"Bad command or file\n"
    "name\"), a path that cannot be handed on, or a command line without /c.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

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

bool has_drive(std::string_view word) {
    return word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
}

// A DOS path by its spelling: a drive, or a separator of either kind.
bool is_dos_form(std::string_view word) {
    return has_drive(word) || word.find_first_of("\\/") != std::string_view::npos;
}

// The host program a command word names: a DOS path, or a name looked up on PATH.
std::string program_for(const std::string &word) {
    if (is_dos_form(word)) {
        const host_path program = resolve(word);
        return program.error == 0 && program.exists && platform::dos::is_program(program.path)
                   ? program.path
                   : std::string();
    }
    return platform::dos::program_on_path(word);
}

// An argument as the host program gets it, or why it cannot go.
struct argument {
    std::string text;
    std::string refusal; // the message; empty when the argument goes
};

// What the user is told when a path cannot be handed on.
std::string refusal_for(int dos_error) {
    switch (dos_error) {
    case DOS_INVALID_DRIVE:
        return "Invalid drive specification";
    case DOS_ACCESS_DENIED:
        return "Access denied";
    default:
        return "Path not found";
    }
}

argument path_argument(const host_path &path) {
    if (path.error != 0) {
        return {{}, refusal_for(path.error)};
    }
    if (path.foreign) {
        return {{}, refusal_for(DOS_ACCESS_DENIED)};
    }
    return {path.path, {}};
}

argument translated(const std::string &word) {
    if (platform::dos::has_control_byte(word)) {
        return {{}, "Invalid parameter"};
    }
    if (word.front() == '-') {
        return {word, {}};
    }
    if (word.front() == '/') {
        return {{}, "Invalid switch - " + word};
    }
    if (is_dos_form(word)) {
        return path_argument(resolve(word, true));
    }
    const host_path path = resolve(word);
    return path.exists || path.foreign ? path_argument(path) : argument{word, {}};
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
        argument next = translated(words[i]);
        if (!next.refusal.empty()) {
            std::fprintf(stderr, "%s\n", platform::quoted_for_terminal(next.refusal).c_str());
            return command_failed;
        }
        arguments.push_back(std::move(next.text));
    }
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return platform::dos::run_sandboxed(program, argv.data());
}

} // namespace

int main(int argc, char **argv) {
    if (const int status = answer_program_flags(argc, argv, "textwin-command", usage);
        status >= 0) {
        return status;
    }
    // The drives its arguments are resolved on, for its children too; the program that
    // started it has warned of wide drives.
    platform::check_settings(false);
    const std::string_view switch_c = argc > 1 ? argv[1] : "";
    if (switch_c != "/c" && switch_c != "/C") {
        std::fprintf(stderr, "%s: no /c LINE; see %s --help\n", program_invocation_short_name,
                     program_invocation_short_name);
        return command_failed;
    }
    std::string line;
    for (int i = 2; i < argc; ++i) {
        line += (i > 2 ? " " : "") + std::string(argv[i]);
    }
    const std::vector<std::string> words = words_of(line);
    return words.empty() ? 0 : run(words);
}
