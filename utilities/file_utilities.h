/* File utilities: make sure a file exists, copy a file through the screen work buffer,
 * collect the names that match a pattern. */
#ifndef UTILITIES_FILE_UTILITIES_H
#define UTILITIES_FILE_UTILITIES_H

/* `copy_file`, the copy of a whole file, lies below the utilities with the block I/O of
 * the window core. */
#include "windows/window_core.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the name existed (a directory counts), 1 when an empty file was created; a null
 * name is refused with DOS_PATH_NOT_FOUND (3). */
int16_t ensure_file(const char *name);
/* Stores up to `count` matches of `pattern` (the first match always) as 13-byte slots of
 * upper-case 8.3 names in `names`. 0 when something matched, 1 when nothing did or `names` or
 * `pattern` is null (`last_error` then 1 or 3). */
int16_t find_file(char *names, int16_t count, const char *pattern);

#ifdef __cplusplus
}
#endif

#endif
