/*
 * Controls audio CDs through MSCDEX, the DOS CD-ROM extension, by way of DPMI. An operation fills
 * its static request, which is copied to DOS memory, sent with interrupt 2Fh and copied back with
 * the driver's answer; IOCTL operations carry a control block in a second piece of DOS memory.
 * CD_DrvSet has to run first, because requests go to the drive it stores. Unless CD_UNCACHED is
 * defined, disc information, drive status and head position are read from values that the SetBuf
 * functions last fetched. The static buffers allow one call of an operation at a time.
 */
#include "cd/cdplay.h"

#include <algorithm>
#include <cstring>

#include "pc/bios.h"
#include "pc/dpmi.h"

namespace {

constexpr int kMultiplex = 0x2F;
constexpr int kIoctlRequestLength = 26;
constexpr int kPlayRequestLength = 22;
constexpr int kStopRequestLength = 13;

#ifdef CD_UNCACHED
constexpr bool kCached = false;
#else
constexpr bool kCached = true;
#endif

uint16_t drv = 0;

// Each operation keeps its own request buffer and register block.
RealModeRegs mscdex_regs;
RealModeRegs version_regs;
RealModeRegs drive_set_regs;
unsigned char ioctl_input_request[kIoctlRequestLength];
unsigned char ioctl_output_request[kIoctlRequestLength];
unsigned char play_request[kPlayRequestLength];
unsigned char stop_request[kStopRequestLength];
// Control blocks are at least 4 bytes, the least the player's IOCTL moves.
unsigned char eject_block[4];
unsigned char close_block[4];
unsigned char track_block[7];
unsigned char disk_info_block[7];
unsigned char check_block[5];
unsigned char drive_status_block[5];
unsigned char locate_block[6];

void put_dword(unsigned char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t get_dword(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void mem_out() { dos_printf("mem out\n"); }

// The status word's high byte and the reserved byte after it, each signed.
int request_result(const unsigned char* header) {
    // The sign extension carries the error bit, the top bit of header[4], up to bit 15: 0x81 with
    // a reserved byte of 0 gives -127, while 0x03 gives 3.
    return int16_t(int8_t(header[4]) + 256 * int8_t(header[5]));
}

int ioctl_request(unsigned char* request, uint8_t command, unsigned char* block, int length) {
    // Only the copying is widened to 4 bytes; the request still states the block's own length,
    // such as 1 for an eject.
    int moved = kCached ? std::max(length, 4) : length;
    DosBlock memory;
    // DOS memory comes in paragraphs of 16 bytes; the extra one covers the remainder, so 7 bytes
    // take one paragraph.
    if (dpmi_dos_alloc(moved / 16 + 1, &memory) != 0) {
        mem_out();
        return -1;
    }
    uint32_t linear = uint32_t(memory.segment) << 4;
    dosmemput(block, size_t(moved), linear);
    std::memset(request, 0, kIoctlRequestLength);
    request[0] = kIoctlRequestLength;
    request[2] = command;
    // The transfer address is a real-mode far pointer: segment in the high word, offset 0 in the
    // low one.
    put_dword(request + 14, uint32_t(memory.segment) << 16);
    request[18] = uint8_t(length);
    request[19] = uint8_t(length >> 8);
    int result = mscdex(request, kIoctlRequestLength);
    // The block is copied back even after an error, and CD_Ck reads it without looking at the
    // result.
    dosmemget(linear, size_t(moved), block);
    dpmi_dos_free(memory.selector);
    // Bit 15 is also set in the -1 that mscdex returns when memory runs out, so both failures end
    // as -1.
    return (result & 0x8000) != 0 ? -1 : result;
}

// 1500h: BX drive letters, CX the first drive.
bool first_drive(RealModeRegs& regs) {
    std::memset(&regs, 0, sizeof regs);
    regs.x.ax = 0x1500;
    dpmi_simulate_interrupt(kMultiplex, &regs);
    return regs.x.bx != 0;
}

#ifndef CD_UNCACHED
int GetDiskBegin = 0;
int GetDiskEnd = 0;
int GetDiskTotal = 0;
int GetDiskReturn = 0;
int ChkDriveBuf = 0;
int LocateReturn = 0;
RealModeRegs drive_get_regs;
#endif

}  // namespace

int RedToFrame(uint32_t red) {
    int minute = int((red >> 16) & 0xFF);
    int second = int((red >> 8) & 0xFF);
    int frame = int(red & 0xFF);
    // A minute has 60 * 75 = 4500 frames, and address 0 lies at 0:02:00, hence the 150. 0x030410
    // is 3:04:16, which gives 13500 + 300 + 16 - 150 = 13666.
    return minute * 4500 + second * 75 + frame - 150;
}

// Splits a plain count without adding the 150 back, so it suits durations: 13666 gives 3:02:16,
// not 3:04:16.
void FrameToRed(int count, int* minutes, int* seconds, int* frames) {
    *frames = count % 75;
    *seconds = (count / 75) % 60;
    *minutes = (count / 75) / 60;
}

int mscdex(unsigned char* request, int length) {
    DosBlock memory;
    if (dpmi_dos_alloc(length / 16 + 1, &memory) != 0) {
        mem_out();
        return -1;
    }
    uint32_t linear = uint32_t(memory.segment) << 4;
    dosmemput(request, size_t(length), linear);
    mscdex_regs.x.ax = 0x1510;
    mscdex_regs.x.cx = drv;
    mscdex_regs.x.bx = 0;
    mscdex_regs.x.es = memory.segment;
    // A zero SS:SP makes the DPMI host supply the real-mode stack.
    mscdex_regs.x.ss = 0;
    mscdex_regs.x.sp = 0;
    dpmi_simulate_interrupt(kMultiplex, &mscdex_regs);
    dosmemget(linear, size_t(length), request);
    dpmi_dos_free(memory.selector);
    return request_result(request);
}

int ioctrl(unsigned char* block, int length) { return ioctl_request(ioctl_input_request, 3, block, length); }

int ioctrlwrite(unsigned char* block, int length) {
    return ioctl_request(ioctl_output_request, 12, block, length);
}

int CD_GetVer() {
    std::memset(&version_regs, 0, sizeof version_regs);
    version_regs.x.ax = 0x150C;
    dpmi_simulate_interrupt(kMultiplex, &version_regs);
    // The high byte is the major version, so an answer of 0 is reported as 1.0.
    return version_regs.x.bx == 0 ? 0x0100 : version_regs.x.bx;
}

int CD_DrvSet() {
    if (!first_drive(drive_set_regs)) return -1;
    drv = drive_set_regs.x.cx;
    return 0;
}

int CD_Play(int start, int end) {
    std::memset(play_request, 0, sizeof play_request);
    play_request[0] = kPlayRequestLength;
    play_request[2] = 132;
    put_dword(play_request + 14, uint32_t(start));
    // The driver wants a length, not an end: 1000 to 1750 plays 750 sectors, ten seconds, and
    // stops before 1750. The addressing mode stays 0, for HSG sector numbers.
    put_dword(play_request + 18, uint32_t(end - start));
    return mscdex(play_request, kPlayRequestLength);
}

int CD_Stop() {
    std::memset(stop_request, 0, sizeof stop_request);
    stop_request[0] = kStopRequestLength;
    stop_request[2] = 133;
    return mscdex(stop_request, kStopRequestLength);
}

int CD_Eject() {
    eject_block[0] = 0;
    return ioctrlwrite(eject_block, 1);
}

int CD_CloseTray() {
    close_block[0] = 5;
    return ioctrlwrite(close_block, 1);
}

int CD_GetTrack(int track, int* start, int* control) {
    track_block[0] = 11;
    track_block[1] = uint8_t(track);
    put_dword(track_block + 2, 1);
    track_block[6] = 0;
    // The outputs are filled even on failure. If the 1 sent comes back unchanged, start becomes 1
    // - 150 = -149, so callers must check the result first.
    int result = ioctrl(track_block, 7);
    *start = RedToFrame(get_dword(track_block + 2));
    *control = track_block[6];
    return result;
}

int ___CD_GetDiskInfo(int* lowest, int* highest, int* leadout) {
    disk_info_block[0] = 10;
    disk_info_block[1] = 0;
    disk_info_block[2] = 0;
    put_dword(disk_info_block + 3, 1);
    // On failure the caller's three values stay as they were.
    if (ioctrl(disk_info_block, 7) == -1) return -1;
    *lowest = disk_info_block[1];
    *highest = disk_info_block[2];
    *leadout = RedToFrame(get_dword(disk_info_block + 3));
    return 0;
}

// The parameters as the block comes back, whatever the answer: a refused
// request leaves the 1 sent, which reads as the door open.
int CD_Ck() {
    check_block[0] = 6;
    put_dword(check_block + 1, 1);
    ioctrl(check_block, 5);
    return int(get_dword(check_block + 1));
}

int ___CD_ChkDrive() {
    drive_status_block[0] = 6;
    put_dword(drive_status_block + 1, 1);
    // Unlike CD_Ck, this returns the request's status and ignores the parameters in the block.
    return ioctrl(drive_status_block, 5);
}

int ___CD_Locate() {
    locate_block[0] = 1;
    // Mode 0 asks for the position as an HSG sector number, so it needs no conversion from minutes
    // and seconds.
    locate_block[1] = 0;
    put_dword(locate_block + 2, 0);
    if (ioctrl(locate_block, 6) == -1) return -1;
    return int(get_dword(locate_block + 2));
}

#ifdef CD_UNCACHED

int CD_GetDiskInfo(int* lowest, int* highest, int* leadout) { return ___CD_GetDiskInfo(lowest, highest, leadout); }
int CD_ChkDrive() { return ___CD_ChkDrive(); }
int CD_Locate() { return ___CD_Locate(); }

#else

// Asks the system again and leaves the drive chosen by CD_DrvSet alone.
int CD_DrvGet() { return first_drive(drive_get_regs) ? drive_get_regs.x.cx : -1; }

// After a failed refresh the stored return is -1 while the disc values remain those of the last
// success.
void CD_GetDiskInfoSetBuf() { GetDiskReturn = ___CD_GetDiskInfo(&GetDiskBegin, &GetDiskEnd, &GetDiskTotal); }
void CD_ChkDriveSetBuf() { ChkDriveBuf = ___CD_ChkDrive(); }
void CD_LocateSetBuf() { LocateReturn = ___CD_Locate(); }

int CD_GetDiskInfo(int* lowest, int* highest, int* leadout) {
    *lowest = GetDiskBegin;
    *highest = GetDiskEnd;
    *leadout = GetDiskTotal;
    return GetDiskReturn;
}
int CD_ChkDrive() { return ChkDriveBuf; }
// Like the other stored answers, this is 0 until its SetBuf function has run.
int CD_Locate() { return LocateReturn; }

#endif
