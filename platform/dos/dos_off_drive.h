/* Many paths below one directory checked at once for host links that lead off the drive:
 * for a program that is about to write them all (unzip unpacking an archive). Not part of
 * the installed interface. */
#ifndef PLATFORM_DOS_DOS_OFF_DRIVE_H
#define PLATFORM_DOS_DOS_OFF_DRIVE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Of `count` paths below the DOS directory `directory` ("SUB/X.TXT", "/" or "\" between
 * names), the index of the first that would lead off its drive as `dos_leads_off_drive`
 * tells for `directory` "\" path; -1 when none does. Each host directory reached on the way
 * is listed once, however many paths pass through it. */
long dos_first_leading_off_drive(const char *directory, const char *const *paths, size_t count);

#ifdef __cplusplus
}
#endif

#endif
