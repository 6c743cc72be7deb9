#include "platform/pc/device_faults.h"

#include "platform/pc/quoted_text.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform {

namespace {

// Never destroyed: the front end tells the lines from an exit handler, after the statics
// made since its start are gone.
std::vector<std::string> &kept() {
    static std::vector<std::string> &lines = *new std::vector<std::string>;
    return lines;
}

} // namespace

void report_device_fault(const std::string &line) {
    std::vector<std::string> &lines = kept();
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) {
        lines.push_back(line);
    }
}

std::vector<std::string> take_device_faults() {
    return std::exchange(kept(), {});
}

void tell_device_faults() {
    for (const std::string &line : take_device_faults()) {
        // A line quotes names from settings and from the host: its controls show as "?".
        std::fprintf(stderr, "%s\n", quoted_for_terminal(line).c_str());
    }
}

} // namespace platform
