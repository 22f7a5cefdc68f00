#pragma once
// The notes of a piece mixed to CD audio: 44.1 kHz, 16-bit little-endian
// stereo, left sample first, exactly `sectors` sectors of 2352 bytes.
#include <cstdint>
#include <string>

#include "media/disc_source.h"
#include "song.h"

std::string mix_to_cdda(const Composition& piece, int64_t sectors);

// Whole sectors that hold `seconds` of audio.
int64_t sectors_for(double seconds);
