/*
 * Builds the key list by running the keyboard code's own translations over every byte and named
 * key, so the list follows that code; a set sorts the results and drops duplicates.
 */
#include "tests/fuzz/pc_keys.h"

#include "platform/pc/key_codes.h"
#include "platform/pc/keyboard.h"

#include <array>
#include <set>

namespace fuzz {

namespace {

constexpr std::array<uint8_t, 4> modifier_choices = {0, KB_LEFT_SHIFT, KB_CTRL, KB_ALT};

std::vector<uint16_t> all_codes() {
    std::set<uint16_t> codes;
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<uint8_t>(c);
        codes.insert(platform::bios_code_for_char(byte));
        if (c != 0) {
            codes.insert(byte);
        }
        for (const uint16_t code :
             {platform::bios_alt_code_for_char(byte), platform::bios_ctrl_code_for_char(byte)}) {
            if (code != 0) {
                codes.insert(code);
            }
        }
    }
    // Relies on escape having the highest value in named_key; a key numbered after it would be
    // left out.
    for (int key = 0; key <= static_cast<int>(platform::named_key::escape); ++key) {
        for (const uint8_t modifiers : modifier_choices) {
            codes.insert(
                platform::bios_code_for_key(static_cast<platform::named_key>(key), modifiers));
        }
    }
    return {codes.begin(), codes.end()};
}

} // namespace

const std::vector<uint16_t> &pc_key_codes() {
    // Built on the first call and kept, so callers may hold the reference.
    static const std::vector<uint16_t> codes = all_codes();
    return codes;
}

uint8_t pc_modifiers(uint8_t choice) {
    // The remainder keeps any byte in range: 6 % 4 = 2 gives KB_CTRL.
    return modifier_choices[choice % modifier_choices.size()];
}

} // namespace fuzz
