/* The head of the install script: the product line and the description, and the product
 * they name. */
#ifndef INSTALLER_SCRIPT_HEADER_H
#define INSTALLER_SCRIPT_HEADER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Takes line 2 of `script_buffer` into `product_line` and line 3 into `description`; line
 * 1 is never looked at and carriage returns vanish. A line longer than its buffer is cut
 * to what the buffer holds (29 and 80 characters); lines that the loaded data does not
 * finish with a line feed are taken as far as they go. */
void parse_script_header(void);
/* Sets `product_mask` to the value of the product whose name equals `product_line`. */
void match_product(void);

#ifdef __cplusplus
}
#endif

#endif
