#include "gui/kanji.h"

#include <cstdint>
#include <cstring>

#include "pc/dosv.h"
#include "pc/dpmi.h"

namespace {

constexpr int kSingleByteRoutine = 0;
constexpr int kDoubleByteRoutine = 1;
constexpr int kBufferParagraphs = 80;
constexpr int kGlyphCopyBytes = 80;
constexpr int kCellRows = 16;

// Real-mode entries of the font read routines; a zero segment at index 0
// means the font service has not been set up yet.
uint16_t rm_seg[2];
uint16_t rm_off[2];
// The glyph buffer in conventional memory, allocated once and kept.
DosBlock info;
uint32_t rm_offset;

// INT 15h AX=5000h: the far address of the font read routine for one font.
int ask_font_routine(int index, uint8_t font, uint16_t size)
{
    RealModeRegs regs;
    std::memset(&regs, 0, sizeof regs);
    regs.x.ax = kFontServiceFunction;
    regs.h.bh = font;
    regs.x.dx = size;
    const int error = dpmi_simulate_interrupt(kFontServiceVector, &regs);
    if (error != 0) return error;
    rm_seg[index] = regs.x.es;
    rm_off[index] = regs.x.bx;
    return 0;
}

int set_up_font_service()
{
    if (info.segment == 0) {
        const int error = dpmi_dos_alloc(kBufferParagraphs, &info);
        if (error != 0) return error;
    }
    rm_offset = uint32_t(info.segment) << 4;
    if (const int error = ask_font_routine(kDoubleByteRoutine, 1, 0x1010)) return error;
    return ask_font_routine(kSingleByteRoutine, 0, 0x0810);
}

// Far-calls a font read routine with the code in CX and the buffer at
// ES:SI, on a fresh stack of the host's (SS:SP = 0), and copies the glyph out.
int fetch_glyph(int index, uint16_t code, uint8_t* glyph)
{
    RealModeRegs regs;
    std::memset(&regs, 0, sizeof regs);
    regs.x.cs = rm_seg[index];
    regs.x.ip = rm_off[index];
    regs.x.cx = code;
    regs.x.es = info.segment;
    regs.x.si = 0;
    const int error = dpmi_simulate_far_call(&regs);
    if (error != 0) return error;
    dosmemget(rm_offset, kGlyphCopyBytes, glyph);
    return 0;
}

// Every pixel of the cell is plotted, clear bits in the background colour
// (GrNOCOLOR leaves them as they are).
void plot_glyph(int x, int y, const uint8_t* glyph, int bytes_per_row, GrColor color,
                GrColor background)
{
    for (int column = 0; column < bytes_per_row; ++column, x += 8) {
        for (int row = 0; row < kCellRows; ++row) {
            grx_plot_bits(x, y + row, glyph[row * bytes_per_row + column], color, background);
        }
    }
}

int draw_text(int x, int y, const uint8_t* text, GrColor color, GrColor background)
{
    if (rm_seg[kSingleByteRoutine] == 0) {
        if (const int error = set_up_font_service()) return error;
    }
    while (*text != 0) {
        uint16_t code;
        int index, bytes_per_row;
        if (iskanji(*text)) {
            // A lead byte right before the terminator is half a character: the text ends there.
            if (text[1] == 0) break;
            code = uint16_t(text[0] << 8 | text[1]);
            index = kDoubleByteRoutine;
            bytes_per_row = 2;
            text += 2;
        } else {
            // The single-byte routine takes the byte in CL and its sign extension in CH.
            code = uint16_t(int16_t(int8_t(text[0])));
            index = kSingleByteRoutine;
            bytes_per_row = 1;
            text += 1;
        }
        uint8_t glyph[kGlyphCopyBytes];
        if (const int error = fetch_glyph(index, code, glyph)) return error;
        plot_glyph(x, y, glyph, bytes_per_row, color, background);
        x += 8 * bytes_per_row;
    }
    return 0;
}

}  // namespace

int ___kGrTextXY(int x, int y, const char* text, GrColor color, GrColor background)
{
    // The pointer stays erased for the whole text, not around each plot.
    MouseEraseCursor();
    const int result = draw_text(x, y, reinterpret_cast<const uint8_t*>(text), color, background);
    MouseDisplayCursor();
    return result;
}

int kGrTextXY(int x, int y, const char* text, GrColor color, GrColor background)
{
    return ___kGrTextXY(x, y, text, color, background);
}

int iskanji(int byte)
{
    const int b = byte & 0xFF;
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
