// BIOS key codes of the US keyboard layout.
#ifndef PLATFORM_KEY_CODES_H
#define PLATFORM_KEY_CODES_H

#include <cstdint>

namespace platform {

// The BIOS code of a key that types the code page 437 character `c`: the US scan code
// of the key that types it (scan * 256 + c), control codes 1 to 26 as Ctrl-letters, 8
// Backspace, 9 Tab, 13 Enter, 27 Esc. A character that no key of the layout types (code
// page 437 above 127) comes with scan code 0, as the BIOS gives it for Alt+keypad entry.
uint16_t bios_code_for_char(uint8_t c);

} // namespace platform

#endif
