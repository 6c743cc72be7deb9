/* The BIOS printer service (interrupt 17h) by printer number: 0 is the first parallel
 * printer (LPT1), 1 the second, 2 the third. Which host printer stands behind a number is set
 * by TEXTWIN_PRINTERS (see printer_device.h); a number that maps to nothing answers as a port
 * with no printer attached. */
#ifndef PLATFORM_PC_PRINTER_H
#define PLATFORM_PC_PRINTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The bits of the printer status byte. */
enum {
    PRINTER_TIME_OUT = 0x01,
    PRINTER_IO_ERROR = 0x08,
    PRINTER_SELECTED = 0x10,
    PRINTER_OUT_OF_PAPER = 0x20,
    PRINTER_ACKNOWLEDGE = 0x40,
    PRINTER_NOT_BUSY = 0x80
};

/* Reads the printer's status byte. */
uint8_t printer_status(int16_t printer);
/* Prints one character and returns the status byte after it. */
uint8_t printer_print(int16_t printer, uint8_t ch);

/* Not a BIOS service: the characters sent since the last end go out as one job (a spooled
 * printer queues them now; a device or file printer lets go of it). Returns the status
 * byte after the job: selected when the printer took all of it, else the fault bits, or
 * none for a printer that stayed busy. */
uint8_t printer_end_job(int16_t printer);
/* Ends the open job of every printer. */
void printer_end_jobs(void);

#ifdef __cplusplus
}
#endif

#endif
