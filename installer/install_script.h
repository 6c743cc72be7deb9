/* The install script's constant tables and the one reader of its lines that both runs use.
 *
 * The reader takes the loaded bytes of `script_buffer` from the start up to
 * `script_length`, drops carriage returns wherever they stand and hands out a line only
 * once its line feed has been read, so text after the last line feed is never a line.
 * A line that holds "###" anywhere is a keyword line; it is compared as a whole. */
#ifndef INSTALLER_INSTALL_SCRIPT_H
#define INSTALLER_INSTALL_SCRIPT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    PRODUCT_COUNT = 5,
    PRODUCT_NAME_SIZE = 21,
    DOCUMENT_NAME_SIZE = 13, /* an 8.3 name and its terminator */
    UNPACK_KEYWORD_COUNT = 5,
    UNPACK_KEYWORD_SIZE = 20,
    DEINSTALL_KEYWORD_COUNT = 8,
    DEINSTALL_KEYWORD_SIZE = 12
};

/* The family's products; row k has the value 2 to the power k (1, 2, 4, 8, 16). */
extern const char product_table[PRODUCT_COUNT][PRODUCT_NAME_SIZE];
/* Each product's document file, row for row with `product_table`. */
extern const char document_table[PRODUCT_COUNT][DOCUMENT_NAME_SIZE];
/* "###INMAIN", "###INLIBTC", "###INLIBTCPP", "###INHEADER", "###END". */
extern const char unpack_keywords[UNPACK_KEYWORD_COUNT][UNPACK_KEYWORD_SIZE];
/* "###MAIN", "###LIB", "###HEADER", "###EXTRA", "###FILES", "###FILES1", "###FILES2",
 * "###END". */
extern const char deinstall_keywords[DEINSTALL_KEYWORD_COUNT][DEINSTALL_KEYWORD_SIZE];

/* Non-zero for products that have library and include directories: those of value 8 and
 * more (and so their scripts) know only the main directory. */
int16_t product_has_compiler_paths(void);

/* One line of the script in a buffer of the caller. */
typedef struct script_line {
    char *text;        /* the line, cut to `capacity` characters, NUL-terminated */
    uint16_t capacity; /* characters `text` holds, the terminator not counted */
    uint16_t length;   /* characters of the whole line (at most 65535 counted); above
                          `capacity` when it was cut */
    int16_t keyword;   /* non-zero when "###" stands anywhere in the whole line */
} script_line;

/* Reads the line that starts at `*position` into `line` and moves `*position` past its
 * line feed. Returns 1 for a line, 0 when no further line is finished in the loaded data. */
int16_t read_script_line(uint32_t *position, script_line *line);

/* Non-zero when the line is all there: not cut, and free of zero bytes, so that its text
 * as a C string is the line as written. */
int16_t script_line_whole(const script_line *line);

/* A content line as the runs take it: trailing blanks and tabs are dropped, as DOS ignores
 * them behind a name. */
void drop_trailing_blanks(script_line *line);

/* Non-zero when the line holds a control byte (1 to 31, 127): no name holds one, and
 * echoed in a message it could drive the terminal. */
int16_t script_line_has_control_byte(const script_line *line);

/* The row (from 0) of `table` whose keyword equals the whole line, or -1. `table` holds
 * `rows` zero-padded rows of `row_size` bytes. */
int16_t find_keyword(const script_line *line, const char *table, int16_t rows, int16_t row_size);

#ifdef __cplusplus
}
#endif

#endif
