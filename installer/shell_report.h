/* What the installer tells the user's shell once its screen is gone: what it installed or
 * removed and where, in DOS and host paths, or where it stopped and why. The screens stay
 * the DOS ones; these lines go to standard error after the final "cls". The dialog and the
 * runs note what happened, and the entry point has it said. */
#ifndef INSTALLER_SHELL_REPORT_H
#define INSTALLER_SHELL_REPORT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The drive typed at the prompt. The window library refuses a drive that maps nowhere for
 * want of space; the shell then hears how drives are mapped. */
void note_destination_drive(const char *drive_letter);

/* Where a run stopped: an archive that unzip did not unpack into `directory`, with the
 * command's status (-1: the command interpreter could not be started); a file that could
 * not be deleted, with the DOS error number; a line of the script that was refused, and
 * why. */
void note_unpack_failure(const char *archive, const char *directory, int status);
/* An archive that unzip unpacked; an installation that unpacked none says so. */
void note_unpacked(void);
void note_deletion_failure(const char *path, int dos_error);
void note_refused_line(const char *line, const char *why);

/* install.sys could not be read in the current directory (`dos_error`, a DOS error
 * number): the shell hears where the installer looked and where it must be started. */
void note_script_unreadable(const char *script_name, int dos_error);

/* How the dialog ended for `action_choice` (1 install, 2 deinstall). */
enum {
    OUTCOME_DONE,
    OUTCOME_INCOMPLETE, /* a run stopped; the note above says where */
    OUTCOME_NOT_CONFIRMED,
    OUTCOME_NO_PATH_FIELD /* the path field could not start: no memory */
};
void note_outcome(int16_t action_choice, int16_t outcome);

/* Hands the lines to the platform, which writes them when the program ends. Nothing is said
 * when the dialog noted no outcome. */
void say_outcome(void);

#ifdef __cplusplus
}
#endif

#endif
