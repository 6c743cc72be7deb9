// The devices of the emulated PC, served by the active front end.
#include "platform/pc/devices.h"

#include "platform/pc/front_end.h"

#include <cstddef>

extern "C" {

void video_load_font(const uint8_t *glyphs, int bytes_per_glyph, int block, int first, int count) {
    if (!glyphs || bytes_per_glyph <= 0 || count <= 0) {
        return;
    }
    const auto size = static_cast<size_t>(bytes_per_glyph) * static_cast<size_t>(count);
    platform::active_front_end().load_font({glyphs, size}, bytes_per_glyph, block, first, count);
}

} // extern "C"
