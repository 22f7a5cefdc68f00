#pragma once
// The first 8259 interrupt controller: lines 0 to 7 to vectors 8 to 15, as the
// BIOS programs it. Port 21h is the mask register (a set bit masks the line);
// port 20h takes the non-specific end of interrupt (20h), which ends the
// highest-priority line in service. Line 0 has the highest priority.
//
// A request is latched when its line rises and stays pending while the line
// is masked or a line of equal or higher priority is in service; it is
// withdrawn if the device lowers the line before the processor takes it.
#include <cstdint>

constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint16_t kPicMaskPort = 0x21;
constexpr int kPicVectorBase = 8;
// The BIOS leaves the timer, the keyboard and the cascade unmasked.
constexpr uint8_t kPicPowerOnMask = 0xF8;

// Powers the controller on (power-on mask, nothing pending or in service)
// and attaches it to ports 20h-21h.
void pic_attach();

// A device's interrupt line (0-7) rises or falls. Other lines are ignored.
void pic_set_line(int line, bool high);

// The processor's acknowledge: the vector of the request to deliver now
// (moving it from pending to in service), or -1 when none may be delivered.
int pic_acknowledge();
