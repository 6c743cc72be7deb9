/* The frame styles that windows and page boxes share, in code page 437. */
#ifndef WINDOWS_FRAME_STYLES_H
#define WINDOWS_FRAME_STYLES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct frame_chars {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
} frame_chars;

/* Styles 1 single line, 2 double line, 3 double vertical and single horizontal, 4 single
 * vertical and double horizontal; style 5 is `frame_char` throughout, and every other style
 * byte 0 throughout. */
frame_chars frame_of_style(int16_t style, uint8_t frame_char);

#ifdef __cplusplus
}
#endif

#endif
