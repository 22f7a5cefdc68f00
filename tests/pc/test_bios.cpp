/*
 * Checks the keyboard and video services through three views of one state: the C functions, the
 * BIOS data area in conventional memory, and simulated interrupts 10h and 16h. A pushed key
 * becomes a key word in a ring in that memory; what does not fit waits in a backlog on the host
 * and moves in as keys are read. When no key waits, a key source set by the test is polled. The
 * fixture starts each test with a simulated clock, an empty ring and no hooks, so times and key
 * counts can be compared exactly.
 */
#include "pc/bios.h"
#include "pc/bios_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/clock_testing.h"
#include "pc/dpmi.h"
#include "host/host.h"

namespace {

// Bit 6 of the flags, with which interrupt 16h answers a peek: clear when a key waits, set when
// none does.
constexpr uint16_t kZeroFlag = 0x0040;

class Bios : public testing::Test {
protected:
    void SetUp() override {
        clock_init(ClockMode::simulated);
        dpmi_init();
        bios_init();
        // Tests below set hooks and leave them set; clearing both here keeps them out of the next
        // test.
        bios_set_key_source(nullptr);
        bios_set_video_mode_listener(nullptr);
    }

    static uint16_t head() { return dpmi_peek_word(kBdaKeyHead); }
    static uint16_t tail() { return dpmi_peek_word(kBdaKeyTail); }
    // Head and tail are offsets from 0x400, where the BIOS data area begins: offset 0x1E is
    // address 0x41E.
    static uint16_t key_word_at(uint16_t offset) { return dpmi_peek_word(0x400 + offset); }

    static RealModeRegs call(int vector, uint16_t ax, uint16_t flags = 0) {
        RealModeRegs regs{};
        regs.x.ax = ax;
        // A marker value, so that a test can see whether a service left BX alone.
        regs.x.bx = 0x0505;
        regs.x.flags = flags;
        EXPECT_EQ(dpmi_simulate_interrupt(vector, &regs), 0);
        return regs;
    }
};

TEST_F(Bios, PowersOnWithAnEmptyKeyboardBufferInTextMode) {
    struct Word {
        uint32_t address;
        uint16_t value;
    };
    // Head equal to tail means empty. The buffer from 0x1E up to 0x3E is 32 bytes, room for 16 key
    // words.
    for (Word w : {Word{kBdaKeyHead, 0x1E}, Word{kBdaKeyTail, 0x1E}, Word{kBdaKeyBufferStart, 0x1E},
                   Word{kBdaKeyBufferEnd, 0x3E}}) {
        EXPECT_EQ(dpmi_peek_word(w.address), w.value) << std::hex << w.address;
    }
    EXPECT_EQ(dpmi_conventional()[kBdaVideoMode], kTextMode);
    EXPECT_EQ(bios_video_mode(), kTextMode);
    EXPECT_EQ(kbhit(), 0);
}

TEST_F(Bios, ABurstWaitsOnTheHostAndArrivesInOrderThroughTheRing) {
    std::vector<int> typed;
    for (int i = 0; i < 40; ++i) typed.push_back('!' + i);
    for (int code : typed) ASSERT_TRUE(bios_key_push(code));
    // With all 16 slots filled the tail would meet the head and the ring would look empty, so 15
    // keys go in and 25 wait.
    EXPECT_EQ(bios_key_backlog(), 40 - 15) << "the ring holds 15 keys, one slot stays free";

    std::vector<int> read;
    bool wrapped = false;
    while (kbhit()) {
        uint16_t before = head();
        read.push_back(getkey());
        // The head only drops when it passes the buffer's end and starts again at the front; 40
        // keys through 16 slots must do that.
        wrapped = wrapped || head() < before;
        for (uint16_t offset : {head(), tail()}) {
            ASSERT_GE(offset, kKeyBufferFirst);
            ASSERT_LT(offset, kKeyBufferLast);
            ASSERT_EQ(offset % 2, 0);
        }
    }
    EXPECT_EQ(read, typed);
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(bios_key_backlog(), 0);
}

TEST_F(Bios, KeysBecomeKeyWordsAsAKeyboardGivesThem) {
    struct Key {
        int code;
        uint16_t word;
    };
    // Codes from 256 up stand for keys without a character: 328 is 256 + 0x48, so the word has
    // 0x48 in its high byte and 0 in its low one. Letters, blanks and Shift-JIS bytes carry a high
    // byte of 0.
    const Key keys[] = {
        {13, 0x1C0D}, {27, 0x011B}, {8, 0x0E08},   {9, 0x0F09},   {'a', 0x0061},
        {' ', 0x0020}, {0xB1, 0x00B1}, {0xE0, 0x00E0}, {0xFC, 0x00FC},  // half-width kana, lead bytes
        {328, 0x4800}, {331, 0x4B00}, {333, 0x4D00}, {336, 0x5000}, {327, 0x4700},
        {335, 0x4F00}, {329, 0x4900}, {337, 0x5100}, {338, 0x5200}, {339, 0x5300},
        {315, 0x3B00}, {324, 0x4400},
    };
    for (Key key : keys) {
        ASSERT_TRUE(bios_key_push(key.code));
        // Each key is read before the next is pushed, so the word at the head is the one just
        // pushed.
        EXPECT_EQ(key_word_at(head()), key.word) << key.code;
        EXPECT_EQ(getkey(), key.code);
    }
    // Every code but 256 (a key word of 0) comes back as it went in.
    for (int code = 1; code < 512; ++code) {
        if (code == 256) continue;
        ASSERT_TRUE(bios_key_push(code));
        ASSERT_EQ(getkey(), code);
    }
}

TEST_F(Bios, DropsCodesOutsideTheTable) {
    // 511, the last code of the round trip above, still fits; 512 is the first refused.
    for (int code : {-1, 512, 70000}) EXPECT_FALSE(bios_key_push(code)) << code;
    EXPECT_EQ(bios_key_backlog(), 0);
    EXPECT_EQ(kbhit(), 0);
}

TEST_F(Bios, JapaneseTextTypedAtOnceArrivesWhole) {
    const std::string text = "日本語の歌詞、ﾃｽﾄ ＣＤ－ＲＯＭ と ASCII";
    std::string sjis = utf8_to_sjis(text);
    // More than 30 bytes overfill the 15-key ring, so characters of two bytes must also survive
    // the way through the backlog.
    ASSERT_GT(sjis.size(), 30u);
    // Unsigned, since a signed char would turn bytes from 0x80 up into negative codes, which are
    // refused.
    for (unsigned char byte : sjis) ASSERT_TRUE(bios_key_push(byte));

    std::string received;
    while (kbhit()) received += char(getkey());
    EXPECT_EQ(received, sjis);
    EXPECT_EQ(sjis_to_utf8(received), text);
}

TEST_F(Bios, TheRingInMemoryIsWhatEveryoneReads) {
    for (int code : {'a', 'b', 'c'}) bios_key_push(code);
    // Real-mode style: take the newest key by moving the tail back.
    uint16_t newest = uint16_t(tail() - 2);
    // Three keys put the tail at 0x24; moved back to 0x22 it leaves only a and b in the ring.
    dpmi_poke_word(kBdaKeyTail, newest);
    EXPECT_EQ(key_word_at(newest), 'c');
    EXPECT_EQ(getkey(), 'a');
    EXPECT_EQ(getkey(), 'b');
    EXPECT_EQ(kbhit(), 0);

    // Emptying the ring by hand lets the host's backlog move in.
    for (int i = 0; i < 20; ++i) bios_key_push('A' + i);
    // Of 20 keys the ring took 15, A to O; dropping those makes the first one in the backlog, P,
    // the next key read.
    dpmi_poke_word(kBdaKeyTail, head());
    EXPECT_EQ(getkey(), 'A' + 15);

    bios_key_clear();
    EXPECT_EQ(bios_key_backlog(), 0);
    EXPECT_EQ(kbhit(), 0);
}

TEST_F(Bios, KeyboardServiceOfInterrupt16h) {
    bios_key_push('x');
    bios_key_push(331);

    for (uint16_t peek : {0x0100, 0x1100}) {
        // The zero flag goes in set, so finding it clear shows that the service cleared it.
        RealModeRegs regs = call(0x16, peek, kZeroFlag);
        EXPECT_EQ(regs.x.flags & kZeroFlag, 0) << std::hex << peek;
        EXPECT_EQ(regs.x.ax, 0x0078) << "peeking leaves the key";
    }
    EXPECT_EQ(call(0x16, 0x1000).x.ax, 0x0078);
    EXPECT_EQ(call(0x16, 0x0000).x.ax, 0x4B00);

    RealModeRegs empty = call(0x16, 0x0100);
    EXPECT_EQ(empty.x.flags & kZeroFlag, kZeroFlag);
    EXPECT_EQ(empty.x.ax, 0x0100);

    // AL goes in as 0xFF, so a 0 can only come from the service.
    EXPECT_EQ(call(0x16, 0x02FF).h.al, 0) << "no shift key is held";
    // A function the service lacks must hand back AX, BX and the flags as they came.
    RealModeRegs absent = call(0x16, 0x5500, 0x0202);
    EXPECT_EQ(absent.x.ax, 0x5500);
    EXPECT_EQ(absent.x.bx, 0x0505);
    EXPECT_EQ(absent.x.flags, 0x0202);
}

// A host input source that has a key ready on its third poll.
int polls = 0;
std::vector<uint64_t> waits;
// Returns true only when it has pushed a key. The counters outlive a test, so each user resets
// them first.
bool key_on_third_poll(uint64_t max_wait_us, bool spends_the_wait) {
    ++polls;
    waits.push_back(max_wait_us);
    if (polls == 3) return bios_key_push(333);
    if (spends_the_wait) clock_sleep_us(max_wait_us);
    return false;
}
bool waiting_source(uint64_t max_wait_us) { return key_on_third_poll(max_wait_us, true); }
bool hasty_source(uint64_t max_wait_us) { return key_on_third_poll(max_wait_us, false); }

TEST_F(Bios, AWaitForAKeyPollsTheHostAtThePassPacing) {
    // Each empty turn costs one pacing of the clock, whether the source
    // spends it or not, so a wait that never ends still moves time.
    for (KeySource source : {waiting_source, hasty_source}) {
        clock_init(ClockMode::simulated);
        polls = 0;
        waits.clear();
        bios_set_key_source(source);
        EXPECT_EQ(getkey(), 333);
        EXPECT_EQ(waits, std::vector<uint64_t>(3, kPollPacingUs));
        // Two empty polls cost one pacing each and the third brings the key at no cost. The clock
        // is restarted for each source so that both count from zero.
        EXPECT_EQ(clock_now_us(), 2 * kPollPacingUs);
    }
}

TEST_F(Bios, KbhitAsksTheHostWithoutWaiting) {
    polls = 0;
    waits.clear();
    bios_set_key_source(hasty_source);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 0);
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(kbhit(), 1) << "a waiting key needs no poll";
    // Three entries for four calls, each with a wait of 0: the last call found the key in the
    // ring.
    EXPECT_EQ(waits, std::vector<uint64_t>(3, 0));
    EXPECT_EQ(clock_now_us(), 0u);
}

std::vector<int> announced_modes;
void remember_mode(int mode) { announced_modes.push_back(mode); }

TEST_F(Bios, VideoServiceOfInterrupt10h) {
    announced_modes.clear();
    bios_set_video_mode_listener(remember_mode);

    RealModeRegs mode = call(0x10, 0x0F00);
    EXPECT_EQ(mode.h.al, kTextMode);
    EXPECT_EQ(mode.h.ah, 80) << "columns";
    EXPECT_EQ(mode.h.bh, 0) << "page";

    call(0x10, 0x0092);  // mode 12h, display memory kept
    EXPECT_EQ(dpmi_conventional()[kBdaVideoMode], 0x12);
    EXPECT_EQ(call(0x10, 0x0F00).h.al, 0x12);
    // Bit 7 is no part of the mode: 0x83 sets mode 3, as 0x92 set 0x12 above.
    bios_set_video_mode(0x83);
    EXPECT_EQ(bios_video_mode(), kTextMode);
    // The listener hears of the two mode changes, without bit 7, and not of the queries between
    // them.
    EXPECT_EQ(announced_modes, (std::vector<int>{0x12, kTextMode}));
}

}  // namespace
