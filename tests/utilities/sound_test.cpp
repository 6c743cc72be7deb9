// Notes, chords and music files on the headless PC, whose speaker records every change
// with the virtual clock's time.
#include "utilities/sound.h"

#include "platform/headless/headless.h"
#include "platform/pc/key_names.h"
#include "platform/pc/keyboard.h"
#include "tests/support/scratch_drive.h"
#include "windows/window_core.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::headless::tone_change;
using tones = std::vector<tone_change>;

class sound_test : public scratch_drive_test {
  protected:
    void SetUp() override {
        scratch_drive_test::SetUp();
        set_tempo(0);
    }
    static const tones &recorded() { return platform::headless::tones(); }
    static uint64_t now() { return platform::headless::clock_ms(); }
};

// One tone from `at` for `length` ms, then the speaker off.
void add_note(tones &expected, uint64_t at, uint16_t hertz, uint64_t length) {
    expected.push_back({at, hertz});
    expected.push_back({at + length, 0});
}

TEST_F(sound_test, notes_of_octave_four_climb_by_semitones_from_a_440) {
    const uint16_t hertz[] = {440, 466, 493, 523, 554, 587, 622, 659, 698, 739, 783, 830};
    set_tempo(500);
    tones expected;
    for (int16_t semitone = 1; semitone <= 12; ++semitone) {
        EXPECT_EQ(play_note(4, semitone, 4), 0);
        add_note(expected, 500u * static_cast<uint64_t>(semitone - 1), hertz[semitone - 1], 500);
    }
    EXPECT_EQ(recorded(), expected);
}

// Pitches at the edges: the rounding is down in double precision, a pitch above 16 bits is
// silence, and 18 Hz or less leaves the speaker as it was (off after every note).
TEST_F(sound_test, pitches_are_rounded_down_and_those_out_of_range_stay_silent) {
    struct row {
        int16_t octave;
        int16_t semitone;
        tones heard;
    };
    const row rows[] = {
        {1, 1, {{0, 55}, {100, 0}}},
        {4, 13, {{0, 880}, {100, 0}}},
        {5, -11, {{0, 439}, {100, 0}}}, // 439.99999999999983 in double precision
        {11, 1, {{0, 56320}, {100, 0}}},
        {11, 4, {{0, 0}, {100, 0}}},    // 66976 Hz does not fit the speaker's 16 bits
        {32767, 1, {{0, 0}, {100, 0}}}, // beyond what a double holds
        {1, -17, {{0, 19}, {100, 0}}},  // 19.44 Hz, the lowest the timer makes
        {1, -18, {{100, 0}}},           // 18.35 Hz
        {1, -30, {{100, 0}}},           // 9 Hz
    };
    set_tempo(100);
    for (const row &r : rows) {
        platform::headless::reset();
        EXPECT_EQ(play_note(r.octave, r.semitone, 4), 0);
        EXPECT_EQ(recorded(), r.heard) << "octave " << r.octave << ", semitone " << r.semitone;
    }
}

TEST_F(sound_test, chords_of_root_one_sound_their_four_tones_without_pauses) {
    struct row {
        const char *type;
        uint16_t hertz[4];
    };
    const row rows[] = {
        {"M", {110, 330, 275, 440}},  {"m", {110, 330, 259, 440}},  {"7", {110, 293, 275, 440}},
        {"M7", {110, 311, 275, 440}}, {"m7", {110, 293, 259, 440}},
    };
    set_tempo(400);
    for (const row &r : rows) {
        platform::headless::reset();
        EXPECT_EQ(play_chord(1, 1, r.type), 0);
        const tones expected{
            {0, r.hertz[0]}, {400, r.hertz[1]}, {800, r.hertz[2]}, {1200, r.hertz[3]}, {1600, 0}};
        EXPECT_EQ(recorded(), expected) << r.type;
    }
}

TEST_F(sound_test, chord_tones_are_figured_in_single_precision_and_told_by_two_bytes) {
    struct row {
        int16_t root;
        const char *type;
        tones heard;
    };
    const row rows[] = {
        // 110 * s^-12 is 54.99999999999997 in double precision, 55 in single.
        {-11, "M", {{0, 55}, {100, 165}, {200, 137}, {300, 220}, {400, 0}}},
        {13, "M7", {{0, 220}, {100, 622}, {200, 550}, {300, 880}, {400, 0}}},
        // The third byte of a one-letter type is not looked at.
        {1, "m\0x", {{0, 110}, {100, 330}, {200, 259}, {300, 440}, {400, 0}}},
        // 6, 20, 17 and 27 Hz: the first and third leave the speaker as it was.
        {-47, "M", {{100, 20}, {300, 27}, {400, 0}}},
        // 33488 Hz, and three tones above 16 bits that are silent.
        {100, "M", {{0, 33488}, {100, 0}, {200, 0}, {300, 0}, {400, 0}}},
        // An unknown type: the root and four times the root only.
        {1, "X", {{0, 110}, {100, 440}, {200, 0}}},
        {1, "7M", {{0, 110}, {100, 440}, {200, 0}}},
        {1, "", {{0, 110}, {100, 440}, {200, 0}}},
        {1, nullptr, {{0, 110}, {100, 440}, {200, 0}}},
    };
    set_tempo(100);
    for (const row &r : rows) {
        platform::headless::reset();
        EXPECT_EQ(play_chord(r.root, 1, r.type), 0);
        EXPECT_EQ(recorded(), r.heard) << "root " << r.root << " " << (r.type ? r.type : "null");
    }
}

// How long each length lasts, by the virtual clock: the whole note for play_note, each of
// the four tones for play_chord.
TEST_F(sound_test, lengths_last_their_share_of_the_tempo_and_others_nothing) {
    struct row {
        int16_t length;
        uint64_t note_ms;
        uint64_t chord_tone_ms;
    };
    const row rows[] = {
        {1, 2000, 500}, {2, 1000, 250}, {4, 500, 125}, {8, 250, 62}, {16, 125, 0}, {32, 62, 0},
        {64, 31, 0},    {0, 0, 0},      {3, 0, 0},     {128, 0, 0},  {-4, 0, 0},
    };
    for (const int16_t t : {int16_t{500}, int16_t{0}}) {
        set_tempo(t);
        for (const row &r : rows) {
            const uint64_t before_note = now();
            play_note(4, 1, r.length);
            const uint64_t before_chord = now();
            play_chord(1, r.length, "M");
            const uint64_t scale = t == 0 ? 0 : 1;
            EXPECT_EQ(before_chord - before_note, scale * r.note_ms) << "note length " << r.length;
            EXPECT_EQ(now() - before_chord, scale * 4 * r.chord_tone_ms)
                << "chord length " << r.length;
        }
    }
}

// The products are 16-bit; the PC's wait takes the result as an unsigned 16-bit count.
TEST_F(sound_test, a_whole_note_of_a_long_tempo_wraps_in_16_bits) {
    set_tempo(10000);
    play_note(4, 1, 1);
    EXPECT_EQ(now(), 40000u); // 4 * 10000 is -25536 in 16 bits
    set_tempo(20000);
    play_note(4, 1, 1);
    EXPECT_EQ(now(), 40000u + 14464u); // 80000 wraps to 14464
}

TEST_F(sound_test, a_rest_keeps_the_speaker_off_for_its_length) {
    set_tempo(300);
    EXPECT_EQ(play_note(0, 5, 2), 0);
    EXPECT_EQ(recorded(), (tones{{0, 0}, {600, 0}}));
    EXPECT_EQ(now(), 600u);
}

TEST_F(sound_test, set_tempo_returns_what_it_stores) {
    EXPECT_EQ(set_tempo(250), 250);
    EXPECT_EQ(tempo, 250);
    EXPECT_EQ(set_tempo(-3), -3);
    EXPECT_EQ(tempo, -3);
}

// Music files, byte for byte: a tempo, then 9-byte events.
std::string word(int16_t value) {
    return {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
}
std::string note_event(int16_t octave, int16_t semitone, int16_t length) {
    return word(0) + word(octave) + word(semitone) + word(length) + '\x55';
}
std::string chord_event(int16_t root, int16_t length, std::string type) {
    type.resize(3, '\0');
    return word(1) + word(root) + word(length) + type;
}

class music_file_test : public sound_test {
  protected:
    int16_t play(int16_t piece_tempo, const std::string &content) {
        drive_c.write("PIECE.MUS", content);
        return play_music_file(piece_tempo, "C:\\PIECE.MUS");
    }
};

TEST_F(music_file_test, plays_notes_rests_and_chords_at_the_file_s_tempo) {
    const std::string piece = word(200) + note_event(4, 1, 4) + note_event(0, 0, 8) +
                              chord_event(1, 2, "m7") + note_event(5, 1, 2);
    EXPECT_EQ(play(0, piece), 0);
    const tones expected{{0, 440},   {200, 0},   {200, 0}, {300, 0},   {300, 110}, {400, 293},
                         {500, 259}, {600, 440}, {700, 0}, {700, 880}, {1100, 0}};
    EXPECT_EQ(recorded(), expected);
    EXPECT_EQ(tempo, 200); // the file's tempo stays in force
}

TEST_F(music_file_test, a_tempo_argument_overrides_the_file_s) {
    EXPECT_EQ(play(250, word(100) + note_event(4, 1, 4) + chord_event(1, 1, "M")), 0);
    EXPECT_EQ(now(), 250u + 4 * 250u);
    EXPECT_EQ(tempo, 250);
}

TEST_F(music_file_test, ends_where_the_file_ends) {
    struct row {
        const char *name;
        std::string content;
        int16_t result;
        uint64_t played_ms;
    };
    const std::string two_notes = word(100) + note_event(4, 1, 4) + note_event(4, 2, 4);
    const row rows[] = {
        {"the tempo alone", word(100), 0, 0},
        {"before a kind", two_notes, 0, 200},
        {"inside a kind", two_notes + '\0', 0, 200},
        {"inside a note's body", two_notes + note_event(4, 3, 4).substr(0, 8), -1, 200},
        {"inside a chord's body", two_notes + chord_event(1, 1, "M").substr(0, 3), -1, 200},
        {"inside the tempo", std::string(1, '\x64'), -1, 0},
        {"before the tempo", "", -1, 0},
    };
    for (const row &r : rows) {
        platform::headless::reset();
        EXPECT_EQ(play(0, r.content), r.result) << r.name;
        EXPECT_EQ(now(), r.played_ms) << r.name;
        EXPECT_EQ(last_error, r.result == 0 ? -1 : r.result) << r.name;
    }
}

TEST_F(music_file_test, a_key_stops_the_piece_after_the_event_under_way) {
    platform::headless::push_key(0x1e61); // a
    const std::string piece = word(100) + chord_event(1, 1, "M") + note_event(4, 1, 4);
    EXPECT_EQ(play(0, piece), 0x1e61);
    EXPECT_EQ(recorded(), (tones{{0, 110}, {100, 330}, {200, 275}, {300, 440}, {400, 0}}));
    EXPECT_FALSE(kb_key_waiting());
}

// The descriptors the process holds open.
int open_descriptors() {
    int count = 0;
    if (DIR *listing = ::opendir("/proc/self/fd")) {
        while (::readdir(listing)) {
            ++count;
        }
        ::closedir(listing);
    }
    return count;
}

TEST_F(music_file_test, every_way_out_closes_the_file) {
    drive_c.write("LOCKED.MUS", word(100) + note_event(4, 1, 4));
    drive_c.make_read_only("LOCKED.MUS");
    struct row {
        const char *name;
        const char *file;
        std::string content; // written to PIECE.MUS
        uint16_t key;        // pushed before, 0 for none
        int16_t result;
    };
    const std::string piece = word(100) + note_event(4, 1, 4) + note_event(4, 2, 4);
    const row rows[] = {
        {"the end", "PIECE.MUS", piece, 0, 0},
        {"a key", "PIECE.MUS", piece, KB_ESC, KB_ESC},
        {"a cut body", "PIECE.MUS", piece + note_event(4, 3, 4).substr(0, 5), 0, -1},
        {"a cut tempo", "PIECE.MUS", "d", 0, -1},
        {"a file that does not open for update", "LOCKED.MUS", "", 0, 5},
    };
    for (const row &r : rows) {
        drive_c.write("PIECE.MUS", r.content);
        if (r.key != 0) {
            platform::headless::push_key(r.key);
        }
        const int before = open_descriptors();
        EXPECT_EQ(play_music_file(0, r.file), r.result) << r.name;
        EXPECT_EQ(open_descriptors(), before) << r.name;
    }
}

TEST_F(music_file_test, a_file_that_cannot_be_opened_for_update_is_not_played) {
    drive_c.write("LOCKED.MUS", word(100) + note_event(4, 1, 4));
    drive_c.make_read_only("LOCKED.MUS");
    EXPECT_EQ(play_music_file(0, "LOCKED.MUS"), 5);
    EXPECT_EQ(play_music_file(0, "MISSING.MUS"), 2);
    EXPECT_TRUE(recorded().empty());
    EXPECT_EQ(tempo, 0);
}

} // namespace
