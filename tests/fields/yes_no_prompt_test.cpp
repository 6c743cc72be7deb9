/*
 * Asks ask_yes_no for an answer with the keys already queued, then checks the returned 1 or 0
 * against the letter left on the screen. The default text is written at the answer position, and
 * later answers replace only its first character. Window, attribute and keys are set up before the
 * call, because it returns only after reading Enter from the queue.
 */
#include "fields/yes_no_prompt.h"

#include "platform/pc/console.h"
#include "tests/fields/field_test.h"

#include <cstring>
#include <string>

namespace {

// The prompt in a text window, as the install dialog asks it.
constexpr int window_left = 10;
constexpr int window_top = 5;
constexpr int16_t answer_x = 49;
constexpr int16_t answer_y = 4;
// Window column 49 is screen column 10 + 49 - 1 = 58, and row 4 is screen row 8.
constexpr int answer_column = window_left + answer_x - 1;
constexpr int answer_row = window_top + answer_y - 1;

struct answer_case {
    const char *name;
    const char *default_text;
    key_list keys;
    int16_t result;
    // As long as default_text, since that length sets how many cells are compared.
    std::string shown; // the answer position and the rest of the default text
};

void PrintTo(const answer_case &c, std::ostream *out) {
    *out << c.name;
}

class ask_yes_no_test : public field_test, public ::testing::WithParamInterface<answer_case> {};

TEST_P(ask_yes_no_test, takes_the_answer_shown_on_enter) {
    const answer_case &c = GetParam();
    fill_screen_with_pattern();
    con_set_window(window_left, window_top, 70, 15);
    con_set_attribute(0x4f);
    push(c.keys);

    EXPECT_EQ(ask_yes_no(answer_x, answer_y, c.default_text), c.result);

    const int length = static_cast<int>(std::strlen(c.default_text));
    EXPECT_EQ(screen_text(answer_column, answer_row, length), c.shown);
    EXPECT_EQ(attribute(answer_column, answer_row), 0x4f);
    EXPECT_TRUE(
        pattern_kept_outside(answer_column, answer_row, answer_column + length - 1, answer_row));
    EXPECT_EQ(keys_left(), 0u);
}

// The default's letter picks the pair of answers: T or F takes true and false, another letter yes
// and no. A letter of the other pair restores the default, so y then T on N ends as N and returns
// 0; an unrelated key such as q leaves the answer alone. Shift-F6 has no character, but its scan
// code 0x59 is the code of Y.
const answer_case answer_cases[] = {
    {"enter_takes_the_default_yes", "Y", typed("\r"), 1, "Y"},
    {"enter_takes_the_default_no", "N", typed("\r"), 0, "N"},
    {"enter_takes_the_default_true", "T", typed("\r"), 1, "T"},
    {"enter_takes_the_default_false", "f", typed("\r"), 0, "f"},
    {"n_answers_no", "Y", typed("n\r"), 0, "n"},
    {"the_last_answer_counts", "Y", typed("ny\r"), 1, "y"},
    {"a_true_false_letter_brings_back_the_default", "N", typed("yT\r"), 0, "N"},
    {"a_yes_no_letter_brings_back_the_default", "F", typed("tY\r"), 0, "F"},
    {"t_answers_true", "F", typed("t\r"), 1, "t"},
    {"another_default_letter_counts_as_no", "X", typed("\r"), 0, "X"},
    {"another_default_letter_asks_yes_or_no", "X", typed("Ty\r"), 1, "y"},
    {"the_default_text_is_shown_whole", "Yes", typed("\r"), 1, "Yes"},
    {"only_the_answer_position_changes", "Yes", typed("n\r"), 0, "nes"},
    {"another_key_shows_the_answer_again", "Y", typed("nq\r"), 0, "n"},
    {"backspace_shows_the_answer_again", "Y", typed("n\b\r"), 0, "n"},
    {"a_key_without_a_character_counts_by_its_scan_code", "N", {KB_SHIFT_F6, KB_ENTER}, 1, "Y"},
    {"an_arrow_key_is_no_answer", "Y", {KB_UP, KB_ENTER}, 1, "Y"},
};
INSTANTIATE_TEST_SUITE_P(answers, ask_yes_no_test, ::testing::ValuesIn(answer_cases), case_name{});

} // namespace
