// Sound and music: notes, chords and music files on the PC speaker.
#include "utilities/sound.h"

#include "platform/dos/dos.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/speaker.h"
#include "windows/window_core.h"

#include <array>
#include <cmath>
#include <cstddef>

int16_t tempo = 0;

namespace {

// A length value and its duration: tempo times `times`, divided by `divided_by`, each step
// in 16 bits.
struct length_rule {
    int16_t length;
    int16_t times;
    int16_t divided_by;
};

constexpr std::array<length_rule, 7> note_lengths{{
    {1, 4, 1},
    {2, 2, 1},
    {4, 1, 1},
    {8, 1, 2},
    {16, 1, 4},
    {32, 1, 8},
    {64, 1, 16},
}};

constexpr std::array<length_rule, 4> chord_lengths{{
    {1, 1, 1},
    {2, 1, 2},
    {4, 1, 4},
    {8, 1, 8},
}};

template <size_t n> int16_t duration_of(const std::array<length_rule, n> &rules, int16_t length) {
    for (const length_rule &rule : rules) {
        if (rule.length == length) {
            const auto product = static_cast<int16_t>(tempo * rule.times);
            return static_cast<int16_t>(product / rule.divided_by);
        }
    }
    return 0;
}

// The PC's wait takes its count of milliseconds as an unsigned 16-bit number.
void wait_for(int16_t duration) {
    dos_delay(static_cast<uint16_t>(duration));
}

double semitone_ratio() {
    return std::pow(2.0, 1.0 / 12.0);
}

// Starts a tone of `hertz` rounded down; one the speaker's 16 bits cannot hold is not
// started, and the speaker is silent instead.
void start_tone(double hertz) {
    const double whole = std::floor(hertz);
    if (whole >= 0 && whole <= UINT16_MAX) {
        speaker_tone(static_cast<uint16_t>(whole));
    } else {
        speaker_off();
    }
}

// The second and third tone of a chord type, as factors of the root.
struct chord_type {
    char name[2]; // a one-letter type ends with its zero byte
    float second;
    float third;
};

const chord_type *find_chord_type(const char *type) {
    const double s = semitone_ratio();
    static const std::array<chord_type, 5> types{{
        {{'M', 0}, 3.0f, 2.5f},
        {{'m', 0}, 3.0f, static_cast<float>(2.5 / s)},
        {{'7', 0}, static_cast<float>(3.0 / (s * s)), 2.5f},
        {{'M', '7'}, static_cast<float>(3.0 / s), 2.5f},
        {{'m', '7'}, static_cast<float>(3.0 / (s * s)), static_cast<float>(2.5 / s)},
    }};
    if (!type || type[0] == 0) {
        return nullptr;
    }
    for (const chord_type &known : types) {
        if (known.name[0] == type[0] && known.name[1] == type[1]) {
            return &known;
        }
    }
    return nullptr;
}

// A tone of the chord: the root times `factor`, the product in single precision.
void chord_tone(float root_hertz, float factor, int16_t duration) {
    start_tone(static_cast<float>(root_hertz * factor));
    wait_for(duration);
}

int16_t little_endian(const uint8_t *bytes) {
    return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
}

enum { note_event = 0, kind_size = 2, body_size = 7 };

void play_event(int16_t kind, const uint8_t *body) {
    if (kind == note_event) {
        play_note(little_endian(body), little_endian(body + 2), little_endian(body + 4));
        return;
    }
    const char type[] = {static_cast<char>(body[4]), static_cast<char>(body[5]),
                         static_cast<char>(body[6]), 0};
    play_chord(little_endian(body), little_endian(body + 2), type);
}

} // namespace

extern "C" {

int16_t set_tempo(int16_t t) {
    tempo = t;
    return tempo;
}

int16_t play_note(int16_t octave, int16_t semitone, int16_t length) {
    if (octave == 0) {
        speaker_off();
    } else {
        start_tone(55.0 * std::pow(2.0, octave - 1) * std::pow(semitone_ratio(), semitone - 1));
    }
    wait_for(duration_of(note_lengths, length));
    speaker_off();
    return 0;
}

int16_t play_chord(int16_t root, int16_t length, const char *type) {
    const auto root_hertz = static_cast<float>(110.0 * std::pow(semitone_ratio(), root - 1));
    const int16_t duration = duration_of(chord_lengths, length);
    chord_tone(root_hertz, 1.0f, duration);
    // An unknown type has no second and third tone; none of an undefined pitch sounds.
    if (const chord_type *known = find_chord_type(type)) {
        chord_tone(root_hertz, known->second, duration);
        chord_tone(root_hertz, known->third, duration);
    }
    chord_tone(root_hertz, 4.0f, duration);
    speaker_off();
    return 0;
}

int16_t play_music_file(int16_t piece_tempo, const char *name) {
    last_error = 0;
    dos_stream *file = dos_fopen(name, "r+b");
    if (!file) {
        check_stream(nullptr);
        return last_error;
    }
    uint8_t header[2];
    if (dos_fread(header, sizeof header, 1, file) != 1) {
        check_stream(file);
        dos_fclose(file);
        return last_error;
    }
    set_tempo(piece_tempo != 0 ? piece_tempo : little_endian(header));
    for (;;) {
        uint8_t kind[kind_size];
        if (dos_fread(kind, sizeof kind, 1, file) != 1) {
            // The file may end where an event's kind begins or inside it: the piece is over.
            const bool at_end = check_stream(file) != 0;
            dos_fclose(file);
            return at_end ? 0 : last_error;
        }
        uint8_t body[body_size];
        if (dos_fread(body, sizeof body, 1, file) != 1) {
            check_stream(file);
            dos_fclose(file);
            return last_error;
        }
        play_event(little_endian(kind), body);
        if (kb_key_waiting()) {
            dos_fclose(file);
            return static_cast<int16_t>(kb_read_key());
        }
    }
}

} // extern "C"
