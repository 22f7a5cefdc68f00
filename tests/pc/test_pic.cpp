#include "pc/pic.h"
#include "pc/pic_testing.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/cpu.h"
#include "pc/dpmi.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

std::vector<int> taken;   // vectors in the order their handlers ran
// When false, a handler returns with its line still in service, and the test ends it by writing
// the command port itself.
bool send_eoi = true;
int nest_line = -1;       // a line to raise from inside the next handler

// Handlers take no argument, so each line gets its own instantiation to know which vector to log.
template <int kLine>
void handler() {
    taken.push_back(kPicVectorBase + kLine);
    if (nest_line >= 0) {
        const int line = nest_line;
        // Cleared before the line is raised, otherwise the nested handler would raise it again.
        nest_line = -1;
        pic_set_line(line, true);
        enable();  // the handler lets higher-priority lines in
    }
    if (send_eoi) outportb(kPicCommandPort, 0x20);
}

class Pic : public ::testing::Test {
protected:
    void SetUp() override {
        machine_boot_for_tests();
        pic_attach();
        install(kPicVectorBase + 3, handler<3>);
        install(kPicVectorBase + 5, handler<5>);
        install(kPicVectorBase + 7, handler<7>);
    }
    static void install(int vector, InterruptHandler h) {
        int wrapper = 0;
        ASSERT_EQ(dpmi_alloc_wrapper(h, &wrapper), 0);
        dpmi_set_protected_vector(vector, wrapper);
    }
    static void unmask(uint8_t lines) { outportb(kPicMaskPort, uint8_t(inportb(kPicMaskPort) & ~lines)); }
    // Requests come from a rising edge, so a line already high must drop first.
    static void pulse(int line) {
        pic_set_line(line, false);
        pic_set_line(line, true);
    }
};

TEST_F(Pic, PowersOnWithOnlyTimerKeyboardAndCascadeUnmasked) {
    EXPECT_EQ(inportb(kPicMaskPort), kPicPowerOnMask);
    outportb(kPicMaskPort, 0x5A);
    EXPECT_EQ(inportb(kPicMaskPort), 0x5A);
    EXPECT_EQ(pic_mask(), 0x5A);
}

TEST_F(Pic, AMaskedLineKeepsItsRequestUntilUnmasked) {
    pic_set_line(5, true);
    // The value read is irrelevant; the port access gives a pending interrupt its chance to be
    // taken.
    inportb(0x3F0);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(pic_pending(), 0x20);
    unmask(0x20);  // the unmasking write is itself a safe point
    EXPECT_EQ(taken, std::vector<int>{13});
    EXPECT_EQ(pic_pending(), 0);
    EXPECT_EQ(pic_in_service(), 0);
}

TEST_F(Pic, AnInServiceLineKeepsItsNextRequestUntilTheEndOfInterrupt) {
    send_eoi = false;
    unmask(0x20);
    pic_set_line(5, true);
    inportb(0x3F0);
    EXPECT_EQ(pic_in_service(), 0x20);
    pulse(5);
    inportb(0x3F0);
    EXPECT_EQ(taken, std::vector<int>{13});
    EXPECT_EQ(pic_pending(), 0x20);
    // Set before the write below, because that write delivers the waiting request at once and the
    // second handler must end itself.
    send_eoi = true;
    outportb(kPicCommandPort, 0x20);
    EXPECT_EQ(taken, (std::vector<int>{13, 13}));
    EXPECT_EQ(pic_in_service(), 0);
}

TEST_F(Pic, LowerLinesGoFirstAndPreemptHigherOnesInService) {
    unmask(0x28 | 0x80);
    // Holds delivery back until both requests are pending, so priority and not arrival decides: 5
    // runs before 7.
    disable();
    pic_set_line(7, true);
    pic_set_line(5, true);
    enable();
    EXPECT_EQ(taken, (std::vector<int>{13, 15}));

    // Line 3 arriving while 7 is served runs nested, inside 7's handler.
    taken.clear();
    nest_line = 3;
    pulse(7);
    inportb(0x3F0);
    EXPECT_EQ(taken, (std::vector<int>{15, 11}));
}

TEST_F(Pic, EndOfInterruptEndsTheHighestPriorityLineInService) {
    send_eoi = false;
    unmask(0x28);
    pic_set_line(5, true);
    inportb(0x3F0);
    pic_set_line(3, true);  // preempts 5: both in service
    inportb(0x3F0);
    EXPECT_EQ(pic_in_service(), 0x28);
    // The command names no line: with 3 and 5 in service (0x28), the first write ends 3 and leaves
    // 0x20, the second ends 5.
    outportb(kPicCommandPort, 0x20);
    EXPECT_EQ(pic_in_service(), 0x20);
    outportb(kPicCommandPort, 0x20);
    EXPECT_EQ(pic_in_service(), 0);
}

TEST_F(Pic, ARequestWithdrawnBeforeItIsTakenIsLost) {
    pic_set_line(5, true);
    pic_set_line(5, false);
    // Unmasking would deliver a pending request here, so the empty log proves that dropping the
    // line cancelled it.
    unmask(0x20);
    EXPECT_TRUE(taken.empty());
    pic_set_line(5, true);  // a line held high makes no second request
    pic_set_line(5, true);
    inportb(0x3F0);
    inportb(0x3F0);
    EXPECT_EQ(taken, std::vector<int>{13});
}

}  // namespace
