// The line editor on the headless front end with arbitrary templates, masks, initial texts,
// flags and places where the field fits on the screen, and streams of PC keys ended by Enter
// (so that every editing ends): the text it hands back is never longer than the template and
// holds only the template's literal characters and printable ASCII that the mask's classes
// take; Esc, a refusal and a failed allocation leave it as it was; nothing outside the
// field's cells changes on the screen.
#include "fields/line_editor.h"
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "tests/fuzz/fuzz_harness.h"
#include "tests/fuzz/mask_classes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fuzz::c_string;
using fuzz::editor;
using fuzz::require;

// Whether `c` may stand in the returned text: a literal position of the template shows it,
// or it is printable ASCII that a class of the mask takes.
bool line_takes(const std::string &field_template, const std::string &mask, uint8_t c) {
    const bool printable = c >= ' ' && c <= '~';
    for (size_t i = 0; i < field_template.size() && i < mask.size(); ++i) {
        if (mask[i] == ' ' ? static_cast<uint8_t>(field_template[i]) == c
                           : printable && fuzz::class_takes(editor::line, mask[i], c)) {
            return true;
        }
    }
    return c == ' ';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string field_template = c_string(input.ConsumeRandomLengthString(90));
    const std::string mask = c_string(input.ConsumeRandomLengthString(90));
    std::string text;
    for (const char c : c_string(input.ConsumeRandomLengthString(90))) {
        if (text.size() < field_template.size() &&
            line_takes(field_template, mask, static_cast<uint8_t>(c))) {
            text += c;
        }
    }
    // A place on the screen where the whole field fits: the console ignores a cursor move
    // off the window, as conio does, so a field placed off it is drawn where the cursor
    // stands.
    const auto n = static_cast<int16_t>(field_template.size());
    const auto x = input.ConsumeIntegralInRange<int16_t>(1, std::max<int16_t>(1, 81 - n));
    const auto y = input.ConsumeIntegralInRange<int16_t>(1, 25);
    const auto literal_flag = input.ConsumeIntegralInRange<int16_t>(0, 2);
    const auto initial_flag = input.ConsumeIntegralInRange<int16_t>(0, 2);
    const int failing_allocation =
        input.ConsumeIntegralInRange(0, 7) == 0 ? input.ConsumeIntegralInRange(1, 2) : 0;

    fuzz::start_pc();
    fuzz::fill_screen_with_pattern();
    fuzz::type_keys_then_enter(input);

    std::vector<char> buffer(field_template.size() + 1);
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    platform::testing::fail_allocation(failing_allocation);
    const int16_t result = edit_line(buffer.data(), field_template.c_str(), mask.c_str(), x, y,
                                     literal_flag, initial_flag);
    platform::testing::fail_allocation(0);
    const std::string edited(buffer.data());

    require(fuzz::pattern_kept_outside(x, y, x + static_cast<int>(field_template.size()), y),
            "a cell outside the field changed");
    if (result != FIELD_ACCEPTED) {
        require(edited == text, "the text changed although the editing was abandoned");
    }
    if (result == FIELD_REFUSED || result == FIELD_NO_MEMORY) {
        require(fuzz::pattern_kept_outside(0, 0, -1, -1), "a refused field changed the screen");
        return 0;
    }
    require(edited.size() <= field_template.size(), "the text is longer than the template");
    for (const char c : edited) {
        require(line_takes(field_template, mask, static_cast<uint8_t>(c)),
                "the text holds a character neither its mask nor its template gives");
    }
    return 0;
}
