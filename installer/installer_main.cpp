// The installer: asks for the destination drive, starts the window library there, loads
// install.sys from the current directory, shows the main screen and runs the dialog once.
//
// Exit status: 1 when start-up fails, else the status of the final "cls".
#include "installer/installer_main.h"

#include "installer/install_dialog.h"
#include "installer/installer_state.h"
#include "installer/script_header.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"

#include <array>
#include <cctype>
#include <cstring>

namespace {

const char script_name[] = "install.sys";

// The installer's heap buffers in the order they are allocated.
struct installer_buffer {
    char **pointer;
    size_t size;
};

const std::array<installer_buffer, 6> installer_buffers{{
    {&main_path, PATH_BUFFER_SIZE},
    {&library_path, PATH_BUFFER_SIZE},
    {&include_path, PATH_BUFFER_SIZE},
    {&work_line, PATH_BUFFER_SIZE},
    {&description, PATH_BUFFER_SIZE},
    {&script_buffer, SCRIPT_BUFFER_SIZE},
}};

bool allocate_installer_buffers() {
    bool all_obtained = true;
    for (const installer_buffer &buffer : installer_buffers) {
        *buffer.pointer = static_cast<char *>(dos_alloc(buffer.size));
        all_obtained = all_obtained && *buffer.pointer != nullptr;
    }
    return all_obtained;
}

void release_installer_buffers() {
    for (const installer_buffer &buffer : installer_buffers) {
        dos_free(*buffer.pointer);
        *buffer.pointer = nullptr;
    }
}

// The letter typed at the prompt, upper-cased; standard input that ends before a letter
// counts as an invalid drive.
bool ask_drive(char (&drive_letter)[2]) {
    con_printf("Enter Destination drive: ");
    if (kb_scan_char(&drive_letter[0]) != 1) {
        return false;
    }
    drive_letter[1] = '\0';
    drive_letter[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(drive_letter[0])));
    return std::strcmp(drive_letter, "A") >= 0 && std::strcmp(drive_letter, "G") <= 0;
}

// The number of bytes the script really holds within the buffer, so that its readers stop
// at the end of the loaded data.
uint16_t loaded_script_length() {
    int handle = 0;
    if (dos_open(script_name, 0, &handle) != 0) {
        return 0;
    }
    const int32_t length = dos_file_length(handle);
    dos_close(handle);
    if (length < 0) {
        return 0;
    }
    return static_cast<uint16_t>(length < SCRIPT_BUFFER_SIZE ? length : SCRIPT_BUFFER_SIZE);
}

bool load_script() {
    std::memset(script_buffer, 0, SCRIPT_BUFFER_SIZE);
    if (read_file(script_buffer, script_name, SCRIPT_BUFFER_SIZE, 0) > 0) {
        return false;
    }
    script_length = loaded_script_length();
    return true;
}

} // namespace

extern "C" int16_t installer_main(void) {
    dos_run_command("cls");
    char drive_letter[2] = {};
    if (!ask_drive(drive_letter)) {
        con_printf("\r\nIvalid drive !");
        dos_exit(1);
    }
    init_window(2, 2, 1, drive_letter, 1);

    if (!allocate_installer_buffers()) {
        con_printf("Not enough memory!");
        release_installer_buffers();
        end_window();
        dos_exit(1);
    }
    if (!load_script()) {
        con_printf("INSTALL.SYS not found!");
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
    release_installer_buffers();
    return static_cast<int16_t>(dos_run_command("cls"));
}
