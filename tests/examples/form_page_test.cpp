/*
 * Runs the form page on queued keys and a headless screen, then checks its return value, the
 * values it leaves and what it draws. A case lists its steps, and the fixture queues them before
 * run_form_page is called, because that call reads keys until the form ends and nothing can be
 * typed meanwhile. The form works on a copy of the shared initial values, and the outcome is
 * compared field by field with the values of the case. A second group of tests looks at the drawn
 * fields and at a failed allocation.
 */
#include "form_page.h"

#include "fields/field_editor.h"
#include "platform/dos/dos_testing.h"
#include "platform/pc/key_codes.h"
#include "tests/support/started_library.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Where the form page puts its window and fields on the screen.
constexpr int field_column = 11 + 19 - 1;
// Both parts count from 1, hence the minus one: row 3 of a window whose top row is 6 is screen row
// 8. The fields follow one per row.
constexpr int first_field_row = 6 + 3 - 1;
constexpr uint8_t field_attribute = 0x70;
constexpr uint16_t key_f1 = KB_F1;

// An empty text with a key presses that key alone; a text without a key ends on its last
// character.
struct step {
    std::string text; // typed, each character as its key
    uint16_t key = 0; // then this key, unless 0
};

struct form_case {
    const char *name;
    std::vector<step> steps;
    int16_t result = FORM_ACCEPTED;
    form_values values{}; // afterwards
};

void PrintTo(const form_case &c, std::ostream *out) {
    *out << c.name;
}

// GoogleTest accepts only letters, digits and underscores here, and the names must be unique
// within the suite.
std::string case_name(const ::testing::TestParamInfo<form_case> &param) {
    return param.param.name;
}

// The copies are unchecked, so an argument must fit its member together with its terminating null.
form_values values_of(const char *name, const char *number, const char *hex, const char *answer,
                      const char *note) {
    form_values values{};
    std::strcpy(values.name, name);
    std::strcpy(values.number, number);
    std::strcpy(values.hex, hex);
    std::strcpy(values.answer, answer);
    std::strcpy(values.note, note);
    return values;
}

// Must stay above form_cases, whose Esc case copies it during static initialisation, which follows
// the order of definition.
const form_values initial = values_of("OLD", "7", "ff", "Y", "note");

class form_page_test : public started_library_test,
                       public ::testing::WithParamInterface<form_case> {
  protected:
    static void push(const std::vector<step> &steps) {
        for (const step &s : steps) {
            keys(s.text);
            if (s.key != 0) {
                key(s.key);
            }
        }
    }
};

std::string field_text(int field, int width) {
    return platform::headless::text_at(field_column, first_field_row + field, width);
}

// Compares up to the terminating null only; bytes left behind it do not matter.
void expect_values(const form_values &got, const form_values &want) {
    EXPECT_STREQ(got.name, want.name);
    EXPECT_STREQ(got.number, want.number);
    EXPECT_STREQ(got.hex, want.hex);
    EXPECT_STREQ(got.answer, want.answer);
    EXPECT_STREQ(got.note, want.note);
}

TEST_P(form_page_test, takes_the_values_that_the_keys_give) {
    const form_case &c = GetParam();
    form_values values = initial;
    push(c.steps);

    EXPECT_EQ(run_form_page(&values), c.result);

    expect_values(values, c.values);
    // A form that ended too early would leave keys here, so this also pins down which key ended
    // it.
    EXPECT_EQ(platform::headless::keys_left(), 0u);
    EXPECT_FALSE(platform::headless::cursor_visible());
}

// Each field starts with the cursor on its first position, so typed characters overwrite
// the start of the value shown.
const form_case form_cases[] = {
    {.name = "enter_goes_through_every_field_and_accepts_on_the_last",
     .steps = {{"new\rx\r\r\r\r"}},
     .values = values_of("NEW", "7", "ff", "Y", "note")},
    {.name = "tab_moves_on_and_f10_accepts",
     .steps = {{"ab", KB_TAB}, {"12", KB_TAB}, {"-a", KB_F10}},
     .values = values_of("ABD", "12", "-a", "Y", "note")},
    {.name = "shift_tab_from_the_first_field_wraps_to_the_last",
     .steps = {{"", KB_SHIFT_TAB}, {"bye\r"}},
     .values = values_of("OLD", "7", "ff", "Y", "byee")},
    {.name = "shift_tab_and_up_go_back",
     .steps = {{"", KB_DOWN}, {"", KB_DOWN}, {"", KB_SHIFT_TAB}, {"", KB_UP}, {"z", KB_F10}},
     .values = values_of("ZLD", "7", "ff", "Y", "note")},
    {.name = "down_from_the_last_field_wraps_to_the_first",
     .steps = {{"", KB_PGDN}, {"", KB_DOWN}, {"q", KB_F10}},
     .values = values_of("QLD", "7", "ff", "Y", "note")},
    {.name = "pgup_goes_to_the_first_field",
     .steps = {{"", KB_TAB}, {"", KB_TAB}, {"", KB_PGUP}, {"k", KB_F10}},
     .values = values_of("KLD", "7", "ff", "Y", "note")},
    {.name = "pgdn_goes_to_the_last_field",
     .steps = {{"", KB_PGDN}, {"N\r"}},
     .values = values_of("OLD", "7", "ff", "Y", "Note")},
    {.name = "another_exit_key_stays_on_the_field",
     .steps = {{"", KB_TAB}, {"", KB_TAB}, {"", KB_TAB}, {"x", key_f1}, {"n\r\r"}},
     .values = values_of("OLD", "7", "ff", "n", "note")},
    {.name = "esc_leaves_the_values_as_they_were",
     .steps = {{"ab", KB_TAB}, {"12\x1b"}},
     .result = FORM_LEFT,
     .values = initial},
};
// In the first case the x is refused by the number field, so 7 stays, and the five Enters pass the
// five fields, the last one accepting. Typing bye over note changes three of its four characters
// and gives byee.
INSTANTIATE_TEST_SUITE_P(keys, form_page_test, ::testing::ValuesIn(form_cases), case_name);

class form_page_screen_test : public started_library_test {};

TEST_F(form_page_screen_test, shows_the_values_in_their_fields) {
    form_values values = initial;
    // Without a null inside the array the number has no valid end. The form must show such a field
    // as empty instead of reading on into the next member, hence the seven blanks expected below.
    std::memset(values.number, '9', sizeof values.number); // no end inside the field
    keys("\x1b");

    EXPECT_EQ(run_form_page(&values), FORM_LEFT);

    EXPECT_EQ(screen_text(12, 6, 8), "\xcd Form \xcd"); // on the double frame
    EXPECT_EQ(screen_text(14, first_field_row, 5), "Name:");
    EXPECT_EQ(field_text(0, 21), "OLD" + std::string(18, ' '));
    EXPECT_EQ(field_text(1, 7), std::string(7, ' '));
    EXPECT_EQ(field_text(2, 5), "ff   ");
    EXPECT_EQ(field_text(3, 2), "Y ");
    EXPECT_EQ(field_text(4, 41), "note" + std::string(37, ' '));
    // Only the first cell of a field is checked for its colour; the streamed number tells which
    // field failed.
    for (int field = 0; field < 5; ++field) {
        EXPECT_EQ(attribute(field_column, first_field_row + field), field_attribute) << field;
    }
}

TEST_F(form_page_screen_test, no_memory_for_a_field_leaves_the_values) {
    form_values values = initial;
    keys("x\r");
    // Set after the keys are queued, directly before the call it is meant for.
    platform::testing::fail_allocation(1);

    EXPECT_EQ(run_form_page(&values), FIELD_NO_MEMORY);

    // Ends the arranged failure before the values are compared.
    platform::testing::fail_allocation(0);
    expect_values(values, initial);
}

} // namespace
