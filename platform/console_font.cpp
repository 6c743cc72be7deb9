/*
 * Accepts a font load and leaves the console's glyphs unchanged.
 */
#include "platform/console_font.h"

namespace platform {

void load_console_font(int, std::span<const uint8_t>, int, int, int) {}

} // namespace platform
