/* The screen snapshot: one copy of the whole screen and of the window parameters, kept in
 * memory (`screen_save` and `snapshot_pair`). */
#ifndef WINDOWS_SCREEN_SNAPSHOTS_H
#define WINDOWS_SCREEN_SNAPSHOTS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Both do nothing before `init_window` (and after `end_window`). */

/* Takes the snapshot, replacing the one before. */
void save_screen(void);
/* Puts the snapshot's screen and window parameters back; the console's text window,
 * attribute and cursor stay as they are. */
void restore_screen(void);

#ifdef __cplusplus
}
#endif

#endif
