// The installer: asks for the destination drive, starts the window library there, loads
// install.sys from the current directory, shows the main screen and runs the dialog once.
//
// Exit status: 1 when start-up fails, else the status of the final "cls". After it, the
// shell hears in host terms what was installed or removed and where (shell_report).
#include "installer/installer_main.h"

#include "installer/install_dialog.h"
#include "installer/installer_state.h"
#include "installer/script_header.h"
#include "installer/shell_report.h"
#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace {

const char script_name[] = "install.sys";

// The script is read in blocks that `read_file` takes in one call.
constexpr uint32_t script_block = 0x8000;

// The installer's heap buffers in the order they are allocated; the script's holds the
// whole script and a zero byte behind it.
struct installer_buffer {
    char **pointer;
    size_t size;
};

std::array<installer_buffer, 6> installer_buffers(size_t script_size) {
    return {{
        {&main_path, PATH_BUFFER_SIZE},
        {&library_path, PATH_BUFFER_SIZE},
        {&include_path, PATH_BUFFER_SIZE},
        {&work_line, PATH_BUFFER_SIZE},
        {&description, PATH_BUFFER_SIZE},
        {&script_buffer, script_size},
    }};
}

bool allocate_installer_buffers(size_t script_size) {
    bool all_obtained = true;
    for (const installer_buffer &buffer : installer_buffers(script_size)) {
        *buffer.pointer = static_cast<char *>(dos_alloc(buffer.size));
        all_obtained = all_obtained && *buffer.pointer != nullptr;
    }
    return all_obtained;
}

void release_installer_buffers() {
    for (const installer_buffer &buffer : installer_buffers(0)) {
        dos_free(*buffer.pointer);
        *buffer.pointer = nullptr;
    }
}

// The letter typed at the prompt, upper-cased; standard input that ends before a letter
// counts as an invalid drive, and the shell hears why.
bool ask_drive(char (&drive_letter)[2]) {
    con_printf("Enter Destination drive: ");
    if (kb_scan_char(&drive_letter[0]) != 1) {
        dos_say_at_exit("Standard input ended before a drive letter was typed.");
        return false;
    }
    drive_letter[1] = '\0';
    drive_letter[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive_letter[0])));
    return std::strcmp(drive_letter, "A") >= 0 && std::strcmp(drive_letter, "G") <= 0;
}

// The length of install.sys, or -1 when it cannot be opened (its load then says so).
int32_t script_file_length() {
    int handle = 0;
    if (dos_open(script_name, 0, &handle) != 0) {
        return -1;
    }
    const int32_t length = dos_file_length(handle);
    dos_close(handle);
    return length;
}

// At least 2600 bytes, so that a short script reads as it always did.
size_t script_buffer_size(int32_t length) {
    return std::max<size_t>(SCRIPT_BUFFER_SIZE, static_cast<size_t>(std::max(length, 0)) + 1);
}

// Reads the whole script, `length` bytes, into the zero-filled buffer of `size` bytes:
// 0, or the DOS error number when the file cannot be read.
int16_t load_script(int32_t length, size_t size) {
    std::memset(script_buffer, 0, size);
    const uint32_t room = static_cast<uint32_t>(size - 1);
    for (uint32_t loaded = 0; loaded < room;) {
        const auto block = static_cast<uint16_t>(std::min(script_block, room - loaded));
        const int16_t result =
            read_file(script_buffer + loaded, script_name, block, static_cast<int32_t>(loaded));
        if (result > 0) {
            return result;
        }
        if (result < 0) { // the file ended within the block
            break;
        }
        loaded += block;
    }
    script_length =
        static_cast<uint32_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(room)));
    return 0;
}

} // namespace

extern "C" int16_t installer_main(void) {
    dos_run_command("cls");
    char drive_letter[2] = {};
    if (!ask_drive(drive_letter)) {
        con_printf("\r\nIvalid drive !");
        dos_exit(1);
    }
    note_destination_drive(drive_letter);
    init_window(2, 2, 1, drive_letter, 1);

    const int32_t length = script_file_length();
    if (length > int32_t{SCRIPT_SIZE_LIMIT}) {
        con_printf("INSTALL.SYS too large! (at most %u bytes)", SCRIPT_SIZE_LIMIT);
        end_window();
        dos_exit(1);
    }
    const size_t script_size = script_buffer_size(length);
    if (!allocate_installer_buffers(script_size)) {
        con_printf("Not enough memory!");
        release_installer_buffers();
        end_window();
        dos_exit(1);
    }
    if (const int16_t error = load_script(length, script_size); error != 0) {
        con_printf("INSTALL.SYS not found!");
        note_script_unreadable(script_name, error);
        release_installer_buffers();
        end_window();
        dos_exit(1);
    }
    parse_script_header();
    match_product();
    cursor_off();

    show_main_screen();
    install_dialog(drive_letter);

    cursor_on();
    end_window();
    say_outcome(); // written when the program ends, after the screen is cleared
    release_installer_buffers();
    return static_cast<int16_t>(dos_run_command("cls"));
}
