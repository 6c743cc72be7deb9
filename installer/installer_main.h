/* The installer's entry point. */
#ifndef INSTALLER_INSTALLER_MAIN_H
#define INSTALLER_INSTALLER_MAIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Asks for the destination drive, starts the window library there, loads install.sys from
 * the current directory, shows the main screen and runs the dialog once. Returns the exit
 * status of the final "cls"; a failure of the start-up ends the program with status 1. */
int16_t installer_main(void);

#ifdef __cplusplus
}
#endif

#endif
