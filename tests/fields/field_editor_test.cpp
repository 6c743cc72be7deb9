/*
 * Drives edit_field with queued keys on a headless screen and checks its return value, the text
 * buffer, the cells drawn, the cursor and the keys left over. The main test is fed by tables of
 * cases: it paints a pattern, sets a window and the Insert state, queues the keys and only then
 * calls edit_field, which reads them until one ends the field. The pattern betrays a write outside
 * the field. Smaller suites cover the character classes of the mask, failed allocations and
 * refused arguments, where neither screen, text nor keyboard may change.
 */
#include "fields/field_editor.h"

#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "tests/fields/field_test.h"

#include <array>
#include <cstring>
#include <string>

namespace {

// Fields are shown in a text window, so that their positions are window-relative.
constexpr int window_left = 5;
// With the default position x 7, y 4 a field starts at screen column 5 + 7 - 1 = 11 and row 3 + 4
// - 1 = 6.
constexpr int window_top = 3;
constexpr int window_right = 75;
// The control-character case puts its field on this row, as y = 20 - 3 + 1 = 18, where a line feed
// that was obeyed instead of shown as a glyph could scroll the window.
constexpr int window_bottom = 20;
constexpr uint8_t field_attribute = 0x1e;

// The low byte of a key code is its character and the high byte tells the key. A low byte of 0, as
// here, means a key without a character.
constexpr uint16_t key_f11 = 0x8500;
constexpr uint16_t key_ctrl_a = 0x1E01;
// Shares the character 13 with Enter but not the high byte; the same goes for the keypad's Enter
// below. Both must end the field as Enter does.
constexpr uint16_t key_ctrl_m = 0x320D;
constexpr uint16_t key_keypad_enter = 0xE00D;
constexpr uint16_t key_ctrl_bracket = 0x1A1B;
// Carries the character 9 as Tab does, yet the field hands back this whole code, not KB_TAB, so a
// caller can tell the two apart.
constexpr uint16_t key_ctrl_i = 0x1709;
// Keys of the characters 7, 10, 11 and 12 (Ctrl-G, Ctrl-J, Ctrl-K, Ctrl-L).
const key_list control_character_keys = {0x2207, 0x240A, 0x250B, 0x260C};
const std::string eight_any(8, '*');

// A key as the keyboard delivers it: its code and the shift flags held with it.
struct press {
    uint16_t code;
    uint8_t modifiers = 0;
};
using press_list = std::vector<press>;

// Gives each code no shift flags; cases that need Alt or Ctrl held write their presses out
// instead.
press_list plain(const key_list &codes) {
    press_list presses;
    for (const uint16_t code : codes) {
        presses.push_back({code});
    }
    return presses;
}
press_list plain(std::string_view text) {
    return plain(typed(text));
}
using ::operator+;
// An operator+ declared in this namespace hides the global one for key lists, which argument
// lookup would not find either, as a vector of integers belongs to std. The using-declaration
// above keeps both usable.
press_list operator+(press_list first, const press_list &then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Yields F1, Alt-F1, F2, Alt-F2 and so on up to F10 and Alt-F10, 20 codes. Adding 0x100 raises the
// high byte by one, which is the next function key.
key_list function_keys() {
    key_list keys;
    for (uint16_t i = 0; i < 10; ++i) {
        keys.push_back(static_cast<uint16_t>(KB_F1 + i * 0x100));
        keys.push_back(static_cast<uint16_t>(KB_ALT_F1 + i * 0x100));
    }
    return keys;
}

// The keyboard's Insert state, as the Ins key toggles it before the field is shown.
bool insert_state() {
    return (kb_shift_flags() & KB_INSERT) != 0;
}
// Ins toggles, so it is pressed only when the state differs. Reading it back takes it out of the
// queue before edit_field can see it; call this while the queue is empty, or the read takes
// another key.
void set_insert_state(bool on) {
    if (insert_state() != on) {
        platform::headless::push_key(KB_INS);
        kb_read_key();
    }
}

// The defaults describe the worked example, hello in eight positions, and a case names only what
// differs. Designated initialisers must follow the order of the members, so moving a member breaks
// the tables.
struct field_case {
    const char *name;
    std::string initial = "hello";
    std::string mask = eight_any;
    std::string options{};
    bool insert_on = false;
    press_list keys{};
    // Signed as in edit_field, so a code from 0x8000 up comes back negative: F11, 0x8500, is
    // -31488. The tables cast such codes to match.
    int16_t result = FIELD_ACCEPTED;
    std::string text{};  // the buffer afterwards
    std::string shown{}; // the field's text afterwards; the cells behind it are empty
    // In these cases Enter leaves the cursor where editing put it, while Esc and exit keys move it
    // behind the text: x and Enter on hello give 1, x and Tab give 5.
    int cursor = 0;      // the field position where the cursor stands afterwards
    int16_t x = 7;
    int16_t y = 4;
};

void PrintTo(const field_case &c, std::ostream *out) {
    *out << c.name;
}

class edit_field_test : public field_test, public ::testing::WithParamInterface<field_case> {
  protected:
    // A pattern all over the screen, so that every cell the field writes shows.
    static void prepare_screen() {
        // Painted before the window is set, so that it covers the cells outside the window too.
        fill_screen_with_pattern();
        con_set_window(window_left, window_top, window_right, window_bottom);
        // edit_field takes no colour, so the field is expected in the attribute set here.
        con_set_attribute(field_attribute);
    }

    // The n + 1 cells of the field: the text, then empty cells, all in the field's attribute.
    static ::testing::AssertionResult field_shows(const field_case &c) {
        const int n = static_cast<int>(c.mask.size());
        const int row = window_top + c.y - 1;
        // Runs one cell past the last position, so a mask of 8 is checked over 9 cells.
        for (int i = 0; i <= n; ++i) {
            const int column = window_left + c.x - 1 + i;
            // An empty cell holds 0, not a blank, which lets the check tell blanks typed or
            // appended from cells without text. The cast keeps characters above 127 from turning
            // negative.
            const uint8_t want = i < static_cast<int>(c.shown.size())
                                     ? static_cast<uint8_t>(c.shown[static_cast<size_t>(i)])
                                     : 0;
            if (glyph(column, row) != want || attribute(column, row) != field_attribute) {
                // Braced to int so that the message shows numbers, not characters that may be
                // unprintable.
                return ::testing::AssertionFailure()
                       << "position " << i << " shows " << int{glyph(column, row)} << " in "
                       << int{attribute(column, row)} << ", not " << int{want};
            }
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(edit_field_test, edits_the_field) {
    const field_case &c = GetParam();
    prepare_screen();
    // Has to come before the keys of the case are queued, since it may read a key itself.
    set_insert_state(c.insert_on);
    // Room for the longest mask, 79 positions, and the null, with a byte to spare.
    std::array<char, 81> text{};
    std::strcpy(text.data(), c.initial.c_str());
    for (const press &p : c.keys) {
        platform::headless::push_key(p.code, p.modifiers);
    }

    EXPECT_EQ(edit_field(text.data(), c.mask.c_str(), c.x, c.y, c.options.c_str()), c.result);

    // One side is a std::string, so this compares the characters, not the pointers.
    EXPECT_EQ(text.data(), c.text);
    EXPECT_TRUE(field_shows(c));
    const int column = window_left + c.x - 1;
    const int row = window_top + c.y - 1;
    EXPECT_EQ(cursor(), std::make_pair(column + c.cursor, row));
    // The rectangle is as wide as the mask plus the one cell behind it; the rest of the screen
    // must still hold the pattern.
    EXPECT_TRUE(pattern_kept_outside(column, row, column + static_cast<int>(c.mask.size()), row));
    // Fails when the field ended before the last key. The Ctrl-[ case has a b queued behind the
    // ending key, so there it also demands that Esc empties the keyboard.
    EXPECT_EQ(keys_left(), 0u);
    // Refused characters and inert keys must be silent.
    EXPECT_EQ(platform::headless::bells(), 0);
}

// The field's worked example: 8 positions of any character, pre-filled with hello.
const field_case worked_example_cases[] = {
    {.name = "typing_overwrites",
     .keys = plain("J\r"),
     .text = "Jello",
     .shown = "Jello",
     .cursor = 1},
    {.name = "end_then_typing_appends",
     .keys = plain({KB_END}) + plain("!\r"),
     .text = "hello!",
     .shown = "hello!",
     .cursor = 6},
    {.name = "insert_state_on_inserts",
     .insert_on = true,
     .keys = plain({KB_RIGHT}) + plain("XY\r"),
     .text = "hXYello",
     .shown = "hXYello",
     .cursor = 3},
    {.name = "right_at_the_end_appends_blanks",
     .keys = plain({KB_END, KB_RIGHT, KB_RIGHT}) + plain("z\r"),
     .text = "hello  z",
     .shown = "hello  z",
     .cursor = 7},
    {.name = "tab_hands_the_text_back",
     .keys = plain("x\t"),
     .result = KB_TAB,
     .text = "xello",
     .shown = "xello",
     .cursor = 5},
};
// For the blanks: End puts the cursor at 5, two Rights append a blank each and reach 7, and z
// fills that last position, where the cursor has to stay.
INSTANTIATE_TEST_SUITE_P(worked_example, edit_field_test, ::testing::ValuesIn(worked_example_cases),
                         case_name{});

const field_case editing_cases[] = {
    {.name = "a_full_field_keeps_the_cursor_on_its_last_position",
     .initial = "abcd",
     .mask = "****",
     .keys = plain({KB_END}) + plain("z\r"),
     .text = "abcz",
     .shown = "abcz",
     .cursor = 3},
    {.name = "backspace_on_the_last_position_of_a_full_field",
     .initial = "abcd",
     .mask = "****",
     .keys = plain({KB_END}) + plain("\b\r"),
     .text = "abd",
     .shown = "abd",
     .cursor = 2},
    {.name = "del_on_the_last_position_of_a_full_field",
     .initial = "abcd",
     .mask = "****",
     .keys = plain({KB_END, KB_DEL}) + plain("\r"),
     .text = "abc",
     .shown = "abc",
     .cursor = 3},
    {.name = "inserting_into_a_full_field_drops_the_last",
     .initial = "abcd",
     .mask = "****",
     .insert_on = true,
     .keys = plain("X\r"),
     .text = "Xabc",
     .shown = "Xabc",
     .cursor = 1},
    {.name = "backspace_at_the_first_position_removes_the_first",
     .keys = plain("\b\r"),
     .text = "ello",
     .shown = "ello",
     .cursor = 0},
    {.name = "backspace_in_the_middle_removes_the_one_before",
     .keys = plain({KB_RIGHT, KB_RIGHT}) + plain("\b\r"),
     .text = "hllo",
     .shown = "hllo",
     .cursor = 1},
    {.name = "left_stops_at_the_first_position",
     .keys = plain({KB_RIGHT, KB_LEFT, KB_LEFT}) + plain("X\r"),
     .text = "Xello",
     .shown = "Xello",
     .cursor = 1},
    {.name = "right_stops_at_the_last_position",
     .initial = "abc",
     .mask = "***",
     .keys = plain({KB_RIGHT, KB_RIGHT, KB_RIGHT, KB_RIGHT}) + plain("x\r"),
     .text = "abx",
     .shown = "abx",
     .cursor = 2},
    {.name = "right_on_the_empty_last_position_appends_a_blank",
     .initial = "ab",
     .mask = "***",
     .keys = plain({KB_RIGHT, KB_RIGHT, KB_RIGHT}) + plain("\r"),
     .text = "ab ",
     .shown = "ab ",
     .cursor = 2},
    {.name = "home_and_del",
     .keys = plain({KB_END, KB_HOME, KB_DEL}) + plain("\r"),
     .text = "ello",
     .shown = "ello",
     .cursor = 0},
    {.name = "ins_is_inert_and_toggles_the_insert_state",
     .keys = plain({KB_INS}) + plain("X\r"),
     .text = "Xhello",
     .shown = "Xhello",
     .cursor = 1},
    {.name = "insert_state_off_overwrites_in_the_middle",
     .keys = plain({KB_RIGHT}) + plain("XY\r"),
     .text = "hXYlo",
     .shown = "hXYlo",
     .cursor = 3},
    {.name = "an_empty_field_starts_empty",
     .initial = "",
     .keys = plain("ab\r"),
     .text = "ab",
     .shown = "ab",
     .cursor = 2},
    {.name = "each_position_has_its_own_class",
     .initial = "",
     .mask = "9u",
     .keys = plain("a1a1\r"),
     .text = "1A",
     .shown = "1A",
     .cursor = 1},
    {.name = "u_rejects_a_digit",
     .initial = "",
     .mask = "uuuu",
     .keys = plain("ab1d\r"),
     .text = "ABD",
     .shown = "ABD",
     .cursor = 3},
    {.name = "f_takes_one_minus_sign_at_the_front",
     .initial = "",
     .mask = "FFFF",
     .keys = plain("-1-2.\r"),
     .text = "-12.",
     .shown = "-12.",
     .cursor = 3},
    {.name = "control_characters_show_as_glyphs",
     .initial = "",
     .keys = plain(control_character_keys) + plain({key_ctrl_a}) + plain("\r"),
     .text = "\a\n\v\f\x01",
     .shown = "\a\n\v\f\x01",
     .cursor = 5,
     .y = window_bottom - window_top + 1},
};
// With mask 9u the keys a1a1 give 1A: the digit position refuses a and takes 1, the letter
// position takes a as A and refuses the second 1. With FFFF the keys -1-2. give -12. because the
// second minus is not at the front.
INSTANTIATE_TEST_SUITE_P(editing, edit_field_test, ::testing::ValuesIn(editing_cases), case_name{});

const field_case ending_cases[] = {
    {.name = "esc_keeps_the_text",
     .keys = plain("ab\x1b"),
     .result = FIELD_ESC,
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
    {.name = "esc_shows_the_shorter_text_again",
     .initial = "hi",
     .keys = plain("hello\x1b"),
     .result = FIELD_ESC,
     .text = "hi",
     .shown = "hi",
     .cursor = 2},
    {.name = "ctrl_bracket_acts_as_esc",
     .keys = plain({'a', key_ctrl_bracket, 'b'}),
     .result = FIELD_ESC,
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
    {.name = "ctrl_m_acts_as_enter",
     .keys = plain("x") + plain({key_ctrl_m}),
     .text = "xello",
     .shown = "xello",
     .cursor = 1},
    {.name = "keypad_enter_acts_as_enter",
     .keys = plain("x") + plain({key_keypad_enter}),
     .text = "xello",
     .shown = "xello",
     .cursor = 1},
    {.name = "shift_tab_is_an_exit_key",
     .keys = plain({KB_END}) + plain("!") + plain({KB_SHIFT_TAB}),
     .result = KB_SHIFT_TAB,
     .text = "hello!",
     .shown = "hello!",
     .cursor = 6},
    {.name = "up_is_an_exit_key",
     .keys = plain({KB_UP}),
     .result = KB_UP,
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
    {.name = "ctrl_up_comes_back_negative",
     .keys = plain({KB_CTRL_UP}),
     .result = static_cast<int16_t>(KB_CTRL_UP),
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
    {.name = "a_character_above_127_is_an_exit_key",
     .keys = plain("x\x82"),
     .result = 0x82,
     .text = "xello",
     .shown = "xello",
     .cursor = 5},
    {.name = "ctrl_i_is_an_exit_key_by_its_character",
     .keys = plain({key_ctrl_i}),
     .result = static_cast<int16_t>(key_ctrl_i),
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
    {.name = "alt_x_is_an_exit_key",
     .keys = {{KB_ALT_X, KB_ALT}},
     .result = static_cast<int16_t>(KB_ALT_X),
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
    {.name = "f10_is_an_exit_key",
     .keys = plain({KB_F10}),
     .result = KB_F10,
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
};
// When hello typed over hi is dropped by Esc, the three extra cells must become empty again, not
// just the first two be restored.
INSTANTIATE_TEST_SUITE_P(ending, edit_field_test, ::testing::ValuesIn(ending_cases), case_name{});

// Each option makes its group inert: the keys change nothing, and the field ends on the
// key after them.
const field_case option_cases[] = {
    {.name = "e_makes_esc_inert",
     .options = "E",
     .keys = plain("x\x1by") + plain({key_ctrl_bracket}) + plain("\r"),
     .text = "xyllo",
     .shown = "xyllo",
     .cursor = 2},
    {.name = "lower_case_letters_are_no_options",
     .options = "eatu",
     .keys = plain("x\x1b"),
     .result = FIELD_ESC,
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
    {.name = "t_makes_tab_and_shift_tab_inert",
     .options = "T",
     .keys = plain("x\ty") + plain({KB_SHIFT_TAB}) + plain("\r"),
     .text = "xyllo",
     .shown = "xyllo",
     .cursor = 2},
    {.name = "u_makes_up_down_pgup_pgdn_inert",
     .options = "U",
     .keys = plain({KB_UP, KB_DOWN, KB_PGUP, KB_PGDN}) + plain("x\t"),
     .result = KB_TAB,
     .text = "xello",
     .shown = "xello",
     .cursor = 5},
    {.name = "f_makes_f1_to_f10_and_alt_f1_to_alt_f10_inert",
     .options = "F",
     .keys = plain(function_keys()) + plain({KB_SHIFT_F1}),
     .result = static_cast<int16_t>(KB_SHIFT_F1),
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
    {.name = "f_leaves_f11",
     .options = "F",
     .keys = plain({key_f11}),
     .result = static_cast<int16_t>(key_f11),
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
    {.name = "p_makes_the_five_control_characters_inert",
     .initial = "",
     .options = "P",
     .keys = plain(control_character_keys) + plain({KB_TAB, key_ctrl_i, key_ctrl_a}) + plain("\r"),
     .text = "\x01",
     .shown = "\x01",
     .cursor = 1},
    {.name = "a_makes_keys_with_alt_held_inert",
     .options = "A",
     .keys = {{KB_ALT_X, KB_ALT}, {KB_ALT_F1, KB_ALT}, {'x' + 0x2D00}, {KB_ENTER}},
     .text = "xello",
     .shown = "xello",
     .cursor = 1},
    {.name = "c_makes_keys_with_ctrl_held_inert",
     .options = "C",
     .keys = {{key_ctrl_a, KB_CTRL},
              {KB_CTRL_LEFT, KB_CTRL},
              {key_ctrl_m, KB_CTRL},
              {key_ctrl_bracket, KB_CTRL},
              {'x' + 0x2D00},
              {KB_ENTER}},
     .text = "xello",
     .shown = "xello",
     .cursor = 1},
    {.name = "without_c_ctrl_a_types_its_character",
     .keys = {{key_ctrl_a, KB_CTRL}, {KB_ENTER}},
     .text = "\x01"
             "ello",
     .shown = "\x01"
              "ello",
     .cursor = 1},
    {.name = "options_combine_and_other_characters_are_ignored",
     .options = "x TU?E",
     .keys = plain("\t\x1b") + plain({KB_DOWN, key_f11}),
     .result = static_cast<int16_t>(key_f11),
     .text = "hello",
     .shown = "hello",
     .cursor = 5},
};
// Cases of inert keys end on a key outside the group, which proves that the field was still
// running: Shift-F1 after the 20 function keys, F11 after T, U and E. The A and C cases put the
// held flag into the press, and their x and Enter come without it.
INSTANTIATE_TEST_SUITE_P(options, edit_field_test, ::testing::ValuesIn(option_cases), case_name{});

class edit_field_call_test : public field_test {};

// Goes through both states, since a field that simply switched Insert off, or on, would pass one
// of them. Typing ab gives abllo when overwriting and abhello when inserting.
TEST_F(edit_field_call_test, leaves_the_insert_state_as_it_was) {
    for (const bool on : {false, true}) {
        set_insert_state(on);
        char text[9] = "hello";
        keys("ab\r");
        EXPECT_EQ(edit_field(text, "********", 1, 1, ""), FIELD_ACCEPTED);
        EXPECT_EQ(insert_state(), on);
        EXPECT_STREQ(text, on ? "abhello" : "abllo");
    }
}

// The largest field: 79 positions and the cell behind them take up the 80 columns of the bottom
// row. Writing the last screen cell must not scroll, which would shift the pattern above.
TEST_F(edit_field_call_test, a_field_of_79_positions_fills_the_row_to_its_end) {
    fill_screen_with_pattern();
    const std::string full(79, 'q');
    std::array<char, 81> text{};
    std::strcpy(text.data(), full.c_str());
    // End goes to the last position because the field is full, so z replaces the last q.
    push(key_list{KB_END} + typed("z\r"));

    EXPECT_EQ(edit_field(text.data(), std::string(79, 'A').c_str(), 1, 25, ""), FIELD_ACCEPTED);
    EXPECT_EQ(text.data(), std::string(78, 'q') + "z");
    EXPECT_EQ(screen_text(1, 25, 79), std::string(78, 'q') + "z");
    EXPECT_EQ(glyph(80, 25), 0);
    EXPECT_TRUE(pattern_kept_outside(1, 25, 80, 25));
}

// Each class against the same characters typed in order into a field of that class; the
// characters are a sample of digits, letters, signs, the blank, a minus sign at the first
// position and again later, and the codes at the ends of the range.
struct class_case {
    // One class letter, repeated for the whole mask.
    char mask;
    // What remains of the probe characters, in order and after any change of case: u turns e into
    // E, while U refuses e.
    const char *accepted;
};

void PrintTo(const class_case &c, std::ostream *out) {
    *out << "mask '" << c.mask << "'";
}

// The leading minus meets the first position and the later one does not, which separates # and e,
// taking both, from F, h and o, taking only the first.
constexpr std::string_view probe_characters = "- !+-.0789AEFGNTYZaefgntyz~\x01\x7f";

const class_case class_cases[] = {
    {'9', "0789"},
    {'#', "--0789"},
    {'F', "-.0789"},
    {'e', "--.0789Ee"},
    {'h', "-0789AEFaef"},
    {'o', "-07"},
    {'A', "0789AEFGNTYZaefgntyz"},
    {'u', "AEFGNTYZAEFGNTYZ"},
    {'l', "aefgntyzaefgntyz"},
    {'U', "AEFGNTYZ"},
    {'L', "aefgntyz"},
    {'Y', "NYny"},
    {'T', "FTft"},
    {'*', "- !+-.0789AEFGNTYZaefgntyz~\x01\x7f"},
    {' ', "- !+-.0789AEFGNTYZaefgntyz~\x01\x7f"},
};

// The mask character goes in as its number, 57 for 9, because signs such as * and # are not
// allowed in test names.
std::string class_name(const ::testing::TestParamInfo<class_case> &param) {
    return "mask_" + std::to_string(static_cast<int>(param.param.mask));
}

class field_class_test : public field_test, public ::testing::WithParamInterface<class_case> {};

TEST_P(field_class_test, takes_its_characters_only) {
    const class_case &c = GetParam();
    // As many positions as probe characters, 29, so that a class taking them all does not run out
    // of room and overwrite its last position.
    const std::string mask(probe_characters.size(), c.mask);
    std::array<char, 81> text{};
    push(typed(probe_characters) + typed("\r"));

    EXPECT_EQ(edit_field(text.data(), mask.c_str(), 1, 1, ""), FIELD_ACCEPTED);
    // A refused character must not move the cursor; otherwise the accepted ones would not stand
    // side by side.
    EXPECT_EQ(text.data(), std::string(c.accepted));
    EXPECT_EQ(screen_text(1, 1, static_cast<int>(std::strlen(c.accepted))), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(classes, field_class_test, ::testing::ValuesIn(class_cases), class_name);

// The parameter tells which allocation fails, counted from 1.
class edit_field_memory_test : public field_test, public ::testing::WithParamInterface<int> {};

TEST_P(edit_field_memory_test, a_failed_allocation_shows_and_changes_nothing) {
    fill_screen_with_pattern();
    char text[6] = "hello";
    push(typed("x\r"));
    platform::testing::fail_allocation(GetParam());

    EXPECT_EQ(edit_field(text, "*****", 1, 1, ""), FIELD_NO_MEMORY);
    EXPECT_STREQ(text, "hello");
    // Positions count from 1, so this rectangle holds no cell and the whole screen must be
    // unchanged.
    EXPECT_TRUE(pattern_kept_outside(0, 0, 0, 0));
    // Both the x and the Enter are still waiting: memory has to be obtained before the first key
    // is read.
    EXPECT_EQ(keys_left(), 2u);
}

// A failure at the second allocation comes after the first has succeeded, and must look the same
// to the caller.
INSTANTIATE_TEST_SUITE_P(each_buffer, edit_field_memory_test, ::testing::Values(1, 2),
                         allocation_name);

// The three flags replace an argument by a null pointer, so that a case can leave out one argument
// while the others stay valid.
struct refused_case {
    const char *name;
    std::string mask;
    std::string initial = "abc";
    bool with_text = true;
    bool with_mask = true;
    bool with_options = true;
};

void PrintTo(const refused_case &c, std::ostream *out) {
    *out << c.name;
}

// A mask of 80 is one above the limit, and 79 is accepted in the full-row test. The text abc needs
// three positions and finds two; it must be refused, not cut short.
const refused_case refused_cases[] = {
    {.name = "mask_longer_than_79", .mask = std::string(80, '*')},
    {.name = "empty_mask", .mask = ""},
    {.name = "text_longer_than_the_mask", .mask = "**", .initial = "abc"},
    {.name = "no_text", .mask = "***", .with_text = false},
    {.name = "no_mask", .mask = "***", .with_mask = false},
    {.name = "no_options", .mask = "***", .with_options = false},
};

class edit_field_refusal_test : public field_test,
                                public ::testing::WithParamInterface<refused_case> {};

TEST_P(edit_field_refusal_test, shows_and_changes_nothing) {
    const refused_case &c = GetParam();
    fill_screen_with_pattern();
    std::array<char, 81> text{};
    std::strcpy(text.data(), c.initial.c_str());
    push(typed("x\r"));

    // The position 1, 1 is valid in these cases, so the refusal can only come from the text, the
    // mask or the options.
    EXPECT_EQ(edit_field(c.with_text ? text.data() : nullptr,
                         c.with_mask ? c.mask.c_str() : nullptr, 1, 1,
                         c.with_options ? "" : nullptr),
              FIELD_REFUSED);
    // The buffer exists even when a null pointer was passed in its place; in that case this line
    // holds trivially.
    EXPECT_EQ(text.data(), c.initial);
    EXPECT_TRUE(pattern_kept_outside(0, 0, 0, 0));
    EXPECT_EQ(keys_left(), 2u);
}

INSTANTIATE_TEST_SUITE_P(bad_arguments, edit_field_refusal_test, ::testing::ValuesIn(refused_cases),
                         case_name{});

} // namespace
