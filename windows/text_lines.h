// The text lines of a 2000-byte record, as menu templates and text records hold them: each
// line ends with "\r", a run of several "\r" is one separator (so empty lines take no
// row), and the text ends at its first 0 byte. Used only inside the window library.
#ifndef WINDOWS_TEXT_LINES_H
#define WINDOWS_TEXT_LINES_H

#include <cstdint>
#include <span>

// Prints the lines at column x, rows y, y + 1, ... of the current text window through the
// console's formatted output, at most `limit` of them.
void print_text_lines(std::span<const uint8_t> record, int x, int y, int limit);

#endif
