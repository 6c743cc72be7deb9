#include "installer/unpack_run.h"

#include "installer/archive_check.h"
#include "installer/install_script.h"
#include "installer/installer_state.h"
#include "installer/run_services.h"
#include "installer/shell_report.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

enum { UNPACK_LINE_CAPACITY = 81 };

// Where an install keyword sends the archive named by the next content line.
struct install_section {
    char *const *directory;
    int16_t other_compiler;    // with this compiler the keyword sets no target (0: none)
    bool needs_compiler_paths; // products without library and include paths skip it
};

// Rows of `unpack_keywords`, in order; the fifth row, "###END", ends the run.
const install_section install_sections[] = {
    {&main_path, 0, false},   // "###INMAIN"
    {&library_path, 2, true}, // "###INLIBTC"
    {&library_path, 1, true}, // "###INLIBTCPP"
    {&include_path, 0, true}, // "###INHEADER"
};
constexpr int16_t end_keyword = 4;

const install_section *section_target(int16_t row, int16_t compiler_choice) {
    const install_section &section = install_sections[row];
    if (section.other_compiler == compiler_choice ||
        (section.needs_compiler_paths && !product_has_compiler_paths())) {
        return nullptr;
    }
    return &section;
}

// The interpreter splits its line on blanks and unzip reads a leading "-" as an option:
// either would let a script hand unzip options of its own (such as "-:", which lets the
// archive's members climb out of the directory). A name is one plain argument, and holds
// no control byte (unzip would echo it to the terminal in its complaint).
bool archive_name_acceptable(const script_line &line) {
    return script_line_whole(&line) && std::strpbrk(line.text, " \t") == nullptr &&
           line.text[0] != '-' && !script_line_has_control_byte(&line);
}

// "unzip -o " + archive + " -d " + directory into `work_line`; false when it would not fit.
bool build_unzip_command(const char *archive, const char *directory) {
    const int written =
        std::snprintf(work_line, PATH_BUFFER_SIZE, "unzip -o %s -d %s", archive, directory);
    return written >= 0 && written < PATH_BUFFER_SIZE;
}

// Gives the commands started while it lives standard input from /dev/null, so that unzip
// never waits for an answer ("Continue? (y/n/^C)" on a full disk reads standard input):
// it takes the end of input as no. The terminal stays theirs for output and the keys that
// interrupt.
class input_from_nowhere {
  public:
    input_from_nowhere() : saved_(::dup(STDIN_FILENO)) {
        const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nothing >= 0) {
            ::dup2(nothing, STDIN_FILENO);
            ::close(nothing);
        }
    }
    ~input_from_nowhere() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDIN_FILENO);
            ::close(saved_);
        }
    }
    input_from_nowhere(const input_from_nowhere &) = delete;
    input_from_nowhere &operator=(const input_from_nowhere &) = delete;

  private:
    int saved_;
};

int run_unzip() {
    const input_from_nowhere no_answers;
    return run_services.run_command(work_line);
}

// 0 when the archive was unpacked; 1 when it was refused or unzip failed. Its members are
// looked at before unzip runs (see archive_check.h).
int16_t unpack_archive(const script_line &archive, const char *directory) {
    if (!archive_name_acceptable(archive)) {
        note_refused_line(archive.text, "an archive is named by one plain file name");
        return 1;
    }
    if (!build_unzip_command(archive.text, directory)) {
        note_refused_line(archive.text, "its unzip command would pass 80 characters");
        return 1;
    }
    if (check_archive(archive.text, directory) != 0) {
        return 1;
    }
    run_services.run_command("cls"); // a clear screen for unzip's output; its result is moot
    const int status = run_unzip();
    if (status != 0) {
        note_unpack_failure(archive.text, directory, status);
        return 1;
    }
    note_unpacked();
    return 0;
}

int16_t unpack_script(int16_t compiler_choice) {
    char text[UNPACK_LINE_CAPACITY + 1];
    script_line line = {text, UNPACK_LINE_CAPACITY, 0, 0};
    const install_section *target = nullptr;
    uint32_t position = 0;
    while (read_script_line(&position, &line)) {
        if (line.keyword) {
            const int16_t row = find_keyword(&line, &unpack_keywords[0][0], UNPACK_KEYWORD_COUNT,
                                             UNPACK_KEYWORD_SIZE);
            if (row == end_keyword) {
                return 0;
            }
            if (row >= 0) {
                target = section_target(row, compiler_choice);
            }
        } else if (target != nullptr) {
            // Only the first content line after a keyword names an archive.
            const char *directory = *target->directory;
            target = nullptr;
            drop_trailing_blanks(&line);
            if (unpack_archive(line, directory) != 0) {
                return 1;
            }
        }
    }
    return 0;
}

} // namespace

extern "C" int16_t unpack_run(int16_t compiler_choice) {
    run_services.save_screen();
    const int16_t result = unpack_script(compiler_choice);
    run_services.restore_screen();
    return result;
}
