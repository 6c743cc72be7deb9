// BIOS key codes of the US keyboard layout.
#ifndef PLATFORM_PC_KEY_CODES_H
#define PLATFORM_PC_KEY_CODES_H

#include <cstdint>

namespace platform {

// The BIOS code of a key that types the code page 437 character `c`: the US scan code
// of the key that types it (scan * 256 + c), control codes 1 to 26 as Ctrl-letters, 8
// Backspace, 9 Tab, 13 Enter, 27 Esc, 0 and 28 to 31 as Ctrl with 2, \, ], 6 and -. A
// character that no key of the layout types (code page 437 above 127) comes with scan
// code 0, as the BIOS gives it for Alt+keypad entry.
uint16_t bios_code_for_char(uint8_t c);

// Whether the US layout types the ASCII character `c` with Shift held.
bool typed_with_shift(uint8_t c);

// The code of the key that types the ASCII character `c`, pressed with Alt: its scan code
// and character code 0 (Alt-x is 0x2D00, the digit row 0x7800 to 0x8300), Alt-Space
// 0x3920; 0 for a character no key types.
uint16_t bios_alt_code_for_char(uint8_t c);

// The code of the key that types `c`, pressed with Ctrl: Ctrl-letters as 1 to 26 and the
// few other keys that have a Ctrl code (Ctrl-[ is Esc's code 27 on the [ key); 0 where the
// BIOS has none.
uint16_t bios_ctrl_code_for_char(uint8_t c);

// The keys that type no character, and those whose code depends on the modifiers in a
// way of their own.
enum class named_key : uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    keypad_5,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    tab,
    enter,
    backspace,
    escape,
};

// The BIOS code of `key` held with `modifiers` (the KB_ bits of keyboard.h). Alt takes
// precedence over Ctrl, and Ctrl over Shift, as in the BIOS.
uint16_t bios_code_for_key(named_key key, uint8_t modifiers);

} // namespace platform

#endif
