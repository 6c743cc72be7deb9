// Measures copy_file, which moves a file through the 4000-byte screen work buffer, against
// the host's cp on the same 256 MB file in one run, and reports the ratio of their times;
// beside them the copy with a system call for every chunk, as an unbuffered stream makes it.
// Each copy runs five times, alternating, and the best time of each counts.
//
//     copy_file_bench [--quick]     (--quick: a 4 MB file, once; for the smoke stage)
#include "platform/dos/dos_testing.h"
#include "utilities/file_utilities.h"
#include "windows/window_core.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char **environ;

namespace {

size_t file_size = 256u * 1024 * 1024;
int rounds = 5;

using seconds = std::chrono::duration<double>;

void write_test_file(const std::string &path) {
    std::vector<char> block(1 << 20);
    std::mt19937 generator(4000);
    std::ofstream file(path, std::ios::binary);
    for (size_t written = 0; written < file_size; written += block.size()) {
        for (char &c : block) {
            c = static_cast<char>(generator());
        }
        file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

template <typename Copy> double timed(Copy copy) {
    const auto start = std::chrono::steady_clock::now();
    copy();
    return seconds(std::chrono::steady_clock::now() - start).count();
}

bool run_cp(const std::string &from, const std::string &to) {
    const char *argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "cp", nullptr, nullptr, const_cast<char **>(argv), environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The copy as it would be with a system call for every read and write of a chunk.
bool copy_in_chunks(const std::string &from, const std::string &to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> chunk(4000);
    bool copied = in >= 0 && out >= 0;
    for (ssize_t got = 1; copied && got > 0;) {
        got = ::read(in, chunk.data(), chunk.size());
        copied = got >= 0 && ::write(out, chunk.data(), static_cast<size_t>(got)) == got;
    }
    ::close(in);
    ::close(out);
    return copied;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "--quick") {
        file_size = 4u * 1024 * 1024;
        rounds = 1;
    }
    std::string directory = (std::filesystem::temp_directory_path() / "copy-bench-XXXXXX").string();
    if (!mkdtemp(directory.data()) || !platform::testing::map_drives("C=" + directory)) {
        std::fprintf(stderr, "cannot make a scratch drive\n");
        return 1;
    }
    init_window(2, 2, 1, "C", 1);
    const std::string source = directory + "/BIG.BIN";
    write_test_file(source);

    double best_library = 1e9, best_cp = 1e9, best_chunks = 1e9;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        for (const char *copy : {"/COPY.BIN", "/CP.BIN", "/CHUNKS.BIN"}) {
            std::filesystem::remove(directory + copy);
        }
        // Whoever goes first meets the disk's write-back of the round before; take turns.
        const auto library = [&] {
            best_library = std::min(
                best_library, timed([&] { ok = ok && copy_file("big.bin", "copy.bin") == 0; }));
        };
        const auto host = [&] {
            best_cp =
                std::min(best_cp, timed([&] { ok = ok && run_cp(source, directory + "/CP.BIN"); }));
        };
        if (round % 2 == 0) {
            library();
            host();
        } else {
            host();
            library();
        }
        best_chunks =
            std::min(best_chunks,
                     timed([&] { ok = ok && copy_in_chunks(source, directory + "/CHUNKS.BIN"); }));
    }
    for (const char *copy : {"/COPY.BIN", "/CP.BIN", "/CHUNKS.BIN"}) {
        ok = ok && std::filesystem::file_size(directory + copy) == file_size;
    }
    end_window();
    std::filesystem::remove_all(directory);
    if (!ok) {
        std::fprintf(stderr, "a copy failed\n");
        return 1;
    }
    std::printf("copy of %zu MB: copy_file %.3f s, cp %.3f s, ratio %.2f; one read and one "
                "write system call a 4000-byte chunk %.3f s\n",
                file_size / (1024 * 1024), best_library, best_cp, best_library / best_cp,
                best_chunks);
    return 0;
}
