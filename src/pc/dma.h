#pragma once
// The first 8237 DMA controller: the four 8-bit channels 0 to 3 and their page
// registers, moving bytes between a device and the first 16 MB of memory
// (our machine's memory ends at 1 MB: bytes above it read FFh and are lost).
//
// Ports: 00h-07h the address (2n) and count (2n+1) of channel n, low byte then
// high byte through the byte pointer flip-flop (a write sets the base and the
// current register, a read gives the current one); 08h status (read: bits 0-3
// terminal count reached, cleared by the read); 0Ah single mask (bit 2 set
// masks, bits 0-1 the channel); 0Bh mode; 0Ch clears the flip-flop; page
// registers 87h, 83h, 81h, 82h for channels 0, 1, 2, 3.
//
// The address wraps inside its 64 KB page, as the real controller's does:
// the page register is not incremented.
#include <cstdint>

constexpr uint16_t kDmaSingleMaskPort = 0x0A;
constexpr uint16_t kDmaModePort = 0x0B;
constexpr uint16_t kDmaClearFlipFlopPort = 0x0C;
constexpr uint16_t kDmaStatusPort = 0x08;
// Page register of each channel.
constexpr uint16_t kDmaPagePorts[4] = {0x87, 0x83, 0x81, 0x82};

// Single mask register: this bit set masks the channel in bits 0-1.
constexpr uint8_t kDmaMaskSet = 0x04;

// Mode register fields.
constexpr uint8_t kDmaModeVerify = 0x00;
constexpr uint8_t kDmaModeWrite = 0x04;  // device to memory
constexpr uint8_t kDmaModeRead = 0x08;   // memory to device
constexpr uint8_t kDmaModeAutoInit = 0x10;
constexpr uint8_t kDmaModeDecrement = 0x20;
constexpr uint8_t kDmaModeSingle = 0x40;

// Powers the controller on (every channel masked and unprogrammed) and
// attaches its ports.
void dma_attach();

// A device's transfer request on `channel`: up to `count` bytes between the
// device's `bus` bytes and memory, in the direction the channel's mode says
// (write transfer: bus -> memory; read transfer: memory -> bus; verify: no
// bytes move but the count runs). Bytes move only while the channel is
// unmasked and its mode has been programmed; the transfer stops at terminal
// count, which masks the channel unless it auto-initialises. Returns the
// bytes moved.
int dma_transfer(int channel, uint8_t* bus, int count);
// Whether `channel` would move a byte now (the device's request would be
// acknowledged), so a device can wait without producing its bytes first.
bool dma_ready(int channel);
