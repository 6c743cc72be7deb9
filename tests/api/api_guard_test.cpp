// Every public function, called where a program may call it by mistake: before
// `init_window`, after `end_window`, and with each pointer argument null once the library
// runs. Each answers with its documented result and touches nothing: no crash, no
// sanitizer report, and for the library's own functions no cell of the screen changed.
//
// One row a function, named for it; public_calls.py checks that the installed headers
// declare exactly the functions that have a row, so that a new function cannot be missed.
#include "fields/field_editor.h"
#include "fields/line_editor.h"
#include "fields/numeric_fields.h"
#include "fields/yes_no_prompt.h"
#include "platform/dos/dos.h"
#include "platform/dos/program_flags.h"
#include "platform/headless/headless.h"
#include "platform/pc/console.h"
#include "platform/pc/devices.h"
#include "platform/pc/key_names.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "tests/support/scratch_drive.h"
#include "utilities/file_utilities.h"
#include "utilities/print_page.h"
#include "utilities/sound.h"
#include "utilities/text_viewer.h"
#include "windows/menu_templates.h"
#include "windows/screen_files.h"
#include "windows/screen_snapshots.h"
#include "windows/window_core.h"
#include "windows/window_drawing.h"
#include "windows/window_slots.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using call = std::function<int64_t()>;

// A call and the result its documentation gives.
struct answer {
    call made;
    int64_t result;
};

struct api_row {
    const char *name;
    // The call with valid arguments, before init_window and after end_window; none for a
    // function that starts or ends the program.
    std::vector<answer> unstarted;
    // Once the library runs: the call with each of its pointer arguments null in turn.
    std::vector<answer> nulls;
    // Whether the function does its work without init_window (the fields, the PC and
    // DOS); the others have no buffers before it and leave the screen as it is.
    bool needs_no_library = false;
};

void PrintTo(const api_row &row, std::ostream *out) {
    *out << row.name;
}

#define RESULT(expression) [] { return static_cast<int64_t>(expression); }
#define DONE(statement)                                                                            \
    [] {                                                                                           \
        statement;                                                                                 \
        return int64_t{0};                                                                         \
    }

// Room for what a valid call writes.
uint8_t buffer[SLOT_RECORD_SIZE];
char text[256];
int16_t number;
int32_t long_number;
int16_t date_parts[3];
int handle;
unsigned transferred;
con_text_info text_info;
dos_find find_record;
dos_disk_space disk_space;
const uint8_t glyphs[16] = {};

int16_t vprintf_of(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int16_t result = static_cast<int16_t>(con_vprintf(format, arguments));
    va_end(arguments);
    return result;
}

void take_line(const char * /*line*/, void * /*context*/) {}

// A field answered with Esc, or with Enter.
int64_t escaped(const std::function<int16_t()> &field) {
    platform::headless::push_key(KB_ESC);
    return field();
}
int64_t entered(const std::function<int16_t()> &field) {
    platform::headless::push_key(KB_ENTER);
    return field();
}
#define ESCAPED(expression) [] { return escaped([] { return expression; }); }
#define ENTERED(expression) [] { return entered([] { return expression; }); }

char program_name[] = "program";
char help_flag[] = "--help";
char *no_arguments[] = {program_name, nullptr};
char *help_asked[] = {program_name, help_flag, nullptr};
char *null_argument[] = {program_name, nullptr, nullptr};

constexpr int64_t refused = DOS_INVALID_FUNCTION; // the library not started, a null buffer
constexpr int64_t no_path = DOS_PATH_NOT_FOUND;   // a null name
constexpr int64_t no_stream = DOS_INVALID_HANDLE;

// The functions of the window library, the fields and the utilities: before init_window
// and after end_window they have no buffers and no swap files to work with.
const api_row library_rows[] = {
    // A null drive is the current drive, as a letter outside A to G is.
    {"init_window",
     {{[] {
           const int16_t started = init_window(2, 2, 1, nullptr, 1);
           end_window();
           return int64_t{started};
       },
       0}},
     {}},
    {"end_window", {{RESULT(end_window()), 0}}, {}},
    {"critical_error_handler", {{DONE(critical_error_handler(2)), 0}}, {}},
    {"check_stream", {{RESULT(check_stream(nullptr)), 0}}, {{RESULT(check_stream(nullptr)), 0}}},
    {"read_file",
     {{RESULT(read_file(buffer, "NONE.BIN", 10, 0)), DOS_FILE_NOT_FOUND}},
     {{RESULT(read_file(nullptr, "WIN.DAT", 10, 0)), refused},
      {RESULT(read_file(buffer, nullptr, 10, 0)), no_path}}},
    {"write_file",
     {{RESULT(write_file(buffer, "NONE.BIN", 10, 0)), DOS_FILE_NOT_FOUND}},
     {{RESULT(write_file(nullptr, "WIN.DAT", 10, 0)), refused},
      {RESULT(write_file(buffer, nullptr, 10, 0)), no_path}}},
    {"copy_block",
     {{RESULT(copy_block(buffer, "NONE.BIN", 0, "NONE2.BIN", 0, 10)), DOS_FILE_NOT_FOUND}},
     {{RESULT(copy_block(nullptr, "WIN.DAT", 0, "SCREEN.DAT", 0, 10)), refused},
      {RESULT(copy_block(buffer, nullptr, 0, "SCREEN.DAT", 0, 10)), no_path},
      {RESULT(copy_block(buffer, "WIN.DAT", 0, nullptr, 0, 10)), no_path}}},
    {"copy_file",
     {{RESULT(copy_file("WIN.DAT", "COPY.DAT")), refused}},
     {{RESULT(copy_file(nullptr, "COPY.DAT")), no_path},
      {RESULT(copy_file("WIN.DAT", nullptr)), no_path}}},
    {"swap_path_exchange",
     {{DONE(swap_path_exchange(text, 0)), 0}},
     {{DONE(swap_path_exchange(nullptr, 0)), 0}}},
    {"clear_page", {{RESULT(clear_page()), refused}}, {}},

    {"draw_window", {{RESULT(draw_window(1, 1, 20, 5, 1, 0, 7, 0, 0, 0, 0, 0, 0)), refused}}, {}},
    {"draw_hline", {{RESULT(draw_hline(196, 196, 196, 1, 10, 1)), refused}}, {}},
    {"draw_vline", {{RESULT(draw_vline(179, 179, 179, 1, 1, 10)), refused}}, {}},
    {"clear_window", {{RESULT(clear_window('x')), refused}}, {}},
    {"print_at",
     {{RESULT(print_at(1, 1, "%s", "text")), refused}},
     {{RESULT(print_at(1, 1, nullptr)), refused}}},
    {"move_cursor", {{RESULT(move_cursor(2, 2)), 0}}, {}},
    {"cursor_on", {{DONE(cursor_on()), 0}}, {}},
    {"cursor_off", {{DONE(cursor_off()), 0}}, {}},

    {"win_slot_write", {{RESULT(win_slot_write(1)), refused}}, {}},
    {"win_slot_read", {{RESULT(win_slot_read(1)), refused}}, {}},
    {"screen_slot_write", {{RESULT(screen_slot_write(1)), refused}}, {}},
    {"screen_slot_read", {{RESULT(screen_slot_read(1)), refused}}, {}},
    {"open_window",
     {{RESULT(open_window(1, 1, 1, 20, 5, 1, 0, 7, 0, 0, 0, 0, 0, 0)), refused}},
     {}},
    {"close_window", {{RESULT(close_window(1)), refused}}, {}},
    {"define_window",
     {{RESULT(define_window(1, 1, 1, 20, 5, 1, 0, 7, 0, 0, 0, 0, 0, 0)), refused}},
     {}},
    {"show_window", {{RESULT(show_window(1)), refused}}, {}},
    {"hide_window", {{RESULT(hide_window(1)), refused}}, {}},
    {"move_window", {{RESULT(move_window(2, 2)), refused}}, {}},

    {"menu_slot_write", {{RESULT(menu_slot_write(0)), refused}}, {}},
    {"menu_slot_read", {{RESULT(menu_slot_read(0)), refused}}, {}},
    {"put_menu",
     {{RESULT(put_menu(0, 0)), refused},
      {RESULT(put_menu(0, 1, "one")), refused},
      {RESULT(put_menu(0, 2, "one", "two")), refused}},
     {{RESULT(put_menu(0, 1, nullptr)), refused},
      {RESULT(put_menu(0, 2, "one", nullptr)), refused}}},
    {"show_menu", {{RESULT(show_menu(0, 2, 2)), refused}}, {}},
    {"save_screen", {{DONE(save_screen()), 0}}, {}},
    {"restore_screen", {{DONE(restore_screen()), 0}}, {}},
    {"show_screen_file",
     {{RESULT(show_screen_file(0, "NONE.SCR")), refused}},
     {{RESULT(show_screen_file(0, nullptr)), no_path}}},
    {"show_text_record",
     {{RESULT(show_text_record(0, "NONE.SCR")), refused}},
     {{RESULT(show_text_record(0, nullptr)), no_path}}},
    {"load_menu_file",
     {{RESULT(load_menu_file("NONE.DAT")), refused}},
     {{RESULT(load_menu_file(nullptr)), no_path}}},
    {"load_window_file",
     {{RESULT(load_window_file("NONE.DAT")), refused}},
     {{RESULT(load_window_file(nullptr)), no_path}}},

    {"edit_line",
     {{ESCAPED(edit_line(text, "____", "XXXX", 2, 2, 0, 0)), FIELD_ESCAPED}},
     {{RESULT(edit_line(nullptr, "____", "XXXX", 2, 2, 0, 0)), FIELD_REFUSED},
      {RESULT(edit_line(text, nullptr, "XXXX", 2, 2, 0, 0)), FIELD_REFUSED},
      {RESULT(edit_line(text, "____", nullptr, 2, 2, 0, 0)), FIELD_REFUSED}},
     true},
    {"edit_int",
     {{ESCAPED(edit_int(&number, 4, 2, 2)), FIELD_ESCAPED}},
     {{RESULT(edit_int(nullptr, 4, 2, 2)), FIELD_REFUSED}},
     true},
    {"edit_long",
     {{ESCAPED(edit_long(&long_number, 4, 2, 2)), FIELD_ESCAPED}},
     {{RESULT(edit_long(nullptr, 4, 2, 2)), FIELD_REFUSED}},
     true},
    {"edit_date",
     {{ESCAPED(edit_date(date_parts, 2, 2)), FIELD_ESCAPED}},
     {{RESULT(edit_date(nullptr, 2, 2)), FIELD_REFUSED}},
     true},
    {"ask_yes_no",
     {{ENTERED(ask_yes_no(2, 2, "Y")), 1}},
     {{ENTERED(ask_yes_no(2, 2, nullptr)), 0}},
     true},
    {"edit_field",
     {{ESCAPED(edit_field(text, "XXXX", 2, 2, "")), FIELD_ESC}},
     {{RESULT(edit_field(nullptr, "XXXX", 2, 2, "")), FIELD_REFUSED},
      {RESULT(edit_field(text, nullptr, 2, 2, "")), FIELD_REFUSED},
      {RESULT(edit_field(text, "XXXX", 2, 2, nullptr)), FIELD_REFUSED}},
     true},

    {"ensure_file",
     {{[] {
           const int16_t made = ensure_file("NEW.TXT");
           dos_delete("NEW.TXT");
           return int64_t{made};
       },
       1}},
     {{RESULT(ensure_file(nullptr)), no_path}}},
    {"find_file",
     {{RESULT(find_file(text, 1, "*.NONE")), 1}},
     {{RESULT(find_file(nullptr, 1, "*.*")), 1}, {RESULT(find_file(text, 1, nullptr)), 1}}},
    {"page_box", {{RESULT(page_box(1, 1, 10, 10, 1, 0)), PAGE_REFUSED}}, {}},
    {"page_print_at",
     {{RESULT(page_print_at(1, 1, "%d", 1)), PAGE_REFUSED}},
     {{RESULT(page_print_at(1, 1, nullptr)), PAGE_REFUSED}}},
    {"page_put_char", {{RESULT(page_put_char(1, 1, 'x')), PAGE_REFUSED}}, {}},
    {"page_hline", {{RESULT(page_hline(196, 196, 196, 1, 10, 1)), PAGE_REFUSED}}, {}},
    {"page_vline", {{RESULT(page_vline(179, 179, 179, 1, 1, 10)), PAGE_REFUSED}}, {}},
    {"read_page",
     {{RESULT(read_page(0, "NONE.PAG")), PAGE_REFUSED}},
     {{RESULT(read_page(0, nullptr)), no_path}}},
    {"write_page",
     {{RESULT(write_page(0, "NONE.PAG")), PAGE_REFUSED}},
     {{RESULT(write_page(0, nullptr)), no_path}}},
    {"get_page", {{DONE(get_page(buffer)), 0}}, {{DONE(get_page(nullptr)), 0}}},
    {"put_page", {{DONE(put_page(buffer)), 0}}, {{DONE(put_page(nullptr)), 0}}},
    {"print_page", {{RESULT(print_page()), PAGE_REFUSED}}, {}},
    {"print_char", {{RESULT(print_char('x')), PAGE_REFUSED}}, {}},
    {"set_tempo", {{RESULT(set_tempo(120)), 120}}, {}},
    {"play_note", {{RESULT(play_note(4, 1, 4)), 0}}, {}},
    {"play_chord",
     {{RESULT(play_chord(1, 4, "major")), 0}},
     {{RESULT(play_chord(1, 4, nullptr)), 0}}},
    {"play_music_file",
     {{RESULT(play_music_file(120, "NONE.MUS")), DOS_FILE_NOT_FOUND}},
     {{RESULT(play_music_file(120, nullptr)), no_path}}},
    {"view_file",
     {{RESULT(view_file("NONE.TXT", 0)), VIEW_NOT_STARTED}},
     {{RESULT(view_file(nullptr, 0)), no_path}}},
};

// The functions of the PC and of DOS: they need no init_window, so before it and after
// end_window they do their work; a null pointer fails as dos.h says.
const api_row platform_rows[] = {
    {"con_copy_out",
     {{RESULT(con_copy_out(1, 1, 80, 25, buffer)), 1}},
     {{RESULT(con_copy_out(1, 1, 80, 25, nullptr)), 0}}},
    {"con_copy_in",
     {{RESULT(con_copy_in(1, 1, 1, 1, "x\x07")), 1}},
     {{RESULT(con_copy_in(1, 1, 80, 25, nullptr)), 0}}},
    {"con_set_window", {{DONE(con_set_window(1, 1, 80, 25)), 0}}, {}},
    {"con_get_text_info",
     {{DONE(con_get_text_info(&text_info)), 0}},
     {{DONE(con_get_text_info(nullptr)), 0}}},
    {"con_set_attribute", {{DONE(con_set_attribute(7)), 0}}, {}},
    {"con_move_cursor", {{DONE(con_move_cursor(1, 1)), 0}}, {}},
    {"con_put_char", {{DONE(con_put_char('x')), 0}}, {}},
    {"con_printf", {{RESULT(con_printf("%s", "ab")), 2}}, {{RESULT(con_printf(nullptr)), -1}}},
    {"con_vprintf", {{RESULT(vprintf_of("%s", "ab")), 2}}, {{RESULT(vprintf_of(nullptr)), -1}}},
    {"con_write", {{DONE(con_write("ab", 2)), 0}}, {{DONE(con_write(nullptr, 2)), 0}}},
    {"con_set_cursor_shape", {{DONE(con_set_cursor_shape(6, 7)), 0}}, {}},
    {"con_use_whole_screen", {{DONE(con_use_whole_screen()), 0}}, {}},
    {"con_screen_seen", {{RESULT(con_screen_seen()), 1}}, {}},
    {"video_load_font",
     {{DONE(video_load_font(glyphs, 16, 0, 65, 1)), 0}},
     {{DONE(video_load_font(nullptr, 16, 0, 65, 1)), 0}}},
    {"kb_read_key", {{RESULT((platform::headless::push_key(KB_ESC), kb_read_key())), KB_ESC}}, {}},
    {"kb_key_waiting", {{RESULT(kb_key_waiting()), 0}}, {}},
    {"kb_shift_flags", {{RESULT(kb_shift_flags()), 0}}, {}},
    {"kb_getche", {{RESULT((platform::headless::push_text("a"), kb_getche())), 'a'}}, {}},
    {"kb_scan_char",
     {{RESULT((platform::headless::push_stdin("c\n"), kb_scan_char(text))), 1}},
     {{RESULT((platform::headless::push_stdin("c\n"), kb_scan_char(nullptr))), -1}}},
    {"printer_status", {{RESULT(printer_status(0)), PRINTER_NOT_BUSY | PRINTER_SELECTED}}, {}},
    {"printer_print", {{RESULT(printer_print(0, 'x')), PRINTER_NOT_BUSY | PRINTER_SELECTED}}, {}},
    {"printer_end_job", {{RESULT(printer_end_job(0)), PRINTER_NOT_BUSY | PRINTER_SELECTED}}, {}},
    {"printer_end_jobs", {{DONE(printer_end_jobs()), 0}}, {}},
    {"speaker_tone", {{DONE(speaker_tone(440)), 0}}, {}},
    {"speaker_off", {{DONE(speaker_off()), 0}}, {}},
    {"speaker_in_use", {{RESULT(speaker_in_use() != nullptr), 1}}, {}},

    {"dos_last_error",
     {{RESULT((dos_delete("NONE.BIN"), dos_last_error())), DOS_FILE_NOT_FOUND}},
     {}},
    {"dos_fopen",
     {{RESULT(dos_fopen("NONE.BIN", "rb") == nullptr), 1}},
     {{RESULT(dos_fopen(nullptr, "rb") == nullptr), 1},
      {RESULT(dos_fopen("NONE.BIN", nullptr) == nullptr), 1}}},
    {"dos_fseek", {}, {{RESULT(dos_fseek(nullptr, 0)), no_stream}}},
    {"dos_fread", {}, {{RESULT(dos_fread(buffer, 1, 1, nullptr)), 0}}},
    {"dos_fwrite", {}, {{RESULT(dos_fwrite(buffer, 1, 1, nullptr)), 0}}},
    {"dos_feof", {}, {{RESULT(dos_feof(nullptr)), 0}}},
    {"dos_fclose", {}, {{RESULT(dos_fclose(nullptr)), no_stream}}},
    {"dos_stream_length", {}, {{RESULT(dos_stream_length(nullptr)), -1}}},
    {"dos_open",
     {{RESULT(dos_open("NONE.BIN", 0, &handle)), DOS_FILE_NOT_FOUND}},
     {{RESULT(dos_open(nullptr, 0, &handle)), no_path},
      {RESULT(dos_open("WIN.DAT", 0, nullptr)), refused}}},
    {"dos_read",
     {{RESULT(dos_read(-1, buffer, 1, &transferred)), no_stream}},
     {{RESULT(dos_read(-1, nullptr, 1, &transferred)), refused},
      {RESULT(dos_read(-1, buffer, 1, nullptr)), refused}}},
    {"dos_close", {{RESULT(dos_close(-1)), no_stream}}, {}},
    {"dos_file_length", {{RESULT(dos_file_length(-1)), -1}}, {}},
    {"dos_create",
     {{[] {
           const int made = dos_create("NEW.BIN", 1);
           dos_delete("NEW.BIN");
           return int64_t{made};
       },
       0}},
     {{RESULT(dos_create(nullptr, 1)), no_path}}},
    {"dos_delete",
     {{RESULT(dos_delete("NONE.BIN")), DOS_FILE_NOT_FOUND}},
     {{RESULT(dos_delete(nullptr)), no_path}}},
    {"dos_delete_inside",
     {{RESULT(dos_delete_inside("NONE.BIN", "C:\\")), DOS_FILE_NOT_FOUND}},
     {{RESULT(dos_delete_inside(nullptr, "C:\\")), no_path},
      {RESULT(dos_delete_inside("NONE.BIN", nullptr)), no_path}}},
    {"dos_exists", {{RESULT(dos_exists("NONE.BIN")), 0}}, {{RESULT(dos_exists(nullptr)), 0}}},
    {"dos_leads_off_drive",
     {{RESULT(dos_leads_off_drive("C:\\X")), 0}},
     {{RESULT(dos_leads_off_drive(nullptr)), 0}}},
    {"dos_same_file",
     {{RESULT(dos_same_file("A.BIN", "A.BIN")), 0}},
     {{RESULT(dos_same_file(nullptr, "A.BIN")), 0}, {RESULT(dos_same_file("A.BIN", nullptr)), 0}}},
    {"dos_set_attributes",
     {{RESULT(dos_set_attributes("NONE.BIN", 0)), DOS_FILE_NOT_FOUND}},
     {{RESULT(dos_set_attributes(nullptr, 0)), no_path}}},
    {"dos_lock_file",
     {{[] {
           const int locked = dos_lock_file("NEW.BIN", &handle);
           dos_unlock_file(handle);
           dos_delete("NEW.BIN");
           return int64_t{locked};
       },
       0}},
     {{RESULT(dos_lock_file(nullptr, &handle)), no_path},
      {RESULT(dos_lock_file("WIN.DAT", nullptr)), refused}}},
    {"dos_unlock_file", {{DONE(dos_unlock_file(-1)), 0}}, {}},
    {"dos_find_first",
     {{RESULT(dos_find_first("*.NONE", 0, &find_record)), DOS_NO_MORE_FILES}},
     {{RESULT(dos_find_first(nullptr, 0, &find_record)), no_path},
      {RESULT(dos_find_first("*.*", 0, nullptr)), refused}}},
    {"dos_find_next", {}, {{RESULT(dos_find_next(nullptr)), refused}}},
    {"dos_find_close", {}, {{DONE(dos_find_close(nullptr)), 0}}},
    {"dos_current_drive", {{RESULT(dos_current_drive()), 3}}, {}},
    {"dos_current_directory",
     {{RESULT(dos_current_directory(text, sizeof text)), 0}},
     {{RESULT(dos_current_directory(nullptr, 10)), refused}}},
    {"dos_free_space",
     {{RESULT(dos_free_space(3, &disk_space)), 0}},
     {{RESULT(dos_free_space(3, nullptr)), refused}}},
    {"dos_set_critical_handler", {{DONE(dos_set_critical_handler(nullptr)), 0}}, {}},
    {"dos_run_command", {}, {{RESULT(dos_run_command(nullptr)), -1}}},
    {"dos_command_lines",
     {},
     {{RESULT(dos_command_lines(nullptr, take_line, nullptr)), -1},
      {RESULT(dos_command_lines("cls", nullptr, nullptr)), -1}}},
    {"dos_commands_confined", {}, {}},
    {"dos_delay", {{DONE(dos_delay(1)), 0}}, {}},
    {"dos_exit", {}, {}},
    {"dos_say_at_exit", {}, {{DONE(dos_say_at_exit(nullptr)), 0}}},
    {"dos_host_path",
     {{RESULT(dos_host_path("C:\\X", text, sizeof text)), 0}},
     {{RESULT(dos_host_path(nullptr, text, sizeof text)), no_path},
      {RESULT(dos_host_path("C:\\X", nullptr, 10)), refused}}},
    {"dos_drive_hint",
     {{RESULT(dos_drive_hint('C', text, sizeof text)), 0}},
     {{RESULT(dos_drive_hint('Q', nullptr, 10)), 0}}},
    {"dos_program_on_path",
     {{RESULT(dos_program_on_path("no-such-program-here", text, sizeof text)), 0}},
     {{RESULT(dos_program_on_path(nullptr, text, sizeof text)), 0},
      {RESULT(dos_program_on_path("sh", nullptr, 10)), 0}}},
    {"dos_user_file", {}, {{RESULT(dos_user_file(nullptr) == nullptr), 1}}},
    {"dos_remove_on_abort", {}, {{DONE(dos_remove_on_abort(nullptr)), 0}}},
    {"dos_forget_on_abort", {}, {{DONE(dos_forget_on_abort(nullptr)), 0}}},
    {"dos_alloc", {}, {}},
    {"dos_free", {}, {{DONE(dos_free(nullptr)), 0}}},
    {"answer_program_flags",
     {{RESULT(answer_program_flags(1, no_arguments, "program", "usage")), -1}},
     {{RESULT(answer_program_flags(2, nullptr, "program", "usage")), -1},
      {RESULT(answer_program_flags(2, null_argument, "program", "usage")), -1},
      {RESULT(answer_program_flags(2, help_asked, nullptr, "usage")), -1},
      {RESULT(answer_program_flags(2, help_asked, "program", nullptr)), -1}}},
};

// A fresh PC with a scratch drive C:, on which the library is started and ended as the
// installer does it.
class api_guard : public scratch_drive_test, public ::testing::WithParamInterface<api_row> {
  protected:
    using image = std::array<uint8_t, SCREEN_IMAGE_SIZE>;

    static image screen() {
        image shown{};
        con_copy_out(1, 1, CON_COLUMNS, CON_ROWS, shown.data());
        return shown;
    }

    // Each unstarted call of the row, with its result, and whether it left the screen as
    // it was (the library's functions have none to draw on).
    void check_unstarted(const char *when) {
        for (const answer &a : GetParam().unstarted) {
            const image before = screen();
            EXPECT_EQ(a.made(), a.result) << when;
            if (!GetParam().needs_no_library) {
                EXPECT_EQ(screen(), before) << when << ": the screen changed";
            }
        }
    }

    void check_nulls() {
        init_window(2, 2, 1, "C", 1);
        for (const answer &a : GetParam().nulls) {
            EXPECT_EQ(a.made(), a.result) << "with a null pointer";
        }
        end_window();
    }
};

TEST_P(api_guard, answers_before_init_window_after_end_window_and_to_null_pointers) {
    check_unstarted("before init_window");
    check_nulls();
    check_unstarted("after end_window");
}

std::vector<api_row> every_row() {
    std::vector<api_row> rows(std::begin(library_rows), std::end(library_rows));
    for (api_row row : platform_rows) {
        row.needs_no_library = true;
        rows.push_back(row);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(public_function, api_guard, ::testing::ValuesIn(every_row()),
                         [](const auto &test) { return std::string(test.param.name); });

} // namespace
