// The short delay: calibrated against the BIOS tick, a thirty-second of it.
#include <gtest/gtest.h>

#include "base/kwait.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

// One tick of the BIOS timer in microseconds, and the virtual clock's cost
// of one read of the tick counter.
constexpr double kTickUs = 1e6 / kBiosTicksPerSecond;
constexpr double kReadUs = 1.0;

uint64_t duration_of(int mode) {
    const uint64_t start = clock_now_us();
    k_wait(mode);
    return clock_now_us() - start;
}

}  // namespace

TEST(KWait, BeforeCalibrationTheDelayReturnsAtOnce) {
    machine_boot_for_tests();
    EXPECT_EQ(duration_of(1), 0u);
    EXPECT_EQ(duration_of(7), 0u);
}

TEST(KWait, CalibrationTakesOneToTwoTicksAndTheDelayAThirtySecondOfOne) {
    machine_boot_for_tests();
    const uint64_t calibration = duration_of(0);
    EXPECT_GE(calibration, static_cast<uint64_t>(kTickUs));
    EXPECT_LE(calibration, static_cast<uint64_t>(2 * kTickUs) + 2);
    const double reads_per_tick = kTickUs / kReadUs;
    const auto expected = static_cast<uint64_t>(reads_per_tick / 32);
    const uint64_t delay = duration_of(1);
    EXPECT_NEAR(static_cast<double>(delay), static_cast<double>(expected), 2.0);
    EXPECT_EQ(duration_of(1), delay) << "every delay lasts the same";
}

TEST(KWait, CalibratingAgainMeasuresAgain) {
    machine_boot_for_tests();
    k_wait(0);
    const uint64_t first = duration_of(1);
    k_wait(0);
    EXPECT_NEAR(static_cast<double>(duration_of(1)), static_cast<double>(first), 2.0);
}
