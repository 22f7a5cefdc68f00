/*
 * Turns port reads and writes into the state of up to four cards, and moves their samples when the
 * machine clock catches up. A DSP command that starts a transfer just notes its start, period and
 * length; catch_up later works out how many samples are due, carries them through the DMA channel
 * and raises the interrupt line after the last. Recording takes the CD input through the card's
 * own CD volume, while output goes to a sink if one is set. The first card's volume also sets the
 * gain of the speakers' CD line. sound_machine_boot attaches the interrupt and DMA controllers
 * before it plugs in a card.
 */
#include "pc/sb16.h"
#include "pc/sb16_testing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/dma.h"
#include "pc/meter_rest.h"
#include "pc/pic.h"

namespace {

constexpr uint16_t kCardPorts = 16;
constexpr uint16_t kMixerIndex = 0x4;
constexpr uint16_t kMixerData = 0x5;
constexpr uint16_t kDspReset = 0x6;
constexpr uint16_t kDspReadData = 0xA;
constexpr uint16_t kDspWrite = 0xC;
constexpr uint16_t kDspReadStatus = 0xE;

constexpr uint8_t kDspResetAnswer = 0xAA;
constexpr uint8_t kStatusBit = 0x80;
// The low seven bits of both status ports read as ones: 7Fh means not busy or no data, FFh means a
// reply is waiting.
constexpr uint8_t kStatusIdleBits = 0x7F;
constexpr uint8_t kFloatingBus = 0xFF;
constexpr uint8_t kDspVersion[2] = {0x04, 0x05};

constexpr uint8_t kCmdTimeConstant = 0x40;
constexpr uint8_t kCmdBlockSize = 0x48;
constexpr uint8_t kCmdHighSpeedInput = 0x99;
constexpr uint8_t kCmdOutput = 0x14;
constexpr uint8_t kCmdHalt = 0xD0;
constexpr uint8_t kCmdVersion = 0xE1;

// After a reset the DSP plays and records at 8000 samples a second.
constexpr uint8_t kResetTimeConstant = 256 - 125;
// At the reset rate of 125 microseconds a sample, these 2048 samples last 256 ms.
constexpr uint32_t kResetBlockLength = 0x800;

constexpr uint8_t kMixerCdLeft = 0x36;
constexpr uint8_t kMixerCdRight = 0x37;
constexpr uint8_t kMixerLevelBits = 0xF8;
// The CD volume powers on at its top, so a disc sounds at the level it was
// recorded at until a program turns it down.
constexpr uint8_t kMixerCdPowerOn = 0xF8;
constexpr int kFullLevel = 31;

// Samples moved per step, so a long block reaches memory (or the output) as
// it plays, not all at its end.
constexpr uint32_t kChunkSamples = 512;
constexpr int kMaxCards = 4;

// Counts the bytes that must follow a command before it runs. A command not listed runs on its
// first byte. No count may exceed two, because command_ holds three bytes.
int argument_bytes(uint8_t command) {
    switch (command) {
        case kCmdTimeConstant: return 1;
        case kCmdBlockSize:
        case kCmdOutput: return 2;
        default: return 0;
    }
}

// std::lround's rounding (halves away from zero) without the library call,
// for a value far inside the range where x - trunc(x) is exact.
long round_half_away(double x) {
    // The conversion truncates toward zero, so the part has the sign of x: 127.5 gives 127 and
    // 0.5, hence 128; -2.5 gives -2 and -0.5, hence -3.
    const long whole = long(x);
    const double part = x - double(whole);
    if (part >= 0.5) return whole + 1;
    if (part <= -0.5) return whole - 1;
    return whole;
}

// Scales a signed 16-bit level to an unsigned byte centred on 128. Silence gives 128 and -32768
// gives 0; 32767 would round to 256, which the clamp brings back to 255.
uint8_t sample_from(double mono) {
    return uint8_t(std::clamp(round_half_away(128.0 + mono / 256.0), 0L, 255L));
}

Sb16CdInput cd_input = nullptr;
Sb16CdInputSilent cd_input_silent = nullptr;
Sb16CdLineLevel cd_line_level = nullptr;

// The speakers hear the CD input through the machine's card's mixer.
void tell_cd_line_level() {
    // Cards may be plugged in before a listener is wired; sb16_set_cd_line_level repeats this
    // call, so the listener still learns the current gains.
    if (cd_line_level == nullptr) return;
    int left = kFullLevel, right = kFullLevel;
    sb16_cd_volume(&left, &right);
    cd_line_level(sb16_level_gain(left), sb16_level_gain(right));
}

Sb16OutputSink output_sink = nullptr;

// One card's mixer, DSP and current transfer. Its ports hold a pointer to it, so it must stay at
// the same address while plugged in.
class Card {
public:
    // Also serves a slot used before an earlier boot, so state left from that use is reset here.
    // reset_dsp leaves the replies and the interrupt flag alone, which is why they are cleared
    // separately.
    void plug(const Sb16Settings& settings) {
        settings_ = settings;
        index_ = 0;
        mixer_.fill(0);
        cd_left_ = kMixerCdPowerOn;
        cd_right_ = kMixerCdPowerOn;
        irq_raised_ = false;
        reset_dsp();
        reply_.clear();
        last_reply_ = kFloatingBus;
        cpu_attach_ports(settings.base, kCardPorts,
                         PortDevice{[](void* card, uint16_t port) { return static_cast<Card*>(card)->read(port); },
                                    [](void* card, uint16_t port, uint8_t value) {
                                        static_cast<Card*>(card)->write(port, value);
                                    },
                                    this});
    }

    void unplug() const { cpu_detach_ports(settings_.base, kCardPorts); }

    // The level is the register's top five bits: F8h gives 31, 80h gives 16.
    int cd_level(bool right) const { return (right ? cd_right_ : cd_left_) >> 3; }

    // Brings the transfer up to `now`. The samples due are counted from the start time, not from
    // the last call, so irregular calls cause no drift: at 125 microseconds a sample, 10000
    // microseconds after the start make 80 due. After a stall the count has run on, and the
    // backlog moves at once.
    void catch_up(uint64_t now) {
        if (!running_) return;
        // A clock reading before the start counts as zero; the unsigned subtraction would
        // otherwise wrap to a huge time.
        const uint64_t elapsed = now > start_us_ ? now - start_us_ : 0;
        // The minimum is taken in 64 bits, before the cast, so a very long wait is not cut down to
        // a small count.
        const uint32_t due = uint32_t(std::min<uint64_t>(length_, elapsed / period_us_));
        stalled_ = false;
        while (done_ < due) {
            if (!dma_ready(settings_.dma)) {
                stalled_ = true;
                return;
            }
            // Only the chunk's bytes are set: a short recording (the level
            // meter's 18 samples) costs no clearing of the whole buffer.
            std::array<uint8_t, kChunkSamples> bytes;
            const int chunk = int(std::min(due - done_, kChunkSamples));
            // The chunk is dated by when its first sample fell due, not by `now`, so a late
            // catch-up still records the CD audio of the right moment.
            const uint64_t chunk_start = start_us_ + uint64_t(done_) * period_us_;
            if (input_) {
                hear_cd(chunk_start, bytes.data(), chunk);
            } else {
                std::memset(bytes.data(), 0, size_t(chunk));
            }
            const int moved = dma_transfer(settings_.dma, bytes.data(), chunk);
            if (!input_ && moved > 0 && output_sink) output_sink(chunk_start, period_us_, bytes.data(), moved);
            // Advances by what really moved. After a short transfer the next pass starts at the
            // first sample left over and asks again whether the channel is ready.
            done_ += uint32_t(moved);
        }
        // A block has at least one sample, so this cannot hold before something has moved.
        // Clearing running_ makes the interrupt come once per block.
        if (done_ == length_) {
            running_ = false;
            irq_raised_ = true;
            pic_set_line(settings_.irq, true);
        }
    }

    bool moving() const { return running_; }

    // The end of the next chunk, or of the block if that is nearer. A 2048-sample block at 125
    // microseconds a sample gives 64, 128, 192 and 256 ms after its start. A stalled card names no
    // moment, as its own may already have passed; the next catch_up tries the channel again.
    uint64_t next_event_us() const {
        if (!running_ || stalled_) return UINT64_MAX;
        return start_us_ + uint64_t(std::min(length_, done_ + kChunkSamples)) * period_us_;
    }

private:
    uint8_t read(uint16_t port) {
        switch (port - settings_.base) {
            case kMixerData: return read_mixer();
            case kDspReadData:
                // With nothing queued, the port repeats the last byte it gave.
                if (!reply_.empty()) {
                    last_reply_ = reply_.front();
                    reply_.pop_front();
                }
                return last_reply_;
            case kDspWrite: return kStatusIdleBits;  // never busy
            case kDspReadStatus:
                if (irq_raised_) {
                    // Lowering the line also withdraws a request the processor has not yet taken,
                    // and lets the next block's end make a new rising edge.
                    irq_raised_ = false;
                    pic_set_line(settings_.irq, false);
                }
                return uint8_t((reply_.empty() ? 0 : kStatusBit) | kStatusIdleBits);
            default: return kFloatingBus;
        }
    }

    void write(uint16_t port, uint8_t value) {
        switch (port - settings_.base) {
            case kMixerIndex: index_ = value; break;
            case kMixerData: write_mixer(value); break;
            case kDspReset:
                // The reset happens on the 0 that follows a 1; a 0 by itself does nothing. The
                // answer replaces any replies still unread.
                if (value & 1) {
                    in_reset_ = true;
                } else if (in_reset_) {
                    reset_dsp();
                    reply_.assign(1, kDspResetAnswer);
                }
                break;
            case kDspWrite: take_dsp_byte(value); break;
            default: break;
        }
    }

    uint8_t read_mixer() const {
        // The CD volumes live outside mixer_ as atomics, because other threads read them through
        // sb16_cd_volume.
        if (index_ == kMixerCdLeft) return cd_left_;
        if (index_ == kMixerCdRight) return cd_right_;
        return mixer_[index_];
    }

    void write_mixer(uint8_t value) {
        if (index_ == kMixerCdLeft) {
            cd_left_ = value & kMixerLevelBits;
        } else if (index_ == kMixerCdRight) {
            cd_right_ = value & kMixerLevelBits;
        } else {
            mixer_[index_] = value;
            return;
        }
        // This reports the first card's volume, whichever card was written to.
        tell_cd_line_level();
    }

    // A reset stops the transfer and forgets a half-written command.
    void reset_dsp() {
        in_reset_ = false;
        running_ = false;
        command_bytes_ = 0;
        time_constant_ = kResetTimeConstant;
        block_length_ = kResetBlockLength;
    }

    // Collects a command and its arguments, then runs it. For 48h FFh 07h the count reaches 1,
    // then 2, and at 3 exceeds the two arguments needed, so the block size is set.
    void take_dsp_byte(uint8_t value) {
        command_[command_bytes_++] = value;
        if (command_bytes_ > argument_bytes(command_[0])) {
            command_bytes_ = 0;
            run_command();
        }
    }

    // The length comes low byte first and is one less than the sample count: FFh 07h is 07FFh, so
    // 2048 samples. FFh FFh gives 65536, which needs more than 16 bits.
    uint32_t length_argument() const { return uint32_t(command_[1] | (command_[2] << 8)) + 1; }

    void run_command() {
        switch (command_[0]) {
            case kCmdTimeConstant: time_constant_ = command_[1]; break;
            case kCmdBlockSize: block_length_ = length_argument(); break;
            case kCmdHighSpeedInput: start_transfer(true, block_length_); break;
            case kCmdOutput: start_transfer(false, length_argument()); break;
            // A halt raises no interrupt and leaves the samples already moved where they are.
            case kCmdHalt: running_ = false; break;
            case kCmdVersion: reply_.insert(reply_.end(), std::begin(kDspVersion), std::end(kDspVersion)); break;
            default: break;  // speaker on/off and commands this card lacks
        }
    }

    // Replaces any transfer still running. The rate is fixed here, so a later time constant takes
    // effect from the next transfer.
    void start_transfer(bool input, uint32_t length) {
        running_ = true;
        cpu_device_moving();
        stalled_ = false;
        input_ = input;
        start_us_ = clock_now_us();
        // Time constant 131 gives 125 microseconds. The result lies between 1 and 256, so catch_up
        // never divides by zero.
        period_us_ = 256u - time_constant_;
        length_ = length;
        done_ = 0;
    }

    // The CD audio through the mixer's CD volume, mixed to mono, 8-bit.
    void hear_cd(uint64_t start, uint8_t* bytes, int count) const {
        // The frames start out silent, so without an input each recorded byte is 128.
        std::array<int16_t, 2 * kChunkSamples> frames;
        std::memset(frames.data(), 0, size_t(count) * 2 * sizeof(int16_t));
        if (cd_input) cd_input(start, period_us_, frames.data(), count);
        const double left_gain = sb16_level_gain(cd_level(false));
        const double right_gain = sb16_level_gain(cd_level(true));
        for (int i = 0; i < count; ++i) {
            // Halving the sum keeps two loud channels within the 16-bit range that sample_from
            // expects.
            bytes[i] = sample_from((frames[2 * i] * left_gain + frames[2 * i + 1] * right_gain) / 2.0);
        }
    }

    Sb16Settings settings_;
    // Mixer.
    uint8_t index_ = 0;
    std::array<uint8_t, 256> mixer_{};
    std::atomic<uint8_t> cd_left_{kMixerCdPowerOn};
    std::atomic<uint8_t> cd_right_{kMixerCdPowerOn};
    // DSP.
    bool in_reset_ = false;
    std::array<uint8_t, 3> command_{};
    int command_bytes_ = 0;
    std::deque<uint8_t> reply_;
    uint8_t last_reply_ = kFloatingBus;
    uint8_t time_constant_ = kResetTimeConstant;
    uint32_t block_length_ = kResetBlockLength;
    bool irq_raised_ = false;
    // The transfer in progress.
    bool running_ = false;
    // Set while samples are due but the DMA channel is not ready.
    bool stalled_ = false;
    bool input_ = false;
    uint64_t start_us_ = 0;
    uint32_t period_us_ = 1;
    uint32_t length_ = 0;
    uint32_t done_ = 0;
};

// A fixed array keeps each card at the address its ports were given.
std::array<Card, kMaxCards> cards;
std::atomic<int> plugged{0};  // read through sb16_cd_volume, from any thread
// The clock callbacks cover all plugged cards and stay attached across boots, so they are attached
// once.
bool on_clock = false;

void catch_up_cards(void*, uint64_t now) {
    for (int i = 0; i < plugged; ++i) cards[i].catch_up(now);
}

bool any_card_moving(void*) {
    for (int i = 0; i < plugged; ++i) {
        if (cards[i].moving()) return true;
    }
    return false;
}

// UINT64_MAX means that no card has a moment to wait for.
uint64_t next_card_event(void*) {
    uint64_t next = UINT64_MAX;
    for (int i = 0; i < plugged; ++i) next = std::min(next, cards[i].next_event_us());
    return next;
}

// One BLASTER field's number, or false when the text after the letter is not one.
bool parse_number(const char* text, int base, long* value) {
    char* end = nullptr;
    *value = std::strtol(text, &end, base);
    // Refuses an empty number (`A` alone) and trailing characters (`220h`).
    return end != text && *end == '\0';
}

}  // namespace

Sb16Settings sb16_parse_blaster(const char* text) {
    Sb16Settings settings;
    char buffer[128];
    // strtok writes into its text, so it works on a copy, cut at 127 characters. A null text
    // becomes an empty one and leaves the defaults.
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    for (char* field = std::strtok(buffer, " \t"); field; field = std::strtok(nullptr, " \t")) {
        const char letter = char(std::toupper(static_cast<unsigned char>(field[0])));
        if (letter != 'A' && letter != 'I' && letter != 'D') continue;
        long value = 0;
        // The base alone is hexadecimal: A220 gives 544. If a letter comes twice, the later usable
        // field wins.
        const bool number = parse_number(field + 1, letter == 'A' ? 16 : 10, &value);
        bool usable = false;
        if (letter == 'A') {
            usable = number && value >= 0x200 && value <= 0x2F0 && value % 0x10 == 0;
            if (usable) settings.base = uint16_t(value);
        } else if (letter == 'I') {
            usable = number && value >= 3 && value <= 7;
            if (usable) settings.irq = int(value);
        } else {
            usable = number && value >= 0 && value <= 3;
            if (usable) settings.dma = int(value);
        }
        if (!usable) std::fprintf(stderr, "BLASTER: %s is not a setting of this card; ignored\n", field);
    }
    return settings;
}

void sound_machine_boot() {
    pic_attach();
    dma_attach();
    // Each card releases its ports by its stored settings, so this must come before a new plug
    // overwrites them.
    for (int i = 0; i < plugged; ++i) cards[i].unplug();
    plugged = 0;
    tell_cd_line_level();  // no card: the speakers hear the drive as it plays
    const char* presence = std::getenv("VELCORA_SB");
    if (presence != nullptr && std::strcmp(presence, "off") == 0) return;
    sb16_attach(sb16_parse_blaster(std::getenv("BLASTER")));
}

void sb16_attach(const Sb16Settings& settings) {
    if (plugged == kMaxCards) return;
    if (!on_clock) {
        cpu_attach_timed_device(TimedDevice{catch_up_cards, next_card_event, nullptr, any_card_moving});
        on_clock = true;
    }
    cards[plugged++].plug(settings);
    // A further card does not change what the speakers hear.
    if (plugged == 1) tell_cd_line_level();
}

void sb16_set_cd_input(Sb16CdInput input, Sb16CdInputSilent silent) {
    cd_input = input;
    cd_input_silent = silent;
}

// Without an input there is nothing but silence. An input that cannot tell counts as not resting.
bool meter_input_rests_from(uint64_t us) {
    if (cd_input == nullptr) return true;
    return cd_input_silent != nullptr && cd_input_silent(us);
}

void sb16_set_cd_line_level(Sb16CdLineLevel level) {
    cd_line_level = level;
    tell_cd_line_level();
}

void sb16_cd_volume(int* left, int* right) {
    *left = plugged > 0 ? cards[0].cd_level(false) : kFullLevel;
    *right = plugged > 0 ? cards[0].cd_level(true) : kFullLevel;
}

// Level 31 gives 1.0, 28 gives -6 dB or about 0.5, and 0 gives about 0.0008. Levels outside 0 to
// 31 take the nearest end.
double sb16_level_gain(int level) {
    // Asked at every recording chunk: the 32 gains are worked out once.
    static const std::array<double, kFullLevel + 1> gains = [] {
        std::array<double, kFullLevel + 1> table{};
        for (int i = 0; i <= kFullLevel; ++i) table[size_t(i)] = std::pow(10.0, -2.0 * (kFullLevel - i) / 20.0);
        return table;
    }();
    return gains[size_t(std::clamp(level, 0, kFullLevel))];
}

void sb16_set_output_sink(Sb16OutputSink sink) { output_sink = sink; }
