#include "platform/pc/device_faults.h"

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

// A line quotes names from settings and from the host; a control byte among them (C0, DEL,
// or C1 in UTF-8) would drive the terminal, so it is shown as "?".
std::string shown(const std::string &line) {
    std::string out;
    for (size_t at = 0; at < line.size(); ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        const bool c1 = byte == 0xc2 && at + 1 < line.size() &&
                        static_cast<unsigned char>(line[at + 1]) >= 0x80 &&
                        static_cast<unsigned char>(line[at + 1]) <= 0x9f;
        if (c1) {
            ++at;
        }
        out += byte < 0x20 || byte == 0x7f || c1 ? '?' : line[at];
    }
    return out;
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
        std::fprintf(stderr, "%s\n", shown(line).c_str());
    }
}

} // namespace platform
