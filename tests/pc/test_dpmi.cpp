/*
 * Exercises the simulated DPMI host: DOS memory blocks, copies bounded to the first megabyte, and
 * the ways real-mode and protected-mode code is reached. The fixture calls dpmi_init before each
 * test, so each starts with all memory free and default vectors. Most dispatch tests load a
 * RealModeRegs, simulate an interrupt or far call, and read the outcome from the same structure,
 * as the host finds its routines by linear address. Callback and wrapper handlers take no
 * arguments, so they leave their traces in two globals, and the tests that check the log clear it
 * first.
 */
#include "pc/dpmi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The paragraphs a program may allocate: 0060h up to the video area at A000h.
constexpr int kFreeParagraphs = 0xA000 - 0x60;

class Dpmi : public testing::Test {
protected:
    void SetUp() override { dpmi_init(); }

    // The checks are EXPECTs because an ASSERT can only be used in a function returning void; a
    // failed allocation is recorded and the test goes on.
    static DosBlock alloc(int paragraphs) {
        DosBlock block;
        EXPECT_EQ(dpmi_dos_alloc(paragraphs, &block), 0) << paragraphs << " paragraphs";
        EXPECT_EQ(block.paragraphs, paragraphs);
        EXPECT_NE(block.selector, 0);
        return block;
    }
};

// Comparing the raw bytes also covers the registers that a test does not name.
bool same_registers(const RealModeRegs& a, const RealModeRegs& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

RealModeRegs sample_registers() {
    RealModeRegs regs{};
    regs.x.ax = 0x1500;
    regs.x.bx = 0x1234;
    regs.x.cx = 0xBEEF;
    regs.x.es = 0x0777;
    // Carry is clear in this value, so a routine that sets it can be noticed.
    regs.x.flags = 0x0202;
    return regs;
}

TEST_F(Dpmi, AllocatesFirstFitAndMergesFreedNeighbours) {
    EXPECT_EQ(dpmi_dos_largest_free(), kFreeParagraphs);
    DosBlock a = alloc(0x100);
    DosBlock b = alloc(0x200);
    DosBlock c = alloc(0x100);
    // With these sizes a starts at 60h, b at 160h and c at 360h, and the free tail begins at 460h.
    EXPECT_EQ(a.segment, 0x60);
    EXPECT_EQ(b.segment, a.segment + 0x100);
    EXPECT_EQ(c.segment, b.segment + 0x200);
    EXPECT_EQ(std::set<int>({a.selector, b.selector, c.selector}).size(), 3u);
    EXPECT_EQ(dpmi_dos_largest_free(), kFreeParagraphs - 0x400);

    // First fit: the hole left by b is used before the free tail.
    ASSERT_EQ(dpmi_dos_free(b.selector), 0);
    // d takes 80h of the 200h paragraphs that b left, so a hole of 180h remains between d and c.
    DosBlock d = alloc(0x80);
    EXPECT_EQ(d.segment, b.segment);

    // a, d and the rest of b's hole merge into one block of 0x300 paragraphs.
    ASSERT_EQ(dpmi_dos_free(a.selector), 0);
    ASSERT_EQ(dpmi_dos_free(d.selector), 0);
    // The parts add up to 100h + 80h + 180h = 300h. Had they not been joined on both sides of d,
    // the request would not fit there and would land in the tail behind c.
    DosBlock merged = alloc(0x300);
    EXPECT_EQ(merged.segment, a.segment);

    ASSERT_EQ(dpmi_dos_free(merged.selector), 0);
    ASSERT_EQ(dpmi_dos_free(c.selector), 0);
    EXPECT_EQ(dpmi_dos_largest_free(), kFreeParagraphs);
}

TEST_F(Dpmi, RefusesWhatItCannotGive) {
    // Recognisable values show below that a refused allocation leaves the caller's block as it
    // was.
    DosBlock untouched{0x1111, 0x2222, 0x3333};
    DosBlock block = untouched;
    EXPECT_EQ(dpmi_dos_alloc(kFreeParagraphs + 1, &block), kDpmiErrMemoryUnavailable);
    EXPECT_EQ(dpmi_dos_alloc(0, &block), kDpmiErrInvalidValue);
    EXPECT_EQ(dpmi_dos_alloc(-5, &block), kDpmiErrInvalidValue);
    EXPECT_EQ(block.segment, untouched.segment);
    EXPECT_EQ(block.selector, untouched.selector);
    EXPECT_EQ(block.paragraphs, untouched.paragraphs);

    DosBlock all = alloc(kFreeParagraphs);
    EXPECT_EQ(dpmi_dos_largest_free(), 0);
    EXPECT_EQ(dpmi_dos_alloc(1, &block), kDpmiErrMemoryUnavailable);

    ASSERT_EQ(dpmi_dos_free(all.selector), 0);
    EXPECT_EQ(dpmi_dos_free(all.selector), kDpmiErrInvalidSelector) << "freed twice";
    EXPECT_EQ(dpmi_dos_free(0), kDpmiErrInvalidSelector);
    // The refused frees must not have changed the free list either.
    EXPECT_EQ(dpmi_dos_largest_free(), kFreeParagraphs);
}

TEST_F(Dpmi, CopiesStopAtTheEndOfTheFirstMegabyte) {
    const uint8_t pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Only 1 to 4 fit before the end; 5 to 8 are dropped, and the same limit applies to the read
    // below, which leaves the last four EEh bytes in place.
    dosmemput(pattern, sizeof pattern, kConventionalBytes - 4);
    dosmemput(pattern, sizeof pattern, kConventionalBytes + 100);  // nothing to write

    uint8_t read[8];
    std::memset(read, 0xEE, sizeof read);
    dosmemget(kConventionalBytes - 4, sizeof read, read);
    const uint8_t expected[8] = {1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(read, expected, sizeof read), 0);
    // In 32 bits this address plus the length wraps round to 7, so a bounds check on that sum
    // alone would let the copy through.
    dosmemget(0xFFFFFFFFu, sizeof read, read);
    EXPECT_EQ(std::memcmp(read, expected, sizeof read), 0);

    dpmi_poke_dword(0x500, 0x11223344);
    EXPECT_EQ(dpmi_conventional()[0x500], 0x44) << "little-endian, as real-mode code reads it";
    // The bytes from 500h are 44 33 22 11, so the word at 502h is made of 22h and 11h, giving
    // 1122h.
    EXPECT_EQ(dpmi_peek_word(0x502), 0x1122);
    EXPECT_EQ(dpmi_peek_dword(kConventionalBytes - 2), 0x0403u) << "bytes past the end read 0";
}

TEST_F(Dpmi, AbsentServicesLeaveRegistersAlone) {
    FarAddress iret = dpmi_get_real_vector(0);
    for (int vector = 0; vector < 256; ++vector) {
        FarAddress target = dpmi_get_real_vector(vector);
        EXPECT_EQ(target.segment, iret.segment) << vector;
        EXPECT_EQ(target.offset, iret.offset) << vector;
    }
    EXPECT_EQ(dpmi_conventional()[linear_of(iret)], 0xCF) << "an IRET";

    RealModeRegs regs = sample_registers();
    // An interrupt nobody serves succeeds and does nothing, because its vector leads to the IRET.
    EXPECT_EQ(dpmi_simulate_interrupt(0x2F, &regs), 0);
    EXPECT_TRUE(same_registers(regs, sample_registers()));

    EXPECT_EQ(dpmi_simulate_interrupt(256, &regs), kDpmiErrInvalidValue);
    EXPECT_EQ(dpmi_simulate_interrupt(-1, &regs), kDpmiErrInvalidValue);
    EXPECT_EQ(dpmi_simulate_interrupt(0x2F, nullptr), kDpmiErrInvalidValue);
}

// This routine and the next touch different registers, so the result tells which of them ran.
void add_one_to_ax(RealModeRegs& regs) { regs.x.ax = uint16_t(regs.x.ax + 1); }
void set_carry(RealModeRegs& regs) { regs.x.flags |= kCarryFlag; }

TEST_F(Dpmi, DispatchesFarCallsAndInterruptsByAddress) {
    FarAddress add = dpmi_install_routine(add_one_to_ax);
    FarAddress carry = dpmi_install_routine(set_carry);
    EXPECT_NE(linear_of(add), linear_of(carry));
    for (FarAddress routine : {add, carry}) {
        EXPECT_EQ(routine.segment, 0xF000) << "in the ROM area";
        const uint8_t* code = dpmi_conventional() + linear_of(routine);
        EXPECT_NE(code[0] | code[1], 0) << "real bytes stand at the address";
    }

    RealModeRegs regs = sample_registers();
    regs.x.cs = add.segment;
    regs.x.ip = add.offset;
    ASSERT_EQ(dpmi_simulate_far_call(&regs), 0);
    EXPECT_EQ(regs.x.ax, 0x1501);
    EXPECT_EQ(regs.x.flags & kCarryFlag, 0);

    // Another spelling of the same linear address reaches the same routine.
    regs.x.cs = uint16_t(carry.segment - 1);
    // One segment less is 16 bytes less, which the offset makes up. AX staying at 1501h below
    // shows that the other routine did not run.
    regs.x.ip = uint16_t(carry.offset + 0x10);
    ASSERT_EQ(dpmi_simulate_far_call(&regs), 0);
    EXPECT_EQ(regs.x.flags & kCarryFlag, kCarryFlag);
    EXPECT_EQ(regs.x.ax, 0x1501);

    RealModeRegs before = regs;
    // One byte past an entry point is not a routine: the linear address has to match exactly.
    for (FarAddress nowhere : {FarAddress{0x1000, 0}, FarAddress{add.segment, uint16_t(add.offset + 1)},
                               FarAddress{}}) {
        regs.x.cs = nowhere.segment;
        regs.x.ip = nowhere.offset;
        // The copy gets the same CS:IP, so that the comparison shows only what the failed call
        // itself changed.
        before.x.cs = nowhere.segment;
        before.x.ip = nowhere.offset;
        EXPECT_EQ(dpmi_simulate_far_call(&regs), kDpmiErrInvalidValue);
        EXPECT_TRUE(same_registers(regs, before));
    }

    // Vectors live in the table at 4 * n: set through the call or patched
    // in memory, the interrupt follows them.
    dpmi_set_real_vector(0x2F, add);
    EXPECT_EQ(dpmi_peek_word(4 * 0x2F), add.offset);
    EXPECT_EQ(dpmi_peek_word(4 * 0x2F + 2), add.segment);
    regs = sample_registers();
    ASSERT_EQ(dpmi_simulate_interrupt(0x2F, &regs), 0);
    EXPECT_EQ(regs.x.ax, 0x1501);
    // Patching the offset alone is enough, since both routines were found to lie in segment F000h.
    dpmi_poke_word(4 * 0x2F, carry.offset);
    ASSERT_EQ(dpmi_simulate_interrupt(0x2F, &regs), 0);
    EXPECT_EQ(regs.x.flags & kCarryFlag, kCarryFlag);
    dpmi_set_real_vector(0x2F, FarAddress{0x1234, 0x5678});
    EXPECT_EQ(dpmi_simulate_interrupt(0x2F, &regs), kDpmiErrInvalidValue);
}

std::vector<std::string> handled;
// Handed over with the callback: the host fills it with the caller's registers before the handler
// runs and passes the handler's changes back afterwards.
RealModeRegs callback_regs;
void real_mode_handler() {
    handled.push_back("real");
    callback_regs.x.bx = 0xCAFE;  // a handler may change what real-mode code sees
}
void protected_mode_handler() { handled.push_back("protected"); }

TEST_F(Dpmi, CallbacksRunTheirHandlerWhereverTheyAreReached) {
    handled.clear();
    FarAddress callback;
    ASSERT_EQ(dpmi_alloc_callback(real_mode_handler, &callback_regs, &callback), 0);
    constexpr int kVector = 0x0D;
    dpmi_set_real_vector(kVector, callback);

    RealModeRegs regs = sample_registers();
    ASSERT_EQ(dpmi_simulate_interrupt(kVector, &regs), 0);
    EXPECT_EQ(callback_regs.x.cx, 0xBEEF) << "the handler sees the caller's registers";
    EXPECT_EQ(regs.x.bx, 0xCAFE);
    EXPECT_EQ(regs.x.ax, 0x1500);
    // No protected-mode vector is set here, so the delivery goes to the real-mode callback and
    // logs the second "real".
    dpmi_deliver_interrupt(kVector);
    EXPECT_EQ(handled, (std::vector<std::string>{"real", "real"}));

    ASSERT_EQ(dpmi_free_callback(callback), 0);
    EXPECT_EQ(dpmi_free_callback(callback), kDpmiErrInvalidCallback);
    EXPECT_EQ(dpmi_simulate_interrupt(kVector, &regs), kDpmiErrInvalidValue) << "a stale vector";
    // Where the simulated interrupt reports the stale vector as an error, the delivery passes over
    // it without running a handler, so the log stays at two entries.
    dpmi_deliver_interrupt(kVector);
    EXPECT_EQ(handled.size(), 2u);
}

TEST_F(Dpmi, CallbacksRunOutAndComeBack) {
    std::vector<FarAddress> taken;
    FarAddress callback;
    int result = 0;
    // The limit of 1000 ends the loop even if the host never refuses; the check after it then
    // fails, as result is still 0.
    while (taken.size() < 1000 && (result = dpmi_alloc_callback(real_mode_handler, nullptr, &callback)) == 0) {
        taken.push_back(callback);
    }
    EXPECT_EQ(result, kDpmiErrCallbackUnavailable);
    std::set<uint32_t> addresses;
    for (FarAddress a : taken) addresses.insert(linear_of(a));
    EXPECT_EQ(addresses.size(), taken.size()) << "each callback its own address";

    ASSERT_EQ(dpmi_free_callback(taken[3]), 0);
    EXPECT_EQ(dpmi_alloc_callback(protected_mode_handler, nullptr, &callback), 0);
    // The slot freed above has been taken again, so the pool is full; the error still names the
    // invalid value, which means the null handler is checked first.
    EXPECT_EQ(dpmi_alloc_callback(nullptr, nullptr, &callback), kDpmiErrInvalidValue);
}

TEST_F(Dpmi, DeliveredInterruptsPreferTheProtectedModeVector) {
    handled.clear();
    constexpr int kVector = 0x0F;
    FarAddress callback;
    ASSERT_EQ(dpmi_alloc_callback(real_mode_handler, nullptr, &callback), 0);
    dpmi_set_real_vector(kVector, callback);

    for (int vector = 0; vector < 256; ++vector) EXPECT_EQ(dpmi_get_protected_vector(vector), 0);
    int wrapper = 0;
    ASSERT_EQ(dpmi_alloc_wrapper(protected_mode_handler, &wrapper), 0);
    EXPECT_NE(wrapper, 0);
    // The same handler wrapped twice must still give two handles, so that each can be freed on its
    // own.
    int other = 0;
    ASSERT_EQ(dpmi_alloc_wrapper(protected_mode_handler, &other), 0);
    EXPECT_NE(other, wrapper);

    dpmi_set_protected_vector(kVector, wrapper);
    EXPECT_EQ(dpmi_get_protected_vector(kVector), wrapper);
    dpmi_deliver_interrupt(kVector);
    dpmi_set_protected_vector(kVector, 0);
    dpmi_deliver_interrupt(kVector);  // the default reflects it to real mode
    EXPECT_EQ(handled, (std::vector<std::string>{"protected", "real"}));

    dpmi_set_protected_vector(kVector, wrapper);
    // The wrapper is freed while its handle is still in the vector, to see what a delivery does
    // with it.
    ASSERT_EQ(dpmi_free_wrapper(wrapper), 0);
    EXPECT_EQ(dpmi_free_wrapper(wrapper), kDpmiErrInvalidHandle);
    dpmi_deliver_interrupt(kVector);  // a freed wrapper in the vector reflects too
    EXPECT_EQ(handled.back(), "real");
    EXPECT_EQ(handled.size(), 3u);
}

}  // namespace
