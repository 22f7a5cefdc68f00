#pragma once
// A program on INT 2Fh in front of the CD-ROM extension, as a TSR would sit:
// it notes every device request as the extension receives it (registers,
// the request's bytes, and the first bytes at an IOCTL's transfer address)
// and passes it on, or answers it itself with a forged status word.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/cdrom.h"
#include "pc/dpmi.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

struct SentRequest {
    RealModeRegs regs;
    std::vector<uint8_t> request;
    std::vector<uint8_t> transfer;  // 8 bytes at the transfer address (IOCTL only)
};

struct RequestSpy {
    std::vector<SentRequest> sent;
    FarAddress extension;
    bool forging = false;
    uint8_t forged_status_high = 0;
    uint8_t forged_reserved = 0;
};

inline RequestSpy spy;

inline std::vector<uint8_t> conventional_bytes(uint32_t at, size_t count) {
    std::vector<uint8_t> bytes(count);
    dosmemget(at, count, bytes.data());
    return bytes;
}

inline void spy_on_multiplex(RealModeRegs& regs) {
    if (regs.x.ax == 0x1510) {
        uint32_t at = linear_of({regs.x.es, regs.x.bx});
        SentRequest seen{regs, conventional_bytes(at, dpmi_conventional()[at]), {}};
        uint8_t command = seen.request.size() > 2 ? seen.request[2] : 0;
        if ((command == 3 || command == 12) && seen.request.size() >= 18) {
            uint32_t transfer = dpmi_peek_dword(at + 14);
            seen.transfer = conventional_bytes(linear_of({uint16_t(transfer >> 16), uint16_t(transfer)}), 8);
        }
        spy.sent.push_back(seen);
        if (spy.forging) {
            dpmi_conventional()[at + 3] = 0;
            dpmi_conventional()[at + 4] = spy.forged_status_high;
            dpmi_conventional()[at + 5] = spy.forged_reserved;
            return;
        }
    }
    RealModeRegs chained = regs;
    chained.x.cs = spy.extension.segment;
    chained.x.ip = spy.extension.offset;
    dpmi_simulate_far_call(&chained);
    chained.x.cs = regs.x.cs;
    chained.x.ip = regs.x.ip;
    regs = chained;
}

// Boots the test machine with the drive holding `cd` and puts the spy on
// INT 2Fh in front of the extension.
inline void boot_with_spy(const std::string& cd) {
    setenv("VELCORA_CD", cd.c_str(), 1);
    machine_boot_for_tests();
    cdrom_boot();
    spy = RequestSpy{};
    spy.extension = dpmi_get_real_vector(0x2F);
    dpmi_set_real_vector(0x2F, dpmi_install_routine(spy_on_multiplex));
}

// Fills the free conventional memory with `value`, so a test sees how many
// bytes a request moved into its blocks.
inline void fill_free_memory(uint8_t value) {
    DosBlock block;
    int paragraphs = dpmi_dos_largest_free();
    if (dpmi_dos_alloc(paragraphs, &block) != 0) return;
    for (uint32_t i = 0; i < uint32_t(paragraphs) * 16; ++i) dpmi_conventional()[(uint32_t(block.segment) << 4) + i] = value;
    dpmi_dos_free(block.selector);
}
