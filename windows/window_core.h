/* The core of the text-window library: its shared types, its global state and buffers,
 * the swap files, the error convention, and the block I/O and whole-file copies on named
 * files (these in windows/file_blocks.cpp, which the utilities share). */
#ifndef WINDOWS_WINDOW_CORE_H
#define WINDOWS_WINDOW_CORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct dos_stream;

/* The 80x25 screen: 2000 cells row after row, each a character and an attribute byte.
 * The cell of column c and row r starts at byte 160 * (r - 1) + 2 * (c - 1). */
typedef uint8_t screen_image[4000];

enum { SCREEN_IMAGE_SIZE = 4000, SLOT_RECORD_SIZE = 4056, TEXT_RECORD_SIZE = 2000 };

/* The print page in `page_buffer`: 60 lines of 80 characters, ended by a 0 byte. */
enum {
    PAGE_COLUMNS = 80,
    PAGE_LINES = 60,
    PAGE_TEXT_SIZE = 4800, /* the characters; a 0 byte at this offset ends printing */
    PAGE_SIZE = 4880       /* the whole buffer, one record of a page file */
};

/* The 14 fields of a window. */
typedef struct window_params {
    int16_t left;        /* screen column of the frame's left side */
    int16_t top;         /* screen row of the top edge */
    int16_t right;       /* screen column of the right edge */
    int16_t bottom;      /* screen row of the bottom edge */
    int16_t frame_style; /* 1 to 5; any other value frames with byte 0 */
    int16_t shadow_kind; /* 1 two columns, 2 one column, other values none */
    int16_t fg;          /* colours of frame, fill and text */
    int16_t bg;
    int16_t shadow_side; /* 1 lower left, 2 upper left, 3 lower right, 4 upper right */
    int16_t shadow_fg;
    int16_t shadow_bg;
    int16_t frame_char; /* the frame character of style 5 */
    int16_t fill_char;  /* the interior's character (0 shows as blank) */
    int16_t slot;       /* WIN.DAT slot number */
} window_params;

/* The current window and the one that was current when it was opened. Stored in files as
 * 28 little-endian 16-bit words, `previous` first. */
typedef struct window_param_pair {
    window_params previous;
    window_params current;
} window_param_pair;

/* The library's buffers, allocated by `init_window` and released by `end_window`. */
extern uint8_t *screen_work; /* 4056: a screen image, or one slot record */
extern uint8_t *screen_save; /* 4056: the snapshot of `save_screen` */
extern char *page_buffer;    /* 4880: the print page, 60 lines of 80 and a 0 byte */
extern char *text_buffer;    /* 2000: one text record */
extern char *home_dir;       /* 80: the current directory, when the swap files lie there; empty
                              * when they lie in another drive's root or the directory is
                              * longer than 79 characters (the paths hold it whole) */
extern char *win_path;       /* 255 each: full names of the swap files */
extern char *menu_path;
extern char *screen_path;

extern window_param_pair active_pair;
extern window_param_pair snapshot_pair;
extern int16_t current_slot;
extern int16_t printer_port;
/* 0 none, -1 end of file, else a DOS error number or a critical-error code. */
extern int16_t last_error;

/* Starts the library: installs the critical-error handler, allocates the buffers, checks
 * the free space of `drive` and creates the swap files, WIN.DAT with slots 0 to n_w,
 * MENUTEMP.DAT with n_m slots and SCREEN.DAT with slots 0 to n_s. Returns 0; on any
 * failure it shows the reason and ends the program with status 1, removing the swap files
 * it made.
 *
 * The swap files lie in the root of `drive` when that is another drive from A to G, else
 * (a null `drive` too) in the current directory, whatever its length; one too long for the 255-byte
 * paths is refused with "Current directory too long in init_window".
 *
 * Each swap file is locked (an advisory lock of the whole file) from its creation until
 * `end_window` or the end of the program, so that a crashed program leaves no stale lock.
 * A second program that finds them locked, say a second installer started in the same
 * directory, shows "Swap files in use by another program", touches none of them and ends
 * with status 1. */
int16_t init_window(int16_t n_w, int16_t n_m, int16_t n_s, const char *drive, int16_t printer);
/* Deletes the swap files, read-only or not (they are the library's own), lets their locks
 * go and releases the buffers. Returns 0; before `init_window` it does nothing. */
int16_t end_window(void);

/* Installed by `init_window` as the DOS critical-error handler. */
void critical_error_handler(int code);
/* After a failed stream operation (`stream` null when the open failed): records the
 * system's error number unless one is recorded; returns 1 and sets -1 at end of file. */
int16_t check_stream(struct dos_stream *stream);

/* Block I/O on named files that must exist and be writable ("r+b"). Return 0 or
 * `last_error`; a read that ends early stores the bytes present and returns -1. A null
 * buffer is refused with DOS_INVALID_FUNCTION (1), a null name with DOS_PATH_NOT_FOUND (3),
 * before any file is opened. */
int16_t read_file(void *buffer, const char *name, uint16_t length, int32_t offset);
int16_t write_file(const void *buffer, const char *name, uint16_t length, int32_t offset);
int16_t copy_block(void *buffer, const char *source, int32_t source_offset, const char *destination,
                   int32_t destination_offset, uint16_t length);

/* Copies a whole file through the screen work buffer. 0 when copied whole, else
 * `last_error`; a failed copy leaves no destination behind.
 * It never destroys its source and never reports a cut copy as done:
 * - a destination that is the source itself, however spelt ("X.BIN" and "x.bin",
 *   "C:\X.BIN" and "SUB\..\X.BIN", a hard link), gives DOS_ACCESS_DENIED (5) with the
 *   file untouched; so do a read-only destination and a directory;
 * - a source longer than a 32-bit length counts (over 2 GiB - 1 bytes) gives
 *   DOS_FILE_TOO_LARGE (223) before the destination is opened, which stays as it was;
 * - before `init_window` (no screen work buffer to copy through) it gives
 *   DOS_INVALID_FUNCTION (1), and a null name DOS_PATH_NOT_FOUND (3), both touching nothing. */
int16_t copy_file(const char *source, const char *destination);

/* Exchanges the path of swap file `selector` (0 WIN.DAT, 1 MENUTEMP.DAT, 2 SCREEN.DAT)
 * with the string in `path` (a buffer of at least 255 bytes). Nothing for a null `path` or
 * before `init_window`. */
void swap_path_exchange(char *path, int16_t selector);
/* Blanks the print page; 1, and nothing done, before `init_window`. */
int16_t clear_page(void);

#ifdef __cplusplus
}
#endif

#endif
