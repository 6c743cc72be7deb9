// One transfer between blocks of named files that must exist: the block I/O on named files
// and the records of the swap files go through it.
//
// A file is opened for update ("r+b") and positioned at an offset. The swap files are held
// open from `init_window` to `end_window` (see `hold_swap_file`): a transfer on one of their
// names reads and writes the held file at its offsets, every other name is opened as a
// stream. After the first failure `check_stream` has recorded it and every later step does
// nothing; the streams are closed at the latest when the transfer goes, and written bytes
// that fail to reach the disk when a stream is closed fail the transfer.
#ifndef WINDOWS_BLOCK_TRANSFER_H
#define WINDOWS_BLOCK_TRANSFER_H

#include "platform/dos/dos.h"
#include "platform/dos/dos_held_files.h"

#include <array>
#include <cstddef>
#include <cstdint>

// From now on the swap file whose name the path buffer `*path` holds is held open for the
// transfers on that name (also when the buffer is given another name later: the transfers
// on it follow). The held file, for the records that pre-size it, or null with the error
// recorded.
dos_held_file *hold_swap_file(char *const *path);
// Lets every held swap file go.
void release_swap_files();

class block_transfer {
  public:
    // One of the transfer's files.
    struct file {
        dos_stream *stream = nullptr;
        dos_held_file *held = nullptr;
        int32_t position = 0; // of a held file
        bool at_end = false;  // a held file's read came back short
    };

    // A transfer starts with no error recorded.
    block_transfer();
    block_transfer(const block_transfer &) = delete;
    block_transfer &operator=(const block_transfer &) = delete;
    ~block_transfer() { close(); }

    // The file opened for update, or null after a failure. A transfer holds two files at
    // the most.
    file *open(const char *name);
    void seek(file *opened, int32_t offset);
    // The file opened and positioned at `offset`.
    file *open_at(const char *name, int32_t offset);
    bool read(file *opened, void *buffer, size_t size);
    bool write(file *opened, const void *buffer, size_t size);
    // Closes the streams in the order they were opened, each of them whatever the others
    // do.
    void close();

    bool good() const { return !failed_; }
    // Closes the files first: 0, or `last_error` after a failure.
    int16_t result();
    // The system's error number of a failed open, else 0. After a critical error it differs
    // from `last_error`, which holds the critical-error code.
    int16_t open_error() const { return open_error_; }

  private:
    void fail(file *failed);

    std::array<file, 2> files_{};
    size_t opened_ = 0;
    bool failed_ = false;
    int16_t open_error_ = 0;
};

#endif
