#pragma once
// The demo album's instruments: each renders one note, mono, at 44.1 kHz,
// into a buffer that holds the note and its release. Every voice is our own
// small synthesis: FM keys and bells, additive organ and pad, plucked
// strings (Karplus-Strong), and drums from noise and pitch sweeps.
#include <cstdint>
#include <vector>

#include "media/disc_source.h"  // the CD audio format

enum class Voice {
    fm_keys,      // electric piano: a decaying FM bell over a sine body
    bell,         // inharmonic FM bell with a long ring
    brass,        // FM whose brightness follows its swell
    flute,        // a few soft harmonics with a delayed vibrato
    square_lead,  // odd harmonics, two detuned copies
    pad,          // detuned additive saws, slow to come and go
    pluck,        // a plucked string
    bass,         // a round bass with a little bite
    kick,
    snare,
    hat,
    tom,
};

// One note of `seconds` held length at `hz`; the result runs on past the
// length by the voice's own release. `seed` makes the noise of plucks and
// drums differ from note to note yet repeat from run to run.
std::vector<float> render_note(Voice voice, double hz, double seconds, uint32_t seed);

// The frequency of a MIDI note number (69 = A 440 Hz).
double note_hz(int midi);
