#include "base/kwait.h"
#include "base/kwait_testing.h"

#include <cstdint>

#include "pc/clock.h"

namespace {

// Reads of the tick counter that fit into one tick; 0 until calibrated, so an
// uncalibrated delay returns at once.
int32_t reads_per_tick = 0;
bool calibration_skipped = false;

void calibrate() {
    reads_per_tick = 0;
    if (calibration_skipped) return;
    // Start at the edge of a tick, then count the reads of the next one.
    const long start = rawclock();
    long edge = start;
    while (edge == start) edge = rawclock();
    while (rawclock() == edge) ++reads_per_tick;
}

void short_delay() {
    for (int32_t i = 0; i < reads_per_tick / 32; ++i) rawclock();
}

}  // namespace

bool k_wait_calibrated() { return reads_per_tick > 0; }

void k_wait(int mode) {
    if (mode == 0) calibrate();
    else if (mode == 1) short_delay();
}

void k_wait_skip_calibration() {
    calibration_skipped = true;
    reads_per_tick = 0;
}
