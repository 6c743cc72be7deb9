/*
 * Feeds made-up keys and standard input to the headless PC, then checks what the keyboard calls
 * return and what they echo on the screen. A key code holds the scan code in its high byte and the
 * character in its low one. Keys come back in the order they were queued, so the order of the
 * pushes matters.
 */
#include "platform/pc/keyboard.h"

#include "platform/pc/console.h"
#include "platform/pc/key_names.h"
#include "tests/support/headless_test.h"

namespace {

class keyboard_test : public headless_test {};

TEST_F(keyboard_test, read_key_gives_scan_and_character) {
    keys("a\r\x1b");
    key(KB_F1);
    EXPECT_EQ(kb_read_key(), 0x1e61);
    EXPECT_EQ(kb_read_key(), KB_ENTER);
    EXPECT_EQ(kb_read_key(), KB_ESC);
    EXPECT_EQ(kb_read_key(), KB_F1);
}

TEST_F(keyboard_test, key_waiting_leaves_the_key) {
    EXPECT_EQ(kb_key_waiting(), 0);
    keys("x");
    EXPECT_NE(kb_key_waiting(), 0);
    // A second look still finds the key, so the first one did not consume it.
    EXPECT_NE(kb_key_waiting(), 0);
    EXPECT_EQ(kb_read_key() & 0xff, 'x');
    EXPECT_EQ(kb_key_waiting(), 0);
}

TEST_F(keyboard_test, insert_state_toggles_with_each_ins) {
    EXPECT_EQ(kb_shift_flags() & KB_INSERT, 0);
    key(KB_INS);
    EXPECT_EQ(kb_shift_flags() & KB_INSERT, KB_INSERT);
    key(KB_INS);
    EXPECT_EQ(kb_shift_flags() & KB_INSERT, 0);
}

TEST_F(keyboard_test, shift_flags_hold_the_modifiers_of_the_last_key) {
    platform::headless::push_key(0x2e03, KB_CTRL);
    kb_read_key();
    EXPECT_EQ(kb_shift_flags() & (KB_CTRL | KB_ALT), KB_CTRL);
    platform::headless::push_key(KB_ALT_X, KB_ALT);
    kb_read_key();
    EXPECT_EQ(kb_shift_flags() & (KB_CTRL | KB_ALT), KB_ALT);
}

TEST_F(keyboard_test, getche_echoes_and_splits_keys_without_a_character) {
    keys("y");
    key(KB_SHIFT_F6);
    EXPECT_EQ(kb_getche(), 'y');
    // Shift+F6 has no character and takes two calls: 0 first, then its scan code 0x59, which
    // echoes as Y.
    EXPECT_EQ(kb_getche(), 0);
    EXPECT_EQ(kb_getche(), 0x59);
    EXPECT_EQ(screen_text(1, 1, 3), "y Y");
    EXPECT_EQ(glyph(2, 1), 0);
}

TEST_F(keyboard_test, line_input_takes_one_non_blank_and_leaves_the_rest) {
    platform::headless::push_stdin("\n   \n  cd\n");
    char c = 0;
    EXPECT_EQ(kb_scan_char(&c), 1);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(kb_scan_char(&c), 1);
    EXPECT_EQ(c, 'd');
    // Only a newline is left, so skipping blanks runs into the end of the input.
    EXPECT_EQ(kb_scan_char(&c), -1);
}

TEST_F(keyboard_test, line_input_from_the_keyboard_echoes_the_line) {
    platform::headless::stdin_from_keyboard(true);
    // The backspace takes x out of the line before Enter completes it, so h is the first
    // non-blank.
    keys("x\b  h1\r");
    char c = 0;
    EXPECT_EQ(kb_scan_char(&c), 1);
    EXPECT_EQ(c, 'h');
    EXPECT_EQ(screen_text(1, 1, 4), "  h1");
    EXPECT_EQ(cursor(), (std::pair{1, 2}));
}

} // namespace
