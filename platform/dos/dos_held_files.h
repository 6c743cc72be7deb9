/* Files held open for transfers at offsets, and what the DOS services keep open between
 * calls: for the window library's swap files, not part of the installed interface. */
#ifndef PLATFORM_DOS_DOS_HELD_FILES_H
#define PLATFORM_DOS_DOS_HELD_FILES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A file held open for update ("r+b") from `dos_hold_open` to `dos_release_held`, read
 * and written at byte offsets without a stream: the swap files of the window library. Null,
 * with the error recorded, when it cannot be opened. */
typedef struct dos_held_file dos_held_file;
dos_held_file *dos_hold_open(const char *path);
/* What opening its name for update would say now, asked before each use of the file: 0
 * when the name still leads to it, DOS_FILE_NOT_FOUND once it was removed, DOS_ACCESS_DENIED
 * once it was made read-only; a name that leads to another file now opens that one, which
 * is held from then on. The kernel is asked as a `stat` (where a test injects a fault). */
int dos_held_still_named(dos_held_file *file);
/* Reads up to `count` bytes at `offset`: 0 with the number read in `*transferred` (short at
 * the end of the file, as a file cut short meanwhile reads), or a DOS error number. */
int dos_held_read(dos_held_file *file, void *buffer, size_t count, int32_t offset,
                  size_t *transferred);
/* Writes `count` bytes at `offset` (lengthening the file beyond its end): 0, or a DOS error
 * number. */
int dos_held_write(dos_held_file *file, const void *buffer, size_t count, int32_t offset);
void dos_release_held(dos_held_file *file);
/* Closes what the DOS services keep open between calls for speed (the index of names
 * without regard to case); it opens again when next needed. */
void dos_release_caches(void);

#ifdef __cplusplus
}
#endif

#endif
