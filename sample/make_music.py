#!/usr/bin/env python3
"""Makes a music file from a piece written one event a line (see music/sample.txt).

    make_music.py PIECE.txt OUTPUT.MUS

The music file is a 16-bit tempo, then 9-byte events, every number 16-bit little-endian and
signed: a kind (0 a note, 1 a chord), then for a note its octave (0 for a rest), semitone,
length and one unused byte, for a chord its root, length and a 3-byte type ended by a zero.
"""
import struct
import sys

CHORD_TYPES = ("M", "m", "7", "M7", "m7")
NOTE_LENGTHS = (1, 2, 4, 8, 16, 32, 64)
CHORD_LENGTHS = (1, 2, 4, 8)


def event(words: list[str], where: str) -> bytes:
    """The 9 bytes of one event line."""
    kind, *values = words

    def number(text: str, allowed=None) -> int:
        value = int(text)
        if not -32768 <= value <= 32767 or (allowed and value not in allowed):
            raise SystemExit(f"{where}: {text} is not a value here")
        return value

    if kind == "note" and len(values) == 3:
        octave, semitone, length = values
        return struct.pack("<hhhhB", 0, number(octave), number(semitone),
                           number(length, NOTE_LENGTHS), 0)
    if kind == "rest" and len(values) == 1:
        return struct.pack("<hhhhB", 0, 0, 0, number(values[0], NOTE_LENGTHS), 0)
    if kind == "chord" and len(values) == 3 and values[2] in CHORD_TYPES:
        root, length, chord_type = values
        return struct.pack("<hhh3s", 1, number(root), number(length, CHORD_LENGTHS),
                           chord_type.encode("ascii"))
    raise SystemExit(f"{where}: not an event: {' '.join(words)}")


def music_file(text: str, name: str) -> bytes:
    tempo = None
    events = []
    for number, line in enumerate(text.splitlines(), 1):
        words = line.split("#", 1)[0].split()
        where = f"{name}:{number}"
        if not words:
            continue
        if words[0] == "tempo" and len(words) == 2 and tempo is None:
            tempo = int(words[1])
        else:
            events.append(event(words, where))
    if tempo is None or not 0 < tempo <= 32767:
        raise SystemExit(f"{name}: the piece needs one tempo line of 1 to 32767 ms")
    return struct.pack("<h", tempo) + b"".join(events)


def main() -> None:
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    source, output = sys.argv[1:3]
    with open(source, encoding="utf-8") as piece:
        content = music_file(piece.read(), source)
    with open(output, "wb") as music:
        music.write(content)


if __name__ == "__main__":
    main()
