// The frame styles of windows and page boxes.
#include "windows/frame_styles.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::array<frame_chars, 4> frame_styles{{
    {218, 191, 192, 217, 196, 179}, // single line
    {201, 187, 200, 188, 205, 186}, // double line
    {214, 183, 211, 189, 196, 186}, // double vertical, single horizontal
    {213, 184, 212, 190, 205, 179}, // single vertical, double horizontal
}};

} // namespace

extern "C" frame_chars frame_of_style(int16_t style, uint8_t frame_char) {
    if (style >= 1 && style <= 4) {
        return frame_styles[static_cast<size_t>(style - 1)];
    }
    const uint8_t c = style == 5 ? frame_char : 0;
    return {c, c, c, c, c, c};
}
