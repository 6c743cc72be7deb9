// Blocks of named files and whole-file copies, declared in windows/window_core.h.
#include "windows/window_core.h"

#include "platform/dos/dos.h"
#include "windows/block_transfer.h"

#include <algorithm>

namespace {

// The copy moves the data through the screen image part of the work buffer, so that it
// needs no memory of its own.
constexpr int32_t copy_chunk = SCREEN_IMAGE_SIZE;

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

int16_t read_file(void *buffer, const char *name, uint16_t length, int32_t offset) {
    if (!buffer) {
        return last_error = DOS_INVALID_FUNCTION;
    }
    block_transfer transfer;
    transfer.read(transfer.open_at(name, offset), buffer, length);
    return transfer.result();
}

int16_t write_file(const void *buffer, const char *name, uint16_t length, int32_t offset) {
    if (!buffer) {
        return last_error = DOS_INVALID_FUNCTION;
    }
    block_transfer transfer;
    transfer.write(transfer.open_at(name, offset), buffer, length);
    return transfer.result();
}

// Both files are opened before either is positioned.
int16_t copy_block(void *buffer, const char *source, int32_t source_offset, const char *destination,
                   int32_t destination_offset, uint16_t length) {
    if (!buffer) {
        return last_error = DOS_INVALID_FUNCTION;
    }
    block_transfer transfer;
    block_transfer::file *from = transfer.open(source);
    block_transfer::file *to = transfer.open(destination);
    transfer.seek(from, source_offset);
    transfer.seek(to, destination_offset);
    transfer.read(from, buffer, length);
    transfer.write(to, buffer, length);
    return transfer.result();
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

} // extern "C"
