// The short delay: calibrated against the BIOS tick, a thirty-second of it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>

#include "base/kwait.h"
#include "pc/clock.h"
#include "pc/clock_testing.h"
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

// On the real clock the reads of the tick counter run the machine's clock
// ahead of the host's and sleep the lead off: the delay keeps its length in
// the host's time, and the process sleeps through it instead of spinning.
// A calibration that another process's load stretched measures too few
// reads (as a busy loop's would): such a run is measured again.
TEST(KWait, OnTheRealClockTheDelayKeepsItsLengthAndSleeps) {
    machine_boot_for_tests();
    clock_init(ClockMode::real);
    const auto us = [](auto d) { return double(std::chrono::duration_cast<std::chrono::microseconds>(d).count()); };
    double calibration_us = 0, delays_us = 0;
    long slept = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        rusage before{};
        getrusage(RUSAGE_THREAD, &before);
        const auto host_start = std::chrono::steady_clock::now();
        k_wait(0);
        const auto calibrated = std::chrono::steady_clock::now();
        for (int i = 0; i < 32; ++i) k_wait(1);
        const auto waited = std::chrono::steady_clock::now();
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        calibration_us = us(calibrated - host_start);
        delays_us = us(waited - calibrated);
        slept = after.ru_nvcsw - before.ru_nvcsw;
        if (delays_us >= 0.8 * kTickUs && delays_us <= 1.5 * kTickUs) break;
    }
    EXPECT_GE(calibration_us, 0.9 * kTickUs) << "the calibration waits a whole tick";
    EXPECT_GE(delays_us, 0.8 * kTickUs) << "32 delays last about a tick";
    EXPECT_LE(delays_us, 1.5 * kTickUs) << "32 delays last about a tick";
    EXPECT_GT(slept, 0) << "the waits slept";
}

namespace {
int sleeps_seen = 0;
void count_sleep() { ++sleeps_seen; }
}  // namespace

// A fade takes no input: whatever a program serves at the delay's sleeps
// (a request to close) is served within it.
TEST(KWait, OnTheRealClockTheDelaysSleepsServeTheProgramsHook) {
    machine_boot_for_tests();
    clock_init(ClockMode::real);
    clock_on_tick_read_sleep(count_sleep);
    k_wait(0);
    sleeps_seen = 0;
    for (int i = 0; i < 8; ++i) k_wait(1);
    clock_on_tick_read_sleep(nullptr);
    EXPECT_GE(sleeps_seen, 4) << "eight delays of 1.7 ms sleep off a lead of 2 ms";
}
