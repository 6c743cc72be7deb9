// One transfer between blocks of named files that must exist: the block I/O on named files
// and the records of the swap files go through it.
//
// The files are opened for update ("r+b") and positioned at an offset. After the first
// failure `check_stream` has recorded it and every later step does nothing; the files are
// closed at the latest when the transfer goes, and written bytes that fail to reach the
// disk when a file is closed fail the transfer.
#ifndef WINDOWS_BLOCK_TRANSFER_H
#define WINDOWS_BLOCK_TRANSFER_H

#include "platform/dos/dos.h"

#include <array>
#include <cstddef>
#include <cstdint>

class block_transfer {
  public:
    // A transfer starts with no error recorded.
    block_transfer();
    block_transfer(const block_transfer &) = delete;
    block_transfer &operator=(const block_transfer &) = delete;
    ~block_transfer() { close(); }

    // The file opened for update, or null after a failure. A transfer holds two files at
    // the most.
    dos_stream *open(const char *name);
    void seek(dos_stream *stream, int32_t offset);
    // The file opened and positioned at `offset`.
    dos_stream *open_at(const char *name, int32_t offset);
    bool read(dos_stream *stream, void *buffer, size_t size);
    bool write(dos_stream *stream, const void *buffer, size_t size);
    // Closes the files in the order they were opened.
    void close();

    bool good() const { return !failed_; }
    // Closes the files first: 0, or `last_error` after a failure.
    int16_t result();
    // The system's error number of a failed open, else 0. After a critical error it differs
    // from `last_error`, which holds the critical-error code.
    int16_t open_error() const { return open_error_; }

  private:
    void fail(dos_stream *stream);

    std::array<dos_stream *, 2> streams_{};
    size_t opened_ = 0;
    bool failed_ = false;
    int16_t open_error_ = 0;
};

#endif
