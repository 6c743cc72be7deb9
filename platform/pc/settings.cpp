/*
 * Splits a setting by consuming the caller's view from the front, and ends the program over an
 * unusable one.
 */
#include "platform/pc/settings.h"

#include "platform/pc/quoted_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

std::string next_entry(std::string_view &text) {
    std::string entry;
    size_t at = 0;
    for (; at < text.size(); ++at) {
        if (text[at] == setting_separator) {
            // Pairs are taken left to right: "a;;b;c" yields "a;b" and leaves "c".
            if (at + 1 == text.size() || text[at + 1] != setting_separator) {
                break;
            }
            ++at;
        }
        entry += text[at];
    }
    // The last entry has no separator to skip, so the count is capped.
    text.remove_prefix(std::min(at + 1, text.size()));
    return entry;
}

void end_if_unable_to_start(const std::string &why) {
    if (!why.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                     quoted_for_terminal(why).c_str());
        std::exit(1);
    }
}

} // namespace platform
