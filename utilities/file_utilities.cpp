// File utilities: existence, copying through the screen work buffer, and the directory
// search.
#include "utilities/file_utilities.h"

#include "platform/dos/dos.h"
#include "windows/window_core.h"

#include <algorithm>
#include <cstring>

namespace {

// The copy moves the data through the screen image part of the work buffer, so that it
// needs no memory of its own.
constexpr int32_t copy_chunk = SCREEN_IMAGE_SIZE;

constexpr int name_slot_size = 13;

// The library's one directory search.
dos_find search_record;

void store_name(char *names, int slot) {
    std::memcpy(names + name_slot_size * slot, search_record.name, name_slot_size);
}

// A copy that could not start records why, closes the source if it was open and leaves no
// empty destination of its own making behind.
int16_t refuse_copy(dos_stream *source, bool made_here, const char *destination) {
    check_stream(nullptr);
    if (source) {
        dos_fclose(source);
    }
    if (made_here) {
        dos_delete(destination);
    }
    return last_error;
}

// A copy that failed half-way is removed, so no partial destination remains.
int16_t abandon_copy(dos_stream *failed, dos_stream *source, dos_stream *destination,
                     const char *destination_name) {
    check_stream(failed);
    dos_fclose(source);
    dos_fclose(destination);
    dos_delete(destination_name);
    return last_error;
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

int16_t copy_file(const char *source, const char *destination) {
    if (!screen_work) { // the copy goes through it; there is none before init_window
        return last_error = DOS_INVALID_FUNCTION;
    }
    // Opening the destination truncates it: a copy onto its own source would destroy it.
    if (dos_same_file(source, destination)) {
        last_error = DOS_ACCESS_DENIED;
        return last_error;
    }
    const bool made_here = !dos_exists(destination) && dos_create(destination, 1) == 0;
    last_error = 0;
    dos_stream *from = dos_fopen(source, "rb");
    if (!from) {
        return refuse_copy(nullptr, made_here, destination);
    }
    // The length is known before the destination is touched, so that a source longer than
    // 32 bits count is refused with the destination as it was, never copied in part.
    const int32_t length = dos_stream_length(from);
    if (length < 0) {
        return refuse_copy(from, made_here, destination);
    }
    dos_stream *to = dos_fopen(destination, "wb");
    if (!to) {
        return refuse_copy(from, made_here, destination);
    }
    // An empty source gives an empty copy: an empty file is a valid file.
    for (int32_t left = length; left > 0; left -= copy_chunk) {
        const auto chunk = static_cast<size_t>(std::min(left, copy_chunk));
        if (dos_fread(screen_work, 1, chunk, from) != chunk) {
            return abandon_copy(from, from, to, destination);
        }
        if (dos_fwrite(screen_work, 1, chunk, to) != chunk) {
            return abandon_copy(to, from, to, destination);
        }
    }
    dos_fclose(from);
    // A file system may report a lost write only when the file is closed.
    if (dos_fclose(to) != 0) {
        check_stream(nullptr);
        dos_delete(destination);
        return last_error;
    }
    return 0;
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
