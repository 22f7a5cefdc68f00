#pragma once
// The C library's CP932 converter's answers, read off it when the program is
// built (tables/make_cp932_tables.cpp writes their definitions).
#include <cstdint>

// What a byte decodes to: a code point, kCp932Lead for the first byte of a
// pair, kCp932Invalid for none.
inline constexpr int32_t kCp932Invalid = -1;
inline constexpr int32_t kCp932Lead = -2;
extern const int32_t kCp932Single[256];
// What a pair (lead * 256 + trail) decodes to; 0 for none.
extern const uint16_t kCp932Pairs[256 * 256];
// The code of each character of the Basic Multilingual Plane: one byte, or
// lead * 256 + trail; kCp932NoCode where CP932 lacks it.
inline constexpr uint16_t kCp932NoCode = 0xFFFF;
extern const uint16_t kCp932Codes[0x10000];
