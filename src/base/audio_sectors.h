#pragma once
// CD audio as sectors: what a disc's audio is made of, and what the host's
// speakers play. A disc (media/disc_source.h) is one; the host reads one
// without knowing where its sectors come from.
#include <cstdint>

// One CD sector of audio: 1/75 s of 44.1 kHz 16-bit stereo.
constexpr int kFramesPerSector = 588;
constexpr int kSectorBytes = 2352;
constexpr int kSampleRate = 44100;
constexpr int kSectorsPerSecond = 75;

class AudioSectors {
public:
    virtual ~AudioSectors() = default;
    // Fills `sectors` sectors from HSG address `first` with interleaved
    // stereo samples. Data sectors, gaps and anything that cannot be read
    // come out as silence, as a drive's audio output mutes them. Safe to
    // call from any thread.
    virtual void read_audio(int32_t first, int sectors, int16_t* stereo) = 0;
};
