// The yes/no prompt.
#include "fields/yes_no_prompt.h"

#include "platform/pc/console.h"
#include "platform/pc/key_names.h"
#include "platform/pc/keyboard.h"

#include <string_view>

namespace {

// Runs a one-letter prompt as a loop: a key echoes at the prompt, is sorted into the question's
// own answers, the other kind's or neither, and is then painted over with the answer in force.
constexpr int enter = KB_ENTER & 0xff;
constexpr std::string_view yes_no_answers = "YyNn";
constexpr std::string_view true_false_answers = "TtFf";

bool is_one_of(int c, std::string_view set) {
    // The range test comes before the cast, which would otherwise cut 0x159 down to 0x59, 'Y'.
    // Code 0, which also stands for an empty default, matches no set.
    return c > 0 && c < 256 && set.find(static_cast<char>(c)) != std::string_view::npos;
}

void show_answer(int16_t x, int16_t y, char answer) {
    con_move_cursor(x, y);
    con_put_char(static_cast<uint8_t>(answer));
    // Writing the letter moves the cursor on; without this step back the next key would echo
    // beside the answer instead of over it.
    con_move_cursor(x, y);
}

} // namespace

extern "C" int16_t ask_yes_no(int16_t x, int16_t y, const char *default_text) {
    const std::string_view shown = default_text ? default_text : "";
    const char default_answer = shown.empty() ? '\0' : shown.front();
    const bool true_false = is_one_of(static_cast<uint8_t>(default_answer), true_false_answers);
    const std::string_view own_answers = true_false ? true_false_answers : yes_no_answers;
    const std::string_view other_answers = true_false ? yes_no_answers : true_false_answers;

    con_move_cursor(x, y);
    con_write(shown.data(), static_cast<int>(shown.size()));
    con_move_cursor(x, y);
    char answer = default_answer;
    for (int c = kb_getche(); c != enter; c = kb_getche()) {
        if (is_one_of(c, own_answers)) {
            answer = static_cast<char>(c);
        } else if (is_one_of(c, other_answers)) {
            answer = default_answer;
        }
        show_answer(x, y, answer);
    }
    return is_one_of(static_cast<uint8_t>(answer), "YyTt") ? 1 : 0;
}
