/* What keeps unzip on the drives: each archive is listed with "unzip -Z" before it is
 * unpacked, and one that holds a link, or a member that would be written through a link
 * off the drive, is refused before anything is written. DOS archives hold no links, so
 * refusing them loses nothing. The check costs one listing of the archive and one walk of
 * the destination's existing directories, however many members the archive holds. */
#ifndef INSTALLER_ARCHIVE_CHECK_H
#define INSTALLER_ARCHIVE_CHECK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when unzip may unpack `archive` into `directory`; 1 when the archive is refused (a link
 * among its members, or a member through a link off the drive), the archive and the member
 * noted for the user's shell. An archive that cannot be listed is left to unzip, which
 * cannot unpack it either. On a kernel that does not keep the
 * commands to the drives itself (no Landlock), the user's shell hears so, once. */
int16_t check_archive(const char *archive, const char *directory);

#ifdef __cplusplus
}
#endif

#endif
