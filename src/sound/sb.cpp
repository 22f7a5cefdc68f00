#include "sound/sb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/tok.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/dma.h"
#include "pc/pic.h"

int sb_ioaddr = 0;
int sb_irq = 0;
int sb_dmachan = 0;
volatile int sb_dma_active = 0;
int sb_bufnum = 0;
uint32_t sb_buf[2] = {0, 0};
uint32_t sb_buflen[2] = {0, 0};
uint8_t* sb_curdata = nullptr;
uint32_t sb_curlength = 0;
SbSegInfo dosmem;
SbSegInfo rm_si;
RealModeRegs rm_regs;
FarAddress oldirq_rm;
SbSegInfo pm_si;
int oldirq_pm = 0;
unsigned char dddd = 0;

namespace {

constexpr int kProbePorts[] = {0x210, 0x220, 0x230, 0x240, 0x250, 0x260};
constexpr int kResetAnswerTries = 100;
constexpr int kReadStatusPolls = 10000;
constexpr uint8_t kDspReady = 0xAA;
constexpr uint8_t kStatusBit = 0x80;
// The DSP answers a written byte within microseconds; a DSP that stays busy
// for 10 ms is not coming back, and waiting longer would freeze the player.
constexpr uint64_t kDspWriteWaitUs = 10000;

constexpr int kBounceParagraphs = 0x3000;
constexpr uint32_t kDmaPageBytes = 0x10000;

constexpr uint8_t kEndOfInterrupt = 0x20;
// Single transfer, address increment, no auto-initialisation; the channel
// number is added.
constexpr uint8_t kDmaModeRecord = kDmaModeSingle | kDmaModeWrite;
constexpr uint8_t kDmaModePlay = kDmaModeSingle | kDmaModeRead;

constexpr uint8_t kDspTimeConstant = 0x40;
constexpr uint8_t kDspBlockSize = 0x48;
constexpr uint8_t kDspHighSpeedInput = 0x99;
constexpr uint8_t kDspOutput = 0x14;
constexpr uint8_t kDspHalt = 0xD0;
constexpr uint8_t kDspSpeakerOn = 0xD1;
constexpr uint8_t kDspSpeakerOff = 0xD3;

constexpr uint16_t kDspResetPort = 0x6;
constexpr uint16_t kDspReadDataPort = 0xA;
constexpr uint16_t kDspWritePort = 0xC;
constexpr uint16_t kDspReadStatusPort = 0xE;

constexpr int kEsc = 27;

int kakusb = 0;

int config_number(const char* key) {
    char value[100] = "";
    TokGet(key, value);
    return std::atoi(value);
}

// The next block of a buffer while `remaining` bytes of the caller's are not
// yet copied and the block in the other buffer is counted in them.
uint32_t next_block_length(uint32_t remaining) {
    if (remaining <= kSbBlockBytes) return 0;
    if (remaining <= 2 * kSbBlockBytes) return remaining - kSbBlockBytes;
    return kSbBlockBytes;
}

// The interrupt controller and the DMA controller for block n. The channel's
// own mask, mode and page registers are written, so every 8-bit channel
// works, not only channel 1.
void program_controllers(int n, uint8_t dma_mode) {
    const uint16_t channel = uint16_t(sb_dmachan);
    const uint32_t address = sb_buf[n];
    const uint32_t count = sb_buflen[n] - 1;
    disable();
    outportb(kPicMaskPort, uint8_t(inportb(kPicMaskPort) & ~(1u << sb_irq)));
    outportb(kDmaSingleMaskPort, uint8_t(kDmaMaskSet | channel));
    outportb(kDmaClearFlipFlopPort, 0);
    outportb(kDmaModePort, uint8_t(dma_mode | channel));
    sb_bufnum = n;
    outportb(kDmaPagePorts[channel], uint8_t(address >> 16));
    outportb(uint16_t(2 * channel), uint8_t(address));
    outportb(uint16_t(2 * channel), uint8_t(address >> 8));
    outportb(uint16_t(2 * channel + 1), uint8_t(count));
    outportb(uint16_t(2 * channel + 1), uint8_t(count >> 8));
    outportb(kDmaSingleMaskPort, uint8_t(channel));
    enable();
}

void write_dsp_length(uint32_t length) {
    sb_write_dsp(uint8_t(length - 1));
    sb_write_dsp(uint8_t((length - 1) >> 8));
}

// Starts block n with the DMA mode and DSP commands of its direction, or ends
// the chain when buffer n has no block.
void start_block(int n, uint8_t dma_mode, void (*start_dsp)(uint32_t length)) {
    if (sb_buflen[n] == 0) {
        sb_dma_active = 0;
        return;
    }
    program_controllers(n, dma_mode);
    start_dsp(sb_buflen[n]);
    sb_dma_active = 1;
}

// The card's interrupt at the end of a block: acknowledge, start the other
// buffer at once, then deal with the finished one.
void chain_blocks(void (*start)(int n), void (*finish)(int n)) {
    const int n = sb_bufnum;
    inportb(uint16_t(sb_ioaddr + kDspReadStatusPort));
    start(1 - n);
    finish(n);
    outportb(kPicCommandPort, kEndOfInterrupt);
    enable();
}

// A handler the driver cannot install ends the program.
void exit_on_error(int error, const char* message_format) {
    if (error == 0) return;
    dos_printf(message_format, error);
    std::exit(1);
}

// Key words live in the BIOS data segment 0040h; head, tail and the buffer's
// bounds are offsets in it.
constexpr uint32_t kBiosDataArea = 0x400;

}  // namespace

int sb_init() {
    rm_regs = RealModeRegs{};
    rm_si.size = -1;
    pm_si.size = -1;
    dosmem.size = -1;
    sb_getparams();
    // Only the first interrupt controller is served (vector sb_irq + 8, end of
    // interrupt to port 20h), and only the 8-bit channels 0-3 have the
    // registers the driver programs: other settings cannot work.
    if (sb_irq < 0 || sb_irq > 7 || sb_dmachan < 0 || sb_dmachan > 3) return 0;
    if (sb_initcard() == 0) return 0;
    if (sb_init_buffers() == 0) return 0;
    return sb_ioaddr;
}

// The base port comes from the probe alone; SB_ADDRESS is not consulted.
void sb_getparams() {
    sb_irq = config_number("SB_IRQ");
    sb_dmachan = config_number("SB_DMA");
}

int sb_initcard() {
    for (int port : kProbePorts) {
        outportb(uint16_t(port + kDspResetPort), 1);
        for (int i = 0; i < 4; ++i) inportb(uint16_t(port + kDspResetPort));
        outportb(uint16_t(port + kDspResetPort), 0);
        for (int i = 0; i < kResetAnswerTries; ++i) {
            if (sb_read_dac(port) == kDspReady) {
                sb_ioaddr = port;
                return sb_ioaddr;
            }
        }
    }
    sb_ioaddr = 0;
    return 0;
}

uint8_t sb_read_dac(int port) {
    for (int i = 0; i < kReadStatusPolls; ++i) {
        if (inportb(uint16_t(port + kDspReadStatusPort)) & kStatusBit) break;
    }
    return inportb(uint16_t(port + kDspReadDataPort));
}

int sb_init_buffers() {
    DosBlock block;
    if (dpmi_dos_alloc(kBounceParagraphs, &block) != 0) {
        dos_printf("Unable to allocate dos memory - max size is %lu\n",
                   static_cast<unsigned long>(dpmi_dos_largest_free()));
        dosmem.size = -1;
        return 0;
    }
    dosmem.size = block.paragraphs;
    dosmem.rm_segment = block.segment;
    dosmem.pm_selector = block.selector;
    const uint32_t physical = uint32_t(block.segment) << 4;
    sb_buf[0] = (physical + kDmaPageBytes - 1) & ~(kDmaPageBytes - 1);
    sb_buf[1] = sb_buf[0] + kDmaPageBytes;
    return 1;
}

void sb_set_sample_rate(int rate) {
    // A rate of 0 would divide by zero: it gets the slowest time constant.
    const int constant = rate != 0 ? (256 - 1000000 / rate) % 256 : 0;
    sb_write_dsp(kDspTimeConstant);
    sb_write_dsp(uint8_t(constant));
}

void sb_voice(int on) { sb_write_dsp(on ? kDspSpeakerOn : kDspSpeakerOff); }

void sb_write_dsp(uint8_t value) {
    const uint16_t port = uint16_t(sb_ioaddr + kDspWritePort);
    // The clock is read only while the DSP is busy: a byte written at once
    // (as nearly every one is) costs no look at it.
    uint64_t give_up = UINT64_MAX;
    while (inportb(port) & kStatusBit) {
        const uint64_t now = clock_now_us();
        if (give_up == UINT64_MAX) give_up = now + kDspWriteWaitUs;
        if (now >= give_up) break;
    }
    outportb(port, value);
}

void SoundRec(int rate, uint8_t* data, uint32_t length) {
    sb_set_sample_rate(rate);
    sb_rec(data, length);
}

void sb_rec(uint8_t* data, uint32_t length) {
    if (kakusb == 0) {
        sb_install_interrupts(sb_intr_rec);
        kakusb = 1;
    }
    sb_curdata = data;
    sb_curlength = length;
    sb_buflen[0] = std::min(length, kSbBlockBytes);
    sb_buflen[1] = next_block_length(length);
    sb_rec_buffer(0);
}

void sb_rec_buffer(int n) {
    start_block(n, kDmaModeRecord, [](uint32_t length) {
        sb_write_dsp(kDspBlockSize);
        write_dsp_length(length);
        sb_write_dsp(kDspHighSpeedInput);
    });
}

void sb_intr_rec() { chain_blocks(sb_rec_buffer, sb_empty_buffer); }

void sb_empty_buffer(int n) {
    const uint32_t length = sb_buflen[n];
    if (length == 0) return;
    std::memcpy(sb_curdata, dpmi_conventional() + sb_buf[n], length);
    sb_curdata += length;
    sb_curlength -= length;
    dddd = sb_curdata[-1];
    ksb_intr();
    sb_buflen[n] = next_block_length(sb_curlength);
}

void SoundPlay(int rate, uint8_t* data, uint32_t length) {
    sb_voice(1);
    sb_set_sample_rate(rate);
    sb_play(data, length);
    sb_voice(0);
}

void sb_play(uint8_t* data, uint32_t length) {
    sb_install_interrupts(sb_intr_play);
    sb_curdata = data;
    sb_curlength = length;
    sb_fill_buffer(0);
    sb_fill_buffer(1);
    sb_play_buffer(0);
    while (sb_dma_active == 1) {
        if (mykbhit()) {
            if (mygetch() == kEsc) {
                sb_write_dsp(kDspHalt);
                sb_dma_active = 0;
                sb_curlength = 0;
                sb_buflen[0] = 0;
                sb_buflen[1] = 0;
            } else {
                kbclear();
            }
        }
        cpu_idle();  // halt until the card's next event: the wait costs no CPU
    }
    sb_cleanup_ints();
}

void sb_play_buffer(int n) {
    start_block(n, kDmaModePlay, [](uint32_t length) {
        sb_write_dsp(kDspOutput);
        write_dsp_length(length);
    });
}

void sb_intr_play() { chain_blocks(sb_play_buffer, sb_fill_buffer); }

void sb_fill_buffer(int n) {
    const uint32_t length = std::min(sb_curlength, kSbBlockBytes);
    sb_buflen[n] = length;
    if (length == 0) return;
    std::memcpy(dpmi_conventional() + sb_buf[n], sb_curdata, length);
    if (sb_curlength > kSbBlockBytes) {
        sb_curdata += length;
        sb_curlength -= length;
    } else {
        sb_curlength = 0;
    }
}

void sb_install_interrupts(InterruptHandler handler) {
    const int vector = sb_irq + 8;
    FarAddress callback;
    exit_on_error(dpmi_alloc_callback(handler, &rm_regs, &callback),
                  "cannot allocate real mode callback, error=%04x\n");
    rm_si.size = 0;
    rm_si.rm_segment = callback.segment;
    rm_si.rm_offset = callback.offset;
    disable();
    oldirq_rm = dpmi_get_real_vector(vector);
    dpmi_set_real_vector(vector, callback);
    enable();

    int wrapper = 0;
    exit_on_error(dpmi_alloc_wrapper(handler, &wrapper), "cannot allocate protected mode wrapper, error=%04x\n");
    pm_si.size = 0;
    pm_si.pm_selector = wrapper;
    disable();
    oldirq_pm = dpmi_get_protected_vector(vector);
    dpmi_set_protected_vector(vector, wrapper);
    enable();
}

void sb_cleanup_ints() {
    const int vector = sb_irq + 8;
    disable();
    if (rm_si.size != -1) {
        dpmi_set_real_vector(vector, oldirq_rm);
        dpmi_free_callback(FarAddress{rm_si.rm_segment, rm_si.rm_offset});
        rm_si.size = -1;
    }
    enable();
    disable();
    if (pm_si.size != -1) {
        dpmi_free_wrapper(pm_si.pm_selector);
        pm_si.size = -1;
        dpmi_set_protected_vector(vector, oldirq_pm);
    }
    enable();
}

int sb_cleanup() {
    if (kakusb == 1) {
        sb_cleanup_ints();
        kakusb = 0;
    }
    if (dosmem.size != -1) {
        if (dpmi_dos_free(dosmem.pm_selector) != 0) {
            dos_printf("Unable to free dos memory");
            return 0;
        }
        dosmem.size = -1;
    }
    return 1;
}

int mykbhit() { return dpmi_peek_word(kBdaKeyHead) != dpmi_peek_word(kBdaKeyTail) ? 1 : 0; }

void kbclear() { dpmi_poke_word(kBdaKeyTail, dpmi_peek_word(kBdaKeyHead)); }

int mygetch() {
    while (!mykbhit()) cpu_idle();
    // Back past the start of the buffer wraps to its end, as the BIOS's ring does.
    uint16_t tail = dpmi_peek_word(kBdaKeyTail);
    const bool at_start = tail <= dpmi_peek_word(kBdaKeyBufferStart);
    tail = at_start ? uint16_t(dpmi_peek_word(kBdaKeyBufferEnd) - 2) : uint16_t(tail - 2);
    dpmi_poke_word(kBdaKeyTail, tail);
    return dpmi_peek_word(kBiosDataArea + tail) & 0xFF;
}
