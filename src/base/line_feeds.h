#pragma once
// Finding line ends 64 bytes at a time, with the processor's vector
// instructions where it has them (AVX2 where the processor has it, SSE2
// elsewhere on x86-64, plain code on other machines): readers of large text
// files pass over lines with it. It is here, in the machine, because it
// speaks to the processor; a call does many blocks, so the call itself
// costs little beside them.
#include <cstddef>
#include <cstdint>

constexpr size_t kLineFeedBlockBytes = 64;

// For each of the `blocks` blocks of kLineFeedBlockBytes from `bytes`,
// bits[i] gets bit j set when byte j of block i is a LF (0x0A), and
// counts[i] the number of LFs in block i. When `odd` is given, odd[i] gets
// bit j set when byte j is a NUL or a LF that no CR comes before: what a
// DOS text file does not hold. Byte 0 of a block counts as coming after no
// CR (the byte before the block is not looked at).
void line_feed_bits(const char* bytes, size_t blocks, uint64_t* bits, uint8_t* counts, uint64_t* odd);
