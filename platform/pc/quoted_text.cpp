#include "platform/pc/quoted_text.h"

#include <cstdint>

namespace platform {

namespace {

// The length of the UTF-8 sequence at `at` that encodes a character other than a C1
// control; 0 when the bytes there are no such sequence.
size_t printable_sequence(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    const size_t length = lead >= 0xf0 && lead <= 0xf4   ? 4
                          : lead >= 0xe0                 ? 3
                          : lead >= 0xc2 && lead <= 0xdf ? 2
                                                         : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<uint8_t>(text[at + i]) & 0xc0) != 0x80) {
            return 0;
        }
    }
    const bool c1_control = lead == 0xc2 && static_cast<uint8_t>(text[at + 1]) < 0xa0;
    return c1_control ? 0 : length;
}

// How many bytes at `at` make one control: a C1 control in UTF-8 takes two; 0 for none.
size_t control_at(std::string_view text, size_t at) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && byte < 0xa0)) {
        return 1;
    }
    if (byte == 0xc2 && at + 1 < text.size()) {
        const auto next = static_cast<uint8_t>(text[at + 1]);
        return next >= 0x80 && next < 0xa0 ? 2 : 0;
    }
    return 0;
}

} // namespace

std::string quoted_for_terminal(std::string_view text) {
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        if (const size_t sequence = printable_sequence(text, at)) {
            shown.append(text.substr(at, sequence));
            at += sequence;
        } else if (const size_t control = control_at(text, at)) {
            shown += '?';
            at += control;
        } else {
            shown += text[at++];
        }
    }
    return shown;
}

bool holds_terminal_control(std::string_view text) {
    return quoted_for_terminal(text) != text;
}

} // namespace platform
