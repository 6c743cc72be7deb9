/* The PC speaker, as the timer's channel 2 drives it: a tone of a whole number of hertz
 * until it is switched off. Which device really sounds (the console's speaker, the sound
 * card, a WAV file or nothing) is chosen by the setting TEXTWIN_SOUND when the speaker is
 * first used; the tests' headless PC records every change with the time of its clock. */
#ifndef PLATFORM_PC_SPEAKER_H
#define PLATFORM_PC_SPEAKER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts a tone of `hertz`, replacing the one that sounds. 18 Hz or less is below what the
 * timer's divisor can make and leaves the speaker as it was. */
void speaker_tone(uint16_t hertz);
/* Switches the speaker off. */
void speaker_off(void);

/* What really sounds, in words ("the WAV file /tmp/a.wav", "the ALSA device default",
 * "off"), or why the setting could not be followed. Asking chooses the device, as the
 * first tone does. */
const char *speaker_in_use(void);

#ifdef __cplusplus
}
#endif

#endif
