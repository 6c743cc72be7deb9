/* The BIOS keyboard and console input.
 *
 * Keys come from the user's terminal (never from standard input, as the BIOS keyboard was
 * never standard input on DOS); line input reads standard input. */
#ifndef PLATFORM_PC_KEYBOARD_H
#define PLATFORM_PC_KEYBOARD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Shift-flag bits as the BIOS keeps them. */
enum { KB_RIGHT_SHIFT = 1, KB_LEFT_SHIFT = 2, KB_CTRL = 4, KB_ALT = 8, KB_INSERT = 128 };

/* Waits for a key; returns scan code * 256 + character code (0 for keys without one),
 * the codes that platform/pc/key_names.h names. */
uint16_t kb_read_key(void);
/* Non-zero when a key waits; the key stays in the queue. */
int kb_key_waiting(void);
/* The modifiers of the last key read, plus the Insert state toggled by each Ins. */
uint8_t kb_shift_flags(void);
/* Waits for one key and echoes its character at the cursor. A key without a character
 * arrives as 0, and the next call returns its scan code. */
int kb_getche(void);
/* Line input with the conversion "%1s": skips white space and line ends, stores one
 * non-blank character, leaves the rest of the line unread. Returns 1, or -1 when
 * standard input ends first or `result` is null (nothing read then). */
int kb_scan_char(char *result);

#ifdef __cplusplus
}
#endif

#endif
