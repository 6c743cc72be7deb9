/*
 * Translates a physical key and the modifiers held with it into a BIOS key code, or into nothing
 * where there is none. code_for tries letters, space, the symbol and operator tables, the keypad
 * and finally the named keys, and the first match decides. Keys that type characters go through
 * typed, which chooses between plain, Ctrl and Alt codes; the others hand their modifiers to
 * bios_code_for_key. No state is kept, so the caller must pass the modifiers as they were at the
 * key press.
 */
#include "platform/window/window_keys.h"

#include "platform/pc/key_codes.h"
#include "platform/pc/keyboard.h"

#include <SDL2/SDL_scancode.h>

#include <array>

namespace platform::window {

namespace {

// The keys that type characters, with what they type plain and with Shift.
struct typing_key {
    int scancode;
    char plain;
    char shifted;
};

// Scancodes name positions on the keyboard, so these are the characters of the US layout, whatever
// layout the desktop has set. The size must equal the number of rows: a larger one would add rows
// of scancode 0, SDL_SCANCODE_UNKNOWN, which an unknown key would then match.
constexpr std::array<typing_key, 21> symbol_keys{{
    {SDL_SCANCODE_1, '1', '!'},           {SDL_SCANCODE_2, '2', '@'},
    {SDL_SCANCODE_3, '3', '#'},           {SDL_SCANCODE_4, '4', '$'},
    {SDL_SCANCODE_5, '5', '%'},           {SDL_SCANCODE_6, '6', '^'},
    {SDL_SCANCODE_7, '7', '&'},           {SDL_SCANCODE_8, '8', '*'},
    {SDL_SCANCODE_9, '9', '('},           {SDL_SCANCODE_0, '0', ')'},
    {SDL_SCANCODE_MINUS, '-', '_'},       {SDL_SCANCODE_EQUALS, '=', '+'},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{'}, {SDL_SCANCODE_RIGHTBRACKET, ']', '}'},
    {SDL_SCANCODE_BACKSLASH, '\\', '|'},  {SDL_SCANCODE_SEMICOLON, ';', ':'},
    {SDL_SCANCODE_APOSTROPHE, '\'', '"'}, {SDL_SCANCODE_GRAVE, '`', '~'},
    {SDL_SCANCODE_COMMA, ',', '<'},       {SDL_SCANCODE_PERIOD, '.', '>'},
    {SDL_SCANCODE_SLASH, '/', '?'},
}};

// The keypad's keys that type the same with or without Num Lock.
constexpr std::array<typing_key, 4> keypad_operators{{
    {SDL_SCANCODE_KP_PLUS, '+', '+'},
    {SDL_SCANCODE_KP_MINUS, '-', '-'},
    {SDL_SCANCODE_KP_MULTIPLY, '*', '*'},
    {SDL_SCANCODE_KP_DIVIDE, '/', '/'},
}};

struct named {
    int scancode;
    named_key key;
};

constexpr std::array<named, 28> named_keys{{
    {SDL_SCANCODE_UP, named_key::up},          {SDL_SCANCODE_DOWN, named_key::down},
    {SDL_SCANCODE_LEFT, named_key::left},      {SDL_SCANCODE_RIGHT, named_key::right},
    {SDL_SCANCODE_HOME, named_key::home},      {SDL_SCANCODE_END, named_key::end},
    {SDL_SCANCODE_PAGEUP, named_key::page_up}, {SDL_SCANCODE_PAGEDOWN, named_key::page_down},
    {SDL_SCANCODE_INSERT, named_key::insert},  {SDL_SCANCODE_DELETE, named_key::del},
    {SDL_SCANCODE_F1, named_key::f1},          {SDL_SCANCODE_F2, named_key::f2},
    {SDL_SCANCODE_F3, named_key::f3},          {SDL_SCANCODE_F4, named_key::f4},
    {SDL_SCANCODE_F5, named_key::f5},          {SDL_SCANCODE_F6, named_key::f6},
    {SDL_SCANCODE_F7, named_key::f7},          {SDL_SCANCODE_F8, named_key::f8},
    {SDL_SCANCODE_F9, named_key::f9},          {SDL_SCANCODE_F10, named_key::f10},
    {SDL_SCANCODE_F11, named_key::f11},        {SDL_SCANCODE_F12, named_key::f12},
    {SDL_SCANCODE_TAB, named_key::tab},        {SDL_SCANCODE_RETURN, named_key::enter},
    {SDL_SCANCODE_KP_ENTER, named_key::enter}, {SDL_SCANCODE_BACKSPACE, named_key::backspace},
    {SDL_SCANCODE_ESCAPE, named_key::escape},  {SDL_SCANCODE_KP_5, named_key::keypad_5},
}};

// The keypad's digit keys: a digit with Num Lock (or Shift without it), else the key
// printed below the digit.
struct keypad_key {
    int scancode;
    char digit;
    named_key key;
};

constexpr std::array<keypad_key, 10> keypad_keys{{
    {SDL_SCANCODE_KP_0, '0', named_key::insert},
    {SDL_SCANCODE_KP_1, '1', named_key::end},
    {SDL_SCANCODE_KP_2, '2', named_key::down},
    {SDL_SCANCODE_KP_3, '3', named_key::page_down},
    {SDL_SCANCODE_KP_4, '4', named_key::left},
    {SDL_SCANCODE_KP_6, '6', named_key::right},
    {SDL_SCANCODE_KP_7, '7', named_key::home},
    {SDL_SCANCODE_KP_8, '8', named_key::up},
    {SDL_SCANCODE_KP_9, '9', named_key::page_up},
    {SDL_SCANCODE_KP_PERIOD, '.', named_key::del},
}};

// Caps Lock and Num Lock are left out: they influence which code is chosen but do not appear among
// the event's modifiers.
uint8_t modifier_bits(held_keys held) {
    return static_cast<uint8_t>((held.left_shift ? KB_LEFT_SHIFT : 0) |
                                (held.right_shift ? KB_RIGHT_SHIFT : 0) |
                                (held.ctrl ? KB_CTRL : 0) | (held.alt ? KB_ALT : 0));
}

bool shifted(held_keys held) {
    return held.left_shift || held.right_shift;
}

// The code of a key that types `plain`, or `with_shift` with Shift held.
std::optional<uint16_t> typed(char plain, char with_shift, bool shift, held_keys held) {
    const auto c = static_cast<uint8_t>(plain);
    // Alt is tested before Ctrl, so it wins when both are held. Both look up the plain character,
    // which makes Shift irrelevant: Ctrl+Shift+C gives the code of Ctrl+C.
    if (held.alt) {
        return bios_alt_code_for_char(c);
    }
    if (held.ctrl) {
        // Zero stands for no code with Ctrl and becomes null, so that the press yields no key
        // event.
        const uint16_t code = bios_ctrl_code_for_char(c);
        return code ? std::optional<uint16_t>(code) : std::nullopt;
    }
    return bios_code_for_char(static_cast<uint8_t>(shift ? with_shift : plain));
}

std::optional<uint16_t> code_for(int scancode, held_keys held) {
    // SDL numbers the letter scancodes consecutively, so the distance from A gives the letter: C
    // lies 2 further on, hence 'c'. Shift and Caps Lock cancel each other, which the comparison
    // expresses: both together type a small letter.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        const char letter = static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
        return typed(letter, static_cast<char>(letter - 'a' + 'A'), shifted(held) != held.caps_lock,
                     held);
    }
    if (scancode == SDL_SCANCODE_SPACE) {
        return typed(' ', ' ', false, held);
    }
    for (const auto &keys : {std::span<const typing_key>(symbol_keys),
                             std::span<const typing_key>(keypad_operators)}) {
        for (const typing_key &key : keys) {
            if (key.scancode == scancode) {
                return typed(key.plain, key.shifted, shifted(held), held);
            }
        }
    }
    const uint8_t modifiers = modifier_bits(held);
    for (const keypad_key &key : keypad_keys) {
        if (key.scancode == scancode) {
            // Num Lock and Shift cancel out as well: keypad 7 types '7' with exactly one of them
            // and is Home with both or neither. With Ctrl or Alt held, the named key is taken in
            // either case.
            if (held.num_lock != shifted(held) && !held.ctrl && !held.alt) {
                return bios_code_for_char(static_cast<uint8_t>(key.digit));
            }
            return bios_code_for_key(key.key, modifiers);
        }
    }
    for (const named &key : named_keys) {
        if (key.scancode == scancode) {
            return bios_code_for_key(key.key, modifiers);
        }
    }
    return std::nullopt;
}

} // namespace

// The event carries the modifiers beside the code because the code alone need not tell them: A
// with Shift and A with Caps Lock give the same code.
std::optional<key_event> key_for_scancode(int scancode, held_keys held) {
    const std::optional<uint16_t> code = code_for(scancode, held);
    if (!code) {
        return std::nullopt;
    }
    return key_event{*code, modifier_bits(held)};
}

} // namespace platform::window
