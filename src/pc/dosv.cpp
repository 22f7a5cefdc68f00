#include "pc/dosv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/shift_jis.h"
#include "pc/dpmi.h"
#include "host/unifont.h"

namespace {

constexpr const char* kDefaultFontDir = "/usr/share/unifont";
constexpr int kNarrowGlyphBytes = kGlyphRows;
constexpr int kWideGlyphBytes = 2 * kGlyphRows;
// What a BIOS answers in AH for a function it does not provide.
constexpr uint8_t kFunctionNotSupported = 0x86;

UnifontGlyphs base_font;  // unifont.hex: ASCII, half-width katakana, the rest
UnifontGlyphs jp_font;    // unifont_jp.hex: JIS shapes of kanji and kana, preferred for double-byte codes
FarAddress single_byte_reader;
FarAddress double_byte_reader;

// A code without a glyph is drawn as a hollow box, so that it shows as
// missing rather than as a blank.
void box_glyph(bool wide, uint8_t* out)
{
    constexpr int kTop = 1, kBottom = kGlyphRows - 2;
    const unsigned edge = wide ? 0x7FFE : 0x7E;
    const unsigned side = wide ? 0x4002 : 0x42;
    for (int row = 0; row < kGlyphRows; ++row) {
        const unsigned bits = (row == kTop || row == kBottom) ? edge
                              : (row > kTop && row < kBottom) ? side
                                                              : 0;
        if (wide) {
            out[2 * row] = uint8_t(bits >> 8);
            out[2 * row + 1] = uint8_t(bits);
        } else {
            out[row] = uint8_t(bits);
        }
    }
}

// The single-byte codes of the DOS/V character set: ASCII, and the
// half-width katakana A1h-DFh (U+FF61-FF9F). 0 for control bytes and
// undefined codes.
uint32_t single_byte_code_point(uint8_t byte)
{
    if (byte >= 0x20 && byte <= 0x7E) return byte;
    if (byte >= 0xA1 && byte <= 0xDF) return 0xFF61u + (byte - 0xA1u);
    return 0;
}

int single_byte_glyph(uint8_t byte, uint8_t* out)
{
    const uint32_t code_point = single_byte_code_point(byte);
    if (code_point != 0 && base_font.width(code_point) == 8)
        std::memcpy(out, base_font.bitmap(code_point), kNarrowGlyphBytes);
    else
        box_glyph(false, out);
    return kNarrowGlyphBytes;
}

int double_byte_glyph(uint16_t code, uint8_t* out)
{
    const uint32_t code_point = sjis_double_byte_code_point(code);
    const UnifontGlyphs& font = jp_font.width(code_point) != 0 ? jp_font : base_font;
    const int width = code_point == 0 ? 0 : font.width(code_point);
    const uint8_t* bitmap = font.bitmap(code_point);
    if (width == 0) {
        box_glyph(true, out);
    } else if (width == 16) {
        std::memcpy(out, bitmap, kWideGlyphBytes);
    } else {
        // A narrow shape (Greek, Cyrillic, some symbols) sits in the middle
        // of the full-width cell, as a full-width font draws it.
        for (int row = 0; row < kGlyphRows; ++row) {
            out[2 * row] = uint8_t(bitmap[row] >> 4);
            out[2 * row + 1] = uint8_t(bitmap[row] << 4);
        }
    }
    return kWideGlyphBytes;
}

void report_success(RealModeRegs& regs)
{
    regs.h.ah = 0;
    regs.x.flags &= uint16_t(~kCarryFlag);
}

// The font read routines: CX = the code, ES:SI = the buffer for the glyph.
void deliver_glyph(RealModeRegs& regs, bool double_byte)
{
    uint8_t glyph[kMaxGlyphBytes];
    const int length = dosv_glyph(regs.x.cx, double_byte, glyph);
    dosmemput(glyph, size_t(length), linear_of({regs.x.es, regs.x.si}));
    report_success(regs);
}
void read_single_byte_glyph(RealModeRegs& regs) { deliver_glyph(regs, false); }
void read_double_byte_glyph(RealModeRegs& regs) { deliver_glyph(regs, true); }

// INT 15h AX=5000h: the far address of a font read routine in ES:BX, for
// BH=0 with DH:DL = 8 x 16 or BH=1 with 16 x 16. Those are the only sizes we
// carry; any other request, like every other INT 15h function, is answered
// as a BIOS answers a function it lacks: carry set, AH=86h.
void font_service(RealModeRegs& regs)
{
    const FarAddress* reader = nullptr;
    if (regs.x.ax == kFontServiceFunction) {
        if (regs.h.bh == 0 && regs.x.dx == 0x0810) reader = &single_byte_reader;
        if (regs.h.bh == 1 && regs.x.dx == 0x1010) reader = &double_byte_reader;
    }
    if (!reader) {
        regs.h.ah = kFunctionNotSupported;
        regs.x.flags |= kCarryFlag;
        return;
    }
    regs.x.es = reader->segment;
    regs.x.bx = reader->offset;
    report_success(regs);
}

void load_font(const std::string& path, UnifontGlyphs& font, std::string& problems)
{
    font.clear();
    const std::string reason = unifont_load(path, font);
    if (reason.empty()) return;
    problems += (problems.empty() ? "" : "; ") + path + ": " + reason;
}

// Double-byte codes are read as CP932 by the C library's converter; a C
// library without it leaves them as boxes.
void check_decoder(std::string& problems)
{
    constexpr uint16_t kHiraganaA = 0x82A0;
    if (sjis_double_byte_code_point(kHiraganaA) == 0)
        problems += std::string(problems.empty() ? "" : "; ") + "no CP932 decoder in the C library";
}

}  // namespace

void dosv_init()
{
    const char* dir_setting = std::getenv("VELCORA_FONT_DIR");
    const std::string dir = dir_setting && *dir_setting ? dir_setting : kDefaultFontDir;
    std::string problems;
    load_font(dir + "/unifont.hex", base_font, problems);
    load_font(dir + "/unifont_jp.hex", jp_font, problems);
    check_decoder(problems);
    if (!problems.empty())
        std::fprintf(stderr,
                     "%s: fonts: %s; characters without a glyph show as boxes "
                     "(set VELCORA_FONT_DIR to the folder of unifont.hex and unifont_jp.hex; "
                     "default %s)\n",
                     program_invocation_short_name, problems.c_str(), kDefaultFontDir);

    single_byte_reader = dpmi_install_routine(read_single_byte_glyph);
    double_byte_reader = dpmi_install_routine(read_double_byte_glyph);
    dpmi_set_real_vector(kFontServiceVector, dpmi_install_routine(font_service));
}

int dosv_glyph(uint16_t code, bool double_byte, uint8_t* out)
{
    return double_byte ? double_byte_glyph(code, out) : single_byte_glyph(uint8_t(code), out);
}
