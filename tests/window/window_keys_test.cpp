// The window's physical keys give the codes the terminal front end decodes from the bytes
// a terminal sends for the same keys.
#include "platform/window/window_keys.h"

#include "platform/terminal/key_decoder.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using platform::window::held_keys;

// One row of the comparison: the same key press given twice, as a scancode with the keys held and
// as the bytes that stand for it on a terminal. No expected code is stored, since the decoder's
// answer is the expectation.
struct key_case {
    const char *name;
    int scancode;
    held_keys held;
    std::string terminal_bytes; // what xterm sends for the key
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// key_case. Without it a failing case would be printed as a dump of the struct's raw bytes.
void PrintTo(const key_case &c, std::ostream *out) {
    *out << c.name;
}

constexpr held_keys plain{};
constexpr held_keys shift{.left_shift = true};
constexpr held_keys ctrl{.ctrl = true};
constexpr held_keys alt{.alt = true};

class window_key : public ::testing::TestWithParam<key_case> {};

// Runs both routes to a key code, bytes through key_decoder and scancode through key_for_scancode,
// and expects equal results. A change to either side alone can therefore fail a case.
TEST_P(window_key, gives_the_terminal_front_end_s_code) {
    const key_case &c = GetParam();
    platform::key_decoder decoder;
    decoder.feed(c.terminal_bytes);
    decoder.flush();
    platform::key_event decoded{};
    // Stops here if the bytes gave no event, as the zeroed decoded would otherwise be compared as
    // if it were a key.
    ASSERT_TRUE(decoder.next(decoded));

    const auto key = platform::window::key_for_scancode(c.scancode, c.held);

    // The optional is dereferenced below, so an empty one must end the test first.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->code, decoded.code) << std::hex << key->code << " " << decoded.code;
    EXPECT_EQ(key->modifiers, decoded.modifiers);
}

// In xterm's sequences the number after the semicolon is 1 plus 1 for Shift, 2 for Alt and 4 for
// Ctrl, so Ctrl-Up has 5 and Alt-Left 3. The bytes of alt_1 are two literals because a hex escape
// takes in every hex digit that follows, and "\x1b1" would be one number too large for a char. The
// lambda makes each name part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    keys, window_key,
    ::testing::Values(key_case{"a", SDL_SCANCODE_A, plain, "a"},
                      key_case{"shift_a", SDL_SCANCODE_A, shift, "A"},
                      key_case{"ctrl_x", SDL_SCANCODE_X, ctrl, "\x18"},
                      key_case{"alt_x", SDL_SCANCODE_X, alt, "\x1bx"},
                      key_case{"digit_1", SDL_SCANCODE_1, plain, "1"},
                      key_case{"shift_1", SDL_SCANCODE_1, shift, "!"},
                      key_case{"alt_1", SDL_SCANCODE_1, alt,
                               "\x1b"
                               "1"},
                      key_case{"shift_slash", SDL_SCANCODE_SLASH, shift, "?"},
                      key_case{"shift_quote", SDL_SCANCODE_APOSTROPHE, shift, "\""},
                      key_case{"space", SDL_SCANCODE_SPACE, plain, " "},
                      key_case{"enter", SDL_SCANCODE_RETURN, plain, "\r"},
                      key_case{"keypad_enter", SDL_SCANCODE_KP_ENTER, plain, "\r"},
                      key_case{"tab", SDL_SCANCODE_TAB, plain, "\t"},
                      key_case{"shift_tab", SDL_SCANCODE_TAB, shift, "\x1b[Z"},
                      key_case{"backspace", SDL_SCANCODE_BACKSPACE, plain, "\x7f"},
                      key_case{"up", SDL_SCANCODE_UP, plain, "\x1b[A"},
                      key_case{"ctrl_up", SDL_SCANCODE_UP, ctrl, "\x1b[1;5A"},
                      key_case{"alt_left", SDL_SCANCODE_LEFT, alt, "\x1b[1;3D"},
                      key_case{"home", SDL_SCANCODE_HOME, plain, "\x1b[H"},
                      key_case{"page_down", SDL_SCANCODE_PAGEDOWN, plain, "\x1b[6~"},
                      key_case{"delete", SDL_SCANCODE_DELETE, plain, "\x1b[3~"},
                      key_case{"f1", SDL_SCANCODE_F1, plain, "\x1bOP"},
                      key_case{"shift_f5", SDL_SCANCODE_F5, shift, "\x1b[15;2~"},
                      key_case{"ctrl_f10", SDL_SCANCODE_F10, ctrl, "\x1b[21;5~"},
                      key_case{"alt_f1", SDL_SCANCODE_F1, alt, "\x1b[1;3P"},
                      key_case{"f12", SDL_SCANCODE_F12, plain, "\x1b[24~"},
                      key_case{"keypad_8_without_num_lock", SDL_SCANCODE_KP_8, plain, "\x1b[A"},
                      key_case{"keypad_8_with_num_lock", SDL_SCANCODE_KP_8,
                               held_keys{.num_lock = true}, "8"}),
    [](const ::testing::TestParamInfo<key_case> &param) { return std::string(param.param.name); });

// Where a terminal's bytes cannot tell keys apart, the window knows the physical key: Ctrl-[
// is not Esc, Ctrl-H is Backspace's code with Ctrl held, Caps Lock is no Shift.
struct physical_case {
    const char *name;
    int scancode;
    held_keys held;
    // Scan code in the high byte, character in the low: 0x1E41 is scan code 0x1E with 'A' (0x41).
    uint16_t code;
    // Bits as in the BIOS shift flags: 0x01 is the right Shift, 0x04 Ctrl. Caps Lock adds none
    // here, so its row expects 0.
    uint8_t modifiers;
};

TEST(window_keys, tell_what_a_terminal_cannot) {
    for (const physical_case &c :
         {physical_case{"ctrl_left_bracket", SDL_SCANCODE_LEFTBRACKET, ctrl, 0x1A1B, 0x04},
          physical_case{"ctrl_h", SDL_SCANCODE_H, ctrl, 0x0E08, 0x04},
          physical_case{"caps_lock_a", SDL_SCANCODE_A, held_keys{.caps_lock = true}, 0x1E41, 0}}) {
        const auto key = platform::window::key_for_scancode(c.scancode, c.held);
        // A failure here leaves the whole test, so the rows after it are not tried.
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(key->code, c.code) << c.name;
        EXPECT_EQ(key->modifiers, c.modifiers) << c.name;
    }
}

// Caps Lock with Shift types the small letter; the right Shift reports itself.
TEST(window_keys, shift_undoes_caps_lock_and_each_shift_is_told) {
    const auto key = platform::window::key_for_scancode(
        SDL_SCANCODE_A, held_keys{.right_shift = true, .caps_lock = true});
    ASSERT_TRUE(key.has_value());
    // The same scan code 0x1E as for the capital, with 0x61, 'a', in the low byte.
    EXPECT_EQ(key->code, 0x1E61);
    EXPECT_EQ(key->modifiers, 0x01);
}

// Keys that give no BIOS code: a modifier alone, Ctrl with a key that has no Ctrl code.
TEST(window_keys, keys_without_a_code_give_none) {
    // Shift is passed as held because pressing the key sets that state itself.
    EXPECT_FALSE(platform::window::key_for_scancode(SDL_SCANCODE_LSHIFT, shift));
    // The 1 key does give codes when plain, with Shift or with Alt, as the table above expects;
    // only the Ctrl combination is empty.
    EXPECT_FALSE(platform::window::key_for_scancode(SDL_SCANCODE_1, ctrl));
    EXPECT_FALSE(platform::window::key_for_scancode(SDL_SCANCODE_PRINTSCREEN, plain));
}

} // namespace
