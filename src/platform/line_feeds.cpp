#include "platform/line_feeds.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint64_t block_bits(const char* bytes) {
    uint64_t ends = 0;
#if defined(__SSE2__)
    const __m128i newline = _mm_set1_epi8('\n');
    for (size_t i = 0; i < kLineFeedBlockBytes; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        ends |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline)))) << i;
    }
#else
    for (size_t i = 0; i < kLineFeedBlockBytes; ++i) ends |= uint64_t(bytes[i] == '\n') << i;
#endif
    return ends;
}

}  // namespace

void line_feed_bits(const char* bytes, size_t blocks, uint64_t* bits) {
    for (size_t i = 0; i < blocks; ++i) bits[i] = block_bits(bytes + i * kLineFeedBlockBytes);
}
