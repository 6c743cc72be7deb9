// The scratch drive of the benchmarks of the DOS layer, and its directories of many empty
// files named by number.
#ifndef BENCH_NUMBERED_FILES_H
#define BENCH_NUMBERED_FILES_H

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos/dos_testing.h"

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

// A fresh directory of the system's temporary ones, named after `name`, mapped as drive C:;
// empty when it cannot be made.
inline std::string make_scratch_drive(const char *name) {
    std::string root =
        (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(root.data()) || !platform::testing::map_drives("C=" + root)) {
        return {};
    }
    return root;
}

// `format` with the number `n` in it ("f%07d.txt").
inline std::string numbered(const char *format, int n) {
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Makes `directory` with `count` empty files f0000000.txt, f0000001.txt, ...
inline bool make_files(const std::string &directory, int count) {
    std::filesystem::create_directory(directory);
    for (int n = 0; n < count; ++n) {
        const int fd = ::open((directory + numbered("/f%07d.txt", n)).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
    }
    return true;
}

#endif
