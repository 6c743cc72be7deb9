/* The installer's main screen and its install dialog. */
#ifndef INSTALLER_INSTALL_DIALOG_H
#define INSTALLER_INSTALL_DIALOG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Stores the dialog window and its label templates, draws the main screen over
 * install.scr and waits for a key. */
void show_main_screen(void);
/* Asks for the action, the compiler and the destination, confirms twice, runs the
 * installation or deinstallation on `drive_letter` and shows the outcome. Returns 1. */
int16_t install_dialog(const char *drive_letter);

#ifdef __cplusplus
}
#endif

#endif
