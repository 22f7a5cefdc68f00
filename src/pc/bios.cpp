#include "pc/bios.h"
#include "pc/bios_testing.h"

#include <deque>

#include "pc/clock.h"
#include "pc/dpmi.h"
#include "host/pass_pacing.h"  // kPollPacingUs only

namespace {

constexpr uint32_t kBdaSegmentBase = 0x400;  // segment 0040h
constexpr uint32_t kBdaShiftFlags = 0x417;
constexpr uint16_t kZeroFlag = 0x0040;
constexpr int kTextColumns = 80;  // every mode of the machine is 80 character cells wide

VideoModeListener video_mode_listener = nullptr;
KeySource key_source = nullptr;
// Keys the host delivered while the BIOS buffer was full.
std::deque<int> backlog;

// --- the keyboard buffer: a ring of key words in segment 0040h ---------------
// Head and tail live in memory, where real-mode code (the sound driver) reads
// and moves them too; nothing about the ring is kept anywhere else.

uint16_t ring_head() { return dpmi_peek_word(kBdaKeyHead); }
uint16_t ring_tail() { return dpmi_peek_word(kBdaKeyTail); }
bool ring_empty() { return ring_head() == ring_tail(); }

uint16_t ring_next(uint16_t offset) {
    offset = uint16_t(offset + 2);
    return offset >= kKeyBufferLast ? kKeyBufferFirst : offset;
}

// One slot always stays free, so a full ring is told apart from an empty one.
bool ring_full() { return ring_next(ring_tail()) == ring_head(); }

// The key word a keyboard gives: scan code high, character low. Typed bytes
// carry scan 0 (they come from text input, a paste or a script, not from a
// key position), except the four control keys, which come as a keyboard
// gives them. A NUL character has no key word of its own: 0000h reads back as
// the extended key 256.
uint16_t key_word_of(int code) {
    if (code >= 256) return uint16_t((code - 256) << 8);
    switch (code) {
        case 8: return 0x0E08;
        case 9: return 0x0F09;
        case 13: return 0x1C0D;
        case 27: return 0x011B;
        default: return uint16_t(code);
    }
}

// As the C library reads a key word: an empty character byte means an
// extended key, 256 + its scan code. Lead bytes E0h-FCh of typed Shift-JIS
// therefore stay characters.
int code_of(uint16_t key_word) {
    uint8_t character = uint8_t(key_word);
    return character == 0 ? 256 + (key_word >> 8) : character;
}

void move_backlog_into_ring() {
    while (!backlog.empty() && !ring_full()) {
        uint16_t tail = ring_tail();
        dpmi_poke_word(kBdaSegmentBase + tail, key_word_of(backlog.front()));
        dpmi_poke_word(kBdaKeyTail, ring_next(tail));
        backlog.pop_front();
    }
}

uint16_t ring_take() {
    uint16_t head = ring_head();
    uint16_t key_word = dpmi_peek_word(kBdaSegmentBase + head);
    dpmi_poke_word(kBdaKeyHead, ring_next(head));
    move_backlog_into_ring();
    return key_word;
}

// A key waiting, after what the host has pending.
bool key_waiting() {
    move_backlog_into_ring();
    if (ring_empty() && key_source != nullptr) {
        key_source(0);
        move_backlog_into_ring();
    }
    return !ring_empty();
}

// Waits for a key as INT 16h AH=00h does and takes it. Each empty turn lets
// the host wait for input for the pass pacing. A turn that spent no time (no
// key source, or one that did not wait) spends the pacing here, so that a
// read no input will ever end still moves the virtual clock, and a session's
// guard can end the run.
uint16_t wait_and_take_key() {
    for (;;) {
        move_backlog_into_ring();
        if (!ring_empty()) return ring_take();
        uint64_t before = clock_now_us();
        if (key_source != nullptr) key_source(kPollPacingUs);
        move_backlog_into_ring();
        if (ring_empty() && (key_source == nullptr || clock_now_us() == before)) {
            clock_sleep_us(kPollPacingUs);
        }
    }
}

void set_zero_flag(RealModeRegs& regs, bool set) {
    regs.x.flags = uint16_t(set ? regs.x.flags | kZeroFlag : regs.x.flags & ~kZeroFlag);
}

// INT 16h: the keyboard service. Functions 10h-12h of the enhanced keyboard
// behave as 00h-02h (no key gives E0h codes here).
void keyboard_service(RealModeRegs& regs) {
    switch (regs.h.ah) {
        case 0x00:
        case 0x10:
            regs.x.ax = wait_and_take_key();
            break;
        case 0x01:
        case 0x11:
            if (key_waiting()) {
                regs.x.ax = dpmi_peek_word(kBdaSegmentBase + ring_head());
                set_zero_flag(regs, false);
            } else {
                set_zero_flag(regs, true);
            }
            break;
        case 0x02:
            regs.h.al = dpmi_conventional()[kBdaShiftFlags];
            break;
        default:
            break;  // an absent function leaves the registers alone
    }
}

// INT 10h: only the mode functions the system uses.
void video_service(RealModeRegs& regs) {
    switch (regs.h.ah) {
        case 0x00:
            bios_set_video_mode(regs.h.al);
            break;
        case 0x0F:
            regs.h.al = uint8_t(bios_video_mode());
            regs.h.ah = kTextColumns;
            regs.h.bh = 0;  // display page
            break;
        default:
            break;
    }
}

}  // namespace

void bios_init() {
    dpmi_poke_word(kBdaKeyHead, kKeyBufferFirst);
    dpmi_poke_word(kBdaKeyTail, kKeyBufferFirst);
    dpmi_poke_word(kBdaKeyBufferStart, kKeyBufferFirst);
    dpmi_poke_word(kBdaKeyBufferEnd, kKeyBufferLast);
    dpmi_conventional()[kBdaVideoMode] = kTextMode;
    backlog.clear();
    dpmi_set_real_vector(0x10, dpmi_install_routine(video_service));
    dpmi_set_real_vector(0x16, dpmi_install_routine(keyboard_service));
}

int bios_video_mode() { return dpmi_conventional()[kBdaVideoMode]; }

void bios_set_video_mode_listener(VideoModeListener listener) { video_mode_listener = listener; }

void bios_set_video_mode(int mode) {
    // Bit 7 asks to keep the display memory; it is no part of the mode number.
    int number = mode & 0x7F;
    dpmi_conventional()[kBdaVideoMode] = uint8_t(number);
    if (video_mode_listener != nullptr) video_mode_listener(number);
}

bool bios_key_push(int code) {
    if (code < 0 || code > 511) return false;
    backlog.push_back(code);
    move_backlog_into_ring();
    return true;
}

int bios_key_backlog() { return int(backlog.size()); }

void bios_key_clear() {
    backlog.clear();
    dpmi_poke_word(kBdaKeyTail, ring_head());
}

int kbhit() { return key_waiting() ? 1 : 0; }

int getkey() { return code_of(wait_and_take_key()); }

void bios_set_key_source(KeySource source) { key_source = source; }
