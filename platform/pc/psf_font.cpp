#include "platform/pc/psf_font.h"

#include "platform/pc/code_page_437.h"
#include "platform/pc/host_library.h"

#include <zlib.h>

#include <algorithm>
#include <bitset>
#include <optional>
#include <vector>

namespace platform {

namespace {

constexpr std::array<uint8_t, 2> psf1_magic{0x36, 0x04};
constexpr std::array<uint8_t, 4> psf2_magic{0x72, 0xb5, 0x4a, 0x86};
constexpr std::array<uint8_t, 2> gzip_magic{0x1f, 0x8b};

// PSF 1: magic, mode, bytes per glyph (its height: the glyphs are 8 dots wide).
constexpr size_t psf1_header_size = 4;
constexpr uint8_t psf1_512_glyphs = 0x01;
constexpr uint8_t psf1_has_table = 0x02;
// Its table: 16-bit little-endian code points, each glyph's list ended by 0xFFFF; from a
// 0xFFFE on, the list holds sequences of code points (a letter and its accents) that a
// single code page character never is.
constexpr char32_t psf1_list_end = 0xFFFF;
constexpr char32_t psf1_sequences = 0xFFFE;

// PSF 2: magic, then 32-bit little-endian version, header size, flags, glyph count, bytes
// per glyph, height, width.
constexpr size_t psf2_header_size = 32;
constexpr uint32_t psf2_has_table = 0x01;
// Its table: UTF-8, each glyph's list ended by 0xFF, sequences from 0xFE on.
constexpr uint8_t psf2_list_end = 0xFF;
constexpr uint8_t psf2_sequences = 0xFE;

// No console font comes near this: a file that inflates beyond it is no font.
constexpr size_t largest_font = 4 << 20;

// zlib is loaded the first time a compressed font is read (pc/host_library.h), so that the
// archives and the programs link nothing more than they did.
#define ZLIB_CALLS(CALL) CALL(inflateInit2_) CALL(inflate) CALL(inflateEnd)
struct zlib_calls {
    ZLIB_CALLS(HOST_LIBRARY_POINTER)
};

const zlib_calls *zlib() {
    return load_host_library<zlib_calls>(
        {"libz.so.1", "zlib1g", "gzip-compressed fonts are read as they are"},
        [](auto &calls, auto resolve) { ZLIB_CALLS(HOST_LIBRARY_RESOLVE) });
}

bool starts_with(std::span<const uint8_t> bytes, std::span<const uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

uint32_t little_endian_32(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The gzip member's data as far as it inflates: a damaged or cut file gives what came
// before the damage.
std::vector<uint8_t> gunzip(std::span<const uint8_t> file) {
    std::vector<uint8_t> out;
    const zlib_calls *z = zlib();
    z_stream stream{};
    constexpr int gzip_window = 16 + MAX_WBITS;
    if (!z || z->inflateInit2_(&stream, gzip_window, ZLIB_VERSION,
                               static_cast<int>(sizeof stream)) != Z_OK) {
        return out;
    }
    stream.next_in = const_cast<Bytef *>(file.data());
    stream.avail_in = static_cast<uInt>(file.size());
    std::array<uint8_t, 16384> chunk{};
    int status = Z_OK;
    while (status == Z_OK && out.size() <= largest_font) {
        stream.next_out = chunk.data();
        stream.avail_out = chunk.size();
        status = z->inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), chunk.begin(), chunk.end() - stream.avail_out);
    }
    z->inflateEnd(&stream);
    return out;
}

// A font's layout, taken from its header.
struct layout {
    size_t glyphs_at;
    size_t glyph_count;
    size_t glyph_bytes;
    int width;
    int height;
    bool has_table;
    bool wide_table; // PSF 2's UTF-8 rather than PSF 1's 16-bit code points
};

std::optional<layout> psf_layout(std::span<const uint8_t> data) {
    if (starts_with(data, psf1_magic) && data.size() >= psf1_header_size) {
        const uint8_t mode = data[2];
        const uint8_t height = data[3];
        return layout{
            psf1_header_size, (mode & psf1_512_glyphs) ? 512u : 256u, height, psf_glyph_width,
            height,           (mode & psf1_has_table) != 0,           false};
    }
    if (starts_with(data, psf2_magic) && data.size() >= psf2_header_size) {
        return layout{little_endian_32(data, 8),
                      little_endian_32(data, 16),
                      little_endian_32(data, 20),
                      static_cast<int>(little_endian_32(data, 28)),
                      static_cast<int>(little_endian_32(data, 24)),
                      (little_endian_32(data, 12) & psf2_has_table) != 0,
                      true};
    }
    return std::nullopt;
}

// The next code point of a UTF-8 list, or none for a byte that starts no character (it is
// skipped).
std::optional<char32_t> next_utf8(std::span<const uint8_t> table, size_t &at) {
    const uint8_t lead = table[at++];
    int continuation = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead >= 0x80 && continuation == 0) {
        return std::nullopt;
    }
    char32_t code_point = continuation == 0 ? lead : lead & (0x3F >> continuation);
    for (; continuation > 0 && at < table.size() && (table[at] & 0xC0) == 0x80; --continuation) {
        code_point = code_point << 6 | (table[at++] & 0x3F);
    }
    if (continuation > 0) {
        return std::nullopt;
    }
    return code_point;
}

// Calls `place(glyph, code_point)` for each single code point the table gives a glyph.
template <class Place>
void read_table(std::span<const uint8_t> table, const layout &font, Place place) {
    size_t glyph = 0;
    bool in_sequences = false;
    size_t at = 0;
    while (glyph < font.glyph_count && at < table.size()) {
        char32_t code_point = 0;
        bool ends_list = false;
        bool starts_sequences = false;
        std::optional<char32_t> single;
        if (font.wide_table) {
            ends_list = table[at] == psf2_list_end;
            starts_sequences = table[at] == psf2_sequences;
            if (ends_list || starts_sequences) {
                ++at;
            } else {
                single = next_utf8(table, at);
            }
        } else {
            if (at + 1 >= table.size()) {
                break;
            }
            code_point = static_cast<char32_t>(table[at] | table[at + 1] << 8);
            at += 2;
            ends_list = code_point == psf1_list_end;
            starts_sequences = code_point == psf1_sequences;
            single = code_point;
        }
        if (ends_list) {
            ++glyph;
            in_sequences = false;
        } else if (starts_sequences) {
            in_sequences = true;
        } else if (!in_sequences && single) {
            place(glyph, *single);
        }
    }
}

psf_font glyphs_of(std::span<const uint8_t> data, const layout &font) {
    psf_font result;
    result.width = font.width;
    result.height = font.height;
    if (font.width != psf_glyph_width || font.height != psf_glyph_height ||
        font.glyph_bytes != psf_glyph_height) {
        result.result = psf_font::outcome::other_size;
        return result;
    }
    const size_t glyphs_end = font.glyphs_at + font.glyph_count * font.glyph_bytes;
    if (font.glyph_count < psf_characters || font.glyphs_at > data.size() ||
        glyphs_end > data.size()) {
        result.result = psf_font::outcome::cut_short;
        return result;
    }
    // Each character takes the glyph at its own position, unless the table names another.
    std::array<size_t, psf_characters> glyph_of{};
    for (size_t c = 0; c < glyph_of.size(); ++c) {
        glyph_of[c] = c;
    }
    if (font.has_table) {
        std::bitset<psf_characters> placed;
        read_table(data.subspan(glyphs_end), font, [&](size_t glyph, char32_t code_point) {
            if (const auto c = cp437_from_unicode(code_point); c && !placed[*c]) {
                glyph_of[*c] = glyph;
                placed.set(*c);
            }
        });
    }
    for (size_t c = 0; c < glyph_of.size(); ++c) {
        const auto glyph =
            data.subspan(font.glyphs_at + glyph_of[c] * font.glyph_bytes, psf_glyph_height);
        std::copy(glyph.begin(), glyph.end(), result.glyphs.begin() + c * psf_glyph_height);
    }
    result.result = psf_font::outcome::font;
    return result;
}

} // namespace

bool may_be_psf_font(std::span<const uint8_t> start) {
    return starts_with(start, psf1_magic) || starts_with(start, psf2_magic) ||
           starts_with(start, gzip_magic);
}

psf_font read_psf_font(std::span<const uint8_t> file) {
    std::vector<uint8_t> inflated;
    std::span<const uint8_t> data = file;
    if (starts_with(file, gzip_magic)) {
        inflated = gunzip(file);
        data = inflated;
    }
    const std::optional<layout> font = psf_layout(data);
    if (!font) {
        return {};
    }
    return glyphs_of(data, *font);
}

} // namespace platform
