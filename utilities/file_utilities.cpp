// File utilities: existence and the directory search.
#include "utilities/file_utilities.h"

#include "platform/dos/dos.h"
#include "windows/window_core.h"

#include <cstring>

namespace {

// Creates a file when its name is absent, and gathers the names matching a pattern into
// consecutive fixed-size slots through one search record shared by all calls.
constexpr int name_slot_size = 13;

// The library's one directory search.
dos_find search_record;

// Copies the current match whole, so slot 2 fills bytes 26 to 38; the caller must provide that
// room.
void store_name(char *names, int slot) {
    std::memcpy(names + name_slot_size * slot, search_record.name, name_slot_size);
}

} // namespace

extern "C" {

int16_t ensure_file(const char *name) {
    if (!name) {
        return last_error = DOS_PATH_NOT_FOUND;
    }
    if (dos_exists(name)) {
        return 0;
    }
    dos_create(name, 1);
    return 1;
}

int16_t find_file(char *names, int16_t count, const char *pattern) {
    if (!names) {
        last_error = DOS_INVALID_FUNCTION;
        return 1;
    }
    last_error = 0;
    if (dos_find_first(pattern, DOS_ATTR_READ_ONLY, &search_record) != 0) {
        return 1;
    }
    // Stored before `count` is consulted, so even a count of 0 needs 13 bytes in `names`.
    store_name(names, 0);
    for (int stored = 1; stored < count; ++stored) {
        if (dos_find_next(&search_record) != 0) {
            break;
        }
        store_name(names, stored);
    }
    dos_find_close(&search_record);
    return 0;
}

} // extern "C"
