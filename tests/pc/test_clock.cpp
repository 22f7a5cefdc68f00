#include "pc/calendar.h"
#include "pc/clock.h"
#include "pc/clock_testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "pc/bios.h"
#include "pc/dpmi.h"

namespace {

TEST(BiosTicks, CountAt18Point2HertzExactly) {
    struct Case {
        uint64_t us;
        uint32_t ticks;
    };
    const Case cases[] = {
        {0, 0},
        {54925, 0},  // the first tick comes 65536 / 1193182 s after power-on
        {54926, 1},
        {1000000, 18},
        {60000000, 1092},
        {3600000000, 65543},
        {20000000000000, 364130249},  // 231 days: past where us * 1193182 fits 64 bits
    };
    for (const Case& c : cases) EXPECT_EQ(bios_ticks_at(c.us), c.ticks) << c.us << " us";
}

TEST(VirtualClock, MovesOnlyWhenTimeIsSpent) {
    clock_init(ClockMode::simulated);
    EXPECT_TRUE(clock_is_virtual());
    EXPECT_EQ(clock_now_us(), 0u);
    EXPECT_EQ(clock_now_us(), 0u);
    clock_sleep_us(250);
    clock_spend_us(750);
    EXPECT_EQ(clock_now_us(), 1000u);
    clock_init(ClockMode::simulated);
    EXPECT_EQ(clock_now_us(), 0u);
}

TEST(VirtualClock, RawclockCostsAMicrosecondAndKeepsTheBiosCounter) {
    clock_init(ClockMode::simulated);
    dpmi_init();
    clock_sleep_us(999999);
    EXPECT_EQ(rawclock(), 18);  // read at 999 999 us: still tick 18 of the first second
    EXPECT_EQ(clock_now_us(), 1000000u);
    EXPECT_EQ(dpmi_peek_dword(kBdaTimerTicks), 18u);

    // A tight loop on the counter sees one tick last 54 925 or 54 926 reads
    // (bounded, so a read that costs nothing fails instead of hanging).
    constexpr int kEnough = 200000;
    long tick = rawclock();
    for (int i = 0; i < kEnough && rawclock() == tick; ++i) {
    }
    int reads = 1;
    while (reads < kEnough && rawclock() == tick + 1) ++reads;
    EXPECT_GE(reads, 54925);
    EXPECT_LE(reads, 54926);
    EXPECT_EQ(dpmi_peek_dword(kBdaTimerTicks), uint32_t(tick + 2));
}

TEST(RealClock, FollowsTheHostAndIgnoresSpentWork) {
    clock_init(ClockMode::real);
    EXPECT_FALSE(clock_is_virtual());
    clock_spend_us(3600000000);
    EXPECT_LT(clock_now_us(), 3600000000u);
    uint64_t before = clock_now_us();
    clock_sleep_us(2000);
    EXPECT_GE(clock_now_us() - before, 2000u);
}

// The real clock may run ahead of the host's by its lead, and no further; the
// next sleep sleeps the lead off, so the host keeps up with the machine.
TEST(RealClock, RunsAheadWithinItsLeadAndTheNextSleepSleepsItOff) {
    using Steady = std::chrono::steady_clock;
    clock_init(ClockMode::real);
    const Steady::time_point host_start = Steady::now();
    const uint64_t start = clock_now_us();
    EXPECT_FALSE(clock_run_ahead_to(start + kClockLeadUs + 50000));
    EXPECT_LT(clock_now_us(), start + 50000);
    ASSERT_TRUE(clock_run_ahead_to(start + kClockLeadUs - 100));
    EXPECT_GE(clock_now_us(), start + kClockLeadUs - 100);
    EXPECT_GT(clock_host_wait_us(clock_now_us()), 0u) << "ahead of the host";
    clock_sleep_us(1900);  // beyond the lead: a sleep
    EXPECT_GE(clock_now_us(), start + kClockLeadUs + 1800);
    const auto host_elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - host_start);
    EXPECT_GE(uint64_t(host_elapsed.count()), kClockLeadUs + 1800);
    EXPECT_EQ(clock_host_wait_us(clock_now_us()), 0u) << "the host has caught up";
}

TEST(ClockSetting, ReadsVelcoraClock) {
    struct Case {
        const char* value;  // nullptr: unset
        bool is_virtual;
        bool complains;
    };
    const Case cases[] = {
        {nullptr, false, false},
        {"real", false, false},
        {"virtual", true, false},
        {"Virtual", false, true},
        {"fast", false, true},
    };
    for (const Case& c : cases) {
        if (c.value == nullptr) {
            unsetenv("VELCORA_CLOCK");
        } else {
            setenv("VELCORA_CLOCK", c.value, 1);
        }
        testing::internal::CaptureStderr();
        clock_init();
        std::string complaint = testing::internal::GetCapturedStderr();
        const char* shown = c.value ? c.value : "(unset)";
        EXPECT_EQ(clock_is_virtual(), c.is_virtual) << shown;
        if (c.complains) {
            EXPECT_NE(complaint.find(std::string("VELCORA_CLOCK=") + c.value), std::string::npos);
            EXPECT_EQ(complaint.find('\n'), complaint.size() - 1) << "one line";
        } else {
            EXPECT_EQ(complaint, "") << shown;
        }
    }
}

}  // namespace

// The clock display changes when the calendar's second does: the moment is
// said ahead, on the machine's clock, whichever clock runs.
TEST(Calendar, SaysWhenItsSecondTurns) {
    clock_init(ClockMode::simulated);
    clock_sleep_us(2'300'000);
    EXPECT_EQ(calendar_next_second_us(), 3'000'000u);
    const std::time_t before = calendar_now();
    clock_sleep_until_us(calendar_next_second_us() - 1);
    EXPECT_EQ(calendar_now(), before);
    clock_sleep_until_us(calendar_next_second_us());
    EXPECT_EQ(calendar_now(), before + 1);

    clock_init(ClockMode::real);
    const std::time_t second = calendar_now();
    const uint64_t turn = calendar_next_second_us();
    EXPECT_LE(turn - clock_now_us(), 1'000'000u);
    clock_sleep_until_us(turn + 1000);
    EXPECT_GE(calendar_now(), second + 1);
}