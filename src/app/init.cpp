/*
 * Enters and leaves graphics mode, with the BIOS calls sharing one register block, regs.
 * graphic_init must come before graphic_end, which restores the old_mode saved there.
 */
#include "app/init.h"

#include <cstdint>
#include <cstring>

#include "base/tok.h"
#include "pc/dpmi.h"
#include "pc/grx.h"

namespace {

constexpr int kVideoService = 0x10;
constexpr uint8_t kSetMode = 0x00;
constexpr uint8_t kGetMode = 0x0F;
constexpr uint8_t kFortyColumnText = 0x01;

uint8_t old_mode = 0;
RealModeRegs regs{};

void video_bios(uint8_t function, uint8_t mode) {
    regs.h.ah = function;
    regs.h.al = mode;
    dpmi_simulate_interrupt(kVideoService, &regs);
}

bool clpci_on() {
    char value[kTokFieldBytes] = "";
    TokGet("CLPCI", value);
    return std::strcmp(value, "YES") == 0;
}

}  // namespace

void save_mode() {
    video_bios(kGetMode, 0);
    // The BIOS answers in AL, over the 0 passed in; copy it before another video_bios call refills
    // regs.
    old_mode = regs.h.al;
}

void load_mode() { video_bios(kSetMode, old_mode); }

void graphic_init(int width, int height) {
    save_mode();
    if (clpci_on()) video_bios(kSetMode, kFortyColumnText);
    GrSetMode(GR_width_height_graphics, width, height);
    GrClearScreen(GrBlack());
}

void graphic_end() {
    GrSetMode(GR_default_text);
    load_mode();
}
