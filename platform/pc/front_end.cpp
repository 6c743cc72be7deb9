#include "platform/pc/front_end.h"

#include <cstdio>

#include <unistd.h>

namespace platform {

bool front_end::stdin_is_keyboard() {
    return ::isatty(STDIN_FILENO) == 1;
}

// A line ends at LF, its CR before it dropped (a file written on DOS); the last line of
// standard input may have no end at all.
bool front_end::read_stdin_line(std::string &line) {
    line.clear();
    bool any = false;
    for (int c = std::getchar(); c != EOF; c = std::getchar()) {
        any = true;
        if (c == '\n') {
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return any;
}

} // namespace platform
