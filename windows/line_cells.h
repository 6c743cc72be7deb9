// The cells of a line of characters, which windows and the print page draw alike.
#ifndef WINDOWS_LINE_CELLS_H
#define WINDOWS_LINE_CELLS_H

#include <cstdint>

struct line_chars {
    int16_t first, middle, last;
};

// A line from (x, y) on, `span` cells further in the direction (step_x, step_y): `put`
// gets `first` at its start, `middle` between, `last` at its end. A line whose end lies
// before its start gets only its two end cells.
template <typename put_fn>
void put_line_cells(line_chars chars, int32_t x, int32_t y, int32_t span, int32_t step_x,
                    int32_t step_y, put_fn put) {
    put(x, y, chars.first);
    for (int32_t i = 1; i < span; ++i) {
        put(x + i * step_x, y + i * step_y, chars.middle);
    }
    put(x + span * step_x, y + span * step_y, chars.last);
}

#endif
