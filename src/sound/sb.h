#pragma once
// The sound card driver: finds the card's DSP by probing the usual base ports,
// sets the sample rate and moves 8-bit mono samples between a caller's buffer
// and the card by DMA, in blocks of at most 16000 bytes chained from the
// card's interrupt through two bounce buffers in conventional memory.
#include <cstdint>

#include "pc/dpmi.h"

constexpr uint32_t kSbBlockBytes = 16000;

// A DPMI resource the driver holds: a conventional memory block (size in
// paragraphs, real-mode segment, selector), a real-mode callback (its far
// address) or a protected-mode wrapper (its handle in pm_selector).
// `size` is -1 while nothing is held.
struct SbSegInfo {
    long size = -1;
    uint16_t rm_segment = 0;
    uint16_t rm_offset = 0;
    int pm_selector = 0;
};

// --- state shared with the level meter, the mixer control and the interrupt
extern int sb_ioaddr;                // base port found by the probe, 0 when none answered
extern int sb_irq;                   // configuration key SB_IRQ
extern int sb_dmachan;               // configuration key SB_DMA
extern volatile int sb_dma_active;   // 1 while a block runs or is about to be chained
extern int sb_bufnum;                // the bounce buffer of the block in flight
extern uint32_t sb_buf[2];           // physical addresses of the bounce buffers
extern uint32_t sb_buflen[2];        // length of the block assigned to each, 0 for none
extern uint8_t* sb_curdata;          // next byte of the caller's buffer
extern uint32_t sb_curlength;        // caller's bytes not yet copied
extern SbSegInfo dosmem;
extern SbSegInfo rm_si;
extern RealModeRegs rm_regs;
extern FarAddress oldirq_rm;
extern SbSegInfo pm_si;
extern int oldirq_pm;
extern unsigned char dddd;           // last sample of the latest finished recording block

// --- operations --------------------------------------------------------------
// Returns the base port, or 0 when the card cannot be used.
int sb_init();
// Starts recording `length` bytes into `data` and returns at once;
// sb_dma_active stays 1 until the last block has been copied.
void SoundRec(int rate, uint8_t* data, uint32_t length);
// Plays `length` bytes and returns when they have played or Esc was pressed.
void SoundPlay(int rate, uint8_t* data, uint32_t length);
// Releases what the driver holds: 1, or 0 when the memory cannot be freed.
int sb_cleanup();

// --- inner operations ----------------------------------------------------------
void sb_getparams();
int sb_initcard();
uint8_t sb_read_dac(int port);
int sb_init_buffers();
void sb_set_sample_rate(int rate);
void sb_voice(int on);
void sb_rec(uint8_t* data, uint32_t length);
void sb_rec_buffer(int n);
void sb_intr_rec();
void sb_empty_buffer(int n);
void sb_play(uint8_t* data, uint32_t length);
void sb_play_buffer(int n);
void sb_intr_play();
void sb_fill_buffer(int n);
void sb_install_interrupts(InterruptHandler handler);
void sb_cleanup_ints();
// One byte to the DSP, once its write status reads ready.
void sb_write_dsp(uint8_t value);

// The BIOS keyboard buffer, read directly.
int mykbhit();
void kbclear();
int mygetch();

// The level meter's drawing, called inside the interrupt once per finished
// recording block (defined by the level meter).
int ksb_intr();
