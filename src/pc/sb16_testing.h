#pragma once
// What tests hear of the card's DSP output.
#include <cstdint>

#include "pc/sb16.h"

// The card's output: `count` unsigned 8-bit mono samples that the DSP plays
// from `start_us` on, one every `period_us` (silence is 128).
using Sb16OutputSink = void (*)(uint64_t start_us, uint32_t period_us, const uint8_t* samples,
                                int count);
void sb16_set_output_sink(Sb16OutputSink sink);
