"""Measures a WAV file the speaker wrote: its samples and the frequency of a tone in them."""

import struct
import wave


def samples_of(path):
    """The samples of a mono, 16-bit, 44100 Hz file, as the speaker writes them."""
    with wave.open(path) as wav:
        assert (wav.getnchannels(), wav.getsampwidth(), wav.getframerate()) == (1, 2, 44100)
        frames = wav.readframes(wav.getnframes())
    return struct.unpack(f"<{len(frames) // 2}h", frames)


def frequency(samples):
    """The frequency from the zero crossings: half a period from one to the next."""
    crossings = [i for i in range(1, len(samples)) if (samples[i - 1] < 0) != (samples[i] < 0)]
    return (len(crossings) - 1) / 2 / ((crossings[-1] - crossings[0]) / 44100)
