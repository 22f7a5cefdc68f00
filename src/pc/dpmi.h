#pragma once
// The DOS extender's DPMI services on our virtual PC: 1 MiB of conventional
// memory, a paragraph allocator, simulated real-mode interrupts and far calls
// dispatched to native routines, real-mode callbacks, protected-mode
// interrupt wrappers and the two interrupt vector tables.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kConventionalBytes = 0x100000;

// The register block of a simulated real-mode call, laid out as DPMI's
// real-mode call structure (32-bit, 16-bit and 8-bit views of the same bytes).
struct RealModeRegs {
    union {
        struct {
            uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
            uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
        } __attribute__((packed)) d;
        struct {
            uint16_t di, di_hi, si, si_hi, bp, bp_hi, res, res_hi;
            uint16_t bx, bx_hi, dx, dx_hi, cx, cx_hi, ax, ax_hi;
            uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
        } __attribute__((packed)) x;
        struct {
            uint8_t edi[4], esi[4], ebp[4], res[4];
            uint8_t bl, bh, ebx_b2, ebx_b3, dl, dh, edx_b2, edx_b3;
            uint8_t cl, ch, ecx_b2, ecx_b3, al, ah, eax_b2, eax_b3;
        } __attribute__((packed)) h;
    };
};
static_assert(sizeof(RealModeRegs) == 50);

constexpr uint16_t kCarryFlag = 0x0001;

// DPMI error codes the host reports.
constexpr int kDpmiErrDescriptorUnavailable = 0x8011;
constexpr int kDpmiErrMemoryUnavailable = 0x8013;
constexpr int kDpmiErrCallbackUnavailable = 0x8015;
constexpr int kDpmiErrInvalidValue = 0x8021;
constexpr int kDpmiErrInvalidSelector = 0x8022;
constexpr int kDpmiErrInvalidHandle = 0x8023;
constexpr int kDpmiErrInvalidCallback = 0x8024;

// A real-mode far address.
struct FarAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
};
constexpr uint32_t linear_of(FarAddress a) { return (uint32_t(a.segment) << 4) + a.offset; }

// Resets memory, vectors and allocator: the machine as at power-on, with the
// BIOS data area zeroed and every real-mode vector pointing at an IRET.
void dpmi_init();

// The extender's mapping of the first megabyte (linear address 0).
uint8_t* dpmi_conventional();

// Conventional memory blocks, allocated in 16-byte paragraphs.
struct DosBlock {
    uint16_t segment = 0;
    int selector = 0;
    int paragraphs = 0;
};
// Returns 0 and fills `block`, or a DPMI error code (block unchanged).
int dpmi_dos_alloc(int paragraphs, DosBlock* block);
// Returns 0, or kDpmiErrInvalidSelector for a selector that holds no block.
int dpmi_dos_free(int selector);
// Size in paragraphs of the largest block that could be allocated now.
int dpmi_dos_largest_free();

// Copies between protected-mode memory and conventional memory. Out-of-range
// addresses are cut at the end of the first megabyte.
void dosmemget(uint32_t linear, size_t length, void* destination);
void dosmemput(const void* source, size_t length, uint32_t linear);

// Little-endian words and double words in conventional memory, as real-mode
// code reads them. Bytes past the first megabyte read as 0 and are not written.
uint16_t dpmi_peek_word(uint32_t linear);
uint32_t dpmi_peek_dword(uint32_t linear);
void dpmi_poke_word(uint32_t linear, uint16_t value);
void dpmi_poke_dword(uint32_t linear, uint32_t value);

// A native routine that stands for real-mode code at a far address. It reads
// and changes the register block as the real-mode code would.
using RealModeRoutine = void (*)(RealModeRegs& regs);
// Places a routine in the ROM area and returns its far address (0000:0000,
// which reaches no routine, for a null routine or a full ROM).
FarAddress dpmi_install_routine(RealModeRoutine routine);

// Simulates INT vector in real mode: the routine at the real-mode vector runs
// on `regs`. Returns 0, or a DPMI error code when the call cannot be issued.
int dpmi_simulate_interrupt(int vector, RealModeRegs* regs);
// Simulates a far call to regs->x.cs:regs->x.ip. Returns 0, or kDpmiErrInvalidValue
// when no routine lives at that address.
int dpmi_simulate_far_call(RealModeRegs* regs);

FarAddress dpmi_get_real_vector(int vector);
void dpmi_set_real_vector(int vector, FarAddress address);

// A protected-mode interrupt handler (a hardware interrupt's service routine).
using InterruptHandler = void (*)();

// A real-mode callback: a far address that, when real-mode code reaches it,
// runs `handler` and returns with IRET. The registers of the real-mode code
// that reached it are in `regs` (which may be null) while the handler runs,
// and are taken back from there. Returns 0 and the address, or a DPMI error
// (kDpmiErrCallbackUnavailable when every callback is in use).
int dpmi_alloc_callback(InterruptHandler handler, RealModeRegs* regs, FarAddress* address);
// Returns 0, or kDpmiErrInvalidCallback for an address that is no callback.
int dpmi_free_callback(FarAddress address);

// A protected-mode wrapper around a handler, to be placed in a protected-mode
// vector. Returns 0 and a handle (never 0), or a DPMI error.
int dpmi_alloc_wrapper(InterruptHandler handler, int* wrapper);
// Returns 0, or kDpmiErrInvalidHandle for a handle that holds no wrapper.
int dpmi_free_wrapper(int wrapper);
// Protected-mode vectors hold a wrapper handle, 0 for the extender's default
// (which reflects the interrupt to real mode; so does a freed handle).
int dpmi_get_protected_vector(int vector);
void dpmi_set_protected_vector(int vector, int wrapper);

// Delivers a hardware interrupt: the protected-mode vector's handler if one is
// set, else the routine or callback at the real-mode vector.
void dpmi_deliver_interrupt(int vector);
