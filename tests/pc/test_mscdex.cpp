/*
 * Drives the CD-ROM extension as a DOS program would, through simulated interrupt 0x2F and device
 * requests laid out in conventional memory. The helpers stack: ioctl, play and stop build request
 * bytes, send copies them in and issues the call through multiplex, and the status word is read
 * back out of the same memory. Tests first boot a machine with a chosen disc setting, then compare
 * status words and answer blocks. Play positions follow the clock, so sleeping on it at 75 sectors
 * a second moves the head by an exact amount.
 */
#include "pc/mscdex.h"
#include "pc/mscdex_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/dpmi.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"
#include "test_discs.h"

namespace {

// Where the tests build their requests in conventional memory.
constexpr uint16_t kRequestSegment = 0x0500;
constexpr uint16_t kBlockSegment = 0x0600;
// A real-mode segment times 16 is its linear address: 0x0500 becomes 0x5000, and the block at
// 0x6000 lies clear of the requests.
constexpr uint32_t kRequest = uint32_t(kRequestSegment) << 4;
constexpr uint32_t kBlock = uint32_t(kBlockSegment) << 4;

// Registers start at zero, so BX still reads 0 when nothing answers, and ES:BX points at offset 0
// of the request segment.
RealModeRegs multiplex(uint16_t ax, uint16_t cx = 0) {
    RealModeRegs regs{};
    regs.x.ax = ax;
    regs.x.cx = cx;
    regs.x.es = kRequestSegment;
    dpmi_simulate_interrupt(0x2F, &regs);
    return regs;
}

// Sends the request placed at kRequest to drive D and returns its status word.
uint16_t send(const std::vector<uint8_t>& request) {
    dosmemput(request.data(), request.size(), kRequest);
    // Drives count from A as 0, so 3 is D. The returned registers are dropped because the outcome
    // is in the request's status word.
    multiplex(0x1510, 3);
    return dpmi_peek_word(kRequest + 3);
}

// Command 3 reads from the device and 12 writes to it. The block is copied in before the call and
// back afterwards, so bytes the driver leaves alone keep the caller's values.
uint16_t ioctl(uint8_t command, std::vector<uint8_t>* block) {
    dosmemput(block->data(), block->size(), kBlock);
    std::vector<uint8_t> request(26, 0);
    request[0] = 26;
    request[2] = command;
    // The transfer address at byte 14 is offset then segment; the offset stays zero because the
    // block starts its segment.
    request[16] = uint8_t(kBlockSegment);
    request[17] = uint8_t(kBlockSegment >> 8);
    // Only the low byte of the count is filled in, so a block must stay under 256 bytes.
    request[18] = uint8_t(block->size());
    uint16_t status = send(request);
    dosmemget(kBlock, block->size(), block->data());
    return status;
}

uint16_t play(uint32_t start, uint32_t sectors, uint8_t addressing = 0) {
    std::vector<uint8_t> request(22, 0);
    request[0] = 22;
    request[2] = 132;
    // 0 means start is an HSG sector number, 1 a Red Book minute, second and frame address.
    request[13] = addressing;
    std::memcpy(&request[14], &start, 4);
    std::memcpy(&request[18], &sectors, 4);
    return send(request);
}

uint16_t stop() { return send({13, 0, 133, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }

uint32_t dword_at(const std::vector<uint8_t>& block, size_t at) {
    uint32_t value;
    std::memcpy(&value, &block[at], 4);
    return value;
}

class Extension : public testing::Test {
protected:
    void boot(const std::string& cd) {
        // The setting must be in the environment before the boot calls; a test that wants another
        // drive letter likewise sets it before calling boot.
        setenv("VELCORA_CD", cd.c_str(), 1);
        machine_boot_for_tests();
        cdrom_boot();
    }
    void SetUp() override {
        unsetenv("VELCORA_CDLETTER");
        // Three tracks of 750 sectors, ten seconds each, the first one data; the disc ends at
        // sector 2250.
        sheet_ = make_test_disc(".", "disc", {{750, true}, {750}, {750}});
    }
    void TearDown() override { cdrom_shutdown(); }
    ScratchDir dir_;
    std::string sheet_;
};

TEST_F(Extension, ReportsOneDriveLetterAndItsVersion) {
    setenv("VELCORA_CDLETTER", "e", 1);
    boot(sheet_);
    RealModeRegs drives = multiplex(0x1500);
    EXPECT_EQ(drives.x.bx, 1);
    EXPECT_EQ(drives.x.cx, 4);
    // The high byte is the major version and the low byte the minor in binary, so 0x0215 is 2.21.
    EXPECT_EQ(multiplex(0x150C).x.bx, 0x0215);
    mscdex_set_version(0x0219);
    EXPECT_EQ(multiplex(0x150C).x.bx, 0x0219);
}

TEST_F(Extension, IsAbsentWhenTheDriveIsOff) {
    boot("off");
    EXPECT_EQ(multiplex(0x1500).x.bx, 0);
    EXPECT_EQ(multiplex(0x150C).x.bx, 0);
}

TEST(DriveLetter, SettingsGiveDriveNumbers) {
    const struct {
        const char* setting;
        int drive;
        bool complaint;
    } cases[] = {{nullptr, 3, false}, {"", 3, false}, {"e", 4, false}, {"Z", 25, false},
                 {"DD", 3, true},     {"1", 3, true}};
    // Unusable settings fall back to D with a complaint on stderr, while unset and empty ones give
    // D quietly.
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(mscdex_drive_from_letter(c.setting), c.drive) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(testing::internal::GetCapturedStderr().empty(), !c.complaint);
    }
}

TEST_F(Extension, RequestForAnotherDriveIsRefusedUntouched) {
    boot(sheet_);
    std::vector<uint8_t> request = {13, 0, 133, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    dosmemput(request.data(), request.size(), kRequest);
    // Calls multiplex directly because send is fixed to drive D. The status word stays at the zero
    // placed there, showing the request was not processed.
    RealModeRegs regs = multiplex(0x1510, 2);
    EXPECT_TRUE(regs.x.flags & kCarryFlag);
    EXPECT_EQ(regs.x.ax, 0x000F);
    EXPECT_EQ(dpmi_peek_word(kRequest + 3), 0);
}

TEST_F(Extension, AnswersTheTableOfContentsInRedBookAddresses) {
    boot(sheet_);
    std::vector<uint8_t> disk = {10, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(ioctl(3, &disk), kStatusDone);
    EXPECT_EQ(disk[1], 1);
    EXPECT_EQ(disk[2], 3);
    EXPECT_EQ(dword_at(disk, 3), 0x00002000u);  // 2250 + 150 frames = 00:32:00
    const struct {
        uint8_t track;
        uint16_t status;
        uint32_t start;
        uint8_t control;
    } tracks[] = {{1, kStatusDone, 0x00000200, 0x40}, {2, kStatusDone, 0x00000C00, 0}, {3, kStatusDone, 0x00001600, 0},
                  {4, 0x810C, 1, 0}, {0, 0x810C, 1, 0}};
    for (const auto& t : tracks) {
        // The start field is seeded with 1, so a refused query can be seen to leave it unwritten.
        std::vector<uint8_t> block = {11, t.track, 1, 0, 0, 0, 0};
        EXPECT_EQ(ioctl(3, &block), t.status) << int(t.track);
        EXPECT_EQ(dword_at(block, 2), t.start) << int(t.track);
        EXPECT_EQ(block[6], t.control) << int(t.track);
    }
}

TEST_F(Extension, HeadLocationInEitherAddressing) {
    boot(sheet_);
    EXPECT_EQ(play(750, 1500), kStatusDone | kStatusBusy);
    // Two seconds are 150 sectors, which takes the head from 750 to 900 with the play still
    // running.
    clock_sleep_us(2'000'000);
    std::vector<uint8_t> hsg = {1, 0, 0, 0, 0, 0};
    std::vector<uint8_t> red = {1, 1, 0, 0, 0, 0};
    EXPECT_EQ(ioctl(3, &hsg), kStatusDone | kStatusBusy);
    EXPECT_EQ(ioctl(3, &red), kStatusDone | kStatusBusy);
    EXPECT_EQ(dword_at(hsg, 2), 900u);
    EXPECT_EQ(dword_at(red, 2), 0x00000E00u);  // 900 + 150 = 00:14:00
}

// Returns the whole block, whose flags are the dword at byte 1, and hands the status word back
// through the pointer.
std::vector<uint8_t> device_status(uint16_t* status) {
    std::vector<uint8_t> block = {6, 1, 0, 0, 0};
    *status = ioctl(3, &block);
    return block;
}

// Every answer says busy while a play runs; an open or empty tray answers
// "not ready", the device status with the door as the tray is.
TEST_F(Extension, StatusWordsFollowTheDrive) {
    boot(sheet_);
    uint16_t status;
    EXPECT_EQ(dword_at(device_status(&status), 1) & (kDeviceDoorOpen | kDeviceNoDisc), 0u);
    EXPECT_EQ(status, kStatusDone);
    EXPECT_EQ(play(0x000C00, 150, 1), kStatusDone | kStatusBusy);  // Red Book 00:12:00 is HSG 750
    device_status(&status);
    EXPECT_EQ(status, kStatusDone | kStatusBusy);
    // The 150 sectors last two seconds, so this sleeps past the end: busy clears and the head
    // rests at 750 + 150 = 900.
    clock_sleep_us(2'100'000);
    device_status(&status);
    EXPECT_EQ(status, kStatusDone);
    std::vector<uint8_t> head = {1, 0, 0, 0, 0, 0};
    ioctl(3, &head);
    EXPECT_EQ(dword_at(head, 2), 900u);

    std::vector<uint8_t> eject = {0};
    EXPECT_EQ(ioctl(12, &eject), kStatusDone);
    EXPECT_EQ(dword_at(device_status(&status), 1) & (kDeviceDoorOpen | kDeviceNoDisc), kDeviceDoorOpen | kDeviceNoDisc);
    // 0x8102 combines the error bit, the done bit and code 2, not ready.
    EXPECT_EQ(status, 0x8102);
    std::vector<uint8_t> disk = {10, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(ioctl(3, &disk), 0x8102);
    EXPECT_EQ(dword_at(disk, 3), 1u);
    EXPECT_EQ(play(0, 75), 0x8102);
    EXPECT_EQ(stop(), 0x8102);
    std::vector<uint8_t> close = {5};
    EXPECT_EQ(ioctl(12, &close), kStatusDone);
    device_status(&status);
    EXPECT_EQ(status, kStatusDone);

    // A closed tray without a disc sets only the no-disc flag, yet still answers not ready.
    cdrom_load("none");
    EXPECT_EQ(dword_at(device_status(&status), 1) & (kDeviceDoorOpen | kDeviceNoDisc), kDeviceNoDisc);
    EXPECT_EQ(status, 0x8102);
}

TEST_F(Extension, StopPausesAndRefusesWhatItDoesNotKnow) {
    boot(sheet_);
    play(0, 2250);
    clock_sleep_us(1'000'000);
    EXPECT_EQ(stop(), kStatusDone);
    // The second sleep shows the head is really paused: it stays at the 75 sectors played in the
    // first second.
    clock_sleep_us(1'000'000);
    std::vector<uint8_t> head = {1, 0, 0, 0, 0, 0};
    ioctl(3, &head);
    EXPECT_EQ(dword_at(head, 2), 75u);
    EXPECT_EQ(play(0, 10, 2), 0x810C);
    EXPECT_EQ(send({13, 0, 136, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0x8103);
    std::vector<uint8_t> channels = {4, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ioctl(3, &channels), 0x8103);
    std::vector<uint8_t> lock = {1, 1};
    EXPECT_EQ(ioctl(12, &lock), 0x8103);
    // Three bytes cannot hold the six-byte head location answer, so the length is refused.
    std::vector<uint8_t> short_head = {1, 0, 0};
    EXPECT_EQ(ioctl(3, &short_head), 0x810C);
}

}  // namespace
