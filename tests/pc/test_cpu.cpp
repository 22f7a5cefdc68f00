#include "pc/cpu.h"
#include "pc/cpu_testing.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>

#include "pc/clock.h"
#include "pc/clock_testing.h"
#include "pc/dpmi.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "pc/pic.h"

void PrintTo(const BusEvent& e, std::ostream* os) {
    static const char* const kinds[] = {"in", "out", "int"};
    *os << kinds[e.kind] << " " << std::hex << e.port << " " << int(e.value);
}

namespace {

// How often the calling thread has given up its processor of its own accord
// (a sleep, a blocking call); a thread that waits for a processor does not
// count here.
long voluntary_switches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// A latch on a few ports that remembers the last byte written to each.
struct Latch {
    uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    uint16_t first = 0;
};

PortDevice latch_device(Latch* latch) {
    return PortDevice{
        [](void* context, uint16_t port) {
            Latch* l = static_cast<Latch*>(context);
            return l->bytes[port - l->first];
        },
        [](void* context, uint16_t port, uint8_t value) {
            Latch* l = static_cast<Latch*>(context);
            l->bytes[port - l->first] = value;
        },
        latch};
}

TEST(CpuPorts, DispatchToTheDecodingDeviceAndFloatElsewhere) {
    machine_boot_for_tests();
    Latch low{{1, 2, 3, 4}, 0x300};
    Latch high{{5, 6, 7, 8}, 0x304};
    cpu_attach_ports(0x300, 4, latch_device(&low));
    cpu_attach_ports(0x304, 4, latch_device(&high));
    outportb(0x301, 0x99);
    outportb(0x307, 0x77);
    EXPECT_EQ(inportb(0x301), 0x99);
    EXPECT_EQ(inportb(0x304), 5);
    EXPECT_EQ(inportb(0x307), 0x77);
    EXPECT_EQ(inportb(0x308), 0xFF);  // nobody decodes it
    EXPECT_EQ(inportb(0x2FF), 0xFF);
    outportb(0x308, 0);               // and a write there goes nowhere
    EXPECT_EQ(low.bytes[1], 0x99);
}

TEST(CpuPorts, ANewerOverlappingDeviceReplacesTheOlder) {
    machine_boot_for_tests();
    Latch old_card{{1, 2, 3, 4}, 0x300};
    Latch new_card{{9, 9, 9, 9}, 0x302};
    cpu_attach_ports(0x300, 4, latch_device(&old_card));
    cpu_attach_ports(0x302, 2, latch_device(&new_card));
    EXPECT_EQ(inportb(0x302), 9);
    EXPECT_EQ(inportb(0x300), 0xFF);  // the old range is gone as a whole
}

TEST(CpuPorts, EachAccessCostsAMicrosecondOnTheVirtualClock) {
    machine_boot_for_tests();
    const uint64_t before = clock_now_us();
    for (int i = 0; i < 250; ++i) inportb(0x3F0);
    for (int i = 0; i < 250; ++i) outportb(0x3F0, 0);
    EXPECT_EQ(clock_now_us() - before, 500u);
}

// A device with one event planned at a time.
struct Alarm {
    uint64_t due = UINT64_MAX;
    int rings = 0;
};

TimedDevice alarm_device(Alarm* alarm) {
    return TimedDevice{
        [](void* context, uint64_t now) {
            Alarm* a = static_cast<Alarm*>(context);
            if (now >= a->due) {
                ++a->rings;
                a->due = UINT64_MAX;
                pic_set_line(3, true);
            }
        },
        [](void* context) { return static_cast<Alarm*>(context)->due; }, alarm};
}

int delivered = 0;
void count_delivery() {
    ++delivered;
    outportb(kPicCommandPort, 0x20);
}

void install_handler(int vector, InterruptHandler handler) {
    int wrapper = 0;
    ASSERT_EQ(dpmi_alloc_wrapper(handler, &wrapper), 0);
    dpmi_set_protected_vector(vector, wrapper);
}

TEST(CpuIdle, SleepsUntilTheNextDeviceEventAndTakesItsInterrupt) {
    machine_boot_for_tests();
    pic_attach();
    install_handler(kPicVectorBase + 3, count_delivery);
    outportb(kPicMaskPort, uint8_t(kPicPowerOnMask & ~0x08));
    Alarm alarm;
    cpu_attach_timed_device(alarm_device(&alarm));
    const uint64_t due = clock_now_us() + 990;
    alarm.due = due;
    cpu_idle();
    EXPECT_GE(clock_now_us(), due);
    EXPECT_LE(clock_now_us(), due + 2);  // the handler's one port access
    EXPECT_EQ(alarm.rings, 1);
    EXPECT_EQ(delivered, 1);
}

// On the real clock a device event due within the clock's lead (a card's
// short transfer) is reached by running ahead, without a host sleep.
TEST(CpuIdle, OnTheRealClockAnEventWithinTheLeadCostsNoSleep) {
    machine_boot_for_tests();
    clock_init(ClockMode::real);
    pic_attach();
    install_handler(kPicVectorBase + 3, count_delivery);
    outportb(kPicMaskPort, uint8_t(kPicPowerOnMask & ~0x08));
    Alarm alarm;
    cpu_attach_timed_device(alarm_device(&alarm));
    const uint64_t due = clock_now_us() + kClockLeadUs - 100;
    alarm.due = due;
    cpu_idle();
    EXPECT_EQ(delivered, 1);
    EXPECT_GE(clock_now_us(), due);
    EXPECT_GT(clock_host_wait_us(clock_now_us()), 0u) << "the machine is ahead: the host did not sleep";
}

// Passes that one host wait covered run at once, each with a short device
// wait: halts run ahead through all of them, up to kHaltLeadUs, while a
// plain sleep keeps to kClockLeadUs.
// The halts run ahead of the host only while the host keeps up: the loop and
// the reads after it must take less host time than the lead they leave (the
// halts' time less a sleep's lead). When a loaded host took longer without
// the test's thread sleeping (it waited for a processor), nothing was
// measured about the halts, so the test says so instead of failing; a loop
// that took longer because it slept is the fault the test is for.
TEST(CpuIdle, OnTheRealClockHaltsInARowRunAheadToTheHaltsLead) {
    machine_boot_for_tests();
    const auto host_start = std::chrono::steady_clock::now();
    const long sleeps_before = voluntary_switches();
    clock_init(ClockMode::real);
    Alarm alarm;
    cpu_attach_timed_device(alarm_device(&alarm));
    const uint64_t start = clock_now_us();
    constexpr uint64_t kStepUs = 1000;
    const int steps = int(kHaltLeadUs / kStepUs) - 1;
    for (int i = 1; i <= steps; ++i) {
        alarm.due = start + uint64_t(i) * kStepUs;
        cpu_idle();
    }
    const uint64_t now = clock_now_us();
    const uint64_t host_wait = clock_host_wait_us(now);
    const bool ran_beyond_the_lead = clock_run_ahead_to(clock_now_us() + kClockLeadUs + 1000);
    const auto host_us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                               host_start).count();
    const long sleeps = voluntary_switches() - sleeps_before;
    EXPECT_EQ(alarm.rings, steps);
    EXPECT_GE(now, start + uint64_t(steps) * kStepUs);
    const uint64_t budget_us = uint64_t(steps) * kStepUs - kClockLeadUs;
    if (uint64_t(host_us) >= budget_us && sleeps == 0) {
        GTEST_SKIP() << "the halts took " << host_us << " us of host time without sleeping, not the under "
                     << budget_us << " us their lead needs: the host was too busy to measure the run-ahead";
    }
    EXPECT_GT(host_wait, kClockLeadUs) << "the halts slept (" << sleeps << " sleeps, " << host_us << " us)";
    EXPECT_FALSE(ran_beyond_the_lead) << "beyond a sleep's lead";
}

TEST(CpuIdle, WithNothingPlannedWakesAtTheNextTimerTick) {
    machine_boot_for_tests();
    clock_sleep_us(1000);
    const uint32_t tick = bios_ticks_at(clock_now_us());
    cpu_idle();
    EXPECT_EQ(bios_ticks_at(clock_now_us()), tick + 1);
    EXPECT_EQ(bios_ticks_at(clock_now_us() - 1), tick);
}

TEST(CpuIdle, WithInterruptsDisabledTimeMovesButNothingIsTaken) {
    machine_boot_for_tests();
    pic_attach();
    install_handler(kPicVectorBase + 3, count_delivery);
    outportb(kPicMaskPort, uint8_t(kPicPowerOnMask & ~0x08));
    disable();
    pic_set_line(3, true);
    const uint64_t before = clock_now_us();
    cpu_idle();
    inportb(0x3F0);
    EXPECT_GT(clock_now_us(), before);
    EXPECT_EQ(delivered, 0);
    enable();
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(cpu_interrupts_enabled());
}

TEST(CpuBus, RecordsAccessesAndInterruptsInOrder) {
    machine_boot_for_tests();
    pic_attach();
    install_handler(kPicVectorBase + 3, count_delivery);
    cpu_record_bus(true);
    outportb(kPicMaskPort, 0xF0);
    pic_set_line(3, true);
    inportb(0x3F0);
    cpu_record_bus(false);
    const std::vector<BusEvent> expected = {
        {BusEvent::out, kPicMaskPort, 0xF0},
        {BusEvent::in, 0x3F0, 0xFF},
        {BusEvent::interrupt, uint16_t(kPicVectorBase + 3), 0},
        {BusEvent::out, kPicCommandPort, 0x20},
    };
    EXPECT_EQ(cpu_bus_record(), expected);
}

}  // namespace
