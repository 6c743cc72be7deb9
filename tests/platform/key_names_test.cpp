// The named key codes against the keyboard's own table of the US layout, which the key
// decoder's tests hold against the bytes of real terminals: a name that differed from the
// code its key gives would make a program wait for a key that never comes.
#include "platform/pc/key_names.h"

#include "platform/pc/key_codes.h"
#include "platform/pc/keyboard.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

using platform::bios_code_for_key;
using platform::named_key;

// Takes the ten keys of the cursor block through four modifier states, comparing the computed code
// with the constant a program would wait for.
TEST(key_names, the_cursor_keys_plain_with_shift_ctrl_and_alt) {
    // Shift has no column because it does not change the code of these keys; the loop expects the
    // plain code for it. The decoder's xterm table agrees: ESC[1;2B gives 0x5000, as Down does
    // alone.
    struct row {
        named_key key;
        int plain, ctrl, alt;
    };
    const row rows[] = {
        {named_key::up, KEY_UP, KEY_CTRL_UP, KEY_ALT_UP},
        {named_key::down, KEY_DOWN, KEY_CTRL_DOWN, KEY_ALT_DOWN},
        {named_key::left, KEY_LEFT, KEY_CTRL_LEFT, KEY_ALT_LEFT},
        {named_key::right, KEY_RIGHT, KEY_CTRL_RIGHT, KEY_ALT_RIGHT},
        {named_key::home, KEY_HOME, KEY_CTRL_HOME, KEY_ALT_HOME},
        {named_key::end, KEY_END, KEY_CTRL_END, KEY_ALT_END},
        {named_key::page_up, KEY_PGUP, KEY_CTRL_PGUP, KEY_ALT_PGUP},
        {named_key::page_down, KEY_PGDN, KEY_CTRL_PGDN, KEY_ALT_PGDN},
        {named_key::insert, KEY_INS, KEY_CTRL_INS, KEY_ALT_INS},
        {named_key::del, KEY_DEL, KEY_CTRL_DEL, KEY_ALT_DEL},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(static_cast<int>(r.key));
        EXPECT_EQ(bios_code_for_key(r.key, 0), r.plain);
        EXPECT_EQ(bios_code_for_key(r.key, KB_LEFT_SHIFT), r.plain);
        EXPECT_EQ(bios_code_for_key(r.key, KB_CTRL), r.ctrl);
        EXPECT_EQ(bios_code_for_key(r.key, KB_ALT), r.alt);
    }
}

// The columns are plain, Shift, Ctrl and Alt, in the order the loop reads them. Unlike the cursor
// keys, function keys have a code of their own for Shift.
TEST(key_names, the_function_keys_in_their_four_shift_states) {
    const int rows[10][4] = {
        {KEY_F1, KEY_SHIFT_F1, KEY_CTRL_F1, KEY_ALT_F1},
        {KEY_F2, KEY_SHIFT_F2, KEY_CTRL_F2, KEY_ALT_F2},
        {KEY_F3, KEY_SHIFT_F3, KEY_CTRL_F3, KEY_ALT_F3},
        {KEY_F4, KEY_SHIFT_F4, KEY_CTRL_F4, KEY_ALT_F4},
        {KEY_F5, KEY_SHIFT_F5, KEY_CTRL_F5, KEY_ALT_F5},
        {KEY_F6, KEY_SHIFT_F6, KEY_CTRL_F6, KEY_ALT_F6},
        {KEY_F7, KEY_SHIFT_F7, KEY_CTRL_F7, KEY_ALT_F7},
        {KEY_F8, KEY_SHIFT_F8, KEY_CTRL_F8, KEY_ALT_F8},
        {KEY_F9, KEY_SHIFT_F9, KEY_CTRL_F9, KEY_ALT_F9},
        {KEY_F10, KEY_SHIFT_F10, KEY_CTRL_F10, KEY_ALT_F10},
    };
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i + 1);
        // Counts on from f1, so f1 to f10 must stay consecutive in named_key: row 0 is F1 and row
        // 9 is F10. A name put between them would set the later rows against the wrong key.
        const auto key = static_cast<named_key>(static_cast<size_t>(named_key::f1) + i);
        EXPECT_EQ(bios_code_for_key(key, 0), rows[i][0]);
        EXPECT_EQ(bios_code_for_key(key, KB_LEFT_SHIFT), rows[i][1]);
        EXPECT_EQ(bios_code_for_key(key, KB_CTRL), rows[i][2]);
        EXPECT_EQ(bios_code_for_key(key, KB_ALT), rows[i][3]);
    }
}

// Of the named keys here only Tab is also tried with Shift, which has its own constant. Letters
// have no named_key in this test; their Alt codes come from the character through another
// function.
TEST(key_names, enter_esc_tab_shift_tab_backspace_and_the_alt_letters) {
    EXPECT_EQ(bios_code_for_key(named_key::enter, 0), KEY_ENTER);
    EXPECT_EQ(bios_code_for_key(named_key::escape, 0), KEY_ESC);
    EXPECT_EQ(bios_code_for_key(named_key::tab, 0), KEY_TAB);
    EXPECT_EQ(bios_code_for_key(named_key::tab, KB_LEFT_SHIFT), KEY_SHIFT_TAB);
    EXPECT_EQ(bios_code_for_key(named_key::backspace, 0), KEY_BACKSPACE);
    // Must stay in alphabetical order, since the loop finds an entry by its distance from "a": "x"
    // is entry 23, KEY_ALT_X.
    const int alt_letters[26] = {KEY_ALT_A, KEY_ALT_B, KEY_ALT_C, KEY_ALT_D, KEY_ALT_E, KEY_ALT_F,
                                 KEY_ALT_G, KEY_ALT_H, KEY_ALT_I, KEY_ALT_J, KEY_ALT_K, KEY_ALT_L,
                                 KEY_ALT_M, KEY_ALT_N, KEY_ALT_O, KEY_ALT_P, KEY_ALT_Q, KEY_ALT_R,
                                 KEY_ALT_S, KEY_ALT_T, KEY_ALT_U, KEY_ALT_V, KEY_ALT_W, KEY_ALT_X,
                                 KEY_ALT_Y, KEY_ALT_Z};
    for (uint8_t letter = 'a'; letter <= 'z'; ++letter) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(platform::bios_alt_code_for_char(letter), alt_letters[letter - 'a']);
    }
}

} // namespace
