/* File utilities: make sure a file exists, copy a file through the screen work buffer,
 * collect the names that match a pattern. */
#ifndef UTILITIES_FILE_UTILITIES_H
#define UTILITIES_FILE_UTILITIES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the name existed (a directory counts), 1 when an empty file was created; a null
 * name is refused with DOS_PATH_NOT_FOUND (3). */
int16_t ensure_file(const char *name);
/* 0 when copied whole, else `last_error`; a failed copy leaves no destination behind.
 * It never destroys its source and never reports a cut copy as done:
 * - a destination that is the source itself, however spelt ("X.BIN" and "x.bin",
 *   "C:\X.BIN" and "SUB\..\X.BIN", a hard link), gives DOS_ACCESS_DENIED (5) with the
 *   file untouched; so do a read-only destination and a directory;
 * - a source longer than a 32-bit length counts (over 2 GiB - 1 bytes) gives
 *   DOS_FILE_TOO_LARGE (223) before the destination is opened, which stays as it was;
 * - before `init_window` (no screen work buffer to copy through) it gives
 *   DOS_INVALID_FUNCTION (1), and a null name DOS_PATH_NOT_FOUND (3), both touching nothing. */
int16_t copy_file(const char *source, const char *destination);
/* Stores up to `count` matches of `pattern` (the first match always) as 13-byte slots of
 * upper-case 8.3 names in `names`. 0 when something matched, 1 when nothing did or `names` or
 * `pattern` is null (`last_error` then 1 or 3). */
int16_t find_file(char *names, int16_t count, const char *pattern);

#ifdef __cplusplus
}
#endif

#endif
