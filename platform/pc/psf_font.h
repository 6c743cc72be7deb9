// The console fonts Linux ships: PSF 1 and PSF 2 files, gzip-compressed or not, read into
// the character generator's layout (256 glyphs of 16 scan lines, character 0 first, one
// byte a scan line, the leftmost dot the top bit).
//
// A font's glyphs need not be in code page 437's order: where the font has a Unicode table,
// each character of the code page takes the glyph the table gives its code point, and only
// a character the table leaves out takes the glyph at its own position.
#ifndef PLATFORM_PC_PSF_FONT_H
#define PLATFORM_PC_PSF_FONT_H

#include <array>
#include <cstdint>
#include <span>

namespace platform {

inline constexpr int psf_glyph_width = 8;
inline constexpr int psf_glyph_height = 16;
inline constexpr int psf_characters = 256;

struct psf_font {
    enum class outcome {
        font,       // `glyphs` holds the font
        not_psf,    // no PSF font, compressed or not: the file is something else
        other_size, // a PSF font whose glyphs are `width` x `height`, not 8 x 16
        cut_short,  // a PSF font whose glyphs end before the header says they do
    };
    outcome result = outcome::not_psf;
    int width = 0;
    int height = 0;
    std::array<uint8_t, psf_characters * psf_glyph_height> glyphs{};
};

// Whether a file that begins with `start` may be a PSF font (a PSF magic number or gzip's),
// so that a reader knows whether the rest of the file is needed.
bool may_be_psf_font(std::span<const uint8_t> start);

// Reads the whole file `file`.
psf_font read_psf_font(std::span<const uint8_t> file);

} // namespace platform

#endif
