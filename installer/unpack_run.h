/* The installation: each install section of the script that applies to the chosen
 * compiler has its archive unpacked by the unzip program through the command interpreter. */
#ifndef INSTALLER_UNPACK_RUN_H
#define INSTALLER_UNPACK_RUN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* `compiler_choice` 1 is Turbo C, 2 Turbo C++. Returns 0 when the script has been worked
 * through, 1 when an archive could not be unpacked (or its command was refused); what was
 * unpacked before stays. The screen is put back as it was on either way out. */
int16_t unpack_run(int16_t compiler_choice);

#ifdef __cplusplus
}
#endif

#endif
