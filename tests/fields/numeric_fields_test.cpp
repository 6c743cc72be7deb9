/*
 * Runs the number and date editors on a simulated screen and key queue, checking result code,
 * caller's value, painted cells and leftover keys. Keys are queued before the call because the
 * editor reads them while it runs, and a background pattern makes stray writes visible. Both
 * number tables share one case type and one helper; plain tests at the end cover failed
 * allocations and a null date pointer.
 */
#include "fields/numeric_fields.h"

#include "platform/pc/console.h"
#include "tests/fields/field_test.h"

#include <array>
#include <string>

namespace {

constexpr int16_t field_x = 14;
constexpr int16_t field_y = 7;

// edit_int and edit_long alike: the number before and after, as the caller sees it.
struct number_case {
    const char *name;
    bool wide; // edit_long instead of edit_int
    // The field's width in positions, sign included: -42 needs 3.
    int16_t n;
    int64_t before;
    key_list keys;
    int16_t result;
    int64_t after;
    std::string shown; // the field afterwards, from its first position
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the case type's
// namespace; failures then print the case's name.
void PrintTo(const number_case &c, std::ostream *out) {
    *out << c.name;
}

// The editor needs a pointer to a 16-bit or 32-bit integer, so a local of that type is edited and
// then widened into `number`, whatever the result code. `before` has to fit the type, or the cast
// would change it.
int16_t run_number_field(const number_case &c, int64_t &number) {
    if (c.wide) {
        auto value = static_cast<int32_t>(c.before);
        const int16_t result = edit_long(&value, c.n, field_x, field_y);
        number = value;
        return result;
    }
    auto value = static_cast<int16_t>(c.before);
    const int16_t result = edit_int(&value, c.n, field_x, field_y);
    number = value;
    return result;
}

class number_field_test : public field_test, public ::testing::WithParamInterface<number_case> {};

TEST_P(number_field_test, edits_the_number) {
    const number_case &c = GetParam();
    fill_screen_with_pattern();
    push(c.keys);
    int64_t number = 0;

    EXPECT_EQ(run_number_field(c, number), c.result);
    EXPECT_EQ(number, c.after);
    // Only as many cells as `shown` has characters are compared: minus_only_in_front leaves the
    // field's third cell unchecked.
    EXPECT_EQ(screen_text(field_x, field_y, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_TRUE(pattern_kept_outside(field_x, field_y, field_x + c.n - 1, field_y));
    EXPECT_EQ(keys_left(), 0u);
}

// Width n holds -(10^(n-1) - 1) to 10^n - 1: with n = 2, -9 stays while -10 and 150 become 0. That
// reset reaches the caller's number even on Esc. Digits that fit the field but not the integer,
// such as 32768 in 16 bits, give FIELD_TOO_BIG and leave the number alone.
const number_case number_cases[] = {
    {"one_digit_typed", false, 1, 1, typed("2\r"), FIELD_ACCEPTED, 2, "2"},
    {"one_digit_kept", false, 1, 1, typed("\r"), FIELD_ACCEPTED, 1, "1"},
    {"a_minus_sign_alone_is_0", false, 1, 1, typed("-\r"), FIELD_ACCEPTED, 0, "-"},
    {"minus_only_in_front", false, 3, 0, typed("1-2\r"), FIELD_ACCEPTED, 12, "12"},
    {"negative_typed", false, 3, 5, typed("-42\r"), FIELD_ACCEPTED, -42, "-42"},
    {"too_wide_a_number_is_reset", false, 2, 150, typed("\r"), FIELD_ACCEPTED, 0, "0"},
    {"the_reset_stays_after_esc", false, 2, 150, typed("\x1b"), FIELD_ESCAPED, 0, "  "},
    {"too_negative_a_number_is_reset", false, 2, -10, typed("\r"), FIELD_ACCEPTED, 0, "0"},
    {"the_lowest_number_is_kept", false, 2, -9, typed("\r"), FIELD_ACCEPTED, -9, "-9"},
    {"five_digits_keep_the_lowest", false, 5, -9999, typed("\r"), FIELD_ACCEPTED, -9999, "-9999"},
    {"five_digits_reset_below_the_lowest", false, 5, -10000, typed("\r"), FIELD_ACCEPTED, 0, "0"},
    {"the_largest_16_bit_number", false, 5, 0, typed("32767\r"), FIELD_ACCEPTED, 32767, "32767"},
    {"past_16_bits", false, 5, 7, typed("32768\r"), FIELD_TOO_BIG, 7, "32768"},
    {"five_nines_past_16_bits", false, 5, 7, typed("99999\r"), FIELD_TOO_BIG, 7, "99999"},
    {"esc_keeps_the_number", false, 3, 42, typed("5\x1b"), FIELD_ESCAPED, 42, "5  "},
    {"the_largest_32_bit_number", true, 10, 0, typed("2147483647\r"), FIELD_ACCEPTED, 2147483647,
     "2147483647"},
    {"past_32_bits", true, 10, 3, typed("9999999999\r"), FIELD_TOO_BIG, 3, "9999999999"},
    {"ten_digits_keep_the_largest", true, 10, 2147483647, typed("\r"), FIELD_ACCEPTED, 2147483647,
     "2147483647"},
    {"ten_digits_keep_the_lowest", true, 10, -999999999, typed("\r"), FIELD_ACCEPTED, -999999999,
     "-999999999"},
    {"ten_digits_reset_below_the_lowest", true, 10, -1000000000, typed("\r"), FIELD_ACCEPTED, 0,
     "0"},
    {"one_wide_digit_reset", true, 1, 10, typed("\r"), FIELD_ACCEPTED, 0, "0"},
    {"wide_negative_typed", true, 6, 0, typed("-12345\r"), FIELD_ACCEPTED, -12345, "-12345"},
};
INSTANTIATE_TEST_SUITE_P(edit_int_and_edit_long, number_field_test,
                         ::testing::ValuesIn(number_cases), case_name{});

// A width that the field cannot have is refused before anything happens; in particular
// the number is not reset.
const number_case refused_widths[] = {
    {"int_width_0", false, 0, 150, {}, FIELD_REFUSED, 150, ""},
    {"int_width_6", false, 6, 150, {}, FIELD_REFUSED, 150, ""},
    {"long_width_0", true, 0, 150, {}, FIELD_REFUSED, 150, ""},
    {"long_width_11", true, 11, 150, {}, FIELD_REFUSED, 150, ""},
};

// A separate fixture, since rows run through every TEST_P of their fixture and these need the
// whole screen unchanged. `keys` and `shown` go unused here.
class number_width_test : public field_test, public ::testing::WithParamInterface<number_case> {};

TEST_P(number_width_test, is_refused) {
    const number_case &c = GetParam();
    fill_screen_with_pattern();
    int64_t number = 0;
    EXPECT_EQ(run_number_field(c, number), c.result);
    EXPECT_EQ(number, c.after);
    // Screen cells count from 1, so this rectangle excepts none of them.
    EXPECT_TRUE(pattern_kept_outside(0, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(bad_widths, number_width_test, ::testing::ValuesIn(refused_widths),
                         case_name{});

using date_parts = std::array<int16_t, 3>;

struct date_case {
    const char *name;
    date_parts before;
    key_list keys;
    int16_t result;
    date_parts after;
    std::string shown;
    int cursor; // the field position where the cursor stands afterwards
};

void PrintTo(const date_case &c, std::ostream *out) {
    *out << c.name;
}

class date_field_test : public field_test, public ::testing::WithParamInterface<date_case> {};

TEST_P(date_field_test, edits_the_parts) {
    const date_case &c = GetParam();
    fill_screen_with_pattern();
    con_set_window(3, 2, 60, 12);
    date_parts parts = c.before;
    push(c.keys);

    EXPECT_EQ(edit_date(parts.data(), field_x, field_y), c.result);
    EXPECT_EQ(parts, c.after);
    // The field's x and y count from the window's corner: column 3 + 14 - 1 = 16, row 2 + 7 - 1 =
    // 8.
    const int column = 3 + field_x - 1;
    const int row = 2 + field_y - 1;
    EXPECT_EQ(screen_text(column, row, 8), c.shown);
    // The offset counts from 0: 7 is the last digit, 8 the cell just behind the field.
    EXPECT_EQ(cursor(), std::make_pair(column + c.cursor, row));
    EXPECT_TRUE(pattern_kept_outside(column, row, column + 7, row));
    EXPECT_EQ(keys_left(), 0u);
}

// Enter stores only parts that have digits: after 12 the blank parts keep 2 and 3. A part outside
// 0 to 99 becomes 0 on Enter but survives Esc, unlike an oversized number. Six backspaces clear
// every digit, and Enter then shows the old date again.
const date_case date_cases[] = {
    {"enter_keeps_the_parts", {1, 2, 3}, typed("\r"), FIELD_ACCEPTED, {1, 2, 3}, "01/02/03", 7},
    {"the_first_digit_shows_the_empty_template",
     {1, 2, 3},
     typed("1\x1b"),
     FIELD_ESCAPED,
     {1, 2, 3},
     "1 /  /  ",
     1},
    {"two_digits_fill_part_0_only",
     {1, 2, 3},
     typed("12\r"),
     FIELD_ACCEPTED,
     {12, 2, 3},
     "12/  /  ",
     3},
    {"six_digits_fill_every_part",
     {1, 2, 3},
     typed("311299\r"),
     FIELD_ACCEPTED,
     {31, 12, 99},
     "31/12/99",
     7},
    {"a_part_outside_0_to_99_shows_and_stores_0",
     {150, 5, -1},
     typed("\r"),
     FIELD_ACCEPTED,
     {0, 5, 0},
     "00/05/00",
     7},
    {"wide_parts_stay_inside_the_field",
     {-1000, 32767, 5},
     typed("\x1b"),
     FIELD_ESCAPED,
     {-1000, 32767, 5},
     "  /  /  ",
     8},
    {"erasing_everything_keeps_the_parts",
     {1, 2, 3},
     typed("\b\b\b\b\b\b\r"),
     FIELD_ACCEPTED,
     {1, 2, 3},
     "01/02/03",
     8},
    {"backspace_edits_the_last_digit",
     {1, 2, 3},
     typed("\b5\r"),
     FIELD_ACCEPTED,
     {1, 2, 5},
     "01/02/05",
     7},
};
INSTANTIATE_TEST_SUITE_P(edit_date, date_field_test, ::testing::ValuesIn(date_cases), case_name{});

// The same two keys have to outlast all three calls: an editor that read them would store 5 and
// leave fewer than two in the queue.
TEST_F(field_test, number_fields_pass_on_a_failed_allocation) {
    push(typed("5\r"));
    platform::testing::fail_allocation(1);
    int16_t number = 3;
    EXPECT_EQ(edit_int(&number, 2, 1, 1), FIELD_NO_MEMORY);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(screen_row(1), std::string(80, ' '));

    // Now the second request fails, so an error that follows a successful allocation must be
    // passed on too.
    platform::testing::fail_allocation(2);
    int32_t wide = 3;
    EXPECT_EQ(edit_long(&wide, 2, 1, 1), FIELD_NO_MEMORY);
    EXPECT_EQ(wide, 3);

    platform::testing::fail_allocation(1);
    date_parts parts{1, 2, 3};
    EXPECT_EQ(edit_date(parts.data(), 1, 1), FIELD_NO_MEMORY);
    EXPECT_EQ(parts, (date_parts{1, 2, 3}));
    EXPECT_EQ(keys_left(), 2u);
}

TEST_F(field_test, edit_date_refuses_no_parts) {
    fill_screen_with_pattern();
    EXPECT_EQ(edit_date(nullptr, 1, 1), FIELD_REFUSED);
    EXPECT_TRUE(pattern_kept_outside(0, 0, 0, 0));
}

} // namespace
