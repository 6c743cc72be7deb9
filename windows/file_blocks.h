/* Blocks of named files, read, written and copied, and whole files copied: the library's
 * file copies, which the screen files and the utilities share. */
#ifndef WINDOWS_FILE_BLOCKS_H
#define WINDOWS_FILE_BLOCKS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Block I/O on named files that must exist and be writable ("r+b"). Return 0 or
 * `last_error`; a read that ends early stores the bytes present and returns -1. */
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
 *   DOS_FILE_TOO_LARGE (223) before the destination is opened, which stays as it was. */
int16_t copy_file(const char *source, const char *destination);

#ifdef __cplusplus
}
#endif

#endif
