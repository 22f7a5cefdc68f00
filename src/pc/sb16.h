#pragma once
// The sound card: a DSP of version 4.05 with single-cycle 8-bit DMA input and
// output, its interrupt line, and a mixer, at the settings of the BLASTER
// variable. Ports relative to the base:
//   +4  mixer index (write)          +5  mixer data (read/write)
//   +6  DSP reset: 1 then 0; the DSP then has AAh for its read data port
//   +Ah DSP read data                +Ch DSP command/data (write), write status (read, bit 7 busy)
//   +Eh DSP read status (bit 7: data available); reading it acknowledges the 8-bit DMA interrupt
// DSP commands: 40h time constant, 48h block size, 99h high-speed 8-bit
// single-cycle input, 14h 8-bit single-cycle output (length follows), D0h halt
// DMA, D1h/D3h speaker on/off (a 4.xx DSP keeps its output on: accepted, no
// effect), E1h version (04h, 05h).
//
// A transfer runs on the machine clock at the DSP rate, one sample every
// 256 - time constant microseconds, and moves its bytes through the DMA
// controller as they fall due (a channel that is masked or unprogrammed stalls
// the card: nothing moves, no interrupt). When the block's last sample has
// moved, the card raises its interrupt line until base + Eh is read.
//
// The mixer's registers 36h/37h are the CD volume, left and right: the top
// 5 bits are kept (a read gives them with the low 3 bits clear), F8h (full) at
// power-on. The card carries the CD's audio: its recording input is the CD
// audio after that volume, mixed to mono, and the speakers hear the CD after
// that volume (sb16_set_cd_line_level).
//
// The callbacks below run on the main thread, inside the safe points of cpu.h
// (while the card catches up with the clock) or at a port write; sb16_cd_volume
// may be called from any thread.
#include <cstdint>

struct Sb16Settings {
    uint16_t base = 0x220;
    int irq = 5;
    int dma = 1;
};

// Reads a BLASTER value ("A220 I5 D1 ..."): A hexadecimal base 200h-2F0h in
// steps of 10h, I a line 3-7 of the first interrupt controller (the machine
// has no second controller, so no line 2 redirected to 9), D an 8-bit
// channel 0-3; other fields (H, M, P, T) are ignored. A field that is missing
// keeps its default; one that is malformed or out of range keeps it too and
// is reported on stderr.
Sb16Settings sb16_parse_blaster(const char* text);

// Puts the machine's sound devices on the bus: the interrupt controller, the
// DMA controller, and, unless VELCORA_SB=off, the card at BLASTER's settings
// (default A220 I5 D1). Called at power-on, after the memory (dpmi_init).
void sound_machine_boot();

// Plugs a card into the bus (sound_machine_boot does this; tests may add a
// second card). The first card plugged in is the machine's card, the one the
// calls below speak of. At most four cards; further ones are ignored.
void sb16_attach(const Sb16Settings& settings);

// The card's CD input: fills `count` stereo frames (left, right, signed
// 16-bit) of the CD audio heard from `start_us` on the machine clock, one frame
// every `period_us`. Without an input the card hears silence.
// `silent` says whether the input stays silent from a moment on until the
// drive plays again (nullptr: it cannot tell); the level meter's rest asks
// it through pc/meter_rest.h.
using Sb16CdInput = void (*)(uint64_t start_us, uint32_t period_us, int16_t* frames, int count);
using Sb16CdInputSilent = bool (*)(uint64_t from_us);
void sb16_set_cd_input(Sb16CdInput input, Sb16CdInputSilent silent = nullptr);

// The card carries the CD input on to the machine's speakers through its
// mixer: `level` is told the linear gain of each channel (the CD volume,
// sb16_level_gain of 36h/37h) when it is wired, after every write to 36h or
// 37h, and whenever the machine's card changes. A machine without a card
// hears the drive as it plays: 1.0 and 1.0.
using Sb16CdLineLevel = void (*)(double left_gain, double right_gain);
void sb16_set_cd_line_level(Sb16CdLineLevel level);

// The CD volume of the mixer, 0 (lowest) to 31 (full) per channel, from the
// top 5 bits of registers 36h/37h. Without a card: 31 and 31.
void sb16_cd_volume(int* left, int* right);
// The linear gain of a mixer level: 2 dB a step, 31 = 1.0, 0 = -62 dB.
double sb16_level_gain(int level);
