// One transfer between blocks of named files: every step is skipped after the first
// failure, which `check_stream` records, and the files close on every path.
#include "windows/block_transfer.h"

#include "windows/window_core.h"

#include <cstring>
#include <string>

namespace {

// A swap file held open: the path buffer that names it, and the name it was opened by.
struct held_swap_file {
    char *const *path = nullptr;
    std::string opened_as;
    dos_held_file *file = nullptr;
};

std::array<held_swap_file, 3> held_files;

// The held file a name gives, opened afresh when its path buffer was given another name;
// null when the name is no swap file's. `*error` is the error number of an open that failed.
dos_held_file *held_file_named(const char *name, int16_t *error) {
    for (held_swap_file &held : held_files) {
        if (!held.path || !*held.path || std::strcmp(*held.path, name) != 0) {
            continue;
        }
        if (held.opened_as != name) {
            dos_release_held(held.file);
            held.opened_as = name;
            held.file = dos_hold_open(name);
        }
        *error =
            held.file ? static_cast<int16_t>(dos_held_still_named(held.file)) : dos_last_error();
        return held.file;
    }
    return nullptr;
}

bool is_swap_file_name(const char *name) {
    for (const held_swap_file &held : held_files) {
        if (held.path && *held.path && std::strcmp(*held.path, name) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

dos_held_file *hold_swap_file(char *const *path) {
    for (held_swap_file &held : held_files) {
        if (!held.path) {
            held.path = path;
            held.opened_as = *path;
            held.file = dos_hold_open(*path);
            return held.file;
        }
    }
    return nullptr;
}

void release_swap_files() {
    for (held_swap_file &held : held_files) {
        dos_release_held(held.file);
        held = {};
    }
}

block_transfer::block_transfer() {
    last_error = 0;
}

block_transfer::file *block_transfer::open(const char *name) {
    if (failed_) {
        return nullptr;
    }
    // A third file has no place: the transfer fails rather than lose track of one.
    if (opened_ == files_.size()) {
        failed_ = true;
        return nullptr;
    }
    file opened{};
    if (name && is_swap_file_name(name)) {
        int16_t error = 0;
        opened.held = held_file_named(name, &error);
        open_error_ = error;
    } else {
        opened.stream = dos_fopen(name, "r+b");
        open_error_ = opened.stream ? 0 : dos_last_error();
    }
    if (open_error_ != 0) {
        fail(nullptr);
        return nullptr;
    }
    files_[opened_] = opened;
    return &files_[opened_++];
}

void block_transfer::seek(file *opened, int32_t offset) {
    if (failed_) {
        return;
    }
    if (opened->held) {
        opened->position = offset;
        opened->at_end = false;
    } else if (dos_fseek(opened->stream, offset) != 0) {
        fail(opened);
    }
}

block_transfer::file *block_transfer::open_at(const char *name, int32_t offset) {
    file *opened = open(name);
    seek(opened, offset);
    return opened;
}

bool block_transfer::read(file *opened, void *buffer, size_t size) {
    if (failed_) {
        return false;
    }
    if (opened->held) {
        size_t got = 0;
        const int error = dos_held_read(opened->held, buffer, size, opened->position, &got);
        opened->position += static_cast<int32_t>(got);
        opened->at_end = error == 0 && got < size;
        if (error != 0 || got < size) {
            fail(opened);
        }
    } else if (dos_fread(buffer, 1, size, opened->stream) != size) {
        fail(opened);
    }
    return !failed_;
}

bool block_transfer::write(file *opened, const void *buffer, size_t size) {
    if (failed_) {
        return false;
    }
    if (opened->held) {
        if (dos_held_write(opened->held, buffer, size, opened->position) != 0) {
            fail(opened);
        }
        opened->position += static_cast<int32_t>(size);
    } else if (dos_fwrite(buffer, 1, size, opened->stream) != size) {
        fail(opened);
    }
    return !failed_;
}

void block_transfer::close() {
    bool all_closed = true;
    for (size_t i = 0; i < opened_; ++i) {
        if (files_[i].stream) {
            all_closed = dos_fclose(files_[i].stream) == 0 && all_closed;
        }
        files_[i] = {};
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

// A held file's short read is the end of the file, as a stream's would be.
void block_transfer::fail(file *failed) {
    check_stream(failed ? failed->stream : nullptr);
    if (failed && failed->held && failed->at_end) {
        last_error = -1;
    }
    failed_ = true;
}
