// Composing: the bass walks the chord roots, the comping voice breaks or
// holds the chords, drums follow their patterns, and the melody is made of
// two-bar phrases in the form A B A' C..., each phrase a rhythm from a small
// book of rhythms, its notes stepping through the scale and landing on chord
// tones on strong beats.
#include "song.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kStepsPerBar = 16;
constexpr int kBeatsPerBar = 4;
constexpr double kRingSeconds = 2.5;  // the last chord's ring after the outro

const std::array<int, 7>& scale_of(Mode mode) {
    static const std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
    static const std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
    static const std::array<int, 7> kDorian{0, 2, 3, 5, 7, 9, 10};
    return mode == Mode::major ? kMajor : mode == Mode::minor ? kMinor : kDorian;
}

// Scale step `step` (0 = tonic, may be negative or beyond 6) as a MIDI note.
int pitch_of(const Song& song, int step) {
    const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
    return song.tonic + 12 * octave + scale_of(song.mode)[size_t(step - 7 * octave)];
}

// Two-bar rhythms in eighth notes; each ends on a long note.
const std::vector<std::vector<int>> kRhythms = {
    {2, 2, 2, 2, 4, 4},
    {1, 1, 2, 2, 2, 4, 4},
    {3, 1, 2, 2, 2, 2, 4},
    {2, 1, 1, 2, 2, 2, 6},
    {2, 2, 1, 1, 2, 4, 4},
};

class Chooser {
public:
    explicit Chooser(uint32_t seed) : state_(seed | 1u) {}
    int below(int n) {
        state_ = state_ * 1103515245u + 12345u;
        return int((state_ >> 16) % uint32_t(n));
    }

private:
    uint32_t state_;
};

struct Phrase {
    std::vector<int> eighths;
    std::vector<int> steps;  // scale steps above the tonic, one per note
};

bool is_chord_tone(int step, int chord_root) {
    const int from_root = ((step - chord_root) % 7 + 7) % 7;
    return from_root == 0 || from_root == 2 || from_root == 4;
}

// A phrase over the chords of its two bars; `cadence` ends it on the tonic.
Phrase make_phrase(Chooser& chooser, const Song& song, int first_bar, bool cadence) {
    Phrase phrase;
    phrase.eighths = kRhythms[size_t(chooser.below(int(kRhythms.size())))];
    int step = 2 + chooser.below(5);  // starts in the middle of the voice
    int at = 0;
    for (size_t i = 0; i < phrase.eighths.size(); ++i) {
        const int bar = first_bar + at / 8;
        const int root = song.chords[size_t(bar) % song.chords.size()] - 1;
        const bool last = i + 1 == phrase.eighths.size();
        if (i > 0) step += chooser.below(5) - 2;
        step = std::clamp(step, 0, 9);
        // Strong beats and the long last note sit on the chord.
        if (at % 4 == 0 || last) {
            const int towards_middle = step > 4 ? -1 : 1;
            while (!is_chord_tone(step, root)) step += towards_middle;
        }
        if (last && cadence) step = step > 3 ? 7 : 0;
        phrase.steps.push_back(step);
        at += phrase.eighths[i];
    }
    return phrase;
}

// A' of a phrase: the same rhythm, its notes moved by a step, the end kept.
Phrase varied(Phrase phrase) {
    for (size_t i = 0; i + 1 < phrase.steps.size(); ++i) phrase.steps[i] += i % 2 ? 1 : 0;
    return phrase;
}

class Writer {
public:
    explicit Writer(const Song& song) : song_(song), beat_(60.0 / song.bpm) {}
    double bar_start(int bar) const { return bar * kBeatsPerBar * beat_; }
    double eighth() const { return beat_ / 2; }
    double step_seconds() const { return beat_ / 4; }

    void add(double start, double length, Voice voice, int midi, double gain, double pan) {
        notes.push_back({start, length, voice, note_hz(midi), gain, pan});
    }

    void accompany(int bar, bool last) {
        const int root = song_.chords[size_t(bar) % song_.chords.size()] - 1;
        const double start = bar_start(bar);
        const double bar_seconds = kBeatsPerBar * beat_;
        const double hold = last ? bar_seconds + kRingSeconds : bar_seconds;
        // Bass: the root on beats 1 and 3, the fifth leading on beat 4.
        add(start, last ? hold : 1.8 * beat_, song_.low, pitch_of(song_, root) - 24, 0.55, 0.0);
        if (!last) {
            add(start + 2 * beat_, 0.9 * beat_, song_.low, pitch_of(song_, root) - 24, 0.5, 0.0);
            add(start + 3 * beat_, 0.9 * beat_, song_.low, pitch_of(song_, root + 4) - 24, 0.45, 0.0);
        }
        const int tones[3] = {root, root + 2, root + 4};
        if (song_.arpeggio && !last) {
            for (int i = 0; i < 8; ++i) {
                const int tone = tones[size_t(i % 4 == 3 ? 1 : i % 3)] + (i >= 4 ? 7 : 0);
                add(start + i * eighth(), eighth() * 1.5, song_.comping, pitch_of(song_, tone) - 12, 0.22,
                    i % 2 ? 0.45 : -0.45);
            }
        } else {
            for (int k = 0; k < 3; ++k) {
                add(start, hold * 0.95, song_.comping, pitch_of(song_, tones[k]) - 12, 0.14, (k - 1) * 0.5);
            }
        }
        if (last) {
            add(start, 0.1, Voice::kick, 36, 0.8, 0.0);
            return;
        }
        drums(start);
    }

    void drums(double start) {
        struct Lane {
            const char* pattern;
            Voice voice;
            double gain, pan;
        };
        const Lane lanes[] = {{song_.kick, Voice::kick, 0.8, 0.0},
                              {song_.snare, Voice::snare, 0.35, 0.1},
                              {song_.hat, Voice::hat, 0.18, -0.3}};
        for (const Lane& lane : lanes) {
            const size_t n = std::strlen(lane.pattern);
            for (size_t s = 0; s < n && s < kStepsPerBar; ++s) {
                if (lane.pattern[s] == 'x') add(start + double(s) * step_seconds(), 0.1, lane.voice, 45, lane.gain, lane.pan);
                if (lane.pattern[s] == 't') add(start + double(s) * step_seconds(), 0.1, Voice::tom, 45, lane.gain * 1.6, 0.4);
            }
        }
    }

    // Returns the end of the phrase's last note.
    double sing(const Phrase& phrase, int first_bar) {
        double at = bar_start(first_bar);
        for (size_t i = 0; i < phrase.steps.size(); ++i) {
            const double length = phrase.eighths[i] * eighth();
            add(at, length * 0.92, song_.lead, pitch_of(song_, phrase.steps[i]) + 12, 0.42, 0.15);
            at += length;
        }
        return at;
    }

    std::vector<NoteEvent> notes;

private:
    const Song& song_;
    double beat_;
};

}  // namespace

Composition compose(const Song& song) {
    Writer writer(song);
    Chooser chooser(song.seed);
    Composition piece;
    const int bars = song.intro_bars + 2 * song.phrases + song.outro_bars;
    for (int bar = 0; bar <= bars; ++bar) writer.accompany(bar, bar == bars);
    // A B A' C A B ...: the first phrase comes back varied every fourth.
    std::vector<Phrase> phrases;
    for (int p = 0; p < song.phrases; ++p) {
        const int first_bar = song.intro_bars + 2 * p;
        const bool cadence = p % 2 == 1 || p + 1 == song.phrases;
        if (p % 4 == 2) phrases.push_back(varied(phrases[0]));
        else if (p % 4 == 0 && p > 0) phrases.push_back(phrases[1]);
        else phrases.push_back(make_phrase(chooser, song, first_bar, cadence));
        piece.phrase_starts.push_back(writer.bar_start(first_bar));
        piece.melody_end = writer.sing(phrases.back(), first_bar);
    }
    piece.notes = std::move(writer.notes);
    piece.seconds = writer.bar_start(bars) + kRingSeconds + 1.0;
    return piece;
}
