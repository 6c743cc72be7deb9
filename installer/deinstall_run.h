/* The deinstallation: the files that the script's deinstall sections list are deleted
 * from the main, library and include directories, and the files the family's products
 * share only when no other product that needs them is still installed. */
#ifndef INSTALLER_DEINSTALL_RUN_H
#define INSTALLER_DEINSTALL_RUN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Returns 0 when the script has been worked through, 1 at the first file that could not be
 * deleted (or whose name was refused); what was deleted before it stays deleted. */
int16_t deinstall_run(void);

#ifdef __cplusplus
}
#endif

#endif
