#pragma once
// GNU Unifont's .hex format: one glyph a line, "XXXX:" (the code point in
// hex) then 32 hex digits (an 8 x 16 glyph, one byte a row) or 64 (16 x 16,
// two bytes a row, the left byte first); rows from the top, the most
// significant bit leftmost.
#include <cstdint>
#include <string>
#include <vector>

constexpr int kGlyphRows = 16;
constexpr int kMaxGlyphBytes = 32;

// The glyphs of the Basic Multilingual Plane, indexed by code point, in flat
// arrays so that a lookup costs one index.
class UnifontGlyphs {
public:
    UnifontGlyphs();
    // Width in pixels of the glyph of `code_point`: 8, 16, or 0 when it has none.
    int width(uint32_t code_point) const;
    // Its bitmap: 16 bytes (width 8) or 32 bytes (width 16).
    const uint8_t* bitmap(uint32_t code_point) const;
    void set(uint32_t code_point, int width, const uint8_t* bitmap);
    // No glyph at all, in the same memory.
    void clear();

private:
    std::vector<uint8_t> widths_;
    std::vector<uint8_t> bitmaps_;
};

// Reads a .hex file into `glyphs`, a block at a time. Lines that do not parse are skipped, so a
// truncated or damaged file keeps every line that was whole. Returns "" when
// the file was read cleanly, else a short reason for a message.
std::string unifont_load(const std::string& path, UnifontGlyphs& glyphs);
