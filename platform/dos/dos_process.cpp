// Waits and the end of the program.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_testing.h"

#include "platform/pc/front_end.h"
#include "platform/pc/quoted_text.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> &exit_lines() {
    static std::vector<std::string> lines;
    return lines;
}

// Lines whose making costs the run time (a forked probe), made only at its end: the place
// each holds among the exit lines, and what makes it.
struct line_made_at_exit {
    size_t place;
    std::string (*make)();
};

std::vector<line_made_at_exit> &lines_to_make() {
    static std::vector<line_made_at_exit> pending;
    return pending;
}

// Makes the lines put off till now, in their places; one made empty drops out.
void make_put_off_lines() {
    std::vector<std::string> &lines = exit_lines();
    std::vector<line_made_at_exit> &pending = lines_to_make();
    for (auto later = pending.rbegin(); later != pending.rend(); ++later) {
        const std::string line = later->make();
        if (line.empty()) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(later->place));
        } else {
            lines[later->place] = platform::quoted_for_terminal(line);
        }
    }
    pending.clear();
}

} // namespace

namespace platform::testing {

const std::vector<std::string> &lines_said_at_exit() {
    make_put_off_lines();
    return exit_lines();
}

void forget_lines_said_at_exit() {
    exit_lines().clear();
    lines_to_make().clear();
}

} // namespace platform::testing

namespace platform::dos {

void say_at_exit_made_then(std::string (*make)()) {
    lines_to_make().push_back({exit_lines().size(), make});
    exit_lines().emplace_back();
}

} // namespace platform::dos

extern "C" {

void dos_delay(unsigned milliseconds) {
    platform::front_end &front = platform::active_front_end();
    front.show();
    front.sleep_ms(milliseconds);
}

// A line may quote names from files and from the host; a control byte among them would
// drive the terminal, so it is shown as "?".
void dos_say_at_exit(const char *line) {
    if (line) {
        exit_lines().push_back(platform::quoted_for_terminal(line));
    }
}

// The lines come after the terminal is restored, so that they stand on lines of their own
// below what the program left, whether standard error is the terminal or not.
void dos_exit(int status) {
    platform::dos::settle_streams(); // as DOS closes the files of a program that ends
    platform::front_end &front = platform::active_front_end();
    front.show();
    front.finish(status);
    make_put_off_lines();
    for (const std::string &line : exit_lines()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::exit(status);
}

} // extern "C"
