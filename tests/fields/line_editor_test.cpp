/*
 * Runs edit_line on scripted keys and compares its result, the caller's buffer, the screen and the
 * cursor with what each case expects. The editor takes its keys from the headless PC's queue, so a
 * test first prepares the screen and the buffer, then pushes the keys, and only then makes the
 * call. Where the keys left are counted, 0 means that the call read its whole script, and the full
 * number means that it gave up before reading. Case tables and request numbers reach the TEST_P
 * bodies through INSTANTIATE_TEST_SUITE_P, and the fixture's TearDown adds the check of the heap
 * blocks.
 */
#include "fields/line_editor.h"

#include "platform/pc/console.h"
#include "tests/fields/field_test.h"

#include <array>
#include <cstring>
#include <string>

namespace {

// Fields are shown in a text window, so that their positions are window-relative.
constexpr int window_left = 5;
constexpr int window_top = 3;
// The window is 75 - 5 + 1 = 71 columns wide. The corner case therefore starts its three positions
// at x = 75 - 5 - 1 = 69, which puts them in screen columns 73 to 75, the last one in the window's
// final column.
constexpr int window_right = 75;
constexpr int window_bottom = 20;
constexpr int field_attribute = 0x1e;

// Window columns count from 1, hence the - 1: the default x of 19 is screen column 5 + 19 - 1 =
// 23. edit_line takes window positions, while the helpers that read the screen take screen
// positions.
int column_on_screen(int x) {
    return window_left + x - 1;
}
int row_on_screen(int y) {
    return window_top + y - 1;
}

// The keys as a PC's BIOS reports them: the control characters of Backspace, Enter and Esc
// under the scan codes of H, M and [.
constexpr uint16_t ctrl_h = 0x2308;
// The low byte is the character and the high byte the scan code: 0x320D carries character 0x0D as
// Enter does, but the scan code of M, so an editor that compared whole key codes with Enter's
// would miss it.
constexpr uint16_t ctrl_m = 0x320D;
constexpr uint16_t ctrl_left_bracket = 0x1A1B;

// Both strings must be defined above the case tables: field_case copies them as default values
// while the tables are initialised, and objects in one source file are initialised from top to
// bottom.
const std::string path_blanks(50, ' ');
const std::string path_mask(50, '*');

// The defaults describe a path field of 50 free positions that starts with a value, so a case
// names only what differs. Designated initialisers must follow the order of the members here;
// moving a member breaks the tables that name it.
struct field_case {
    const char *name;
    std::string field_template = path_blanks;
    std::string mask = path_mask;
    // 0 collects the template's literals into the text, 1 leaves them out: the keys 1234 in the
    // template "  -" give "14-" with 0 and "14" with 1.
    int16_t literal_flag = 1;
    // Only 1 starts the field with the buffer's value; the cases with 0 and 2 start it empty.
    int16_t initial_flag = 1;
    // Copied into the buffer whatever initial_flag says, which is why a case that starts empty and
    // ends with Esc still expects D:\TC as its text.
    std::string initial = "D:\\TC";
    int16_t x = 19;
    int16_t y = 4;
    key_list keys;
    int16_t result = FIELD_ACCEPTED;
    std::string text;  // the buffer afterwards
    std::string shown; // the field afterwards, blanks for empty positions
    int cursor = 0;    // the field position where the cursor stands afterwards
};

// GoogleTest finds PrintTo by the namespace of its argument, so it has to stay beside field_case;
// without it a failure would list the raw bytes of the case.
void PrintTo(const field_case &c, std::ostream *out) {
    *out << c.name;
}

class edit_line_test : public field_test, public ::testing::WithParamInterface<field_case> {
  protected:
    // The screen around the field holds a pattern, the field itself blanks in another
    // attribute than the one the field is written in.
    static void prepare_screen(const field_case &c) {
        fill_screen_with_pattern();
        con_set_window(window_left, window_top, window_right, window_bottom);
        // Cell by cell, so that a field in the window's last cell does not scroll it.
        std::string blanks;
        // A cell is two bytes, the character and then its attribute 0x07, so a field of 50
        // positions needs 100 bytes.
        for (size_t i = 0; i < c.field_template.size(); ++i) {
            blanks += " \x07";
        }
        // con_copy_in gets screen coordinates with both ends included: 50 positions from column 23
        // end at 23 + 50 - 1 = 72.
        const int column = column_on_screen(c.x), row = row_on_screen(c.y);
        con_copy_in(column, row, column + static_cast<int>(c.field_template.size()) - 1, row,
                    blanks.data());
        // Set after the blanks are in place, so that a cell in 0x1e instead of 0x07 shows that
        // edit_line wrote it.
        con_set_attribute(field_attribute);
    }
};

TEST_P(edit_line_test, edits_the_field) {
    const field_case &c = GetParam();
    prepare_screen(c);
    // Must hold the longest initial value and the longest collected text, each with its
    // terminating zero; strcpy checks no bounds.
    std::array<char, 128> text{};
    std::strcpy(text.data(), c.initial.c_str());
    // The script has to end in Enter or Esc, or a control code that stands for one, since nothing
    // can add keys once edit_line is running.
    push(c.keys);

    EXPECT_EQ(edit_line(text.data(), c.field_template.c_str(), c.mask.c_str(), c.x, c.y,
                        c.literal_flag, c.initial_flag),
              c.result);

    const int n = static_cast<int>(c.field_template.size());
    EXPECT_EQ(text.data(), c.text);
    // Cases leave out trailing blanks; padding to the field's width makes the comparison cover the
    // empty positions too, so a leftover character there fails the test.
    std::string shown = c.shown;
    shown.resize(static_cast<size_t>(n), ' ');
    EXPECT_EQ(screen_text(column_on_screen(c.x), row_on_screen(c.y), n), shown);
    // The attribute is compared only when the first position should show something other than a
    // blank; a case such as esc_first_clears_the_field makes no statement about the colour of an
    // emptied cell.
    if (shown[0] != ' ') {
        EXPECT_EQ(attribute(column_on_screen(c.x), row_on_screen(c.y)), field_attribute);
    }
    // Position 50 of the default field is window column 69 and screen column 73, one to the right
    // of its last cell.
    EXPECT_EQ(cursor(), std::make_pair(column_on_screen(c.x + c.cursor), row_on_screen(c.y)));
    EXPECT_TRUE(pattern_kept_outside(column_on_screen(c.x), row_on_screen(c.y),
                                     column_on_screen(c.x + n - 1), row_on_screen(c.y)));
    EXPECT_EQ(keys_left(), 0u);
    // Refused keys, typing into a full field and a stored bell code must all stay silent.
    EXPECT_EQ(platform::headless::bells(), 0);
}

// The first key decides what becomes of the old value. Enter keeps it and Backspace edits its end,
// while another key clears the field, even one the mask refuses, such as the quotation mark. Esc
// changes only the screen, so the buffer still holds D:\TC. Five Backspaces empty that
// five-character value; Enter then collects nothing, so the buffer stays and the value is shown
// again. In the full field b replaces the fiftieth a and c replaces b, which leaves 49 a's and c
// with the cursor still on position 49.
const field_case path_field_cases[] = {
    {.name = "typing_replaces_the_value",
     .keys = typed("E:\\X\r"),
     .text = "E:\\X",
     .shown = "E:\\X",
     .cursor = 4},
    {.name = "enter_first_keeps_the_value",
     .keys = typed("\r"),
     .text = "D:\\TC",
     .shown = "D:\\TC",
     .cursor = 5},
    {.name = "backspace_first_edits_the_end",
     .keys = typed("\bY\r"),
     .text = "D:\\TY",
     .shown = "D:\\TY",
     .cursor = 5},
    {.name = "ctrl_h_and_ctrl_m_are_backspace_and_enter",
     .keys = key_list{ctrl_h} + typed("Y") + key_list{ctrl_m},
     .text = "D:\\TY",
     .shown = "D:\\TY",
     .cursor = 5},
    {.name = "ctrl_left_bracket_is_esc",
     .keys = typed("ab") + key_list{ctrl_left_bracket},
     .result = FIELD_ESCAPED,
     .text = "D:\\TC",
     .shown = "ab",
     .cursor = 2},
    {.name = "esc_first_clears_the_field",
     .keys = typed("\x1b"),
     .result = FIELD_ESCAPED,
     .text = "D:\\TC",
     .shown = "",
     .cursor = 50}, // behind the emptied field: Esc ends the editing at once
    {.name = "esc_after_typing_keeps_the_value",
     .keys = typed("ab\x1b"),
     .result = FIELD_ESCAPED,
     .text = "D:\\TC",
     .shown = "ab",
     .cursor = 2},
    {.name = "rejected_first_key_still_clears",
     .keys = typed("\"\x1b"),
     .result = FIELD_ESCAPED,
     .text = "D:\\TC",
     .shown = "",
     .cursor = 0},
    {.name = "arrow_key_first_still_clears",
     .keys = key_list{KB_UP} + typed("\x1b"),
     .result = FIELD_ESCAPED,
     .text = "D:\\TC",
     .shown = "",
     .cursor = 0},
    {.name = "enter_after_erasing_everything_shows_the_value_again",
     .keys = typed("\b\b\b\b\b\r"),
     .text = "D:\\TC",
     .shown = "D:\\TC",
     .cursor = 5},
    {.name = "backspace_stops_at_the_first_position",
     .keys = typed("\b\b\b\b\b\b\bx\r"),
     .text = "x",
     .shown = "x",
     .cursor = 1},
    {.name = "a_full_field_replaces_its_last_character",
     .keys = typed(std::string(50, 'a') + "bc\r"),
     .text = std::string(49, 'a') + "c",
     .shown = std::string(49, 'a') + "c",
     .cursor = 49},
};
// The name of a case becomes part of the test's name, so it must be unique in its table and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(path_field, edit_line_test, ::testing::ValuesIn(path_field_cases),
                         case_name{});

// A blank in the mask marks a literal, which typing and Backspace jump over. With the mask "99 ",
// the keys 1234 put 1 and 2 in place, then 3 and 4 each replace the second digit: 14. In the date
// field, 12 moves the cursor past the slash to position 3; Backspace returns to position 1 and
// empties it, and 3 makes 13. The text is then "13/", without the second slash, which follows
// empty positions. Enter on 01-02-03 collects the template's slashes although the screen keeps the
// dashes. A value longer than the field is never edited, only kept by Enter.
const field_case masked_field_cases[] = {
    {.name = "keys_past_a_full_field_replace_the_last",
     .field_template = "   ",
     .mask = "***",
     .initial_flag = 0,
     .keys = typed("abcde\r"),
     .text = "abe",
     .shown = "abe",
     .cursor = 2},
    {.name = "a_trailing_literal_is_collected",
     .field_template = "  -",
     .mask = "99 ",
     .literal_flag = 0,
     .initial_flag = 0,
     .keys = typed("1234\r"),
     .text = "14-",
     .shown = "14-",
     .cursor = 1},
    {.name = "a_trailing_literal_is_left_out",
     .field_template = "  -",
     .mask = "99 ",
     .initial_flag = 0,
     .keys = typed("1234\r"),
     .text = "14",
     .shown = "14-",
     .cursor = 1},
    {.name = "the_minus_sign_only_at_a_hash_position",
     .field_template = "   ",
     .mask = "#99",
     .initial_flag = 0,
     .keys = typed("1-2\r"),
     .text = "12",
     .shown = "12",
     .cursor = 2},
    {.name = "u_stores_upper_case",
     .field_template = "   ",
     .mask = "uuu",
     .initial_flag = 0,
     .keys = typed("abc\r"),
     .text = "ABC",
     .shown = "ABC",
     .cursor = 2},
    {.name = "l_stores_lower_case",
     .field_template = "   ",
     .mask = "lll",
     .initial_flag = 0,
     .keys = typed("ABC\r"),
     .text = "abc",
     .shown = "abc",
     .cursor = 2},
    {.name = "typing_jumps_over_a_literal",
     .field_template = "  /  /  ",
     .mask = "99 99 99",
     .literal_flag = 0,
     .initial_flag = 0,
     .keys = typed("12\x1b"),
     .result = FIELD_ESCAPED,
     .text = "D:\\TC",
     .shown = "12/  /  ",
     .cursor = 3},
    {.name = "backspace_jumps_back_over_a_literal",
     .field_template = "  /  /  ",
     .mask = "99 99 99",
     .literal_flag = 0,
     .initial_flag = 0,
     .keys = typed("12\b3\r"),
     .text = "13/",
     .shown = "13/  /  ",
     .cursor = 3},
    {.name = "backspace_in_a_full_field_empties_the_last",
     .field_template = "   ",
     .mask = "***",
     .initial_flag = 0,
     .keys = typed("abc\bd\r"),
     .text = "abd",
     .shown = "abd",
     .cursor = 2},
    {.name = "backspace_past_the_end_empties_the_last_editable",
     .field_template = "  -",
     .mask = "99 ",
     .literal_flag = 0,
     .initial_flag = 0,
     .keys = typed("12\b3\r"),
     .text = "13-",
     .shown = "13-",
     .cursor = 1},
    {.name = "backspace_on_the_first_editable_position_stays",
     .field_template = "$  ",
     .mask = " 99",
     .literal_flag = 0,
     .initial_flag = 0,
     .keys = typed("\b\b1\r"),
     .text = "$1",
     .shown = "$1",
     .cursor = 2},
    {.name = "an_empty_collection_keeps_the_text",
     .field_template = "$  ",
     .mask = " 99",
     .initial_flag = 0,
     .keys = typed("\r"),
     .text = "D:\\TC",
     .shown = "$",
     .cursor = 1},
    {.name = "enter_first_collects_the_template_literals",
     .field_template = "  /  /  ",
     .mask = "99 99 99",
     .literal_flag = 0,
     .initial = "01-02-03",
     .keys = typed("\r"),
     .text = "01/02/03",
     .shown = "01-02-03",
     .cursor = 7},
    {.name = "an_initial_value_on_a_literal_position",
     .field_template = "  /  /  ",
     .mask = "99 99 99",
     .literal_flag = 0,
     .initial = "01",
     .keys = typed("\b5\r"),
     .text = "05/",
     .shown = "05",
     .cursor = 3},
    {.name = "a_too_long_value_starts_a_literal_field_empty",
     .field_template = "  /  /  ",
     .mask = "99 99 99",
     .literal_flag = 0,
     .initial = "123456789",
     .keys = typed("\b\x1b"),
     .result = FIELD_ESCAPED,
     .text = "123456789",
     .shown = "  /  /  ",
     .cursor = 0},
    {.name = "enter_on_a_too_long_value_shows_what_fits",
     .field_template = "  /  /  ",
     .mask = "99 99 99",
     .literal_flag = 0,
     .initial = "123456789",
     .keys = typed("\r"),
     .text = "123456789",
     .shown = "12345678",
     .cursor = 8},
    {.name = "a_too_long_value_starts_a_plain_field_empty",
     .field_template = "   ",
     .mask = "***",
     .initial = "abcd",
     .keys = typed("\bx\r"),
     .text = "x",
     .shown = "x",
     .cursor = 1},
    {.name = "an_initial_flag_other_than_1_starts_empty",
     .field_template = "   ",
     .mask = "***",
     .initial_flag = 2,
     .initial = "abc",
     .keys = typed("\bx\r"),
     .text = "x",
     .shown = "x",
     .cursor = 1},
    // Codes 0 to 31 are stored and shown as glyphs, even a line feed on the window's
    // bottom row and a bell, but only printable codes reach the text.
    {.name = "any_key_class_shows_control_codes_and_collects_printables",
     .field_template = "      ",
     .mask = "xxxxxx",
     .initial_flag = 0,
     .y = window_bottom - window_top + 1,
     .keys = key_list{KB_UP} + typed("\x01\n\a\x82z\r"),
     .text = "z",
     .shown = " \x01\n\a\x82z",
     .cursor = 5},
    // The template's literal control codes show as glyphs too: a carriage return or a
    // backspace among them moves nothing.
    {.name = "literal_control_codes_show_as_glyphs",
     .field_template = "\r\b-\n  ",
     .mask = "    99",
     .literal_flag = 0,
     .initial_flag = 0,
     .keys = typed("12\r"),
     .text = "\r\b-\n12",
     .shown = "\r\b-\n12",
     .cursor = 5},
    // Typing into the window's bottom-right cell neither wraps nor scrolls the window.
    {.name = "a_field_in_the_bottom_right_corner_scrolls_nothing",
     .field_template = "   ",
     .mask = "***",
     .initial_flag = 0,
     .x = window_right - window_left - 1,
     .y = window_bottom - window_top + 1,
     .keys = typed("abc\r"),
     .text = "abc",
     .shown = "abc",
     .cursor = 2},
};
INSTANTIATE_TEST_SUITE_P(masked_field, edit_line_test, ::testing::ValuesIn(masked_field_cases),
                         case_name{});

// Each class against the same keys typed in order into a field of that class; the keys are
// a sample of digits, letters, signs, the blank and the codes at the ends of the ranges.
struct class_case {
    char mask;
    // The text expected in the buffer, not a list of keys: u turns the small letters into
    // capitals, so AEFGNTYZ stands there twice, while U refuses them and has it once.
    const char *accepted;
};

void PrintTo(const class_case &c, std::ostream *out) {
    *out << "mask '" << c.mask << "'";
}

// In ascending order, with neighbours on both sides of a limit: 7 and 8 for the octal class o, F
// and G for the hexadecimal class h.
constexpr std::string_view probe_keys = " !\"#+-.0789AEFGNTYZaefgntyz}~\x82";

const class_case class_cases[] = {
    {'*', " !#+-.0789AEFGNTYZaefgntyz}"},
    {'9', "0789"},
    {'#', "-0789"},
    {'F', "-.0789"},
    {'e', "+-.0789Ee"},
    {'h', "-0789AEFaef"},
    {'o', "-07"},
    {'A', " 0789AEFGNTYZaefgntyz"},
    {'u', " 0789AEFGNTYZAEFGNTYZ"},
    {'l', " 0789aefgntyzaefgntyz"},
    {'U', "AEFGNTYZ"},
    {'L', "aefgntyz"},
    {'Y', "NYny"},
    {'T', "FTft"},
    {'x', " !\"#+-.0789AEFGNTYZaefgntyz}~"},
};

// Signs such as * and # may not appear in a test name, so the character's code is used: * gives
// mask_42.
std::string class_name(const ::testing::TestParamInfo<class_case> &param) {
    return "mask_" + std::to_string(static_cast<int>(param.param.mask));
}

class mask_class_test : public field_test, public ::testing::WithParamInterface<class_case> {};

TEST_P(mask_class_test, accepts_its_keys_only) {
    const class_case &c = GetParam();
    // One position for each probe key, so that even a class that takes them all never fills up
    // early and starts replacing its last character.
    const std::string field_template(probe_keys.size(), ' ');
    const std::string mask(probe_keys.size(), c.mask);
    std::array<char, 81> text{};
    push(typed(probe_keys) + typed("\r"));

    // No window is set here, so position 1, 1 means the same cell to edit_line and to screen_text.
    EXPECT_EQ(edit_line(text.data(), field_template.c_str(), mask.c_str(), 1, 1, 1, 0),
              FIELD_ACCEPTED);
    EXPECT_EQ(text.data(), std::string(c.accepted));
    // Looks only at as many cells as the text has characters. For x the glyph of 0x82 stands one
    // cell further on, because that code is stored in the field but not collected.
    EXPECT_EQ(screen_text(1, 1, static_cast<int>(std::strlen(c.accepted))), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(classes, mask_class_test, ::testing::ValuesIn(class_cases), class_name);

class edit_line_memory_test : public field_test, public ::testing::WithParamInterface<int> {};

// Parameter 1 fails the first heap request and 2 the second. With 2 the first buffer has already
// been handed out, so the count in TearDown also shows that edit_line gives it back on this path.
TEST_P(edit_line_memory_test, a_failed_allocation_shows_and_changes_nothing) {
    fill_screen_with_pattern();
    std::array<char, 81> text{};
    std::strcpy(text.data(), "D:\\TC");
    push(typed("x\r"));
    platform::testing::fail_allocation(GetParam());

    EXPECT_EQ(edit_line(text.data(), "     ", "*****", 1, 1, 1, 1), FIELD_NO_MEMORY);
    EXPECT_EQ(text.data(), std::string("D:\\TC"));
    // Screen coordinates start at 1, so this rectangle excepts no cell and the whole screen must
    // be unchanged.
    EXPECT_TRUE(pattern_kept_outside(0, 0, 0, 0));
    // Both x and Enter are still queued: the buffers are requested before the first key is read.
    EXPECT_EQ(keys_left(), 2u);
}

// A further heap request in edit_line goes untested until its number is added here.
INSTANTIATE_TEST_SUITE_P(each_buffer, edit_line_memory_test, ::testing::Values(1, 2),
                         allocation_name);

// The three flags replace an argument with a null pointer at the call; the strings stay valid, so
// that the null pointer is the only ground for refusal.
struct refused_case {
    const char *name;
    std::string field_template;
    std::string mask;
    bool with_text = true;
    bool with_template = true;
    bool with_mask = true;
};

void PrintTo(const refused_case &c, std::ostream *out) {
    *out << c.name;
}

// Each case breaks one rule. 81 is the first length over the limit of 80, and its mask is equally
// long so that only the length counts. In the mask "  *" the editable position is the third, but
// the template has two, so the field has nothing to edit.
const refused_case refused_cases[] = {
    {.name = "template_longer_than_80",
     .field_template = std::string(81, ' '),
     .mask = std::string(81, '*')},
    {.name = "empty_template", .field_template = "", .mask = "*"},
    {.name = "mask_shorter_than_template", .field_template = "   ", .mask = "**"},
    {.name = "no_editable_position", .field_template = "   ", .mask = "   "},
    {.name = "editable_only_beyond_the_template", .field_template = "  ", .mask = "  *"},
    {.name = "no_text", .field_template = "  ", .mask = "**", .with_text = false},
    {.name = "no_template", .field_template = "  ", .mask = "**", .with_template = false},
    {.name = "no_mask", .field_template = "  ", .mask = "**", .with_mask = false},
};

class edit_line_refusal_test : public field_test,
                               public ::testing::WithParamInterface<refused_case> {};

// A refusal must come before any effect: the text keeps abc, the screen its pattern, and both keys
// stay queued for whoever reads next.
TEST_P(edit_line_refusal_test, shows_and_changes_nothing) {
    const refused_case &c = GetParam();
    fill_screen_with_pattern();
    std::array<char, 128> text{};
    std::strcpy(text.data(), "abc");
    push(typed("x\r"));

    EXPECT_EQ(edit_line(c.with_text ? text.data() : nullptr,
                        c.with_template ? c.field_template.c_str() : nullptr,
                        c.with_mask ? c.mask.c_str() : nullptr, 1, 1, 1, 1),
              FIELD_REFUSED);
    EXPECT_EQ(text.data(), std::string("abc"));
    EXPECT_TRUE(pattern_kept_outside(0, 0, 0, 0));
    EXPECT_EQ(keys_left(), 2u);
}

INSTANTIATE_TEST_SUITE_P(bad_arguments, edit_line_refusal_test, ::testing::ValuesIn(refused_cases),
                         case_name{});

} // namespace
