/* The two flags a user tries first on a program: "--help" and "--version". They are
 * answered on standard output before the program touches the terminal or a file, so that
 * asking a program what it is changes nothing. */
#ifndef PLATFORM_DOS_PROGRAM_FLAGS_H
#define PLATFORM_DOS_PROGRAM_FLAGS_H

#ifdef __cplusplus
extern "C" {
#endif

/* When the first argument is "--help" or "--version", writes `usage` or the line
 * "NAME (textwin) VERSION" to standard output and returns the exit status: 0, or 1 when
 * standard output cannot take the text (standard error then says why). Returns -1 for any
 * other command line, which is the program's own, and, writing nothing, when `argv`, its
 * first argument, `name` or `usage` is null. */
int answer_program_flags(int argc, char **argv, const char *name, const char *usage);

#ifdef __cplusplus
}
#endif

#endif
