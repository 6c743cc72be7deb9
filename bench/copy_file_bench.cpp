// Measures copy_file, which moves a file through the 4000-byte screen work buffer, against
// the host's cp on the same 256 MB file in one run, and reports the ratio of their times.
// Each copy runs three times, alternating, and the best time of each counts.
#include "platform/dos_testing.h"
#include "utilities/file_utilities.h"
#include "windows/window_core.h"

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

constexpr size_t file_size = 256u * 1024 * 1024;
constexpr int rounds = 3;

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

} // namespace

int main() {
    std::string directory = (std::filesystem::temp_directory_path() / "copy-bench-XXXXXX").string();
    if (!mkdtemp(directory.data()) || !platform::testing::map_drives("C=" + directory)) {
        std::fprintf(stderr, "cannot make a scratch drive\n");
        return 1;
    }
    init_window(2, 2, 1, "C", 1);
    const std::string source = directory + "/BIG.BIN";
    write_test_file(source);

    double best_library = 1e9, best_cp = 1e9;
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        std::filesystem::remove(directory + "/COPY.BIN");
        std::filesystem::remove(directory + "/CP.BIN");
        best_library = std::min(best_library,
                                timed([&] { ok = ok && copy_file("big.bin", "copy.bin") == 0; }));
        best_cp =
            std::min(best_cp, timed([&] { ok = ok && run_cp(source, directory + "/CP.BIN"); }));
    }
    ok = ok && std::filesystem::file_size(directory + "/COPY.BIN") == file_size &&
         std::filesystem::file_size(directory + "/CP.BIN") == file_size;
    end_window();
    std::filesystem::remove_all(directory);
    if (!ok) {
        std::fprintf(stderr, "a copy failed\n");
        return 1;
    }
    std::printf("copy of %zu MB: copy_file %.3f s, cp %.3f s, ratio %.2f\n",
                file_size / (1024 * 1024), best_library, best_cp, best_library / best_cp);
    return 0;
}
