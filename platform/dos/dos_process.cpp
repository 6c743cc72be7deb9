// Waits and the end of the program.
#include "platform/dos/dos.h"
#include "platform/dos/dos_host.h"
#include "platform/dos/dos_testing.h"

#include "platform/pc/front_end.h"
#include "platform/pc/quoted_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> &exit_lines() {
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

namespace platform::testing {

const std::vector<std::string> &lines_said_at_exit() {
    return exit_lines();
}

void forget_lines_said_at_exit() {
    exit_lines().clear();
}

} // namespace platform::testing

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
    for (const std::string &line : exit_lines()) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::exit(status);
}

} // extern "C"
