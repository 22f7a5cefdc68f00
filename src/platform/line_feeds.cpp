/*
 * Turns text into maps of its line feeds: each block of kLineFeedBlockBytes bytes yields one
 * 64-bit word, with bit i set where byte i is a line feed, and the number of bits set. On x86-64
 * the entry point picks between two vector scanners by what the processor supports; elsewhere a
 * plain byte loop does the work. The scanners give the same results, take whole blocks only, and
 * leave a shorter tail to the caller.
 */
#include "platform/line_feeds.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

uint8_t count_of(uint64_t bits) {
    // Bits summed in pairs, nibbles, bytes, then the bytes added up: the
    // processor's own count needs an instruction that not every x86-64 has.
    bits -= (bits >> 1) & 0x5555555555555555u;
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    // The multiplication gathers the sum of all eight bytes in the top one; it is at most 64, so
    // it cannot overflow.
    return uint8_t((bits * 0x0101010101010101u) >> 56);
}

#if defined(__x86_64__)

void sse2_bits(const char* bytes, size_t blocks, uint64_t* bits, uint8_t* counts) {
    const __m128i newline = _mm_set1_epi8('\n');
    for (size_t b = 0; b < blocks; ++b, bytes += kLineFeedBlockBytes) {
        uint64_t ends = 0;
        for (size_t i = 0; i < kLineFeedBlockBytes; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            // Each chunk gives 16 bits, moved to its place in the block: a feed at byte 20 is bit
            // 4 of the second chunk and lands at bit 20.
            ends |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline)))) << i;
        }
        bits[b] = ends;
        counts[b] = count_of(ends);
    }
}

__attribute__((target("avx2,popcnt"))) void avx2_bits(const char* bytes, size_t blocks, uint64_t* bits,
                                                      uint8_t* counts) {
    const __m256i newline = _mm256_set1_epi8('\n');
    for (size_t b = 0; b < blocks; ++b, bytes += kLineFeedBlockBytes) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
        // The mask comes back as a signed int. Without the uint32_t step a feed at byte 31 would
        // sign-extend and set bits 32 to 63 as well.
        const uint64_t ends = uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline)))) |
                              uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)))) << 32;
        bits[b] = ends;
        counts[b] = uint8_t(_mm_popcnt_u64(ends));
    }
}

using Scan = void (*)(const char*, size_t, uint64_t*, uint8_t*);

Scan best_scan() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") ? avx2_bits : sse2_bits;
}

#else

void plain_bits(const char* bytes, size_t blocks, uint64_t* bits, uint8_t* counts) {
    for (size_t b = 0; b < blocks; ++b, bytes += kLineFeedBlockBytes) {
        uint64_t ends = 0;
        for (size_t i = 0; i < kLineFeedBlockBytes; ++i) ends |= uint64_t(bytes[i] == '\n') << i;
        bits[b] = ends;
        counts[b] = count_of(ends);
    }
}

#endif

}  // namespace

void line_feed_bits(const char* bytes, size_t blocks, uint64_t* bits, uint8_t* counts) {
#if defined(__x86_64__)
    // Chosen once, at the first call.
    static const Scan scan = best_scan();
    scan(bytes, blocks, bits, counts);
#else
    plain_bits(bytes, blocks, bits, counts);
#endif
}
