// BLASTER: the card's settings from the environment's text, as far as the
// first NUL (an environment value holds none). Whatever the text, the card
// gets settings it has: a base port, an interrupt line and a DMA channel
// from their ranges.
#include <string>

#include "fuzz_support.h"
#include "pc/sb16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(input_text(data, size));
    const Sb16Settings settings = sb16_parse_blaster(text.c_str());
    fuzz_check(settings.base >= 0x200 && settings.base <= 0x2F0 && settings.base % 0x10 == 0, "the base is a card's");
    fuzz_check(settings.irq >= 3 && settings.irq <= 7, "the interrupt line is one of the first controller's");
    fuzz_check(settings.dma >= 0 && settings.dma <= 3, "the DMA channel is an 8-bit one");
    return 0;
}
