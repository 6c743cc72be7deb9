/* The print page: one page of 60 lines of 80 characters in `page_buffer` (window_core.h),
 * filled with text, characters, lines and framed boxes, kept in page files, copied to and
 * from the program's memory, and printed on printer `printer_port` through the BIOS printer
 * service.
 *
 * Columns count 1 to 80 and lines 1 to 60; the character at (x, y) is at offset
 * 80 * (y - 1) + x - 1. Positions are not checked, and one beyond column 80 lands on the
 * next line; a character whose offset falls outside the 4800 characters of the page is
 * dropped, so the end mark at offset 4800 and the bytes behind it are never written by
 * drawing. Characters are code page 437 bytes: the low byte of `ch`. */
#ifndef UTILITIES_PRINT_PAGE_H
#define UTILITIES_PRINT_PAGE_H

#include "windows/window_core.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The page's sizes, PAGE_COLUMNS, PAGE_LINES, PAGE_TEXT_SIZE and PAGE_SIZE, come with
 * `page_buffer` from windows/window_core.h. */
enum {
    PAGE_NO_MEMORY = 1, /* `page_print_at` could not get its work buffer */
    /* Before `init_window` has made `page_buffer` (and after `end_window`) every function
     * here that returns a result is refused with it, and the others do nothing; so is a
     * null format or buffer. A null name fails as the file functions fail it, with
     * DOS_PATH_NOT_FOUND (3). Nothing is drawn, read, written or printed. DOS's number for
     * an invalid function, as for a negative record number. */
    PAGE_REFUSED = 1
};

/* A box from column `left`, line `top` to column `right`, line `bottom`: the frame of
 * `style` (0 byte 0, 1 single, 2 double, 3 double vertical, 4 double horizontal, 5 `ch`
 * throughout) on the outermost cells, blanks inside. Nothing for right < left, bottom < top
 * or another style. Returns 0. */
int16_t page_box(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t style,
                 int16_t ch);
/* Formats printf-style (at most 99 characters) into the page from (x, y) on, going on at
 * column 1 of the next line. Returns 0, or PAGE_NO_MEMORY with the page unchanged. */
int16_t page_print_at(int16_t x, int16_t y, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
int16_t page_put_char(int16_t x, int16_t y, int16_t ch);
/* `first` at (x1, y), `middle` from x1 + 1 to x2 - 1, then `last` at (x2, y). Returns 0. */
int16_t page_hline(int16_t first, int16_t middle, int16_t last, int16_t x1, int16_t x2, int16_t y);
/* `first` at (x, y1), `middle` from y1 + 1 to y2 - 1, then `last` at (x, y2). Returns 0. */
int16_t page_vline(int16_t first, int16_t middle, int16_t last, int16_t x, int16_t y1, int16_t y2);

/* Record `n` of a page file, at byte 4880 * n of a file that must exist ("r+b"). Return 0
 * or `last_error`; reading at or beyond the end gives -1. A negative record number is
 * refused before the file is opened, with 1 (DOS's invalid function, as a seek before the
 * start of a file fails). */
int16_t read_page(int16_t n, const char *name);
int16_t write_page(int16_t n, const char *name);

/* Copy all 4880 bytes of the page out to and in from the program's memory. */
void get_page(void *dest);
void put_page(const void *src);

/* Prints the page: a carriage return, then the characters up to the first 0 byte (or the
 * end of the buffer), a line feed and a carriage return after every 80 of them and after the
 * last, as one job of the printer. Returns 0, or the result of the first character that
 * failed (nothing after it is sent). */
int16_t print_page(void);
/* Prints one character: waits while the printer is busy, then sends it until the printer
 * reports it selected. Returns 0; the status byte (its bits in platform/pc/printer.h) as soon
 * as it reports time-out, I/O error or paper out; or 3, with `last_error` 3, after
 * 10,000,000 polls or sends in vain. */
int16_t print_char(int16_t ch);

#ifdef __cplusplus
}
#endif

#endif
