// One transfer between blocks of named files: every step is skipped after the first
// failure, which `check_stream` records, and the files close on every path.
#include "windows/block_transfer.h"

#include "windows/window_core.h"

block_transfer::block_transfer() {
    last_error = 0;
}

dos_stream *block_transfer::open(const char *name) {
    if (failed_) {
        return nullptr;
    }
    // A third file has no place: the transfer fails rather than lose track of one.
    if (opened_ == streams_.size()) {
        failed_ = true;
        return nullptr;
    }
    dos_stream *stream = dos_fopen(name, "r+b");
    if (!stream) {
        open_error_ = dos_last_error();
        fail(nullptr);
        return nullptr;
    }
    streams_[opened_++] = stream;
    return stream;
}

void block_transfer::seek(dos_stream *stream, int32_t offset) {
    if (!failed_ && dos_fseek(stream, offset) != 0) {
        fail(stream);
    }
}

dos_stream *block_transfer::open_at(const char *name, int32_t offset) {
    dos_stream *stream = open(name);
    seek(stream, offset);
    return stream;
}

bool block_transfer::read(dos_stream *stream, void *buffer, size_t size) {
    if (!failed_ && dos_fread(buffer, 1, size, stream) != size) {
        fail(stream);
    }
    return !failed_;
}

bool block_transfer::write(dos_stream *stream, const void *buffer, size_t size) {
    if (!failed_ && dos_fwrite(buffer, 1, size, stream) != size) {
        fail(stream);
    }
    return !failed_;
}

void block_transfer::close() {
    bool all_closed = true;
    for (size_t i = 0; i < opened_; ++i) {
        all_closed = dos_fclose(streams_[i]) == 0 && all_closed;
        streams_[i] = nullptr;
    }
    opened_ = 0;
    if (!all_closed && !failed_) {
        fail(nullptr);
    }
}

int16_t block_transfer::result() {
    close();
    return failed_ ? last_error : 0;
}

void block_transfer::fail(dos_stream *stream) {
    check_stream(stream);
    failed_ = true;
}
