/*
 * Collects what happened during a run in one record and turns it into sentences for the shell. The
 * runs leave the reason for a stop, the dialog then notes how it ended, and say_outcome composes
 * the text from both. That last call reads the product line and the directory buffers, so it must
 * come before those buffers are released. Notes about the drive and an unreadable script skip the
 * record and go to the platform at once, because start-up may end before any outcome exists.
 */
#include "installer/shell_report.h"

#include "installer/install_script.h"
#include "installer/installer_state.h"
#include "platform/dos/dos.h"

#include <array>
#include <climits>
#include <string>

namespace {

// Lies outside the OUTCOME_ values, which count up from 0, so a dialog that noted nothing differs
// from OUTCOME_DONE.
constexpr int16_t no_outcome = -1;

// The defaults describe an installation without an outcome; say_outcome returns to them once it
// has spoken. `stop` holds one reason, and a later note replaces an earlier one.
struct report_state {
    int16_t action_choice = 1;
    int16_t outcome = no_outcome;
    std::string stop; // where a run stopped, a sentence
    int unpacked = 0; // archives unpacked
};

report_state report;

struct dos_error_name {
    int number;
    const char *name;
};

// The errors a deletion meets on a host, by name.
constexpr std::array<dos_error_name, 6> dos_error_names{{
    {DOS_FILE_NOT_FOUND, "file not found"},
    {DOS_PATH_NOT_FOUND, "path not found"},
    {DOS_ACCESS_DENIED, "access denied"},
    {DOS_INVALID_DRIVE, "invalid drive"},
    {DOS_LOCK_VIOLATION, "the file is locked by another program"},
    {DOS_FAIL_ON_CRITICAL, "a device fault"},
}};

struct unzip_status_name {
    int status;
    const char *meaning;
};

// What unzip's exit statuses mean, as its manual lists them.
// Status 1 is left out: the command interpreter ends with it too, when it runs nothing.
constexpr std::array<unzip_status_name, 14> unzip_status_names{{
    {2, "the archive is damaged"},
    {3, "the archive is badly damaged"},
    {4, "unzip had too little memory to start"},
    {5, "unzip had too little memory for a password"},
    {6, "unzip had too little memory to unpack to disk"},
    {7, "unzip had too little memory to unpack in memory"},
    {9, "there is no such archive"},
    {10, "unzip was given options it does not know"},
    {11, "the archive holds none of the files asked for"},
    {50, "the disk is full"},
    {51, "the archive ends too early"},
    {80, "unzip was interrupted"},
    {81, "the archive uses a compression or encryption unzip does not know"},
    {82, "the archive's password is wrong"},
}};

// " (the disk is full)": what unzip's `status` means, empty for one its manual does not name.
std::string unzip_meaning(int status) {
    for (const unzip_status_name &known : unzip_status_names) {
        if (known.status == status) {
            return std::string(" (") + known.meaning + ")";
        }
    }
    // Status 1 ends here too, so its message carries the bare number.
    return {};
}

// "C:\TC = /home/u/dos/TC": a DOS path and the host path it stands for.
std::string place(const char *dos_path) {
    std::array<char, PATH_MAX> host{};
    const int error = dos_host_path(dos_path, host.data(), host.size());
    // An unmapped drive gets its own wording; other errors keep their number. Either way the
    // result has no full stop, so callers can set it inside a sentence.
    if (error == DOS_INVALID_DRIVE) {
        return std::string(dos_path) + " (a drive that maps to no host directory)";
    }
    if (error != 0) {
        return std::string(dos_path) + " (no host path, DOS error " + std::to_string(error) + ")";
    }
    return std::string(dos_path) + " = " + host.data();
}

// Why a command that ended with `status` may not have run: its program is not on PATH,
// and the interpreter said "Bad command or file name". Empty when it is there.
std::string missing_program(const std::string &program, int status) {
    std::array<char, 4096> found{};
    // Status 0 (it ran) and -1 (no interpreter started) need no search. For a positive status the
    // program is looked up, and when that fails `found` supplies the text shown in brackets after
    // PATH.
    if (status <= 0 || dos_program_on_path(program.c_str(), found.data(), found.size())) {
        return {};
    }
    return " " + program + " was not found on PATH (" + found.data() +
           "), so the command interpreter said \"Bad command or file name\"; install " + program +
           " or add its directory to PATH.";
}

// Any choice other than 2 counts as an installation, including the default 1.
bool installing() {
    return report.action_choice != 2;
}

// Whether an installation ran through and unpacked nothing: the script named no archive.
bool nothing_unpacked() {
    // The outcome must be OUTCOME_DONE: a run that stopped at its first archive also has a count
    // of 0, but has a reason of its own to report.
    return installing() && report.outcome == OUTCOME_DONE && report.unpacked == 0;
}

// A number that the table lacks is given without a name.
std::string dos_error_text(int error) {
    std::string text = "DOS error " + std::to_string(error);
    for (const dos_error_name &known : dos_error_names) {
        if (known.number == error) {
            text += std::string(" (") + known.name + ")";
        }
    }
    return text;
}

std::string first_line() {
    const std::string product(product_line);
    const std::string verb = installing() ? " installed into " : " removed from ";
    // Must come before the switch, since this case also carries OUTCOME_DONE and would otherwise
    // be reported as installed.
    if (nothing_unpacked()) {
        return product + " not installed: install.sys names no archive to install for the "
                         "chosen compiler, so nothing was unpacked.";
    }
    switch (report.outcome) {
    case OUTCOME_DONE:
        return product + verb + place(main_path) + ".";
    case OUTCOME_INCOMPLETE:
        return product + " not completely" + verb + place(main_path) + ".";
    case OUTCOME_NOT_CONFIRMED:
        return product + (installing() ? " not installed: the installation was not confirmed."
                                       : " not removed: the deinstallation was not confirmed.");
    // Takes OUTCOME_NO_PATH_FIELD; say_outcome has already turned away no_outcome.
    default:
        return product + (installing() ? " not installed" : " not removed") +
               ": no memory for the path field.";
    }
}

// The include and library directories, for the products that have them.
std::string compiler_paths_line() {
    return (installing() ? "Headers into " : "Headers removed from ") + place(include_path) +
           (installing() ? ", libraries into " : ", libraries from ") + place(library_path) + ".";
}

} // namespace

extern "C" {

// Called before the window library starts, so the hint is already handed over if that start fails.
void note_destination_drive(const char *drive_letter) {
    std::array<char, 1024> hint{};
    if (dos_drive_hint(drive_letter[0], hint.data(), hint.size())) {
        dos_say_at_exit(hint.data());
    }
}

void note_unpack_failure(const char *archive, const char *directory, int status) {
    // Put together again from the arguments in the form unpack_run gives it, so the user can
    // repeat the command by hand.
    const std::string command =
        "\"unzip -o " + std::string(archive) + " -d " + std::string(directory) + "\"";
    // Status 50, for example, gives "ended with status 50 (the disk is full)."; the PATH advice
    // follows only if unzip cannot be found. Status -1 has no meaning to look up, so it takes the
    // other branch.
    report.stop =
        "Archive " + place(archive) + " into " + place(directory) + ": " + command +
        (status == -1 ? " could not be started (status -1): COMSPEC is not set or "
                        "names no command interpreter that starts."
                      : " ended with status " + std::to_string(status) + unzip_meaning(status) +
                            "." + missing_program("unzip", status));
}

// Called only after unzip returned 0; nothing_unpacked relies on this count.
void note_unpacked(void) {
    ++report.unpacked;
}

void note_script_unreadable(const char *script_name, int dos_error) {
    std::array<char, 128> directory{};
    dos_current_directory(directory.data(), static_cast<int>(directory.size()));
    const std::string said = std::string(script_name) + " cannot be read in " +
                             place(directory.data()) + ": " + dos_error_text(dos_error) +
                             ". Start the installer in the package's directory, the one "
                             "that holds install.sys, install.scr and the archives.";
    // Said directly, because the entry point exits after this note without calling say_outcome.
    dos_say_at_exit(said.c_str());
}

void note_deletion_failure(const char *path, int dos_error) {
    report.stop = place(path) + " could not be deleted: " + dos_error_text(dos_error) + ".";
}

void note_refused_line(const char *line, const char *why) {
    // Copies the text, since the caller's line buffer is gone by the time the report is said.
    report.stop = "The script line \"" + std::string(line) + "\" was refused: " + why + ".";
}

void note_outcome(int16_t action_choice, int16_t outcome) {
    report.action_choice = action_choice;
    report.outcome = outcome;
    // Only an incomplete run keeps its reason, so the run must note the stop before the dialog
    // notes the outcome.
    if (outcome != OUTCOME_INCOMPLETE) {
        report.stop.clear();
    }
}

void say_outcome(void) {
    if (report.outcome == no_outcome) {
        return;
    }
    dos_say_at_exit(first_line().c_str());
    // At most one line follows the first: the reason for a stop, or the library and include
    // directories of a completed run. The latter are left out when nothing was unpacked, as no
    // file went there.
    if (report.outcome == OUTCOME_INCOMPLETE && !report.stop.empty()) {
        dos_say_at_exit(report.stop.c_str());
    } else if (report.outcome == OUTCOME_DONE && product_has_compiler_paths() &&
               !nothing_unpacked()) {
        dos_say_at_exit(compiler_paths_line().c_str());
    }
    // Back to no_outcome and a count of 0, so a second call says nothing.
    report = report_state{};
}

} // extern "C"
