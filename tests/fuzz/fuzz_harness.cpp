/*
 * Gives the fuzz targets one scratch directory per process and a fresh headless PC per run. A
 * target calls start_pc first, because its reset would undo a screen filled or keys queued
 * earlier, then sets up files, pattern and keys, and afterwards checks the outcome through
 * require. The fill and the check compute the pattern from the cell number alone, so no copy of
 * the screen is kept.
 */
#include "tests/fuzz/fuzz_harness.h"

#include "platform/dos/dos.h"
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "platform/pc/key_names.h"
#include "platform/pc/video.h"
#include "tests/fuzz/pc_keys.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

namespace {

// The scratch directory, removed at the end of the process however many runs it served.
struct scratch_drive {
    std::string root;
    scratch_drive() {
        const char *temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary ? temporary : "/tmp") + "/textwin-fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so the string holds the real directory name only
        // after this call.
        require(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory");
        root = pattern;
    }
    ~scratch_drive() {
        // With an error code, a failed removal doesn't throw out of the destructor, which would
        // end the process.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

scratch_drive &drive() {
    static scratch_drive instance;
    return instance;
}

// Characters repeat every 90 cells and attributes every 127, so a pair recurs only after 11430
// cells, far beyond the 2000 of an 80 by 25 screen: cell 90 has '!' again, but attribute 91
// instead of 1.
uint8_t pattern_character(size_t cell) {
    return static_cast<uint8_t>('!' + cell % 90);
}

uint8_t pattern_attribute(size_t cell) {
    return static_cast<uint8_t>(1 + cell % 127);
}

} // namespace

void require(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        // abort runs no static destructors, which is why the scratch directory outlives a broken
        // run.
        std::abort();
    }
}

void start_pc() {
    platform::headless::reset();
    // The initializer runs once per process; later calls only reset the PC and clear the faults.
    static const bool mapped = [] {
        const bool done = platform::testing::map_drives("C=" + drive().root);
        // The first lookup of a name that is not there opens the queue of the name index,
        // which stays open for the process: it opens here, before a target counts.
        dos_stream *none = dos_fopen("C:\\NONE.TXT", "rb");
        return done && none == nullptr;
    }();
    require(mapped, "cannot map the scratch directory as drive C:");
    platform::testing::clear_faults();
}

void write_file(const char *name, std::string_view contents) {
    std::ofstream file(drive().root + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    require(static_cast<bool>(file), "cannot write a file of the scratch drive");
}

const std::string &scratch_root() {
    return drive().root;
}

void make_directory(const char *name) {
    ::mkdir((drive().root + "/" + name).c_str(), 0755);
}

void set_mode(const char *name, unsigned mode) {
    require(::chmod((drive().root + "/" + name).c_str(), mode) == 0, "cannot change a mode");
}

void remove_file(const char *name) {
    ::unlink((drive().root + "/" + name).c_str());
}

void fill_screen_with_pattern() {
    auto &cells = platform::video().cells;
    for (size_t cell = 0; cell < cells.size() / 2; ++cell) {
        cells[2 * cell] = pattern_character(cell);
        cells[2 * cell + 1] = pattern_attribute(cell);
    }
}

// An empty rectangle such as 0, 0, -1, -1 excludes no cell, so the whole screen is checked.
bool pattern_kept_outside(int left, int top, int right, int bottom) {
    const auto &cells = platform::video().cells;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (column >= left && column <= right && row >= top && row <= bottom) {
                continue;
            }
            const size_t cell = static_cast<size_t>((row - 1) * 80 + column - 1);
            if (cells[2 * cell] != pattern_character(cell) ||
                cells[2 * cell + 1] != pattern_attribute(cell)) {
                return false;
            }
        }
    }
    return true;
}

void type_keys_then_enter(FuzzedDataProvider &input) {
    const std::vector<uint16_t> &codes = pc_key_codes();
    // A key takes input for its code and its modifiers; a single byte left over is dropped.
    while (input.remaining_bytes() >= 2) {
        const uint16_t code = codes[input.ConsumeIntegralInRange<size_t>(0, codes.size() - 1)];
        platform::headless::push_key(code, pc_modifiers(input.ConsumeIntegral<uint8_t>()));
    }
    platform::headless::push_key(KB_ENTER);
}

int open_descriptors() {
    DIR *directory = ::opendir("/proc/self/fd");
    require(directory != nullptr, "cannot list /proc/self/fd");
    int count = 0;
    while (const dirent *entry = ::readdir(directory)) {
        // Skips the entries "." and "..", which are no descriptors.
        count += entry->d_name[0] != '.';
    }
    ::closedir(directory);
    return count - 1; // the listing's own
}

} // namespace fuzz
