// What the deinstall run's deletions cost per file against rm: directories of 70, 7,600 and
// 79,000 files with lower-case host names, each deleted file by file as the deinstall run
// deletes the files its script lists (`dos_delete_inside` with the DOS name in upper case
// and the product's directory), and the same files deleted by one `rm` given all their
// host names. Each figure is the median of interleaved rounds, in microseconds per file.
//
//     deinstall_bench [--quick]     (--quick: 70 files, one round; for the smoke stage)
#include "bench/numbered_files.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int sizes[] = {70, 7600, 79000};
constexpr int rounds = 3;

using seconds = std::chrono::duration<double>;

double ours(const std::string &root, int count) {
    if (!make_files(root + "/PRODUCT", count)) {
        return -1;
    }
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < count; ++n) {
        ok = dos_delete_inside(numbered("C:\\PRODUCT\\F%07d.TXT", n).c_str(), "C:\\PRODUCT") == 0 &&
             ok;
    }
    const double took = seconds(std::chrono::steady_clock::now() - start).count();
    return ok ? took : -1;
}

// rm started with every host name (as many rm runs as the argument space needs, as xargs
// would start them), in the directory.
double rm(const std::string &root, int count) {
    const std::string directory = root + "/product";
    if (!make_files(directory, count)) {
        return -1;
    }
    std::vector<std::string> names;
    for (int n = 0; n < count; ++n) {
        names.push_back(numbered("f%07d.txt", n));
    }
    const auto start = std::chrono::steady_clock::now();
    constexpr size_t per_run = 20000;
    for (size_t first = 0; first < names.size(); first += per_run) {
        std::vector<char *> argv{const_cast<char *>("rm"), const_cast<char *>("--")};
        for (size_t i = first; i < std::min(names.size(), first + per_run); ++i) {
            argv.push_back(names[i].data());
        }
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(directory.c_str()) == 0) {
                ::execvp("rm", argv.data());
            }
            ::_exit(127);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            return -1;
        }
    }
    return seconds(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const std::string root = make_scratch_drive("deinstall-bench");
    if (root.empty()) {
        std::fprintf(stderr, "cannot make a scratch drive\n");
        return 1;
    }
    bool ok = true;
    std::printf("%7s  %18s  %14s  %6s\n", "files", "deinstall per file", "rm per file", "ratio");
    for (const int count : sizes) {
        if (quick && count > sizes[0]) {
            break;
        }
        std::vector<double> our_times, rm_times;
        for (int round = 0; round < (quick ? 1 : rounds); ++round) {
            our_times.push_back(ours(root, count));
            rm_times.push_back(rm(root, count));
        }
        ok = ok && *std::min_element(our_times.begin(), our_times.end()) >= 0 &&
             *std::min_element(rm_times.begin(), rm_times.end()) >= 0;
        const double our_us = median(our_times) * 1e6 / count;
        const double rm_us = median(rm_times) * 1e6 / count;
        std::printf("%7d  %15.2f us  %11.2f us  %5.2fx\n", count, our_us, rm_us, our_us / rm_us);
    }
    std::filesystem::remove_all(root);
    if (!ok) {
        std::fprintf(stderr, "a deletion failed\n");
        return 1;
    }
    return 0;
}
