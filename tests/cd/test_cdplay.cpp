/*
 * Checks CD playback calls from both ends: the bytes of the device requests they send, and the
 * values they hand back from an emulated drive. Requests pass through INT 2Fh, where a global spy
 * records them and either chains to the extension or forges the status word. Booting resets that
 * spy, and the fixture boots for each test, so recorded requests and forged answers do not carry
 * over. Drive state builds up inside a test through play, stop, eject and the emulated clock, so
 * the order of calls there matters.
 */
#include "cd/cdplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cd_request_spy.h"
#include "pc/clock.h"
#include "pc/mscdex.h"
#include "scratch_dir.h"
#include "test_discs.h"

namespace {

// Red Book values hold minutes, seconds and frames in the low three bytes, and frame 0 lies 150
// frames in: 0x00000200 is 2 * 75 - 150 = 0. The top byte is ignored, and fields are not
// range-checked, so 0x96 frames also give 150 - 150 = 0.
TEST(TimeUnits, RedBookAndFrameCounts) {
    const struct {
        uint32_t red;
        int hsg;
    } red_cases[] = {{0x00000200, 0}, {0, -150}, {0x00010000, 4350}, {0x00FF3B4A, 255 * 4500 + 59 * 75 + 74 - 150},
                     {0xFF000000, -150}, {0x00000096, 0}};
    for (const auto& c : red_cases) EXPECT_EQ(RedToFrame(c.red), c.hsg) << std::hex << c.red;

    const struct {
        int count, minutes, seconds, frames;
    } split_cases[] = {{4500, 1, 0, 0}, {74, 0, 0, 74}, {75, 0, 1, 0}, {0, 0, 0, 0}, {449849, 99, 57, 74}};
    for (const auto& c : split_cases) {
        int m = -1, s = -1, f = -1;
        FrameToRed(c.count, &m, &s, &f);
        // The split takes a plain count without the 150 offset: 449849 = 99 * 4500 + 57 * 75 + 74.
        // Packing the three parts into one decimal number lets a single comparison check them all.
        EXPECT_EQ(m * 10000 + s * 100 + f, c.minutes * 10000 + c.seconds * 100 + c.frames) << c.count;
    }
}

class Requests : public testing::Test {
protected:
    void SetUp() override {
        // Three tracks of 750 frames, the first a data track: they start at 0, 750 and 1500, and
        // the lead-out is at 2250. The positions expected in the tests below follow from this.
        boot_with_spy(make_test_disc(".", "disc", {{750, true}, {750}, {750}}));
        CD_GetVer();
        CD_DrvSet();
        // Drops anything recorded during set-up, so that tests can count requests from zero.
        spy.sent.clear();
    }
    void TearDown() override { cdrom_shutdown(); }
    ScratchDir dir_;
};

// The size of the block also gives the transfer count expected in the request header. The call is
// a std::function because some cases capture the output variables.
struct IoctlCase {
    const char* name;
    std::function<void()> call;
    uint8_t command;
    std::vector<uint8_t> block;  // the control block as sent, N bytes
};

// Each request as the extension receives it: header, packet fields, the
// transfer address pointing at the control block, and T = max(N, 4) bytes
// moved there (the rest of the block's memory untouched).
TEST_F(Requests, IoctlPacketsInConventionalMemory) {
    int start, control, lowest, highest, leadout;
    const std::vector<IoctlCase> cases = {
        {"eject", [] { CD_Eject(); }, 12, {0}},
        {"close tray", [] { CD_CloseTray(); }, 12, {5}},
        {"track info", [&] { CD_GetTrack(2, &start, &control); }, 3, {11, 2, 1, 0, 0, 0, 0}},
        {"disk info", [&] { ___CD_GetDiskInfo(&lowest, &highest, &leadout); }, 3, {10, 0, 0, 1, 0, 0, 0}},
        {"device status", [] { CD_Ck(); }, 3, {6, 1, 0, 0, 0}},
        {"drive status", [] { ___CD_ChkDrive(); }, 3, {6, 1, 0, 0, 0}},
        {"head location", [] { ___CD_Locate(); }, 3, {1, 0, 0, 0, 0, 0}},
    };
    for (const IoctlCase& c : cases) {
        spy.sent.clear();
        // The pattern has to be in memory before the call, so that bytes the request never moved
        // still read 0xEE. The fill frees its own block, so the free size taken next is a true
        // baseline.
        fill_free_memory(0xEE);
        int free_before = dpmi_dos_largest_free();
        c.call();
        ASSERT_EQ(spy.sent.size(), 1u) << c.name;
        const SentRequest& sent = spy.sent[0];
        EXPECT_EQ(sent.regs.x.ax, 0x1510) << c.name;
        EXPECT_EQ(sent.regs.x.cx, 3) << c.name;
        EXPECT_EQ(sent.regs.x.bx, 0) << c.name;
        // A zero SS:SP asks the DPMI host to supply the real-mode stack.
        EXPECT_EQ(sent.regs.x.ss | sent.regs.x.sp, 0) << c.name;
        std::vector<uint8_t> header(26, 0);
        header[0] = 26;
        header[2] = c.command;
        header[18] = uint8_t(c.block.size());
        std::vector<uint8_t> request = sent.request;
        ASSERT_EQ(request.size(), 26u) << c.name;
        // The segment depends on where the block was allocated, so it is only checked to be
        // nonzero and then cleared for the comparison. The offset in bytes 14 and 15 stays in and
        // must be zero.
        uint16_t segment = uint16_t(request[16] | request[17] << 8);
        EXPECT_NE(segment, 0) << c.name;
        request[16] = request[17] = 0;
        EXPECT_EQ(request, header) << c.name;
        std::vector<uint8_t> moved = c.block;
        // A one-byte block such as eject's is seen as four zero bytes and then four of 0xEE; the
        // seven-byte track block leaves only the last byte at 0xEE.
        moved.resize(std::max<size_t>(c.block.size(), 4), 0);
        moved.resize(8, 0xEE);
        EXPECT_EQ(sent.transfer, moved) << c.name;
        EXPECT_EQ(dpmi_dos_largest_free(), free_before) << c.name << ": blocks freed";
    }
}

TEST_F(Requests, PlayAndStopPackets) {
    // The second argument is the end frame, not a length: 1800 - 1500 = 300 = 1 * 256 + 44, low
    // byte first. Equal ends still send a request, with a count of zero.
    CD_Play(1500, 1800);
    CD_Play(900, 900);
    CD_Stop();
    ASSERT_EQ(spy.sent.size(), 3u);
    std::vector<uint8_t> play(22, 0);
    play[0] = 22;
    play[2] = 132;
    play[14] = 0xDC;  // 1500
    play[15] = 0x05;
    play[18] = 44;  // 300 sectors
    play[19] = 1;
    EXPECT_EQ(spy.sent[0].request, play);
    std::vector<uint8_t> empty_play(22, 0);
    empty_play[0] = 22;
    empty_play[2] = 132;
    empty_play[14] = 0x84;  // 900, no sectors
    empty_play[15] = 0x03;
    EXPECT_EQ(spy.sent[1].request, empty_play);
    std::vector<uint8_t> stop(13, 0);
    stop[0] = 13;
    stop[2] = 133;
    EXPECT_EQ(spy.sent[2].request, stop);
}

// The result is the status word's high byte plus 256 times the reserved byte
// after it, each signed; IOCTL maps a set bit 15 to -1.
TEST_F(Requests, ResultRule) {
    // Bit 15 is tested on the combined result, not on the status word: 0xFF with 0x7F gives 127 *
    // 256 - 1 = 32511, which stays positive although the status byte has its top bit set. 0x81
    // with 0 gives -127, which IOCTL turns into -1.
    const struct {
        uint8_t high, reserved;
        int play, ioctl;
    } cases[] = {{0x01, 0, 1, 1}, {0x03, 0, 3, 3}, {0x81, 0, -127, -1}, {0x80, 0, -128, -1},
                 {0x01, 1, 257, 257}, {0x00, 0x80, -32768, -1}, {0xFF, 0x7F, 32511, 32511}};
    spy.forging = true;
    for (const auto& c : cases) {
        spy.forged_status_high = c.high;
        spy.forged_reserved = c.reserved;
        EXPECT_EQ(CD_Play(0, 10), c.play) << int(c.high) << "/" << int(c.reserved);
        EXPECT_EQ(___CD_ChkDrive(), c.ioctl) << int(c.high) << "/" << int(c.reserved);
    }
}

TEST_F(Requests, DriveStatusValues) {
    EXPECT_EQ(___CD_ChkDrive(), kDriveAnswered);
    CD_Play(750, 2250);
    EXPECT_EQ(___CD_ChkDrive(), kDrivePlaying);
    CD_Stop();
    EXPECT_EQ(___CD_ChkDrive(), kDriveAnswered);
    CD_Eject();
    EXPECT_EQ(___CD_ChkDrive(), -1);
    // The refused device status leaves the 1 sent: the door reads open.
    spy.forging = true;
    spy.forged_status_high = 0x81;
    EXPECT_EQ(CD_Ck(), 1);
}

TEST_F(Requests, QueriesReadTheAnswers) {
    int lowest = -1, highest = -1, leadout = -1;
    EXPECT_EQ(___CD_GetDiskInfo(&lowest, &highest, &leadout), 0);
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 3);
    EXPECT_EQ(leadout, 2250);
    int start = -1, control = -1;
    CD_GetTrack(1, &start, &control);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(control, 0x40);
    CD_GetTrack(3, &start, &control);
    EXPECT_EQ(start, 1500);
    EXPECT_EQ(control, 0);
    // A refused track request leaves the block as sent: Red Book 1.
    CD_GetTrack(7, &start, &control);
    // The block goes out with Red Book value 1 in its address field, which converts to 1 - 150 =
    // -149.
    EXPECT_EQ(start, -149);
    CD_Play(750, 2250);
    clock_sleep_us(2'000'000);
    // Two seconds at 75 frames each past the start: 750 + 150 = 900.
    EXPECT_EQ(___CD_Locate(), 900);
    CD_Eject();
    EXPECT_EQ(___CD_Locate(), -1);
    // A failed query must leave the caller's variables alone, so they get a value the disc would
    // not give.
    lowest = highest = leadout = 99;
    EXPECT_EQ(___CD_GetDiskInfo(&lowest, &highest, &leadout), -1);
    EXPECT_EQ(lowest + highest + leadout, 3 * 99);
}

// Before the first poll the cache reads as an empty successful answer;
// after a failed one the disc values of the last good one stay.
TEST_F(Requests, PollCache) {
    int lowest = -1, highest = -1, leadout = -1;
    EXPECT_EQ(CD_GetDiskInfo(&lowest, &highest, &leadout), 0);
    EXPECT_EQ(lowest + highest + leadout, 0);
    EXPECT_EQ(CD_ChkDrive(), 0);
    EXPECT_EQ(CD_Locate(), 0);
    EXPECT_TRUE(spy.sent.empty());

    CD_Play(750, 2250);
    clock_sleep_us(1'000'000);
    CD_GetDiskInfoSetBuf();
    CD_LocateSetBuf();
    CD_ChkDriveSetBuf();
    // One play request and one for each of the three polls.
    EXPECT_EQ(spy.sent.size(), 4u);
    clock_sleep_us(1'000'000);
    EXPECT_EQ(CD_GetDiskInfo(&lowest, &highest, &leadout), 0);
    EXPECT_EQ(highest, 3);
    EXPECT_EQ(leadout, 2250);
    // The head has reached 900 by now, but the cache holds the position polled after one second:
    // 750 + 75 = 825.
    EXPECT_EQ(CD_Locate(), 825);
    EXPECT_EQ(CD_ChkDrive(), kDrivePlaying);
    EXPECT_EQ(spy.sent.size(), 4u) << "cached readers send nothing";

    CD_Eject();
    CD_GetDiskInfoSetBuf();
    CD_LocateSetBuf();
    CD_ChkDriveSetBuf();
    EXPECT_EQ(CD_GetDiskInfo(&lowest, &highest, &leadout), -1);
    EXPECT_EQ(highest, 3);
    EXPECT_EQ(leadout, 2250);
    EXPECT_EQ(CD_Locate(), -1);
    EXPECT_EQ(CD_ChkDrive(), -1);
}

// "mem out" when conventional memory is gone: nothing is sent, -1, and the
// block the control block got is given back.
TEST_F(Requests, MemOut) {
    DosBlock hog;
    // Leaves a single paragraph, enough for the control block but not for the 26-byte header after
    // it.
    ASSERT_EQ(dpmi_dos_alloc(dpmi_dos_largest_free() - 1, &hog), 0);
    ASSERT_EQ(dpmi_dos_largest_free(), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(___CD_Locate(), -1);  // the header's block is the one missing
    EXPECT_EQ(dpmi_dos_largest_free(), 1);
    DosBlock last;
    // With the last paragraph taken, the stop packet cannot be allocated either, which accounts
    // for the second "mem out".
    ASSERT_EQ(dpmi_dos_alloc(1, &last), 0);
    EXPECT_EQ(CD_Stop(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "mem out\nmem out\n");
    EXPECT_TRUE(spy.sent.empty());
}

TEST(Extension, VersionAndDrive) {
    ScratchDir dir;
    boot_with_spy(make_silent_disc(".", "disc", 1, 75));
    EXPECT_EQ(CD_GetVer(), 0x0215);
    EXPECT_EQ(CD_DrvGet(), 3);
    EXPECT_EQ(CD_DrvSet(), 0);
    CD_Stop();
    EXPECT_EQ(spy.sent.at(0).regs.x.cx, 3);
    cdrom_shutdown();

    // Without a drive the version call still answers, while both drive calls return -1.
    boot_with_spy("off");
    EXPECT_EQ(CD_GetVer(), 0x0100);
    EXPECT_EQ(CD_DrvGet(), -1);
    EXPECT_EQ(CD_DrvSet(), -1);
    cdrom_shutdown();
}

}  // namespace
