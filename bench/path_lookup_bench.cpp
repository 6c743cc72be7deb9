// Measures what a DOS path costs to resolve when its host name differs in case, as the
// deinstall run's lookups do: 1000 lookups of upper-case DOS names of lower-case host files
// in directories of 1,000, 10,000 and 100,000 files. Beside it, in the same run, the host's
// own stat of the same 1000 host names, the floor no lookup goes below. The first lookup in
// a directory reads it once and is reported apart. Then one DOS path (C:\SUB\FILE.TXT,
// spelt as on the host) on drives whose roots lie 3 and 13 host directories deep, against
// the host's stat of the same file.
//
//     path_lookup_bench [--quick]     (--quick: only the directory of 1,000 files, fewer
//                                      lookups; for the test command's smoke stage)
#include "bench/numbered_files.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int lookups = 1000;
constexpr int sizes[] = {1000, 10000, 100000};
constexpr int depths[] = {3, 13};
constexpr int depth_lookups = 100000;

using seconds = std::chrono::duration<double>;

template <typename Work> double timed(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return seconds(std::chrono::steady_clock::now() - start).count();
}

// Lookups of one DOS path on a drive whose root lies `depth` host directories deep.
bool lookups_at_depth(const std::string &scratch, int depth, int count) {
    std::filesystem::path root = scratch;
    while (std::distance(root.begin(), root.end()) - 1 < depth) {
        root /= numbered("d%d", static_cast<int>(std::distance(root.begin(), root.end())));
    }
    std::filesystem::create_directories(root / "SUB");
    const std::string host = (root / "SUB" / "FILE.TXT").string();
    const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0 || !platform::testing::map_drives("C=" + root.string())) {
        return false;
    }
    ::close(fd);
    bool ok = true;
    const double dos = timed([&] {
        for (int i = 0; i < count; ++i) {
            ok = ok && dos_exists("C:\\SUB\\FILE.TXT");
        }
    });
    const double stat = timed([&] {
        struct stat info {};
        for (int i = 0; i < count; ++i) {
            ok = ok && ::stat(host.c_str(), &info) == 0;
        }
    });
    std::printf("drive root %2d host directories deep: DOS lookup %5.2f us, host stat %5.2f us "
                "(%.1fx)\n",
                depth, dos * 1e6 / count, stat * 1e6 / count, dos / stat);
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const std::string root = make_scratch_drive("lookup-bench");
    if (root.empty()) {
        std::fprintf(stderr, "cannot make a scratch drive\n");
        return 1;
    }
    bool ok = true;
    std::printf("%9s  %14s  %18s  %16s\n", "files", "first lookup", "1000 lookups",
                "1000 host stats");
    for (const int size : sizes) {
        if (quick && size > sizes[0]) {
            break;
        }
        const std::string directory = numbered("D%d", size);
        if (!make_files(root + "/" + directory, size)) {
            std::fprintf(stderr, "cannot make the files\n");
            ok = false;
            break;
        }
        // Names spread over the whole directory, none the first.
        std::vector<std::string> dos_names, host_names;
        for (int i = 1; i <= lookups; ++i) {
            const int n = static_cast<int>(static_cast<long>(i) * size / (lookups + 1));
            dos_names.push_back("C:\\" + directory + numbered("\\F%07d.TXT", n));
            host_names.push_back(root + "/" + directory + numbered("/f%07d.txt", n));
        }
        const double first =
            timed([&] { ok = ok && dos_exists(("C:\\" + directory + "\\F0000000.TXT").c_str()); });
        const double dos = timed([&] {
            for (const std::string &name : dos_names) {
                ok = ok && dos_exists(name.c_str());
            }
        });
        const double host = timed([&] {
            struct stat info {};
            for (const std::string &name : host_names) {
                ok = ok && ::stat(name.c_str(), &info) == 0;
            }
        });
        std::printf("%9d  %11.2f ms  %9.2f ms (%4.1f us)  %9.2f ms (%.1fx)\n", size, first * 1e3,
                    dos * 1e3, dos * 1e6 / lookups, host * 1e3, dos / host);
    }
    for (const int depth : depths) {
        ok = ok && lookups_at_depth(root + "/deep", depth, quick ? 1000 : depth_lookups);
    }
    std::filesystem::remove_all(root);
    if (!ok) {
        std::fprintf(stderr, "a lookup failed\n");
        return 1;
    }
    return 0;
}
