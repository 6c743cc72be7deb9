/* What the unpacking and deinstall runs do outside the script: the screen snapshot,
 * command lines through the command interpreter, deleting and searching files. The runs
 * call them only through `run_services`, so that a test can put its own in their place. */
#ifndef INSTALLER_RUN_SERVICES_H
#define INSTALLER_RUN_SERVICES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct run_services_table {
    void (*save_screen)(void);
    void (*restore_screen)(void);
    /* The exit status of the command line; 0 is success. */
    int (*run_command)(const char *line);
    /* 0 when the file was deleted; only a file that really lies inside `directory`, its
     * links resolved, is. */
    int (*delete_file)(const char *path, const char *directory);
    /* As `find_file`: 0 and the first `count` names when something matched, else 1. */
    int16_t (*find_file)(char *names, int16_t count, const char *pattern);
    /* As `run_command`, with each line of the command's standard output handed to `take`
     * (the listing of an archive). */
    int (*command_lines)(const char *line, void (*take)(const char *text, void *context),
                         void *context);
} run_services_table;

/* Starts out as the screen snapshots, the command interpreter, the DOS deletion inside a
 * directory, the library's `find_file` and the command interpreter read line by line. */
extern run_services_table run_services;

#ifdef __cplusplus
}
#endif

#endif
