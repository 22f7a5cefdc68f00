#include "pc/dpmi.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

namespace {

// --- conventional memory ----------------------------------------------------

uint8_t memory[kConventionalBytes];

// DOS owns the paragraphs below 0060h (vectors, BIOS data, the kernel) and
// the video and ROM areas from A000h; the rest is the program's to allocate.
constexpr uint32_t kFirstFreeSegment = 0x0060;
constexpr uint32_t kEndFreeSegment = 0xA000;

// Free paragraphs in order of their starting segment; neighbours are always
// merged. Sorted vectors, not trees: the drive's requests allocate and free a
// block each, and keeping their room allocates nothing.
struct FreeRun {
    uint32_t segment;
    uint32_t paragraphs;
};
std::vector<FreeRun> free_blocks;
// Allocated blocks in order of their selector. Selectors count up and are
// never reused, so a stale selector is refused rather than freeing someone
// else's block.
std::vector<DosBlock> used_blocks;
int next_selector = 1;

void reset_allocator() {
    free_blocks.assign(1, FreeRun{kFirstFreeSegment, kEndFreeSegment - kFirstFreeSegment});
    used_blocks.clear();
    next_selector = 1;
}

size_t clipped_length(uint32_t linear, size_t length) {
    if (linear >= kConventionalBytes) return 0;
    return std::min<size_t>(length, kConventionalBytes - linear);
}

// --- the ROM area: native routines and callbacks ----------------------------

// Each native routine or callback owns a 4-byte slot in segment F000h holding
// an invalid opcode (0Fh FFh) that the host traps, then the slot number; a
// real processor reaching it would fault into the host, which runs the
// routine. Slot 0 of the routines is the default handler: a bare IRET.
constexpr uint16_t kRomSegment = 0xF000;
constexpr uint16_t kRoutineBase = 0x0100;
constexpr uint16_t kCallbackBase = 0x8000;
constexpr uint16_t kSlotBytes = 4;
constexpr size_t kRoutineSlots = (kCallbackBase - kRoutineBase) / kSlotBytes;
// The number of real-mode callbacks a DPMI host must offer a client.
constexpr size_t kCallbackSlots = 16;
constexpr uint8_t kIret = 0xCF;

std::vector<RealModeRoutine> routines;  // index = slot; nullptr for the IRET

struct Callback {
    InterruptHandler handler = nullptr;  // nullptr: slot free
    RealModeRegs* regs = nullptr;
};
Callback callbacks[kCallbackSlots];

std::map<int, InterruptHandler> wrappers;
int next_wrapper = 1;
int protected_vectors[256];

uint32_t rom_linear(uint16_t offset) { return (uint32_t(kRomSegment) << 4) + offset; }

void write_trap(uint16_t offset, size_t slot) {
    uint8_t* bytes = memory + rom_linear(offset);
    bytes[0] = 0x0F;
    bytes[1] = 0xFF;
    bytes[2] = uint8_t(slot);
    bytes[3] = uint8_t(slot >> 8);
}

// The slot of a linear address inside a slot table starting at `base`, or -1.
long slot_at(uint32_t linear, uint16_t base, size_t slots) {
    uint32_t first = rom_linear(base);
    if (linear < first) return -1;
    uint32_t distance = linear - first;
    if (distance % kSlotBytes != 0 || distance / kSlotBytes >= slots) return -1;
    return long(distance / kSlotBytes);
}

bool is_vector(int vector) { return vector >= 0 && vector < 256; }

// Runs whatever lives at the linear address, as real-mode code reaching it
// with these registers. Returns false when nothing does.
bool run_real_mode_code(uint32_t linear, RealModeRegs& regs) {
    long slot = slot_at(linear, kRoutineBase, routines.size());
    if (slot >= 0) {
        RealModeRoutine routine = routines[size_t(slot)];
        if (routine != nullptr) routine(regs);
        return true;
    }
    slot = slot_at(linear, kCallbackBase, kCallbackSlots);
    if (slot < 0 || callbacks[slot].handler == nullptr) return false;
    // The host hands the real-mode registers to the handler in the callback's
    // own block and takes them back from there when it returns.
    Callback callback = callbacks[slot];
    if (callback.regs != nullptr) *callback.regs = regs;
    callback.handler();
    if (callback.regs != nullptr) regs = *callback.regs;
    return true;
}

}  // namespace

void dpmi_init() {
    std::memset(memory, 0, sizeof memory);
    reset_allocator();

    routines.assign(1, nullptr);
    memory[rom_linear(kRoutineBase)] = kIret;
    FarAddress iret{kRomSegment, kRoutineBase};
    for (int vector = 0; vector < 256; ++vector) dpmi_set_real_vector(vector, iret);

    std::fill(std::begin(callbacks), std::end(callbacks), Callback{});
    wrappers.clear();
    next_wrapper = 1;
    std::fill(std::begin(protected_vectors), std::end(protected_vectors), 0);
}

uint8_t* dpmi_conventional() { return memory; }

int dpmi_dos_alloc(int paragraphs, DosBlock* block) {
    if (paragraphs <= 0 || block == nullptr) return kDpmiErrInvalidValue;
    auto fit = std::find_if(free_blocks.begin(), free_blocks.end(),
                            [&](const FreeRun& run) { return run.paragraphs >= uint32_t(paragraphs); });
    if (fit == free_blocks.end()) return kDpmiErrMemoryUnavailable;

    const uint32_t segment = fit->segment;
    if (fit->paragraphs == uint32_t(paragraphs)) {
        free_blocks.erase(fit);
    } else {
        fit->segment += uint32_t(paragraphs);
        fit->paragraphs -= uint32_t(paragraphs);
    }

    DosBlock allocated{uint16_t(segment), next_selector++, paragraphs};
    used_blocks.push_back(allocated);
    *block = allocated;
    return 0;
}

int dpmi_dos_free(int selector) {
    auto used = std::lower_bound(used_blocks.begin(), used_blocks.end(), selector,
                                 [](const DosBlock& b, int wanted) { return b.selector < wanted; });
    if (used == used_blocks.end() || used->selector != selector) return kDpmiErrInvalidSelector;
    const uint32_t segment = used->segment;
    uint32_t paragraphs = uint32_t(used->paragraphs);
    used_blocks.erase(used);

    auto next = std::lower_bound(free_blocks.begin(), free_blocks.end(), segment,
                                 [](const FreeRun& run, uint32_t at) { return run.segment < at; });
    const bool joins_next = next != free_blocks.end() && next->segment == segment + paragraphs;
    const bool joins_previous = next != free_blocks.begin() && std::prev(next)->segment + std::prev(next)->paragraphs == segment;
    if (joins_previous) {
        std::prev(next)->paragraphs += paragraphs + (joins_next ? next->paragraphs : 0);
        if (joins_next) free_blocks.erase(next);
    } else if (joins_next) {
        next->segment = segment;
        next->paragraphs += paragraphs;
    } else {
        free_blocks.insert(next, FreeRun{segment, paragraphs});
    }
    return 0;
}

int dpmi_dos_largest_free() {
    uint32_t largest = 0;
    for (const FreeRun& run : free_blocks) largest = std::max(largest, run.paragraphs);
    return int(largest);
}

void dosmemget(uint32_t linear, size_t length, void* destination) {
    std::memcpy(destination, memory + std::min(linear, kConventionalBytes),
                clipped_length(linear, length));
}

void dosmemput(const void* source, size_t length, uint32_t linear) {
    std::memcpy(memory + std::min(linear, kConventionalBytes), source,
                clipped_length(linear, length));
}

namespace {

// Bytes one at a time: words and double words are read and written at every
// drive request and key poll, so each costs no copy call. 64-bit, so that a
// word at the top of the address range does not wrap to address 0.
uint8_t peek_byte(uint64_t linear) { return linear < kConventionalBytes ? memory[linear] : 0; }

void poke_byte(uint64_t linear, uint8_t value) {
    if (linear < kConventionalBytes) memory[linear] = value;
}

}  // namespace

uint16_t dpmi_peek_word(uint32_t linear) { return uint16_t(peek_byte(linear) | peek_byte(uint64_t(linear) + 1) << 8); }

uint32_t dpmi_peek_dword(uint32_t linear) {
    return dpmi_peek_word(linear) | uint32_t(dpmi_peek_word(linear + 2)) << 16;
}

void dpmi_poke_word(uint32_t linear, uint16_t value) {
    poke_byte(linear, uint8_t(value));
    poke_byte(uint64_t(linear) + 1, uint8_t(value >> 8));
}

void dpmi_poke_dword(uint32_t linear, uint32_t value) {
    dpmi_poke_word(linear, uint16_t(value));
    dpmi_poke_word(linear + 2, uint16_t(value >> 16));
}

FarAddress dpmi_install_routine(RealModeRoutine routine) {
    if (routine == nullptr || routines.size() >= kRoutineSlots) return FarAddress{};
    size_t slot = routines.size();
    routines.push_back(routine);
    uint16_t offset = uint16_t(kRoutineBase + slot * kSlotBytes);
    write_trap(offset, slot);
    return FarAddress{kRomSegment, offset};
}

int dpmi_simulate_interrupt(int vector, RealModeRegs* regs) {
    if (!is_vector(vector) || regs == nullptr) return kDpmiErrInvalidValue;
    // The vector is read from memory: real-mode code may have patched it.
    FarAddress target = dpmi_get_real_vector(vector);
    return run_real_mode_code(linear_of(target), *regs) ? 0 : kDpmiErrInvalidValue;
}

int dpmi_simulate_far_call(RealModeRegs* regs) {
    if (regs == nullptr) return kDpmiErrInvalidValue;
    FarAddress target{regs->x.cs, regs->x.ip};
    return run_real_mode_code(linear_of(target), *regs) ? 0 : kDpmiErrInvalidValue;
}

FarAddress dpmi_get_real_vector(int vector) {
    if (!is_vector(vector)) return FarAddress{};
    uint32_t entry = uint32_t(vector) * 4;
    return FarAddress{dpmi_peek_word(entry + 2), dpmi_peek_word(entry)};
}

void dpmi_set_real_vector(int vector, FarAddress address) {
    if (!is_vector(vector)) return;
    uint32_t entry = uint32_t(vector) * 4;
    dpmi_poke_word(entry, address.offset);
    dpmi_poke_word(entry + 2, address.segment);
}

int dpmi_alloc_callback(InterruptHandler handler, RealModeRegs* regs, FarAddress* address) {
    if (handler == nullptr || address == nullptr) return kDpmiErrInvalidValue;
    for (size_t slot = 0; slot < kCallbackSlots; ++slot) {
        if (callbacks[slot].handler != nullptr) continue;
        callbacks[slot] = Callback{handler, regs};
        uint16_t offset = uint16_t(kCallbackBase + slot * kSlotBytes);
        write_trap(offset, slot);
        *address = FarAddress{kRomSegment, offset};
        return 0;
    }
    return kDpmiErrCallbackUnavailable;
}

int dpmi_free_callback(FarAddress address) {
    long slot = slot_at(linear_of(address), kCallbackBase, kCallbackSlots);
    if (slot < 0 || callbacks[slot].handler == nullptr) return kDpmiErrInvalidCallback;
    callbacks[slot] = Callback{};
    return 0;
}

int dpmi_alloc_wrapper(InterruptHandler handler, int* wrapper) {
    if (handler == nullptr || wrapper == nullptr) return kDpmiErrInvalidValue;
    *wrapper = next_wrapper++;
    wrappers[*wrapper] = handler;
    return 0;
}

int dpmi_free_wrapper(int wrapper) {
    return wrappers.erase(wrapper) == 1 ? 0 : kDpmiErrInvalidHandle;
}

int dpmi_get_protected_vector(int vector) {
    return is_vector(vector) ? protected_vectors[vector] : 0;
}

void dpmi_set_protected_vector(int vector, int wrapper) {
    if (is_vector(vector)) protected_vectors[vector] = wrapper;
}

void dpmi_deliver_interrupt(int vector) {
    if (!is_vector(vector)) return;
    auto wrapper = wrappers.find(protected_vectors[vector]);
    if (wrapper != wrappers.end()) {
        wrapper->second();
        return;
    }
    // Reflected to real mode. The interrupted real-mode code's registers are
    // not ours to show; the handler gets a cleared block, and an address with
    // no code behind it (a stale vector) is ignored as a lost interrupt.
    RealModeRegs interrupted{};
    run_real_mode_code(linear_of(dpmi_get_real_vector(vector)), interrupted);
}
