/* The installer's state, owned by its entry point and alive for the whole run. */
#ifndef INSTALLER_INSTALLER_STATE_H
#define INSTALLER_INSTALLER_STATE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    PATH_BUFFER_SIZE = 81,     /* the directory buffers and `work_line`: 80 characters */
    SCRIPT_BUFFER_SIZE = 2600, /* the least the script buffer holds, however short the script */
    PRODUCT_LINE_SIZE = 30     /* 29 characters */
};

/* The directories chosen in the dialog. */
extern char *main_path;
extern char *library_path;
extern char *include_path;
/* Scratch for the runs: an unzip command or the full name of a file to delete or probe. */
extern char *work_line;
/* Lines 2 and 3 of the script. */
extern char product_line[PRODUCT_LINE_SIZE];
extern char *description;
/* The longest install script the installer takes; a longer one is refused, never cut. */
#define SCRIPT_SIZE_LIMIT 1048576u

/* The whole of install.sys, zero bytes behind it (at least one, and up to 2600 bytes in all
 * for a short script); and how many bytes the file really gave, so that readers never take
 * the zero padding for script lines. */
extern char *script_buffer;
extern uint32_t script_length;
/* 1, 2, 4, 8 or 16 for the product named by `product_line`, 0 for none. */
extern int16_t product_mask;

#ifdef __cplusplus
}
#endif

#endif
