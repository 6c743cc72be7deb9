// The viewer started at any page, as if the user had paged there, so that a benchmark or a
// test can turn pages deep inside a large file without paging through all that precedes.
#ifndef UTILITIES_TEXT_VIEWER_START_H
#define UTILITIES_TEXT_VIEWER_START_H

#include <cstdint>

// `view_file` with its first page at byte offset `page_start` (`view_file` starts at 0).
int16_t view_file_from(const char *name, int16_t mode, int32_t page_start);

#endif
