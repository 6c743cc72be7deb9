/* Sound and music on the PC speaker: notes and rests, broken chords of four tones, and
 * music files that play until their end or a key.
 *
 * Pitches are equal-tempered (2^(1/12) a semitone); durations come from `tempo`, the
 * length in milliseconds of the basic note, in 16-bit arithmetic:
 *
 *     note length  1      2      4      8        16       32       64
 *     duration     4*t    2*t    t      t/2      t/4      t/8      t/16
 *     chord length 1      2      4      8
 *     duration     t      t/2    t/4    t/8
 *
 * Other lengths last 0 ms. The 16-bit duration is waited as the PC waits its unsigned
 * 16-bit count of milliseconds, so 4 * 10000 wraps to -25536 and still lasts 40000 ms.
 * Every note and chord leaves the speaker off.
 *
 * A music file holds a 16-bit tempo, then events of 9 bytes up to its end, all numbers
 * 16-bit little-endian and signed: a kind (0 a note, else a chord) and a body, for a note
 * its octave (0 for a rest), semitone, length and one unused byte, for a chord its root
 * note, length and a 3-byte type string ended by a zero byte. */
#ifndef UTILITIES_SOUND_H
#define UTILITIES_SOUND_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The basic note length in milliseconds; 0 until `set_tempo` (every duration is then 0). */
extern int16_t tempo;

/* Stores `t` in `tempo` and returns it. */
int16_t set_tempo(int16_t t);

/* Sounds floor(55 * 2^(octave - 1) * 2^((semitone - 1) / 12)) Hz for the note length (octave 1,
 * semitone 1 is A at 55 Hz; semitones 1 to 12 run A to G sharp); octave 0 is a rest. A
 * frequency above 65535 Hz is not started: the note is silent. Returns 0. */
int16_t play_note(int16_t octave, int16_t semitone, int16_t length);

/* A broken chord of four tones without pauses, each for the chord length: the root
 * 110 * 2^((root - 1) / 12) Hz (root 1 is A at 110 Hz), then the root times the second and
 * the third factor of `type`, then four times the root; each frequency in single precision,
 * rounded down:
 *
 *     type    "M"    "m"        "7"         "M7"       "m7"
 *     second  3.0    3.0        3.0 / s^2   3.0 / s    3.0 / s^2      (s = 2^(1/12))
 *     third   2.5    2.5 / s    2.5         2.5        2.5 / s
 *
 * The type is told by its first two bytes. Any other type sounds the root and four times the
 * root only (a null type is one of them). A tone above 65535 Hz is silent. Returns 0. */
int16_t play_chord(int16_t root, int16_t length, const char *type);

/* Plays the music file `name` (opened for reading and writing, so a read-only file is
 * refused) with `piece_tempo`, or with the file's own tempo when that is 0, which then stays
 * in force. Returns 0 at the end of the file (also when it ends inside an event's kind);
 * the key code of a key pressed meanwhile, read after the event it came in and so taken from
 * the keyboard queue; or `last_error` when the file cannot be opened, lacks its tempo or
 * ends inside an event's body (-1 then, after the whole events before it were played). A
 * null name names no file: DOS_PATH_NOT_FOUND (3), nothing played. */
int16_t play_music_file(int16_t piece_tempo, const char *name);

#ifdef __cplusplus
}
#endif

#endif
