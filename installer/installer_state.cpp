/*
 * Defines the installer's shared globals; the buffer pointers stay null until installer_main
 * allocates them.
 */
#include "installer/installer_state.h"

char *main_path = nullptr;
char *library_path = nullptr;
char *include_path = nullptr;
char *work_line = nullptr;
char product_line[PRODUCT_LINE_SIZE] = {};
char *description = nullptr;
char *script_buffer = nullptr;
uint32_t script_length = 0;
int16_t product_mask = 0;
