// The physical keys of the window (SDL's scancodes, the USB keyboard's usage numbers) as
// the PC's BIOS key codes of the US layout, in the four shift states: plain, Shift, Ctrl and
// Alt. The codes are those the terminal front end gives for the same keys
// (platform/pc/key_codes.h builds both), so a program cannot tell the two apart.
#ifndef PLATFORM_WINDOW_WINDOW_KEYS_H
#define PLATFORM_WINDOW_WINDOW_KEYS_H

#include "platform/pc/front_end.h"

#include <optional>

namespace platform::window {

struct held_keys {
    bool left_shift = false;
    bool right_shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
    bool num_lock = false;
};

// The key event of a key pressed with `held`; none for a key that has no BIOS code in
// that state (a modifier alone, Ctrl with a digit, keys a PC keyboard lacks).
std::optional<key_event> key_for_scancode(int scancode, held_keys held);

} // namespace platform::window

#endif
