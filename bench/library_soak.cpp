// A soak run of the library in one process on the headless front end: CYCLES times (100,000
// unless told) a window is opened, moved, filled in through a form field and a line field,
// a second window shows a file paged forward and back, and both are closed again.
//
//     library_soak [CYCLES] [CSV_FILE]
//
// Before the first cycle, after every 50th and after end_window it records the open
// descriptors, the resident memory, the swap files on the drive and the heap blocks taken;
// the CSV file gets every record, standard output the first, every 10,000th and the last.
// Nothing should grow from one record to the next, and after end_window nothing is left.
#include "fields/field_editor.h"
#include "fields/line_editor.h"
#include "platform/dos/dos_testing.h"
#include "platform/headless/headless.h"
#include "platform/pc/key_names.h"
#include "utilities/text_viewer.h"
#include "windows/window_core.h"
#include "windows/window_slots.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr uint16_t enter = KB_ENTER, esc = KB_ESC, page_up = KB_PGUP, page_down = KB_PGDN;

struct record {
    long cycle;
    int descriptors;
    long resident_kb;
    int swap_files;
    int heap_blocks;
};

int entries_in(const std::string &directory) {
    DIR *listing = ::opendir(directory.c_str());
    if (!listing) {
        return -1;
    }
    int count = 0;
    while (const dirent *entry = ::readdir(listing)) {
        count += entry->d_name[0] != '.';
    }
    ::closedir(listing);
    return count;
}

long resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

record measure(long cycle, const std::string &drive) {
    const int swap_files = static_cast<int>(std::filesystem::exists(drive + "/WIN.DAT")) +
                           static_cast<int>(std::filesystem::exists(drive + "/MENUTEMP.DAT")) +
                           static_cast<int>(std::filesystem::exists(drive + "/SCREEN.DAT"));
    return {cycle, entries_in("/proc/self/fd") - 1, resident_kb(), swap_files,
            platform::testing::allocations_outstanding()};
}

void print(std::FILE *out, const record &r) {
    std::fprintf(out, "%ld,%d,%ld,%d,%d\n", r.cycle, r.descriptors, r.resident_kb, r.swap_files,
                 r.heap_blocks);
}

std::string viewed_text() {
    std::string text;
    for (int line = 1; line <= 200; ++line) {
        text += "Line " + std::to_string(line) + " " + std::string(line % 90, '=') + "\r\n";
    }
    return text;
}

// One cycle; false when a call failed.
bool cycle() {
    if (open_window(1, 10, 5, 60, 15, 1, 1, 15, 1, 3, 8, 0, 0, ' ') != 0 ||
        move_window(12, 7) != 0) {
        return false;
    }
    char name[21] = "";
    platform::headless::push_text("Soak ");
    platform::headless::push_key(enter);
    char date[9] = "";
    platform::headless::push_text("251226");
    platform::headless::push_key(enter);
    if (edit_field(name, "uuuuuuuuuuuuuuuuuuuu", 3, 2, "") != FIELD_ACCEPTED ||
        edit_line(date, "__/__/__", "99 99 99", 3, 4, 0, 1) != FIELD_ACCEPTED) {
        return false;
    }
    if (open_window(2, 1, 1, 80, 25, 2, 0, 7, 0, 0, 0, 0, 0, ' ') != 0) {
        return false;
    }
    for (const uint16_t key : {page_down, page_down, page_up, page_down, esc}) {
        platform::headless::push_key(key);
    }
    return view_file("C:\\VIEW.TXT", static_cast<int16_t>(std::strlen(name) % 2)) == 0 &&
           close_window(2) == 0 && close_window(1) == 0;
}

} // namespace

int main(int argc, char **argv) {
    const long cycles = argc > 1 ? std::atol(argv[1]) : 100000;
    std::FILE *csv = argc > 2 ? std::fopen(argv[2], "w") : nullptr;
    std::string drive = (std::filesystem::temp_directory_path() / "library-soak-XXXXXX").string();
    if (!::mkdtemp(drive.data()) || !platform::testing::map_drives("C=" + drive)) {
        std::fprintf(stderr, "cannot make a scratch drive\n");
        return 1;
    }
    std::ofstream(drive + "/VIEW.TXT", std::ios::binary) << viewed_text();
    platform::headless::reset();
    std::printf("cycle,descriptors,resident_kb,swap_files,heap_blocks\n");
    const record before = measure(0, drive);
    init_window(3, 2, 1, "C", 1);
    for (const record &r : {before, measure(0, drive)}) {
        print(stdout, r);
        if (csv) {
            print(csv, r);
        }
    }
    bool failed = false;
    for (long done = 1; done <= cycles && !failed; ++done) {
        failed = !cycle();
        if (done % 50 == 0 || done == cycles) {
            const record r = measure(done, drive);
            if (csv) {
                print(csv, r);
            }
            if (done % 10000 == 0 || done == cycles) {
                print(stdout, r);
            }
        }
    }
    end_window();
    const record after = measure(cycles, drive);
    print(stdout, after);
    if (csv) {
        print(csv, after);
        std::fclose(csv);
    }
    std::filesystem::remove_all(drive);
    if (failed) {
        std::fprintf(stderr, "a cycle failed\n");
        return 1;
    }
    return 0;
}
