// The library's state, its start and end, and the error convention.
//
// The swap files are pre-sized when the library starts, so that opening a window later
// never needs new disk space. They are held open from then on, so that a record costs one
// system call, not an open and a close (see block_transfer.h), and each is locked from its
// creation to `end_window`, so that a second program started in the same directory refuses
// to start instead of truncating them.
#include "windows/window_core.h"

#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/printer.h"
#include "windows/block_transfer.h"
#include "windows/window_drawing.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

uint8_t *screen_work = nullptr;
uint8_t *screen_save = nullptr;
char *page_buffer = nullptr;
char *text_buffer = nullptr;
char *home_dir = nullptr;
char *win_path = nullptr;
char *menu_path = nullptr;
char *screen_path = nullptr;

window_param_pair active_pair = {};
window_param_pair snapshot_pair = {};
int16_t current_slot = 0;
int16_t printer_port = 0;
int16_t last_error = 0;

namespace {

constexpr int path_buffer_size = 255;

// The library's buffers in the order they are allocated, with their sizes.
struct buffer_entry {
    void **pointer;
    size_t size;
};

const std::array<buffer_entry, 8> library_buffers{{
    {reinterpret_cast<void **>(&screen_work), SLOT_RECORD_SIZE},
    {reinterpret_cast<void **>(&screen_save), SLOT_RECORD_SIZE},
    {reinterpret_cast<void **>(&page_buffer), PAGE_SIZE},
    {reinterpret_cast<void **>(&text_buffer), TEXT_RECORD_SIZE},
    {reinterpret_cast<void **>(&home_dir), 80},
    {reinterpret_cast<void **>(&win_path), path_buffer_size},
    {reinterpret_cast<void **>(&menu_path), path_buffer_size},
    {reinterpret_cast<void **>(&screen_path), path_buffer_size},
}};

// The swap files in the order they are created, each with its record size and the
// messages of its failures.
struct swap_file {
    char **path;
    const char *name;
    const char *open_failed;
    const char *write_failed;
};

constexpr size_t swap_file_count = 3;

const std::array<swap_file, swap_file_count> swap_files{{
    {&win_path, "\\win.dat", "Can't open WIN.DAT file in init_window",
     "Write error WIN.DAT file in init_window"},
    {&menu_path, "\\menutemp.dat", "Can't open MENUTEMP.DAT file in init_window",
     "Write error MENUTEMP.DAT file in init_window"},
    {&screen_path, "\\screen.dat", "Can't open SCREEN.DAT file in init_window",
     "Write error SCREEN.DAT file in init_window"},
}};

const char in_use[] = "Swap files in use by another program";
const char directory_too_long[] = "Current directory too long in init_window";

// The longest swap-file name: the swap directory may take what the path buffers leave.
constexpr size_t longest_swap_name = sizeof "\\menutemp.dat" - 1;

// Per swap file: the lock this program holds on it, and whether this start created it (a
// failed start removes only what it made, never a file of another program).
std::array<int, swap_file_count> swap_locks{-1, -1, -1};
std::array<bool, swap_file_count> swap_made{};

bool allocate_buffers() {
    bool all_obtained = true;
    for (const buffer_entry &buffer : library_buffers) {
        *buffer.pointer = dos_alloc(buffer.size);
        all_obtained = all_obtained && *buffer.pointer != nullptr;
    }
    return all_obtained;
}

void release_buffers() {
    for (const buffer_entry &buffer : library_buffers) {
        dos_free(*buffer.pointer);
        *buffer.pointer = nullptr;
    }
}

// The swap files are the library's own: made read-only meanwhile, they go all the same.
void remove_swap_file(const char *path) {
    dos_set_attributes(path, 0);
    dos_delete(path);
    dos_forget_on_abort(path);
}

void unlock_swap_files() {
    release_swap_files();
    for (int &lock : swap_locks) {
        dos_unlock_file(lock);
        lock = -1;
    }
    swap_made = {};
}

[[noreturn]] void fail_init(const char *message) {
    con_printf("%s", message);
    for (size_t i = 0; i < swap_file_count; ++i) {
        if (swap_made[i]) {
            remove_swap_file(*swap_files[i].path);
        }
    }
    unlock_swap_files();
    release_buffers();
    dos_exit(1);
}

// The bar on row 25 is drawn through a buffer of its own when `screen_work` itself could
// not be obtained.
[[noreturn]] void fail_memory() {
    static std::array<uint8_t, SLOT_RECORD_SIZE> emergency_work;
    uint8_t *obtained_work = screen_work;
    if (!screen_work) {
        screen_work = emergency_work.data();
    }
    draw_window(1, 25, 80, 25, 0, 0, 14, 4, 0, 0, 0, 0, 0);
    move_cursor(3, 1);
    con_printf("Not enough memory in init_window");
    screen_work = obtained_work;
    release_buffers();
    dos_exit(1);
}

// Drive numbers count from 1 for A; letters outside A to G stand for the current drive.
int drive_to_test(const char *drive) {
    const int letter = std::toupper(static_cast<unsigned char>(drive[0]));
    if (letter >= 'A' && letter <= 'G') {
        return letter - 'A' + 1;
    }
    return dos_current_drive();
}

// Record units of 4056 bytes; the product is formed wide, so that a large host disk cannot
// wrap it.
uint64_t free_record_units(int drive) {
    dos_disk_space space{};
    if (dos_free_space(drive, &space) != 0) {
        return 0;
    }
    return uint64_t{space.available_clusters} * space.bytes_per_sector * space.sectors_per_cluster /
           SLOT_RECORD_SIZE;
}

std::string upper_cased(const char *text) {
    std::string upper(text);
    for (char &c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// Another drive from A to G puts the swap files in its root; anything else puts them in
// the current directory, however long it is: the path buffers hold what `home_dir` cannot,
// and a directory too long even for them is refused rather than replaced by another.
std::string swap_directory(const char *drive, int tested_drive) {
    const std::string upper = upper_cased(drive);
    if (upper >= "A" && upper <= "G" && tested_drive != dos_current_drive()) {
        home_dir[0] = '\0';
        return upper + ":";
    }
    std::array<char, path_buffer_size> current{};
    if (dos_current_directory(current.data(), path_buffer_size) != 0) {
        fail_init(directory_too_long);
    }
    std::string directory = current.data();
    if (!directory.empty() && directory.back() == '\\') {
        directory.pop_back();
    }
    if (directory.size() + longest_swap_name >= path_buffer_size) {
        fail_init(directory_too_long);
    }
    // `home_dir` holds at most 79 characters: a longer directory is left out, not cut.
    std::snprintf(home_dir, 80, "%s", directory.size() < 80 ? directory.c_str() : "");
    return directory;
}

void name_swap_files(const std::string &directory) {
    for (const swap_file &file : swap_files) {
        const std::string path = directory + file.name;
        std::snprintf(*file.path, path_buffer_size, "%s", path.c_str());
    }
}

// The lock comes first, so that the files of a program that holds them are never
// truncated; a file system without locks leaves the files unlocked.
void create_swap_file(size_t index, int records, size_t record_size) {
    const swap_file &file = swap_files[index];
    if (dos_lock_file(*file.path, &swap_locks[index]) == DOS_LOCK_VIOLATION) {
        fail_init(in_use);
    }
    dos_remove_on_abort(*file.path);
    swap_made[index] = dos_create(*file.path, 0) == 0;
    dos_held_file *held = hold_swap_file(file.path);
    if (!held) {
        fail_init(file.open_failed);
    }
    for (int record = 0; record < records; ++record) {
        if (dos_held_write(held, screen_work, record_size,
                           static_cast<int32_t>(record_size) * record) != 0) {
            fail_init(file.write_failed);
        }
    }
}

} // namespace

extern "C" {

int16_t init_window(int16_t n_w, int16_t n_m, int16_t n_s, const char *drive, int16_t printer) {
    drive = drive ? drive : ""; // no drive: the current one, as a letter outside A to G
    dos_set_critical_handler(critical_error_handler);
    printer_port = static_cast<int16_t>(printer - 1);
    if (!allocate_buffers()) {
        fail_memory();
    }
    clear_page();
    // The bytes behind the end mark go into page files and copies: nothing of the heap there.
    std::memset(page_buffer + PAGE_TEXT_SIZE + 1, 0, PAGE_SIZE - PAGE_TEXT_SIZE - 1);
    // The whole work buffer, so that the pre-sized records carry nothing of the heap.
    std::memset(screen_work, 0, SLOT_RECORD_SIZE);
    std::memset(screen_save, 0, SCREEN_IMAGE_SIZE);
    std::memset(text_buffer, 0, TEXT_RECORD_SIZE);
    win_path[0] = menu_path[0] = screen_path[0] = '\0';

    const uint32_t needed = static_cast<uint32_t>(n_w + 1) + static_cast<uint32_t>(n_m / 2) +
                            static_cast<uint32_t>(n_s + 1);
    const int tested_drive = drive_to_test(drive);
    if (needed > free_record_units(tested_drive)) {
        fail_init("Not enough disks space in init_window");
    }

    con_use_whole_screen(); // before the swap files, so that no way out leaves them behind
    name_swap_files(swap_directory(drive, tested_drive));
    create_swap_file(0, n_w + 1, SLOT_RECORD_SIZE);
    create_swap_file(1, n_m, TEXT_RECORD_SIZE);
    create_swap_file(2, n_s + 1, SLOT_RECORD_SIZE);
    return 0;
}

// The files go while their locks are still held, so that no other program takes a lock
// on a file that is about to be removed; what the DOS services keep open for speed goes
// too, so that the program's descriptors are those it had before `init_window`.
int16_t end_window(void) {
    printer_end_jobs();
    release_swap_files();
    for (const swap_file &file : swap_files) {
        if (*file.path) {
            remove_swap_file(*file.path);
        }
    }
    unlock_swap_files();
    release_buffers();
    dos_release_caches();
    return 0;
}

void critical_error_handler(int code) {
    last_error = static_cast<int16_t>(code & 0xff);
}

int16_t check_stream(struct dos_stream *stream) {
    if (last_error == 0) {
        last_error = dos_last_error();
    }
    if (stream && dos_feof(stream)) {
        last_error = -1;
        return 1;
    }
    return 0;
}

void swap_path_exchange(char *path, int16_t selector) {
    if (selector < 0 || selector > 2 || !path || !win_path) {
        return;
    }
    char *work = static_cast<char *>(dos_alloc(257));
    if (!work) {
        return;
    }
    char *library_path = *swap_files[static_cast<size_t>(selector)].path;
    std::snprintf(work, 257, "%s", library_path);
    std::snprintf(library_path, path_buffer_size, "%s", path);
    std::snprintf(path, path_buffer_size, "%s", work);
    dos_free(work);
}

int16_t clear_page(void) {
    if (!page_buffer) {
        return 1;
    }
    std::memset(page_buffer, ' ', PAGE_TEXT_SIZE);
    page_buffer[PAGE_TEXT_SIZE] = '\0';
    return 0;
}

} // extern "C"
