#pragma once
// What tests hear of the drive's audio, sample for sample.
#include <cstddef>
#include <cstdint>

#include "pc/cd_audio.h"

// The drive's audio line: `frames` interleaved stereo frames from machine
// sample `first`, for times up to the last play or stop (later plays are not
// known yet). Silence where nothing played. Main thread only.
void cd_audio_line(uint64_t first, size_t frames, int16_t* stereo);
