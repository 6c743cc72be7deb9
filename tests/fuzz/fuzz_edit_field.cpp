// The form field editor on the headless front end with arbitrary masks, options, initial
// texts and places, and streams of PC keys ended by Enter (so that every editing ends): the
// text it hands back is never longer than the mask and holds no byte the mask's classes
// refuse; Esc, a refusal and a failed allocation leave it as it was; nothing outside the
// field's cells (its positions and the cell behind them) changes on the screen.
#include "fields/field_editor.h"
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/mask_classes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzz::c_string;
using fuzz::editor;
using fuzz::require;

// The initial text: the bytes of `wanted` that the mask lets in, at most as many as the
// mask has positions; or, when `too_long`, one character more, which the editor refuses.
std::string initial_text(const std::string &wanted, const std::string &mask, bool too_long) {
    std::string text;
    for (const char c : wanted) {
        if (text.size() < mask.size() &&
            fuzz::mask_takes(editor::field, mask, static_cast<uint8_t>(c))) {
            text += c;
        }
    }
    return too_long ? text + std::string(mask.size() + 1 - text.size(), '1') : text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string mask = c_string(input.ConsumeRandomLengthString(90));
    const std::string options = c_string(input.ConsumeRandomLengthString(12));
    const bool too_long = input.ConsumeIntegralInRange(0, 15) == 0;
    const std::string text =
        initial_text(c_string(input.ConsumeRandomLengthString(90)), mask, too_long);
    const auto x = input.ConsumeIntegralInRange<int16_t>(-2, 82);
    const auto y = input.ConsumeIntegralInRange<int16_t>(-1, 26);
    const int failing_allocation = input.ConsumeIntegralInRange(0, 7) == 0 ? 1 : 0;

    fuzz::start_pc();
    fuzz::fill_screen_with_pattern();
    fuzz::type_keys_then_enter(input);

    std::vector<char> buffer(std::max(mask.size(), text.size()) + 1);
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    platform::testing::fail_allocation(failing_allocation);
    const int16_t result = edit_field(buffer.data(), mask.c_str(), x, y, options.c_str());
    platform::testing::fail_allocation(0);
    const std::string edited(buffer.data());

    require(fuzz::pattern_kept_outside(x, y, x + static_cast<int>(mask.size()), y),
            "a cell outside the field changed");
    if (result == FIELD_ESC || result == FIELD_REFUSED || result == FIELD_NO_MEMORY) {
        require(edited == text, "the text changed although the editing was abandoned");
    }
    if (result == FIELD_REFUSED || result == FIELD_NO_MEMORY) {
        require(fuzz::pattern_kept_outside(0, 0, -1, -1), "a refused field changed the screen");
        return 0;
    }
    require(edited.size() <= mask.size(), "the text is longer than the mask");
    for (const char c : edited) {
        require(fuzz::mask_takes(editor::field, mask, static_cast<uint8_t>(c)),
                "the text holds a character its mask refuses");
    }
    return 0;
}
