// The main screen and the install dialog. Everything is drawn through the window library
// and asked through its fields; the dialog's positions count from the dialog window's
// frame corner at screen column 5, row 5.
#include "installer/install_dialog.h"

#include "fields/line_editor.h"
#include "fields/numeric_fields.h"
#include "fields/yes_no_prompt.h"
#include "installer/deinstall_run.h"
#include "installer/installer_state.h"
#include "installer/shell_report.h"
#include "installer/unpack_run.h"
#include "platform/pc/keyboard.h"
#include "windows/menu_templates.h"
#include "windows/screen_files.h"
#include "windows/screen_snapshots.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr int16_t dialog_slot = 1;
constexpr int16_t all_labels = 0; // "Main path:", "Include Path:", "Libary path:"
constexpr int16_t main_label = 1; // "Main path:" alone
constexpr int16_t path_width = 50;
// The paths are shown from column 19 of the dialog up to its right frame at column 71: a
// longer path is shown cut there, so that it never overwrites the frame.
constexpr int16_t path_column = 19;
constexpr int shown_path_width = 71 - path_column;
// Products from this value on are installed into the main directory alone, without a
// compiler choice.
constexpr int16_t main_directory_only = 8;

const char path_template[] = "                                                  ";
const char path_mask[] = "**************************************************";
static_assert(sizeof(path_template) == path_width + 1 && sizeof(path_mask) == path_width + 1);

void wait_for_key() {
    kb_read_key();
}

// Appends to a path buffer; what would not fit its 80 characters is cut, and the path is
// shown to the user before anything is done with it.
void append_path(char *path, const char *tail) {
    const size_t length = std::strlen(path);
    std::strncat(path, tail, PATH_BUFFER_SIZE - 1 - length);
}

void upper_case(char *text) {
    for (; *text; ++text) {
        *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
    }
}

bool installs_main_directory_only() {
    return product_mask >= main_directory_only;
}

// A value of 1 or 2 stays; anything else, a field left with Esc included, becomes 1.
int16_t one_or_two(int16_t choice) {
    return choice == 2 ? 2 : 1;
}

const char *ask_action(int16_t &action_choice) {
    print_at(5, 3, "1) Install");
    print_at(5, 4, "2) Deinstall");
    print_at(5, 5, "Default is install");
    print_at(5, 7, "Choice ?");
    cursor_on();
    edit_int(&action_choice, 1, 14, 7);
    cursor_off();
    action_choice = one_or_two(action_choice);
    return action_choice == 1 ? "Install" : "Deinstall";
}

int16_t ask_compiler(const char *action_word) {
    int16_t compiler_choice = 1;
    if (!installs_main_directory_only()) {
        print_at(5, 3, "1) %s Turbo C", action_word);
        print_at(5, 4, "2) %s Turbo C++", action_word);
        print_at(5, 5, "Default Turbo C ");
        print_at(5, 7, "Choice ? ");
        cursor_on();
        edit_int(&compiler_choice, 1, 14, 7);
        compiler_choice = one_or_two(compiler_choice);
    }
    cursor_off();
    return compiler_choice;
}

void show_path_labels(const char *action_word) {
    print_at(29, 2, "%s Path", action_word);
    show_menu(installs_main_directory_only() ? main_label : all_labels, 3, 4);
    draw_hline(199, 196, 182, 5, 75, 13);
}

void show_path(int16_t row, const char *path) {
    print_at(path_column, row, "%.*s", shown_path_width, path);
}

// The include and library directories lie below the destination; with Turbo C++ the
// main directory is its BIN directory.
void derive_directories(int16_t compiler_choice) {
    if (installs_main_directory_only()) {
        return;
    }
    std::strcpy(library_path, main_path);
    std::strcpy(include_path, main_path);
    if (compiler_choice == 2) {
        append_path(main_path, "\\BIN");
    }
    append_path(include_path, "\\INCLUDE");
    append_path(library_path, "\\LIB");
    show_path(6, library_path);
    show_path(5, include_path);
}

enum class path_outcome { confirmed, declined, field_failed };

path_outcome ask_destination(const char *action_word, int16_t compiler_choice) {
    for (;;) {
        cursor_on();
        if (edit_line(main_path, path_template, path_mask, path_column, 4, 1, 1) == 1) {
            cursor_off();
            hide_window(dialog_slot);
            return path_outcome::field_failed;
        }
        upper_case(main_path);
        derive_directories(compiler_choice);
        show_path(4, main_path);
        print_at(40, 8, "Path Correct Y/N ?");
        if (!ask_yes_no(59, 8, "Y")) {
            restore_screen();
            continue;
        }
        print_at(30, 8, "Continue With %sation Y/N ?", action_word);
        cursor_on();
        const bool go_on = ask_yes_no(65, 8, "Y") != 0;
        cursor_off();
        return go_on ? path_outcome::confirmed : path_outcome::declined;
    }
}

void show_outcome(const char *action_word) {
    restore_screen();
    clear_window(0);
    print_at(5, 5, "%s is now %s.", product_line, action_word);
    print_at(5, 7, "Check directories agianst packing.lst.");
    print_at(5, 8, "to be sure of %salation.", action_word);
    print_at(30, 12, " HIT ANY KEY ");
    wait_for_key();
    hide_window(dialog_slot);
}

void show_failure(int16_t action_choice) {
    print_at(5, 5,
             action_choice == 1 ? "ERROR Install incomplete!" : "ERROR Deinstall incomplete!");
    print_at(30, 12, " HIT ANY KEY ");
    wait_for_key();
}

// A description too long to centre starts at column 1.
int16_t description_column() {
    const int length = static_cast<int>(std::strlen(description));
    const int column = (80 - length) / 2;
    return static_cast<int16_t>(column >= 1 ? column : 1);
}

} // namespace

extern "C" {

void show_main_screen(void) {
    define_window(dialog_slot, 5, 5, 75, 16, 2, 1, 7, 0, 1, 8, 0, 0, 0);
    put_menu(all_labels, 3, "Main path:", "Include Path:", "Libary path:");
    put_menu(main_label, 1, "Main path:");
    draw_window(1, 1, 80, 25, 1, 0, 14, 1, 1, 0, 0, 0, 0);
    show_screen_file(0, "install.scr");
    print_at(60, 14, "INSTALL/DEINSTALL");
    print_at(60, 13, "%s", product_line);
    print_at(description_column(), 19, "%s", description);
    print_at(35, 25, " HIT ANY KEY");
    wait_for_key();
}

int16_t install_dialog(const char *drive_letter) {
    std::snprintf(main_path, PATH_BUFFER_SIZE, "%s", drive_letter);
    if (!std::strchr(main_path, ':')) {
        append_path(main_path, ":");
    }
    library_path[0] = include_path[0] = '\0';
    show_window(dialog_slot);

    int16_t action_choice = 1;
    const char *action_word = ask_action(action_choice);
    clear_window(0);
    const int16_t compiler_choice = ask_compiler(action_word);
    clear_window(0);
    show_path_labels(action_word);
    save_screen();
    append_path(main_path, "\\TC");

    switch (ask_destination(action_word, compiler_choice)) {
    case path_outcome::field_failed:
        note_outcome(action_choice, OUTCOME_NO_PATH_FIELD);
        return 1;
    case path_outcome::declined:
        note_outcome(action_choice, OUTCOME_NOT_CONFIRMED);
        return 1;
    case path_outcome::confirmed:
        break;
    }

    restore_screen();
    clear_window(0);
    const int16_t failed = action_choice == 1 ? unpack_run(compiler_choice) : deinstall_run();
    note_outcome(action_choice, failed == 1 ? OUTCOME_INCOMPLETE : OUTCOME_DONE);
    if (failed == 1) {
        show_failure(action_choice);
        return 1;
    }
    show_outcome(action_word);
    return 1;
}

} // extern "C"
