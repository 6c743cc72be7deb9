// PSF font files made by tests: glyphs each unlike every other, Unicode tables that put
// them where a test wants, gzip compression.
#ifndef TESTS_PLATFORM_PSF_FILES_H
#define TESTS_PLATFORM_PSF_FILES_H

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace psf_files {

using bytes = std::vector<uint8_t>;

// Glyph `glyph` of a test font: `size` bytes, its first two the glyph's number, so that no
// two glyphs are alike.
inline bytes glyph(size_t glyph, size_t size) {
    bytes scan_lines(size);
    for (size_t line = 0; line < size; ++line) {
        scan_lines[line] = static_cast<uint8_t>(line == 0   ? glyph & 0xff
                                                : line == 1 ? glyph >> 8 | 0x80
                                                            : glyph * 3 + line * 29);
    }
    return scan_lines;
}

// One glyph's entry in a Unicode table: the single code points that show as it, then the
// sequences (a letter and its accents) that do.
struct table_entry {
    std::vector<char32_t> code_points;
    std::vector<std::vector<char32_t>> sequences;
};

struct font_shape {
    size_t glyphs = 256;
    int width = 8;
    int height = 16;
    std::vector<table_entry> table; // none when empty
};

// A font of `glyphs` glyphs of `width` x `height` dots, without a table.
inline font_shape sized(int width, int height, size_t glyphs = 256) {
    font_shape shape;
    shape.glyphs = glyphs;
    shape.width = width;
    shape.height = height;
    return shape;
}

inline size_t glyph_bytes(const font_shape &shape) {
    return static_cast<size_t>((shape.width + 7) / 8 * shape.height);
}

inline void put_16(bytes &out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void put_32(bytes &out, uint32_t value) {
    put_16(out, value & 0xffff);
    put_16(out, value >> 16);
}

inline void put_utf8(bytes &out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
        out.push_back(static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
}

inline void put_glyphs(bytes &out, const font_shape &shape) {
    for (size_t g = 0; g < shape.glyphs; ++g) {
        const bytes scan_lines = glyph(g, glyph_bytes(shape));
        out.insert(out.end(), scan_lines.begin(), scan_lines.end());
    }
}

// A PSF 1 font: 8 dots wide, 256 or 512 glyphs.
inline bytes psf1(const font_shape &shape) {
    const bool has_table = !shape.table.empty();
    bytes out{0x36, 0x04,
              static_cast<uint8_t>((shape.glyphs == 512 ? 1 : 0) | (has_table ? 2 : 0) |
                                   (has_table ? 4 : 0)),
              static_cast<uint8_t>(shape.height)};
    put_glyphs(out, shape);
    for (const table_entry &entry : shape.table) {
        for (const char32_t c : entry.code_points) {
            put_16(out, c);
        }
        for (const auto &sequence : entry.sequences) {
            put_16(out, 0xFFFE);
            for (const char32_t c : sequence) {
                put_16(out, c);
            }
        }
        put_16(out, 0xFFFF);
    }
    return out;
}

// A PSF 2 font of any size, its table in UTF-8.
inline bytes psf2(const font_shape &shape) {
    const bool has_table = !shape.table.empty();
    bytes out{0x72, 0xb5, 0x4a, 0x86};
    put_32(out, 0);  // version
    put_32(out, 32); // header size
    put_32(out, has_table ? 1 : 0);
    put_32(out, static_cast<uint32_t>(shape.glyphs));
    put_32(out, static_cast<uint32_t>(glyph_bytes(shape)));
    put_32(out, static_cast<uint32_t>(shape.height));
    put_32(out, static_cast<uint32_t>(shape.width));
    put_glyphs(out, shape);
    for (const table_entry &entry : shape.table) {
        for (const char32_t c : entry.code_points) {
            put_utf8(out, c);
        }
        for (const auto &sequence : entry.sequences) {
            out.push_back(0xFE);
            for (const char32_t c : sequence) {
                put_utf8(out, c);
            }
        }
        out.push_back(0xFF);
    }
    return out;
}

// `data` as a gzip file.
inline bytes gzip(const bytes &data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef *>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A table of 256 glyphs in reverse: glyph g shows character 255 - g of code page 437 (by
// that character's code point), and glyph 255 no character, since character 0 has no code
// point.
inline std::vector<table_entry> reversed_table(const std::u32string &characters_1_to_255) {
    std::vector<table_entry> table(256);
    for (size_t g = 0; g < 255; ++g) {
        table[g].code_points = {characters_1_to_255[254 - g]};
    }
    return table;
}

// The glyph a character takes from a font with `reversed_table`.
inline size_t reversed_glyph(size_t character) {
    return character == 0 ? 0 : 255 - character;
}

// Code page 437's characters 1 to 255 as Unicode (0 has none).
inline const std::u32string code_page_437 = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
                                            U" !\"#$%&'()*+,-./0123456789:;<=>?"
                                            U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
                                            U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"
                                            U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                                            U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                            U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                            U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0";

} // namespace psf_files

#endif
