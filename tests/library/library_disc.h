#pragma once
// The machine for the library and lyrics tests: the player panels' machine
// (a scratch folder, graphics mode, the main window's root plate) with a
// disc of chosen track lengths in the drive and the disc model built.
#include <vector>

#include "player/panel_machine.h"

inline constexpr int kFramesPerSecond = 75;

// A track length in minutes and seconds (and frames, dropped by the key).
struct Length {
    int minutes;
    int seconds;
    int frames = 0;
    int32_t sectors() const { return (minutes * 60 + seconds) * kFramesPerSecond + frames; }
};

class LibraryDisc : public PanelMachine {
protected:
    void insert(const std::vector<Length>& lengths) {
        std::vector<TestTrack> tracks;
        for (const Length& length : lengths) tracks.push_back(TestTrack{length.sectors()});
        boot(tracks);
    }
};
