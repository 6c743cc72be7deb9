// Any bytes, quoted for the terminal. What comes out drives no terminal, whether it reads
// the bytes one by one (8-bit, ISO 2022) or as UTF-8: no C0 control, no DEL, and no byte
// 0x80 to 0x9F but as a continuation byte of a well-formed UTF-8 character that is no C1
// control. Quoted text quotes to itself, and `holds_terminal_control` says whether the
// input changes. The check decodes by code point value, not by the quoting's lead table.
#include "platform/pc/quoted_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The length of the UTF-8 character at `at` when it is well formed (shortest form, no
// surrogate, at most U+10FFFF), its code point in `code`; 0 otherwise.
size_t well_formed_character(std::string_view text, size_t at, uint32_t &code) {
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        code = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        code = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[at + i]);
        if ((next & 0xc0) != 0x80) {
            return 0;
        }
        code = code << 6 | (next & 0x3f);
    }
    constexpr uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    return code >= shortest[length] && code <= 0x10ffff && !surrogate ? length : 0;
}

void require_drives_nothing(std::string_view shown) {
    for (size_t at = 0; at < shown.size();) {
        uint32_t code = 0;
        if (const size_t length = well_formed_character(shown, at, code)) {
            require(code >= 0xa0, "a C1 control in UTF-8 left unquoted");
            at += length;
            continue;
        }
        const auto byte = static_cast<uint8_t>(shown[at]);
        require(byte >= 0x20 && byte != 0x7f, "a C0 control or DEL left unquoted");
        require(byte < 0x80 || byte >= 0xa0, "a raw C1 byte left unquoted");
        ++at;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::string shown = platform::quoted_for_terminal(text);
    require_drives_nothing(shown);
    require(platform::quoted_for_terminal(shown) == shown, "quoted text quoted again changes");
    require(platform::holds_terminal_control(text) == (shown != text),
            "holds_terminal_control disagrees with the quoting");
    return 0;
}
