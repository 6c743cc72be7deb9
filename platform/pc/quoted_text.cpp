#include "platform/pc/quoted_text.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

// The well-formed UTF-8 sequences, by their lead byte: their length and the range their
// second byte must lie in (the later bytes lie in 0x80 to 0xBF). The narrow ranges keep out
// overlong forms, surrogates and code points past U+10FFFF, in whose place a terminal that
// reads byte by byte could take a continuation byte such as 0x9B for a C1 control.
struct utf8_lead {
    uint8_t first;
    uint8_t last;
    size_t length;
    uint8_t second_low;
    uint8_t second_high;
};
constexpr std::array<utf8_lead, 8> utf8_leads{{
    {0xc2, 0xdf, 2, 0x80, 0xbf},
    {0xe0, 0xe0, 3, 0xa0, 0xbf},
    {0xe1, 0xec, 3, 0x80, 0xbf},
    {0xed, 0xed, 3, 0x80, 0x9f},
    {0xee, 0xef, 3, 0x80, 0xbf},
    {0xf0, 0xf0, 4, 0x90, 0xbf},
    {0xf1, 0xf3, 4, 0x80, 0xbf},
    {0xf4, 0xf4, 4, 0x80, 0x8f},
}};

bool in(uint8_t byte, uint8_t low, uint8_t high) {
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at `at` that encodes a character other than
// a C1 control; 0 when the bytes there are no such sequence.
size_t printable_sequence(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    for (const utf8_lead &form : utf8_leads) {
        if (!in(lead, form.first, form.last)) {
            continue;
        }
        if (at + form.length > text.size() ||
            !in(static_cast<uint8_t>(text[at + 1]), form.second_low, form.second_high)) {
            return 0;
        }
        for (size_t i = 2; i < form.length; ++i) {
            if (!in(static_cast<uint8_t>(text[at + i]), 0x80, 0xbf)) {
                return 0;
            }
        }
        const bool c1_control = lead == 0xc2 && static_cast<uint8_t>(text[at + 1]) < 0xa0;
        return c1_control ? 0 : form.length;
    }
    return 0;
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
