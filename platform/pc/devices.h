/* The PC's devices as the programs use them. */
#ifndef PLATFORM_PC_DEVICES_H
#define PLATFORM_PC_DEVICES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The video BIOS character generator (interrupt 10h, function 11h, subfunction 10h): loads
 * `count` glyphs of `bytes_per_glyph` scan lines each, from character `first` on, into font
 * block `block`. Where no character generator exists the call does nothing. */
void video_load_font(const uint8_t *glyphs, int bytes_per_glyph, int block, int first, int count);

#ifdef __cplusplus
}
#endif

#endif
