#pragma once
// The DOS/V font service of the video BIOS: INT 15h AX=5000h returns in ES:BX
// the far address of a font read routine (BH=0 single-byte 8 x 16, BH=1
// double-byte 16 x 16); a far call with CX = code and ES:SI = buffer writes
// the glyph: 16 rows from the top, 1 or 2 bytes a row, the most significant
// bit leftmost.
//
// Glyphs come from GNU Unifont (unifont_jp.hex for JIS kanji and kana,
// unifont.hex for the rest), found in VELCORA_FONT_DIR or /usr/share/unifont;
// Shift-JIS codes are decoded as CP932. A code without a glyph gives a box.
#include <cstdint>

// The font service: interrupt 15h, function AX = 5000h.
constexpr int kFontServiceVector = 0x15;
constexpr uint16_t kFontServiceFunction = 0x5000;

// Loads the fonts and installs the INT 15h routine (needs dpmi_init). Missing
// or broken font files: one line on stderr, then box glyphs.
void dosv_init();
// The glyph of a single-byte code (16 bytes) or a double-byte Shift-JIS code,
// lead byte high (32 bytes). Returns the number of bytes written.
int dosv_glyph(uint16_t code, bool double_byte, uint8_t* out);
