#pragma once
// Tests choose the clock themselves instead of reading VELCORA_CLOCK.
#include "pc/clock.h"

enum class ClockMode { real, simulated };

// Starts the clock at 0 in the given mode.
void clock_init(ClockMode mode);
