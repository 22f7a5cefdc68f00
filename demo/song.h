#pragma once
// A piece of the demo album as a composer sets it down: a key, a tempo, a
// chord per bar and the instruments; composing it gives the notes, and the
// times at which the melody's phrases begin (where the lyrics are stamped).
#include <cstdint>
#include <vector>

#include "voices.h"

enum class Mode { major, minor, dorian };

struct Song {
    int tonic;          // MIDI note of the key's first degree
    Mode mode;
    double bpm;         // quarter notes a minute; bars are of four
    std::vector<int> chords;  // scale degree (1-7) of each bar's chord, cycled
    int intro_bars;     // accompaniment alone before the melody
    int phrases;        // melody phrases of two bars each
    int outro_bars;     // accompaniment after the melody, then the last chord rings
    Voice lead;
    Voice comping;      // arpeggios or chords
    bool arpeggio;      // the comping voice plays broken chords, else held chords
    Voice low;          // the bass line
    const char* kick;   // drum patterns: 16 steps a bar, 'x' strikes
    const char* snare;
    const char* hat;
    uint32_t seed;      // picks the melody
};

struct NoteEvent {
    double start;    // seconds into the track
    double length;   // held seconds
    Voice voice;
    double hz;
    double gain;
    double pan;      // -1 left to 1 right
};

struct Composition {
    std::vector<NoteEvent> notes;
    std::vector<double> phrase_starts;  // seconds into the track, one per melody phrase
    double melody_end;                  // seconds: the end of the last phrase's last note
    double seconds;                     // the whole piece with the last chord's ring
};

Composition compose(const Song& song);
