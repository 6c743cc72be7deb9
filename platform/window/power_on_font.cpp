/*
 * Tries one font source after another and returns either 256 glyphs of 16 lines or a sentence
 * saying why there are none. A path in the environment decides alone: if it fails, that is
 * reported and no installed font takes its place. Without one, the console fonts are tried in
 * order, and those that cannot be read or decoded are passed over. Only the path from the
 * environment may also hold raw glyph bytes.
 */
#include "platform/window/power_on_font.h"

#include "platform/pc/psf_font.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace platform::window {

namespace {

// The code page 437 fonts of 8 x 16 glyphs that console-data and kbd install, where the
// distributions put them.
constexpr std::array<const char *, 4> console_fonts{
    "/usr/share/consolefonts/default8x16.psf.gz",
    "/usr/share/consolefonts/default8x16.psfu.gz",
    "/usr/share/kbd/consolefonts/default8x16.psfu.gz",
    "/usr/lib/kbd/consolefonts/default8x16.psfu.gz",
};

// A console font is far smaller: a larger file is no font.
constexpr std::streamsize largest_font_file = 1 << 20;

// Null means that the file did not open; one that opens but gives no bytes yields an empty vector,
// which is left to the decoder.
std::optional<std::vector<uint8_t>> file_bytes(const char *path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(largest_font_file));
    file.read(reinterpret_cast<char *>(bytes.data()), largest_font_file);
    // The read asks for the full limit and falls short on a smaller file, so gcount gives the true
    // length.
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}

std::optional<glyph_table> psf_glyphs(const std::vector<uint8_t> &bytes) {
    const psf_font font = read_psf_font(bytes);
    if (font.result != psf_font::outcome::font) {
        return std::nullopt;
    }
    return font.glyphs;
}

// TEXTWIN_FONT: a PSF font of 8 x 16 glyphs, or a font file as fontload takes it (4096
// bytes, character 0 first).
std::variant<glyph_table, std::string> font_of_setting(const char *path) {
    const std::string setting = std::string("TEXTWIN_FONT=\"") + path + "\"";
    const std::optional<std::vector<uint8_t>> bytes = file_bytes(path);
    if (!bytes) {
        return setting + " names no file that can be read";
    }
    if (const std::optional<glyph_table> glyphs = psf_glyphs(*bytes)) {
        return *glyphs;
    }
    // A file that looks like PSF but did not decode is refused even at exactly 4096 bytes, so that
    // its header is not drawn as glyphs.
    if (may_be_psf_font(*bytes) || bytes->size() != glyph_table().size()) {
        return setting + " is neither a PSF font of 8x16 glyphs nor a font file of 4096 bytes";
    }
    glyph_table glyphs{};
    std::copy(bytes->begin(), bytes->end(), glyphs.begin());
    return glyphs;
}

} // namespace

std::variant<glyph_table, std::string> power_on_font() {
    if (const char *path = std::getenv("TEXTWIN_FONT"); path && *path) {
        return font_of_setting(path);
    }
    for (const char *path : console_fonts) {
        if (const auto bytes = file_bytes(path)) {
            if (const std::optional<glyph_table> glyphs = psf_glyphs(*bytes)) {
                return *glyphs;
            }
        }
    }
    return std::string("TEXTWIN_SCREEN=window needs the system's console font of 8x16 glyphs "
                       "(/usr/share/consolefonts/default8x16.psf.gz): install the package "
                       "console-data (or kbd)");
}

} // namespace platform::window
