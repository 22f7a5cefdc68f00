#pragma once
// Shift-JIS (CP932), the system's encoding, and UTF-8, the host's: the text
// screen, typed text, script texts, the desktop's and the discs' texts.
#include <cstdint>
#include <string>

// CP932 <-> UTF-8, as the C library's CP932 converter reads and writes it
// (its answers are tables, taken when the program is built); bytes that
// cannot be converted become "?" (to Shift-JIS) or U+FFFD (to UTF-8).
// `lacking` and `unreadable`, when given, count what was put in their place.
std::string sjis_to_utf8(const std::string& sjis, int* unreadable = nullptr);
std::string utf8_to_sjis(const std::string& utf8, int* lacking = nullptr);

// The code point of a double-byte code (lead byte high) as CP932 reads it,
// or 0 when the two bytes are not one character of CP932.
uint32_t sjis_double_byte_code_point(uint16_t code);
