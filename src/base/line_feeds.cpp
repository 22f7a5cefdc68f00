/*
 * Scans text in 64-byte blocks and writes a bitmap of line feeds and their number for each block,
 * plus a bitmap of odd bytes when asked. The first call picks a scanner that suits the processor,
 * and later calls reuse it. The scanners build one mask per byte value searched, with bit j
 * standing for byte j, and share the rule for odd bytes. Blocks are independent, so no state
 * passes from one to the next.
 */
#include "base/line_feeds.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint8_t count_of(uint64_t bits) {
    // Bits summed in pairs, nibbles, bytes, then the bytes added up: the
    // processor's own count needs an instruction that not every x86-64 has.
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    // A nibble's count is at most 4, so two of them add up to at most 8 and cannot spill out of
    // four bits before the mask.
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    // The multiplication gathers the sum of all eight bytes in the top byte; at most 64, it fits.
    return uint8_t((bits * 0x0101010101010101u) >> 56);
}

// Shifting moves each CR onto the byte after it. For "a\r\n\n", feeds are 1100 and returns 0010,
// so 1000 remains: only the second LF is odd. A CR in byte 63 is shifted out.
uint64_t odd_bits(uint64_t feeds, uint64_t returns, uint64_t nuls) { return nuls | (feeds & ~(returns << 1)); }

// The blocks' bits through `mask`, which finds one byte value in a block.
template <uint64_t (*mask)(const char*, char)>
void bits_by(const char* bytes, size_t blocks, uint64_t* bits, uint8_t* counts, uint64_t* odd) {
    for (size_t b = 0; b < blocks; ++b, bytes += kLineFeedBlockBytes) {
        bits[b] = mask(bytes, '\n');
        counts[b] = count_of(bits[b]);
        if (odd != nullptr) odd[b] = odd_bits(bits[b], mask(bytes, '\r'), mask(bytes, '\0'));
    }
}

#if defined(__x86_64__)

uint64_t sse2_mask(const char* bytes, char c) {
    const __m128i wanted = _mm_set1_epi8(c);
    uint64_t mask = 0;
    for (size_t i = 0; i < kLineFeedBlockBytes; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        mask |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)))) << i;
    }
    return mask;
}

__attribute__((target("avx2"))) uint64_t avx2_mask(__m256i low, __m256i high, char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    // The mask comes back as a signed int, so without the 32-bit cast a match in byte 31 would
    // fill the whole upper half with ones.
    return uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)))) |
           uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)))) << 32;
}

__attribute__((target("avx2,popcnt"))) void avx2_bits(const char* bytes, size_t blocks, uint64_t* bits,
                                                      uint8_t* counts, uint64_t* odd) {
    for (size_t b = 0; b < blocks; ++b, bytes += kLineFeedBlockBytes) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
        bits[b] = avx2_mask(low, high, '\n');
        counts[b] = uint8_t(_mm_popcnt_u64(bits[b]));
        if (odd != nullptr) odd[b] = odd_bits(bits[b], avx2_mask(low, high, '\r'), avx2_mask(low, high, '\0'));
    }
}

using Scan = void (*)(const char*, size_t, uint64_t*, uint8_t*, uint64_t*);

// The AVX2 scanner may run only after both checks, since it uses both instruction sets.
Scan best_scan() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") ? avx2_bits : bits_by<sse2_mask>;
}

#else

uint64_t plain_mask(const char* bytes, char c) {
    uint64_t mask = 0;
    for (size_t i = 0; i < kLineFeedBlockBytes; ++i) mask |= uint64_t(bytes[i] == c) << i;
    return mask;
}

#endif

}  // namespace

void line_feed_bits(const char* bytes, size_t blocks, uint64_t* bits, uint8_t* counts, uint64_t* odd) {
#if defined(__x86_64__)
    static const Scan scan = best_scan();
    scan(bytes, blocks, bits, counts, odd);
#else
    bits_by<plain_mask>(bytes, blocks, bits, counts, odd);
#endif
}
