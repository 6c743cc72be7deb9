/*
 * Paints the screen with characters and attributes computed from each cell's position, then
 * computes them again to find cells that changed. No copy is kept, so the check means something
 * only after the fill in the same test.
 */
#include "tests/support/headless_test.h"

#include "platform/pc/console.h"
#include "platform/pc/video.h"

#include <array>

namespace {

uint8_t pattern_char(int column, int row) {
    // The sum runs from 2 to 105, so the characters stay within 33 to 122 and are never blank: (1,
    // 1) gives '#'.
    return static_cast<uint8_t>('!' + (column + row) % 90);
}
uint8_t pattern_attribute(int column, int row) {
    return static_cast<uint8_t>((column * 7 + row) % 128);
}

} // namespace

void headless_test::fill_screen_with_pattern() {
    std::array<uint8_t, 4000> image{};
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const size_t at = platform::cell_offset(column, row);
            image[at] = pattern_char(column, row);
            image[at + 1] = pattern_attribute(column, row);
        }
    }
    con_copy_in(1, 1, 80, 25, image.data());
}

::testing::AssertionResult headless_test::pattern_kept_outside(int left, int top, int right,
                                                               int bottom) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            // The edges count as inside; with left beyond right no cell is, and the whole screen
            // is checked.
            const bool inside = column >= left && column <= right && row >= top && row <= bottom;
            if (inside) {
                continue;
            }
            if (glyph(column, row) != pattern_char(column, row) ||
                attribute(column, row) != pattern_attribute(column, row)) {
                return ::testing::AssertionFailure()
                       << "cell (" << column << ", " << row << ") was written";
            }
        }
    }
    return ::testing::AssertionSuccess();
}
