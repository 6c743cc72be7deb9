// The text viewer on any file contents (repeated, so that files of several 2000-byte blocks
// come up), in either mode, in any text window, with any sequence of PgUp, PgDn and other
// keys ended by Esc: it ends on the Esc (the headless keyboard stops the run should it wait
// for one more key; libFuzzer's time-out catches a loop that never waits), draws nothing
// outside the window and leaves no descriptor open. A window too small is refused with the
// screen untouched.
#include "platform/headless/headless.h"
#include "platform/pc/console.h"
#include "platform/pc/key_names.h"
#include "tests/fuzz/fuzz_harness.h"
#include "utilities/text_viewer.h"
#include "windows/window_core.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

using fuzz::require;

constexpr uint16_t page_up = KB_PGUP, page_down = KB_PGDN, escape = KB_ESC, other = 0x1E61;
constexpr size_t block_size = 2000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto mode = input.ConsumeIntegralInRange<int16_t>(0, 2);
    const int left = input.ConsumeIntegralInRange(1, 80);
    const int top = input.ConsumeIntegralInRange(1, 25);
    const int right = input.ConsumeIntegralInRange(left, 80);
    const int bottom = input.ConsumeIntegralInRange(top, 25);
    std::vector<uint16_t> keys(input.ConsumeIntegralInRange<size_t>(0, 40));
    for (uint16_t &key : keys) {
        key = input.PickValueInArray({page_down, page_down, page_up, other});
    }
    const auto copies = input.ConsumeIntegralInRange<size_t>(1, 12);
    const std::string once = input.ConsumeRemainingBytesAsString();
    std::string contents;
    for (size_t copy = 0; copy < copies; ++copy) {
        contents += once;
    }

    fuzz::start_pc();
    fuzz::write_file("TEXT.TXT", contents);
    // The library's buffers that the viewer uses, of their sizes exactly.
    std::vector<char> block(block_size);
    std::vector<uint8_t> screen_image(4056);
    text_buffer = block.data();
    screen_work = screen_image.data();
    fuzz::fill_screen_with_pattern();
    con_set_window(left, top, right, bottom);
    for (const uint16_t key : keys) {
        platform::headless::push_key(key);
    }
    platform::headless::push_key(escape);

    const int descriptors = fuzz::open_descriptors();
    const int16_t result = view_file("C:\\TEXT.TXT", mode);
    require(fuzz::open_descriptors() == descriptors, "a descriptor left open");
    if (right - left < 4 || bottom - top < 2) {
        require(result == VIEW_WINDOW_TOO_SMALL, "a window too small not refused");
        require(fuzz::pattern_kept_outside(0, 0, -1, -1), "a refused window changed the screen");
    } else {
        require(result == 0, "the viewer not left with Esc");
        require(platform::headless::keys_left() == 0, "the viewer left before the Esc");
        require(fuzz::pattern_kept_outside(left, top, right, bottom),
                "a cell outside the window changed");
    }
    text_buffer = nullptr;
    screen_work = nullptr;
    return 0;
}
