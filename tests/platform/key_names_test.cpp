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

// Holds the KB_ constants against the codes that the keyboard's layout gives for the same keys.
// Each test lays the constants out by key and shift state, then asks bios_code_for_key, or
// bios_alt_code_for_char for the letters, with the matching modifiers. The tests share no state,
// and a mismatch does not stop the loop, so one run shows every constant that is off.
TEST(key_names, the_cursor_keys_plain_with_shift_ctrl_and_alt) {
    struct row {
        named_key key;
        int plain, ctrl, alt;
    };
    const row rows[] = {
        {named_key::up, KB_UP, KB_CTRL_UP, KB_ALT_UP},
        {named_key::down, KB_DOWN, KB_CTRL_DOWN, KB_ALT_DOWN},
        {named_key::left, KB_LEFT, KB_CTRL_LEFT, KB_ALT_LEFT},
        {named_key::right, KB_RIGHT, KB_CTRL_RIGHT, KB_ALT_RIGHT},
        {named_key::home, KB_HOME, KB_CTRL_HOME, KB_ALT_HOME},
        {named_key::end, KB_END, KB_CTRL_END, KB_ALT_END},
        {named_key::page_up, KB_PGUP, KB_CTRL_PGUP, KB_ALT_PGUP},
        {named_key::page_down, KB_PGDN, KB_CTRL_PGDN, KB_ALT_PGDN},
        {named_key::insert, KB_INS, KB_CTRL_INS, KB_ALT_INS},
        {named_key::del, KB_DEL, KB_CTRL_DEL, KB_ALT_DEL},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(static_cast<int>(r.key));
        EXPECT_EQ(bios_code_for_key(r.key, 0), r.plain);
        // Shift does not change the code of a cursor key, which is why the table has no column for
        // it.
        EXPECT_EQ(bios_code_for_key(r.key, KB_LEFT_SHIFT), r.plain);
        EXPECT_EQ(bios_code_for_key(r.key, KB_CTRL), r.ctrl);
        EXPECT_EQ(bios_code_for_key(r.key, KB_ALT), r.alt);
    }
}

TEST(key_names, the_function_keys_in_their_four_shift_states) {
    // The columns are plain, Shift, Ctrl and Alt, in the order of the four checks below. Here
    // Shift does give a code of its own, unlike with the cursor keys.
    const int rows[10][4] = {
        {KB_F1, KB_SHIFT_F1, KB_CTRL_F1, KB_ALT_F1},
        {KB_F2, KB_SHIFT_F2, KB_CTRL_F2, KB_ALT_F2},
        {KB_F3, KB_SHIFT_F3, KB_CTRL_F3, KB_ALT_F3},
        {KB_F4, KB_SHIFT_F4, KB_CTRL_F4, KB_ALT_F4},
        {KB_F5, KB_SHIFT_F5, KB_CTRL_F5, KB_ALT_F5},
        {KB_F6, KB_SHIFT_F6, KB_CTRL_F6, KB_ALT_F6},
        {KB_F7, KB_SHIFT_F7, KB_CTRL_F7, KB_ALT_F7},
        {KB_F8, KB_SHIFT_F8, KB_CTRL_F8, KB_ALT_F8},
        {KB_F9, KB_SHIFT_F9, KB_CTRL_F9, KB_ALT_F9},
        {KB_F10, KB_SHIFT_F10, KB_CTRL_F10, KB_ALT_F10},
    };
    for (size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i + 1);
        // This counts on f1 to f10 standing next to each other in named_key: i = 9 must land on
        // f10. An enumerator put in between would pair the later rows with the wrong keys.
        const auto key = static_cast<named_key>(static_cast<size_t>(named_key::f1) + i);
        EXPECT_EQ(bios_code_for_key(key, 0), rows[i][0]);
        EXPECT_EQ(bios_code_for_key(key, KB_LEFT_SHIFT), rows[i][1]);
        EXPECT_EQ(bios_code_for_key(key, KB_CTRL), rows[i][2]);
        EXPECT_EQ(bios_code_for_key(key, KB_ALT), rows[i][3]);
    }
}

TEST(key_names, enter_esc_tab_shift_tab_backspace_and_the_alt_letters) {
    EXPECT_EQ(bios_code_for_key(named_key::enter, 0), KB_ENTER);
    EXPECT_EQ(bios_code_for_key(named_key::escape, 0), KB_ESC);
    EXPECT_EQ(bios_code_for_key(named_key::tab, 0), KB_TAB);
    // Tab is the one key of this group that is also asked for with Shift.
    EXPECT_EQ(bios_code_for_key(named_key::tab, KB_LEFT_SHIFT), KB_SHIFT_TAB);
    EXPECT_EQ(bios_code_for_key(named_key::backspace, 0), KB_BACKSPACE);
    // The table is in alphabetical order, as it is indexed by the distance from "a": the letter
    // "c" gives 2, which is KB_ALT_C.
    const int alt_letters[26] = {
        KB_ALT_A, KB_ALT_B, KB_ALT_C, KB_ALT_D, KB_ALT_E, KB_ALT_F, KB_ALT_G, KB_ALT_H, KB_ALT_I,
        KB_ALT_J, KB_ALT_K, KB_ALT_L, KB_ALT_M, KB_ALT_N, KB_ALT_O, KB_ALT_P, KB_ALT_Q, KB_ALT_R,
        KB_ALT_S, KB_ALT_T, KB_ALT_U, KB_ALT_V, KB_ALT_W, KB_ALT_X, KB_ALT_Y, KB_ALT_Z};
    // Only lower-case letters are asked for. The loop ends because the value after "z", 123, still
    // fits the type.
    for (uint8_t letter = 'a'; letter <= 'z'; ++letter) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(platform::bios_alt_code_for_char(letter), alt_letters[letter - 'a']);
    }
}

} // namespace
