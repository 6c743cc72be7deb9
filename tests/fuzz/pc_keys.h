// The keys a PC keyboard gives, for the fuzz targets that type them or judge a decoder by
// them.
#ifndef TESTS_FUZZ_PC_KEYS_H
#define TESTS_FUZZ_PC_KEYS_H

#include <cstdint>
#include <vector>

namespace fuzz {

// Every BIOS code of the US layout, in ascending order: the characters, with Alt and with
// Ctrl, the named keys in each shift state, and any character from 1 to 255 entered with
// Alt and the keypad (scan code 0).
const std::vector<uint16_t> &pc_key_codes();

// The modifiers a key may come with: none, Shift, Ctrl or Alt.
uint8_t pc_modifiers(uint8_t choice);

} // namespace fuzz

#endif
