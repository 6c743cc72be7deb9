/* DOS services over the host file system: drives and paths, streams and low-level files,
 * creation, deletion and search, free space, error numbers and the critical-error hook,
 * the command interpreter, waits, exit and the heap.
 *
 * Paths are DOS paths ("C:\TC\INCLUDE", "install.sys", "..\X"); drive letters map to host
 * directories (see dos_drives.cpp). Functions that fail record a DOS error number, which
 * `dos_last_error` reports. */
#ifndef PLATFORM_DOS_DOS_H
#define PLATFORM_DOS_DOS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A null pointer where a path is expected names no file: the call fails with
 * DOS_PATH_NOT_FOUND (a command line: -1), as it fails for any other missing path. A null
 * stream fails with DOS_INVALID_HANDLE, any other null pointer (a buffer, a record, a place
 * for a result) with DOS_INVALID_FUNCTION, before anything is done; a function without a
 * result then does nothing, `dos_user_file` returns null, `dos_feof` 0. */

/* DOS error numbers. */
enum {
    DOS_OK = 0,
    DOS_INVALID_FUNCTION = 1,
    DOS_FILE_NOT_FOUND = 2,
    DOS_PATH_NOT_FOUND = 3,
    DOS_TOO_MANY_FILES = 4,
    DOS_ACCESS_DENIED = 5,
    DOS_INVALID_HANDLE = 6,
    DOS_NOT_ENOUGH_MEMORY = 8,
    DOS_INVALID_ACCESS = 12,
    DOS_INVALID_DRIVE = 15,
    DOS_NO_MORE_FILES = 18,
    DOS_GENERAL_FAILURE = 31,
    DOS_LOCK_VIOLATION = 33, /* another program holds a lock on the file */
    DOS_DISK_FULL = 39,      /* a write came back short: the disk is full */
    DOS_FILE_EXISTS = 80,
    DOS_FAIL_ON_CRITICAL = 83,
    /* A file longer than a 32-bit length counts (2 GiB - 1 bytes): DOS never met one; the
     * number is the one the same table of error numbers later gave it. */
    DOS_FILE_TOO_LARGE = 223
};

/* Critical-error codes handed to the critical-error handler. */
enum {
    DOS_CRIT_WRITE_PROTECTED = 0,
    DOS_CRIT_UNKNOWN_UNIT = 1,
    DOS_CRIT_DRIVE_NOT_READY = 2,
    DOS_CRIT_WRITE_FAULT = 10,
    DOS_CRIT_READ_FAULT = 11,
    DOS_CRIT_GENERAL_FAILURE = 12
};

/* The DOS error number of the last failed call. */
int16_t dos_last_error(void);

/* Binary streams: "r+b" (an existing file, for reading and writing), "rb", "wb" (created or
 * truncated). A read-only file (its owner may not write it) is refused for update with
 * DOS_ACCESS_DENIED, whoever runs the program. A stream buffers what it reads and writes;
 * written bytes reach the file when the buffer is full, at a seek, at close, before a child
 * process runs and when the program ends. A write that fails then fails that call: the
 * write, the seek or the close (or, after a child ran, the stream's next one of them).
 * Every open here (streams, low-level files, creation) opens files and character devices
 * only: a directory, a FIFO or a socket is refused with DOS_ACCESS_DENIED at once, so that
 * no open or read waits for ever. */
typedef struct dos_stream dos_stream;
dos_stream *dos_fopen(const char *path, const char *mode);
/* Seeks to an absolute byte offset; 0 on success. */
int dos_fseek(dos_stream *stream, int32_t offset);
/* Return the number of whole items transferred. */
size_t dos_fread(void *buffer, size_t size, size_t count, dos_stream *stream);
size_t dos_fwrite(const void *buffer, size_t size, size_t count, dos_stream *stream);
/* Non-zero once a read has reached the end of the file. */
int dos_feof(dos_stream *stream);
/* 0, or the DOS error number of a write that failed or of the close itself. */
int dos_fclose(dos_stream *stream);
/* The length of the stream's file in bytes (32-bit), or -1; a file longer than 32 bits
 * count gives -1 with DOS_FILE_TOO_LARGE. */
int32_t dos_stream_length(dos_stream *stream);

/* Low-level files. Return 0 or a DOS error number. Access 0 read, 1 write, 2 both. */
int dos_open(const char *path, int access, int *handle);
int dos_read(int handle, void *buffer, unsigned count, unsigned *transferred);
int dos_close(int handle);
/* The length of an open file in bytes, at most 2 GiB - 1 (a longer file tells that much),
 * or -1. */
int32_t dos_file_length(int handle);

/* Creates a file with read and write permission (truncating an existing one, or failing
 * with DOS_FILE_EXISTS when `only_new` is set and it exists). Returns 0 or an error. */
int dos_create(const char *path, int only_new);
/* Deletes a file; 0 on success, else a DOS error number (DOS_ACCESS_DENIED for a read-only
 * file or a directory). */
int dos_delete(const char *path);
/* Deletes a file as `dos_delete` does, but only one that lies inside `directory`: the
 * file's own entry and, when it is a link, the file it names, links resolved. Anything
 * else fails with DOS_FILE_NOT_FOUND, and DOS_PATH_NOT_FOUND when the directory is
 * missing. */
int dos_delete_inside(const char *path, const char *directory);
/* Non-zero when the name exists (a directory counts). */
int dos_exists(const char *path);
/* Non-zero when a program that followed the path on the host, as far as it exists, would
 * pass through (or end in) a host link that leads out of its drive or nowhere: what it made
 * there would lie off the drive. Names are matched without regard to case. */
int dos_leads_off_drive(const char *dos_path);
/* Non-zero when both names exist and are one file (the same device and inode), however
 * they are spelt: "X.BIN", "x.bin", "C:\X.BIN", "SUB\..\X.BIN", a hard link. */
int dos_same_file(const char *first, const char *second);
/* Sets the attributes of a file (DOS_ATTR_*); on the host only DOS_ATTR_READ_ONLY has a
 * meaning: set, it clears every write bit; clear, it lets the owner write. 0 or an error. */
int dos_set_attributes(const char *path, int attributes);

/* An advisory lock of a whole file against other programs, held on a handle of its own
 * until `dos_unlock_file` or the end of the program (so a program that crashed leaves no
 * stale lock), whatever the program does with the file meanwhile: opening and closing it
 * elsewhere keeps the lock. A missing file is created empty. Returns 0 with the lock in
 * `*lock`, DOS_LOCK_VIOLATION when another program holds it, or another DOS error. */
int dos_lock_file(const char *path, int *lock);
void dos_unlock_file(int lock);

/* File attributes as the directory search uses them. */
enum {
    DOS_ATTR_READ_ONLY = 0x01,
    DOS_ATTR_HIDDEN = 0x02,
    DOS_ATTR_SYSTEM = 0x04,
    DOS_ATTR_DIRECTORY = 0x10,
    DOS_ATTR_ARCHIVE = 0x20
};

/* One directory search: `name` holds the match in upper-case 8.3 form, `attributes` its
 * attributes and `size` its length. The rest is the search itself, kept in the record as DOS
 * keeps it in its own, so a search holds nothing else and may simply be dropped. Matches
 * come in the byte order of their names. */
enum { DOS_FIND_DIRECTORY_SIZE = 1024 };
struct dos_find {
    char name[13];
    uint8_t attributes;
    uint32_t size;
    uint8_t search_attributes;
    uint8_t search_drive;                    /* the drive searched, 0 for A */
    char search_template[11];                /* name and extension, 8 + 3 positions */
    char directory[DOS_FIND_DIRECTORY_SIZE]; /* the host directory searched */
};
/* Return 0 and fill `record`, or DOS_NO_MORE_FILES (nothing matches, or no further match),
 * DOS_PATH_NOT_FOUND (no such directory), DOS_INVALID_DRIVE.
 * Ordinary and read-only files always match; hidden and system files and directories only
 * when `attributes` holds their bit. A host link that leads out of the drive, or nowhere,
 * is no DOS file and never matches. */
int dos_find_first(const char *pattern, int attributes, struct dos_find *record);
int dos_find_next(struct dos_find *record);
/* Ends a search early: find-next then reports no more files. */
void dos_find_close(struct dos_find *record);

/* The current drive, 1 for A. */
int dos_current_drive(void);
/* The current directory with drive letter and colon ("C:\" or "C:\TC"), at most `size` - 1
 * characters. Returns 0 or a DOS error number. */
int dos_current_directory(char *buffer, int size);

struct dos_disk_space {
    uint32_t available_clusters;
    uint32_t sectors_per_cluster;
    uint32_t bytes_per_sector;
};
/* For a drive number (1 for A, 0 for the current drive): 0 or DOS_INVALID_DRIVE. */
int dos_free_space(int drive, struct dos_disk_space *space);

/* The handler DOS calls on a device fault with the critical-error code; the failing call
 * then fails back to the program with DOS_FAIL_ON_CRITICAL. */
typedef void (*dos_critical_handler)(int code);
void dos_set_critical_handler(dos_critical_handler handler);

/* Runs a command line (at most 123 characters) through the interpreter named by COMSPEC,
 * as `COMSPEC /c LINE` (the line one argument) in the current directory. Returns its exit
 * status, or -1 when COMSPEC is missing or empty, the line is too long or the interpreter
 * cannot be started. */
int dos_run_command(const char *line);
/* Runs a command line as `dos_run_command` does, but with its standard output read line by
 * line: `take` gets each line without its line feed. The command gets no terminal and no
 * standard input or error; the screen stays as it is. Returns as `dos_run_command`. */
typedef void (*dos_line_taker)(const char *line, void *context);
int dos_command_lines(const char *line, dos_line_taker take, void *context);
/* Non-zero when the kernel keeps the programs those commands run from writing anywhere but
 * beneath the mapped drives, /dev/null and the terminal (Landlock); 0 on a kernel without
 * it, where they write wherever the host lets them. */
int dos_commands_confined(void);

/* Waits a number of milliseconds. */
void dos_delay(unsigned milliseconds);
/* Ends the program; the front end restores the terminal first, and then the lines of
 * `dos_say_at_exit` go to standard error. */
__attribute__((noreturn)) void dos_exit(int status);

/* Host terms, for what a program tells the user's shell once its screen is gone. */

/* A line for the user's shell: written to standard error, in the order given, when the
 * program ends through `dos_exit`, after the terminal is restored. Control bytes in it (C0,
 * DEL and C1, also C1 in UTF-8) show as "?". */
void dos_say_at_exit(const char *line);
/* The host path of a DOS path ("C:\TC" is "/home/u/dos/TC"), components that do not exist
 * yet named as they would be made. 0, or a DOS error number: DOS_INVALID_DRIVE for a drive
 * that maps nowhere, DOS_PATH_NOT_FOUND also when the path does not fit `size`. */
int dos_host_path(const char *dos_path, char *buffer, size_t size);
/* For a drive letter that maps nowhere: 1 and, in `buffer` (cut to `size`), a sentence that
 * names the setting that maps drives, the map in use and an example with the letter in it.
 * 0 and nothing written for a drive that is mapped. */
int dos_drive_hint(char letter, char *buffer, size_t size);

/* Whether the command interpreter finds a program of this name on PATH, as it looks: the
 * name as it is, then in lower case. 1 and its host path in `buffer` (cut to `size`), or 0
 * and, in `buffer`, the PATH it searched; 0 and nothing written for a null name or buffer. */
int dos_program_on_path(const char *name, char *buffer, size_t size);

/* The user's own file argument, as typed at the shell: an existing host file named by an
 * absolute path, or a relative one with a "/" in it, is that host file wherever it lies, and
 * the DOS path returned reaches it: through the drive that holds it, else through the last
 * free drive letter, which is mapped to the file's directory. Anything else is a DOS path and
 * comes back as it is. The result lives until the program ends. For arguments of the user
 * only: command lines that come from scripts keep to the drives. */
char *dos_user_file(const char *argument);

/* Files that must not outlive the program: removed when a signal ends it (see
 * abort_cleanup.h). Up to 16 files at a time. */
void dos_remove_on_abort(const char *path);
void dos_forget_on_abort(const char *path);

/* The heap. Returns 0 when the request fails. */
void *dos_alloc(size_t size);
void dos_free(void *block);

#ifdef __cplusplus
}
#endif

#endif
