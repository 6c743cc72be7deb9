"""The VGA text screen as pixels: the dots of each cell, and the dump as a PNG file."""

import struct
import zlib

COLUMNS, ROWS = 80, 25
# The colours of the VGA's default palette, by attribute colour number, as 8-bit values; the
# VGA's own are 6-bit, so a dump shows them a little darker (0xa8 for 0xaa).
PALETTE = [bytes.fromhex(c) for c in (
    "000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa "
    "555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff").split()]


def nearest_colour(rgb):
    return min(range(16), key=lambda c: sum((a - b) ** 2 for a, b in zip(rgb, PALETTE[c])))


class Screen:
    """A screen dump: `width` x `height` RGB pixels, 80 x 25 cells of 8 or 9 dots across."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels
        self.cell_width, self.cell_height = width // COLUMNS, height // ROWS

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return self.pixels[at:at + 3]

    def dots(self, column, row, background):
        """The glyph shown in a cell (0-based), as scan-line bytes of its 8 leftmost dots,
        the most significant bit leftmost: a dot is set where the pixel is not in the
        background colour (the palette's colour nearest to it is another)."""
        left, top = column * self.cell_width, row * self.cell_height
        lines = []
        for y in range(top, top + self.cell_height):
            line = 0
            for x in range(left, left + 8):
                line = line << 1 | (nearest_colour(self.pixel(x, y)) != background)
            lines.append(line)
        return bytes(lines)

    def png(self):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        stride = 3 * self.width
        raw = b"".join(b"\0" + self.pixels[y * stride:(y + 1) * stride]
                       for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(path):
    """A PNG file as `png` writes it (8-bit RGB, no filters) as a Screen."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG file"
    at, compressed = 8, b""
    while at < len(data):
        length, = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            assert (depth, colour_type) == (8, 2), f"{path}: not 8-bit RGB"
        elif kind == b"IDAT":
            compressed += body
    raw = zlib.decompress(compressed)
    stride = 3 * width
    rows = [raw[y * (stride + 1):(y + 1) * (stride + 1)] for y in range(height)]
    assert all(row[0] == 0 for row in rows), f"{path}: filtered rows"
    return Screen(width, height, b"".join(row[1:] for row in rows))
