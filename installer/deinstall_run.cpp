#include "installer/deinstall_run.h"

#include "installer/install_script.h"
#include "installer/installer_state.h"
#include "installer/run_services.h"
#include "installer/shell_report.h"

#include <cstdio>
#include <cstring>

namespace {

enum { DEINSTALL_LINE_CAPACITY = 79 };

// The rows of `deinstall_keywords`.
enum deinstall_keyword : int16_t {
    KEYWORD_MAIN,
    KEYWORD_LIB,
    KEYWORD_HEADER,
    KEYWORD_EXTRA,
    KEYWORD_FILES,
    KEYWORD_FILES1,
    KEYWORD_FILES2,
    KEYWORD_END
};

// What a content line means in the current section.
enum class section { skip, delete_main, delete_library, delete_include, probe };

// The shared-file list that "###FILES" chose.
constexpr int16_t NO_SHARED_LIST = 0;
constexpr int16_t SHARED_LIST_1 = 1;
constexpr int16_t SHARED_LIST_2 = 2;

struct deinstall_state {
    section current = section::skip;
    uint16_t found_products = 0; // the values of the products whose document was found
    int16_t shared_list = NO_SHARED_LIST;
};

// Which shared-file list goes with the product being removed: none while one of the
// products of `keep_both_if_found` is still installed, else list 1 while one of
// `list_1_if_found` is, else `otherwise`. A product's own document plays no part in its row.
struct shared_file_rule {
    int16_t product;
    uint16_t keep_both_if_found;
    uint16_t list_1_if_found;
    int16_t otherwise;
};

const shared_file_rule shared_file_rules[] = {
    {1, 2 | 16, 4 | 8, SHARED_LIST_2},     // "QUARVEL 1.4"
    {2, 1 | 16, 4 | 8, SHARED_LIST_2},     // "DORVANT 9.1"
    {4, 1 | 2 | 8 | 16, 0, SHARED_LIST_1}, // "PELIM 2.2"
    {8, 1 | 2 | 4 | 16, 0, SHARED_LIST_1}, // "TORNABE 1.1"
    {16, 1 | 2, 4 | 8, SHARED_LIST_2},     // "MISKALDO 1.2"
};

void apply_shared_file_rule(deinstall_state &state) {
    for (const shared_file_rule &rule : shared_file_rules) {
        if (rule.product != product_mask) {
            continue;
        }
        if (state.found_products & rule.keep_both_if_found) {
            return;
        }
        state.shared_list =
            (state.found_products & rule.list_1_if_found) ? SHARED_LIST_1 : rule.otherwise;
    }
}

// Products without library and include paths have nothing to delete there.
section compiler_path_section(section wanted) {
    return product_has_compiler_paths() ? wanted : section::skip;
}

// A shared list is deleted from the main path only once "###FILES" has chosen it.
section shared_list_section(const deinstall_state &state, int16_t list) {
    return state.shared_list == list ? section::delete_main : section::skip;
}

// false at "###END".
bool take_keyword(const script_line &line, deinstall_state &state) {
    state.current = section::skip;
    switch (find_keyword(&line, &deinstall_keywords[0][0], DEINSTALL_KEYWORD_COUNT,
                         DEINSTALL_KEYWORD_SIZE)) {
    case KEYWORD_MAIN:
        state.current = section::delete_main;
        break;
    case KEYWORD_LIB:
        state.current = compiler_path_section(section::delete_library);
        break;
    case KEYWORD_HEADER:
        state.current = compiler_path_section(section::delete_include);
        break;
    case KEYWORD_EXTRA:
        state.current = section::probe;
        break;
    case KEYWORD_FILES:
        apply_shared_file_rule(state);
        break;
    case KEYWORD_FILES1:
        state.current = shared_list_section(state, SHARED_LIST_1);
        break;
    case KEYWORD_FILES2:
        state.current = shared_list_section(state, SHARED_LIST_2);
        break;
    case KEYWORD_END:
        return false;
    default: // an install keyword or any other unlisted one
        break;
    }
    return true;
}

const char *section_directory(section current) {
    switch (current) {
    case section::delete_library:
        return library_path;
    case section::delete_include:
        return include_path;
    default:
        return main_path;
    }
}

// directory + "\" + name into `work_line`; false when it would not fit.
bool build_full_name(const char *directory, const script_line &name) {
    if (!script_line_whole(&name)) {
        return false;
    }
    const int written = std::snprintf(work_line, PATH_BUFFER_SIZE, "%s\\%s", directory, name.text);
    return written >= 0 && written < PATH_BUFFER_SIZE;
}

// A listed name stays inside its section's directory: no drive, no root, and no component
// of dots alone that would climb out of it.
bool stays_inside_directory(const char *name) {
    if (std::strchr(name, ':') != nullptr || name[0] == '\\' || name[0] == '/') {
        return false;
    }
    for (const char *component = name;;) {
        const size_t length = std::strcspn(component, "\\/");
        if (length >= 2 && std::strspn(component, ".") == length) {
            return false;
        }
        if (component[length] == '\0') {
            return true;
        }
        component += length + 1;
    }
}

// 0 when the file was deleted; 1 when the deletion failed or the name was refused. A cut
// name is refused too: what is left of it could name another file. The deletion itself
// holds to the directory with links resolved, which no spelling of the name can show.
int16_t delete_listed_file(const script_line &name, const char *directory) {
    if (!build_full_name(directory, name)) {
        note_refused_line(name.text, "the file's path would pass 80 characters");
        return 1;
    }
    if (!stays_inside_directory(name.text)) {
        note_refused_line(name.text, "a listed file stays inside its directory");
        return 1;
    }
    if (script_line_has_control_byte(&name)) {
        note_refused_line(name.text, "no file name holds a control byte");
        return 1;
    }
    const int error = run_services.delete_file(work_line, directory);
    if (error != 0) {
        note_deletion_failure(work_line, error);
        return 1;
    }
    return 0;
}

// Marks the product whose document the line finds in the main path; a name too long to
// look for finds nothing.
void probe_document(const script_line &line, deinstall_state &state) {
    char found[DOCUMENT_NAME_SIZE] = {};
    if (!build_full_name(main_path, line) || run_services.find_file(found, 1, work_line) != 0) {
        return;
    }
    for (int16_t row = 0; row < PRODUCT_COUNT; ++row) {
        if (std::strncmp(found, document_table[row], DOCUMENT_NAME_SIZE) == 0) {
            state.found_products = static_cast<uint16_t>(state.found_products | (1u << row));
        }
    }
}

int16_t take_content(script_line &line, deinstall_state &state) {
    drop_trailing_blanks(&line);
    switch (state.current) {
    case section::skip:
        return 0;
    case section::probe:
        probe_document(line, state);
        return 0;
    default:
        return delete_listed_file(line, section_directory(state.current));
    }
}

} // namespace

extern "C" int16_t deinstall_run(void) {
    char text[DEINSTALL_LINE_CAPACITY + 1];
    script_line line = {text, DEINSTALL_LINE_CAPACITY, 0, 0};
    deinstall_state state;
    uint32_t position = 0;
    while (read_script_line(&position, &line)) {
        if (line.keyword) {
            if (!take_keyword(line, state)) {
                return 0;
            }
        } else if (take_content(line, state) != 0) {
            return 1;
        }
    }
    return 0;
}
