/*
 * Answers the CD-ROM functions of multiplex interrupt 2Fh, those with AH = 15h, on behalf of the
 * machine's CD drive. Installation points the interrupt vector at the handler, which reports the
 * drive, reports the version or takes a device request in conventional memory. A request goes
 * through its command byte to an IOCTL, a play or a stop, and the resulting status word is written
 * back into its header. The drive number and the version are the only state kept here; disc, tray
 * and playback state are asked of the drive each time.
 */
#include "pc/mscdex.h"
#include "pc/mscdex_testing.h"

#include <cctype>
#include <cstdio>

#include "pc/cdrom.h"
#include "pc/dpmi.h"

namespace {

constexpr int kMultiplexVector = 0x2F;
constexpr uint16_t kErrorInvalidDrive = 0x000F;

// Request header and packet fields.
constexpr uint32_t kCommandField = 2;
constexpr uint32_t kStatusField = 3;
constexpr uint32_t kTransferField = 14;
constexpr uint32_t kCountField = 18;
// From offset 13 on the layout depends on the command: a play has its start and sector count at 14
// and 18, where an IOCTL has its transfer address and byte count.
constexpr uint32_t kAddressingField = 13;
constexpr uint32_t kStartField = 14;
constexpr uint32_t kSectorsField = 18;

constexpr uint8_t kIoctlInput = 3;
constexpr uint8_t kIoctlOutput = 12;
constexpr uint8_t kPlayAudio = 132;
constexpr uint8_t kStopAudio = 133;

// Counted from A = 0, so 3 is drive D.
int drive_number = 3;
uint16_t version = kDefaultVersion;

// Packs minute, second and frame into bits 16, 8 and 0, at 75 frames a second and 150 frames ahead
// of sector 0. Sector 0 gives 0x000200 (two seconds), sector 4350 gives 0x010000; anything before
// -150 becomes 0.
uint32_t red_book_of(int32_t hsg) {
    int32_t frames = hsg + 150;
    if (frames < 0) frames = 0;
    return uint32_t(frames / 4500) << 16 | uint32_t(frames / 75 % 60) << 8 | uint32_t(frames % 75);
}

// The inverse: 0x000200 gives 0. The top byte is ignored, and a time under two seconds gives a
// negative sector.
int32_t hsg_of_red_book(uint32_t red) {
    return int32_t((red >> 16) & 0xFF) * 4500 + int32_t((red >> 8) & 0xFF) * 75 + int32_t(red & 0xFF) - 150;
}

uint16_t failure(uint16_t code) { return kStatusError | kStatusDone | code; }

uint16_t status_of(DriveAnswer answer) {
    switch (answer) {
        case DriveAnswer::done: return kStatusDone;
        case DriveAnswer::not_ready: return failure(kErrorNotReady);
        default: return failure(kErrorGeneralFailure);
    }
}

// An IOCTL control block: `length` bytes at `at`, as the request gives them.
struct ControlBlock {
    uint32_t at;
    uint16_t length;
    // The accessors below check nothing, so every handler asks this before it touches a field.
    bool holds(uint16_t needed) const { return length >= needed; }
    uint8_t byte(uint32_t i) const { return dpmi_conventional()[at + i]; }
    void put_byte(uint32_t i, uint8_t value) const { dpmi_conventional()[at + i] = value; }
    void put_dword(uint32_t i, uint32_t value) const { dpmi_poke_dword(at + i, value); }
};

uint32_t device_status() {
    uint32_t status = kDeviceDoorUnlocked | kDeviceCookedAndRaw | kDeviceAudio | kDeviceRedBook;
    if (cdrom_tray_open()) status |= kDeviceDoorOpen;
    if (cdrom_toc() == nullptr) status |= kDeviceNoDisc;
    return status;
}

// The device status answers even without a disc (the tray's state is what
// a program asks it for) but reports the drive not ready.
uint16_t ioctl_input(const ControlBlock& block) {
    if (!block.holds(1)) return failure(kErrorGeneralFailure);
    uint8_t code = block.byte(0);
    if (code == 6) {
        if (!block.holds(5)) return failure(kErrorGeneralFailure);
        block.put_dword(1, device_status());
        return cdrom_toc() == nullptr ? failure(kErrorNotReady) : kStatusDone;
    }
    // Unknown codes are refused before the disc is looked at, so they get the same answer with or
    // without one.
    if (code != 1 && code != 10 && code != 11) return failure(kErrorUnknownCommand);
    const DiscToc* toc = code == 10 ? cdrom_disc_info() : cdrom_toc();
    if (toc == nullptr) return failure(kErrorNotReady);
    // Head position ends with a dword at 2 (6 bytes); disc information with a dword at 3, and
    // track information with a byte at 6 (7 bytes each).
    if (!block.holds(code == 1 ? 6 : 7)) return failure(kErrorGeneralFailure);
    switch (code) {
        case 1: {
            int32_t head = cdrom_head();
            // Byte 1 is the program's choice of format: 1 asks for minute, second and frame, any
            // other value for the plain sector number.
            block.put_dword(2, block.byte(1) == 1 ? red_book_of(head) : uint32_t(head));
            return kStatusDone;
        }
        case 10:
            block.put_byte(1, uint8_t(toc->first));
            block.put_byte(2, uint8_t(toc->last()));
            block.put_dword(3, red_book_of(toc->leadout));
            return kStatusDone;
        default: {
            int track = block.byte(1);
            if (track < toc->first || track > toc->last()) return failure(kErrorGeneralFailure);
            // The table starts at the disc's first track, so with first = 1 track 3 is entry 2;
            // the range check above keeps the index from going negative.
            const DiscTrack& entry = toc->tracks[size_t(track - toc->first)];
            block.put_dword(2, red_book_of(entry.start));
            block.put_byte(6, entry.control);
            return kStatusDone;
        }
    }
}

uint16_t ioctl_output(const ControlBlock& block) {
    if (!block.holds(1)) return failure(kErrorGeneralFailure);
    switch (block.byte(0)) {
        case 0: cdrom_eject(); return kStatusDone;
        case 5: cdrom_close_tray(); return kStatusDone;
        default: return failure(kErrorUnknownCommand);
    }
}

uint16_t play_audio(uint32_t request) {
    uint32_t start = dpmi_peek_dword(request + kStartField);
    uint32_t sectors = dpmi_peek_dword(request + kSectorsField);
    uint8_t addressing = dpmi_conventional()[request + kAddressingField];
    if (addressing > 1) return failure(kErrorGeneralFailure);
    int32_t first = addressing == 1 ? hsg_of_red_book(start) : int32_t(start);
    // A plain sector number must fit a signed 32-bit value, whereas an oversized sector count is
    // only cut to the largest one.
    if (addressing == 0 && start > 0x7FFFFFFF) return failure(kErrorGeneralFailure);
    return status_of(cdrom_play(first, int32_t(sectors > 0x7FFFFFFF ? 0x7FFFFFFF : sectors)));
}

uint16_t execute(uint32_t request) {
    switch (dpmi_conventional()[request + kCommandField]) {
        case kIoctlInput:
        case kIoctlOutput: {
            uint32_t transfer = dpmi_peek_dword(request + kTransferField);
            // The far pointer has its segment in the high word: 0x12340010 is 1234:0010.
            ControlBlock block{linear_of({uint16_t(transfer >> 16), uint16_t(transfer)}),
                               dpmi_peek_word(request + kCountField)};
            // Checks the whole block against conventional memory once; after this the handlers
            // need only compare offsets with its length.
            if (block.at + block.length > kConventionalBytes) return failure(kErrorGeneralFailure);
            bool input = dpmi_conventional()[request + kCommandField] == kIoctlInput;
            return input ? ioctl_input(block) : ioctl_output(block);
        }
        case kPlayAudio: return play_audio(request);
        case kStopAudio: return status_of(cdrom_stop());
        default: return failure(kErrorUnknownCommand);
    }
}

// The device driver's answer goes into the header's status word; while a
// play runs every answer carries the busy bit.
void device_request(uint32_t request) {
    uint16_t status = execute(request);
    // Asked after the request has run, so the busy bit already reflects a play or stop it carried
    // out.
    if (cdrom_playing()) status |= kStatusBusy;
    dpmi_poke_word(request + kStatusField, status);
}

// Other multiplex functions belong to nothing on this machine and come
// back unchanged, as from the BIOS's IRET.
void multiplex(RealModeRegs& regs) {
    if (regs.h.ah != 0x15) return;
    switch (regs.h.al) {
        case 0x00:
            regs.x.bx = 1;
            regs.x.cx = uint16_t(drive_number);
            break;
        case 0x0C: regs.x.bx = version; break;
        case 0x10: {
            if (regs.x.cx != drive_number) {
                regs.x.ax = kErrorInvalidDrive;
                regs.x.flags |= kCarryFlag;
                break;
            }
            // Carry tells only whether the drive number was right; a failed request is reported in
            // its status word.
            regs.x.flags &= uint16_t(~kCarryFlag);
            uint32_t request = linear_of({regs.x.es, regs.x.bx});
            // Covers the fixed header fields used here, the furthest being the dword at 18.
            if (request + 26 <= kConventionalBytes) device_request(request);
            break;
        }
        default: break;
    }
}

}  // namespace

// The previous vector is not kept, so calls this handler does not know are not passed on to an
// earlier one.
void mscdex_install(int drive) {
    drive_number = drive;
    dpmi_set_real_vector(kMultiplexVector, dpmi_install_routine(multiplex));
}

void mscdex_set_version(uint16_t value) { version = value; }

// Takes a single letter in either case: "e" gives 4. Unset or empty quietly means D, while
// anything longer, such as "E:", gives D with a message.
int mscdex_drive_from_letter(const char* setting) {
    constexpr int kDriveD = 3;
    if (setting == nullptr || *setting == '\0') return kDriveD;
    int letter = std::toupper(static_cast<unsigned char>(setting[0]));
    if (setting[1] == '\0' && letter >= 'A' && letter <= 'Z') return letter - 'A';
    std::fprintf(stderr, "cdrom: VELCORA_CDLETTER=%s is not a drive letter; the drive is D\n", setting);
    return kDriveD;
}
