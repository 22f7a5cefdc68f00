// Shift-JIS text output: cells, glyph layout, background modes, clipping,
// the font service calls and their failures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gui/kanji.h"
#include "pc/dosv.h"
#include "pc/dpmi.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

// These must match the mode that SetUp selects: the width is also the stride used to index the
// framebuffer and its copies.
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr GrColor kInk = 15;

// One expected cell. The code is what dosv_glyph takes: the lead byte in the high half for a
// double-byte character, so 8A BF is 0x8ABF, or the plain byte, as 0xB1 for half-width katakana.
struct Char {
    uint16_t code;
    bool double_byte;
};

class KanjiText : public testing::Test {
protected:
    void SetUp() override
    {
        machine_boot_for_tests();
        GrSetMode(GR_default_graphics);
    }
    static uint8_t pixel(int x, int y) { return grx_framebuffer()[y * kScreenWidth + x]; }
    static std::vector<uint8_t> screen()
    {
        return {grx_framebuffer(), grx_framebuffer() + kScreenWidth * kScreenHeight};
    }
    // A screen where every pixel differs from its neighbours, so that any
    // pixel the text touches by mistake shows.
    static void fill_pattern()
    {
        // The values run from 16 to 215, so none equals the ink 15 or the backgrounds 0 and 3 used
        // below. The steps are 3 across and 7 down, modulo 200: (0, 0) is 16, (1, 0) is 19 and (0,
        // 1) is 23.
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) GrPlot(x, y, 16 + (x * 3 + y * 7) % 200);
    }
    // Checks the whole screen after `chars` were drawn from (x, y) over
    // `before`: inside each cell a set bit is ink, a clear bit the background
    // (or the old pixel when transparent); every other pixel is unchanged.
    static void expect_text(const std::vector<uint8_t>& before, int x, int y, const std::vector<Char>& chars,
                            GrColor background)
    {
        std::vector<uint8_t> expected = before;
        for (const Char& c : chars) {
            // Room for the larger glyph, 16 rows of two bytes; an 8-pixel glyph fills the first 16
            // bytes.
            uint8_t glyph[32];
            dosv_glyph(c.code, c.double_byte, glyph);
            const int bytes_per_row = c.double_byte ? 2 : 1;
            for (int row = 0; row < 16; ++row)
                for (int column = 0; column < 8 * bytes_per_row; ++column) {
                    const int px = x + column, py = y + row;
                    // Clipping is per pixel, not per cell. Without this test a negative or too
                    // large px would land in a neighbouring row of the expected picture, or
                    // outside the vector.
                    if (px < 0 || px >= kScreenWidth || py < 0 || py >= kScreenHeight) continue;
                    // The high bit is the leftmost pixel. Column 10 of a double-byte glyph, for
                    // example, is in the row's second byte under mask 0x20.
                    const bool set = glyph[row * bytes_per_row + column / 8] & (0x80 >> column % 8);
                    uint8_t& p = expected[py * kScreenWidth + px];
                    if (set)
                        p = uint8_t(kInk);
                    else if (background != GrNOCOLOR)
                        p = uint8_t(background);
                }
            x += 8 * bytes_per_row;
        }
        const std::vector<uint8_t> after = screen();
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i)
            if (after[i] != expected[i]) {
                ADD_FAILURE() << "pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ") is "
                              << int(after[i]) << ", expected " << int(expected[i]);
                // Stopping at the first difference keeps one misplaced text from reporting
                // thousands of pixels.
                return;
            }
    }
};

TEST_F(KanjiText, CharactersFillCellsLeftToRight)
{
    // The expected cells are spelled out by hand, so the split into characters is checked
    // separately from iskanji. A literal is broken in two where a letter such as A would otherwise
    // be read as another digit of the hex escape.
    struct Case {
        const char* what;
        const char* text;
        std::vector<Char> chars;
    } cases[] = {
        {"ASCII: 8 x 16 each", "Abc", {{'A', false}, {'b', false}, {'c', false}}},
        {"full-width: 16 x 16 each", "\x8A\xBF\x8E\x9A\x82\xA0",  // kanji, ji, a
         {{0x8ABF, true}, {0x8E9A, true}, {0x82A0, true}}},
        {"half-width katakana: one 8 x 16 cell", "\xB1\xDF", {{0xB1, false}, {0xDF, false}}},
        {"E0h starts a double-byte character", "\xE0\x40" "A", {{0xE040, true}, {'A', false}}},
        {"mixed", "A\x88\x9F\xB1 ", {{'A', false}, {0x889F, true}, {0xB1, false}, {' ', false}}},
        {"a lone lead byte before the end is not drawn", "A\x88", {{'A', false}}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_pattern();
        const std::vector<uint8_t> before = screen();
        EXPECT_EQ(kGrTextXY(100, 50, c.text, kInk, 0), 0);
        expect_text(before, 100, 50, c.chars, 0);
    }
}

TEST_F(KanjiText, TransparentBackgroundChangesOnlyTheLetters)
{
    fill_pattern();
    const std::vector<uint8_t> before = screen();
    kGrTextXY(20, 30, "W\x8A\xBF\xB1", kInk, GrNOCOLOR);
    expect_text(before, 20, 30, {{'W', false}, {0x8ABF, true}, {0xB1, false}}, GrNOCOLOR);
}

TEST_F(KanjiText, TextPastTheScreenEdgeIsCutPixelByPixel)
{
    struct Case {
        // The text is 24 pixels wide, 8 for the letter and 16 for the kanji. At x = 636 four
        // columns of the letter remain; at (630, 470) the whole letter's width and two kanji
        // columns, ten rows high; at x = -5 the letter's last three columns. The last two
        // positions lie wholly off the screen.
        int x, y;
    } cases[] = {{636, 100}, {630, 470}, {-5, -3}, {700, 600}, {-2000, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        fill_pattern();
        const std::vector<uint8_t> before = screen();
        kGrTextXY(c.x, c.y, "A\x8A\xBF", kInk, 3);
        expect_text(before, c.x, c.y, {{'A', false}, {0x8ABF, true}}, 3);
    }
}

TEST_F(KanjiText, PointerIsShownAgainAfterEveryText)
{
    MouseInit();
    MouseDisplayCursor();
    // If the pointer were not shown to begin with, the checks below would say nothing about
    // restoring it.
    ASSERT_TRUE(grx_pointer_image().visible);
    for (const char* text : {"", "A", "\x8A\xBF", "A\x88"}) {
        kGrTextXY(0, 0, text, kInk, 0);
        EXPECT_TRUE(grx_pointer_image().visible) << "after \"" << text << "\"";
    }
}

// A font service that records what is asked of it and passes every call on
// to the machine's own.
struct ServiceSpy {
    // The registers of one font request: BH selects the font and DX holds the cell size, width in
    // the high byte and height in the low, so 0x0810 is 8 x 16.
    struct Request {
        uint8_t font;
        uint16_t size;
        bool operator==(const Request&) const = default;
    };
    struct Read {
        int routine;
        uint16_t code;
        bool pointer_visible;
        bool operator==(const Read&) const = default;
    };
    // Holds the machine's original INT 15h handler while the spy sits on 0x15. Forwarding to 0x15
    // itself would call the spy again without end.
    static constexpr int kForwardVector = 0x60;
    static inline std::vector<Request> requests;
    static inline std::vector<Read> reads;
    static inline FarAddress real_routine[2];
    static inline FarAddress spy_routine[2];

    // Must run before the first text of a test, because the routine addresses are asked for once
    // and kept. The old handler is copied to the forward vector before 0x15 is replaced; the other
    // order would save the spy itself.
    static void install()
    {
        dpmi_set_real_vector(kForwardVector, dpmi_get_real_vector(0x15));
        dpmi_set_real_vector(0x15, dpmi_install_routine(service));
        // A routine receives just the registers, so each font gets its own entry point with its
        // index built in.
        spy_routine[0] = dpmi_install_routine([](RealModeRegs& regs) { read(0, regs); });
        spy_routine[1] = dpmi_install_routine([](RealModeRegs& regs) { read(1, regs); });
    }
    static void service(RealModeRegs& regs)
    {
        // Taken before forwarding: BH is the upper half of BX, which comes back holding the
        // routine's offset.
        const int font = regs.h.bh;
        requests.push_back({regs.h.bh, regs.x.dx});
        dpmi_simulate_interrupt(kForwardVector, &regs);
        real_routine[font] = {regs.x.es, regs.x.bx};
        // The caller gets the spy's address in ES:BX in place of the real one, which brings each
        // later glyph read through read().
        regs.x.es = spy_routine[font].segment;
        regs.x.bx = spy_routine[font].offset;
    }
    static void read(int routine, RealModeRegs& regs)
    {
        // CX and the pointer's state are recorded before the real routine runs. The call then goes
        // on with the same registers, so its results reach the caller unchanged.
        reads.push_back({routine, regs.x.cx, grx_pointer_image().visible});
        regs.x.cs = real_routine[routine].segment;
        regs.x.ip = real_routine[routine].offset;
        dpmi_simulate_far_call(&regs);
    }
};

TEST_F(KanjiText, AsksForTheFontsOnceAndFetchesEveryGlyphAnew)
{
    ServiceSpy::install();
    MouseInit();
    MouseDisplayCursor();
    for (int i = 0; i < 2; ++i) {
        fill_pattern();
        const std::vector<uint8_t> before = screen();
        EXPECT_EQ(kGrTextXY(10, 10, "A\xB1\x88\x9F", kInk, 0), 0);
        expect_text(before, 10, 10, {{'A', false}, {0xB1, false}, {0x889F, true}}, 0);
    }
    const std::vector<ServiceSpy::Request> double_byte_first = {{1, 0x1010}, {0, 0x0810}};
    EXPECT_EQ(ServiceSpy::requests, double_byte_first);
    // A single byte arrives sign-extended from a plain char, so B1 is passed as 0xFFB1 while 'A'
    // stays 0x0041. The false in each entry requires the pointer to be hidden during the fetch.
    const std::vector<ServiceSpy::Read> line = {{0, 0x0041, false}, {0, 0xFFB1, false}, {1, 0x889F, false}};
    std::vector<ServiceSpy::Read> twice = line;
    // Two drawings give two full sets of reads but one pair of font requests: the addresses are
    // kept, the glyphs are not.
    twice.insert(twice.end(), line.begin(), line.end());
    EXPECT_EQ(ServiceSpy::reads, twice);
}

TEST_F(KanjiText, NoConventionalMemoryReturnsTheErrorAndSetUpIsTriedAgain)
{
    std::vector<DosBlock> taken;
    // Takes the largest free block again and again, since free memory may lie in several pieces,
    // until nothing is left or an allocation fails.
    for (DosBlock block; dpmi_dos_largest_free() > 0 && dpmi_dos_alloc(dpmi_dos_largest_free(), &block) == 0;)
        taken.push_back(block);
    MouseInit();
    MouseDisplayCursor();
    fill_pattern();
    const std::vector<uint8_t> before = screen();

    EXPECT_EQ(kGrTextXY(0, 0, "A", kInk, 0), kDpmiErrMemoryUnavailable);
    EXPECT_EQ(screen(), before);
    EXPECT_TRUE(grx_pointer_image().visible);

    for (const DosBlock& block : taken) dpmi_dos_free(block.selector);
    // The same call now succeeds, which it could not if the earlier failure had been remembered.
    EXPECT_EQ(kGrTextXY(0, 0, "A", kInk, 0), 0);
    expect_text(before, 0, 0, {{'A', false}}, 0);
}

TEST_F(KanjiText, MachineWithoutFontServiceGetsTheExtendersError)
{
    // An INT 15h that does not know AX=5000h returns no routine address.
    dpmi_set_real_vector(0x15, dpmi_get_real_vector(0x60));
    fill_pattern();
    const std::vector<uint8_t> before = screen();
    EXPECT_EQ(kGrTextXY(0, 0, "A", kInk, 0), kDpmiErrInvalidValue);
    EXPECT_EQ(screen(), before);
}

TEST(Iskanji, LeadBytesAreTheTwoShiftJisRanges)
{
    // The values sit on both sides of each range's ends, 81 to 9F and E0 to FC. The result is
    // compared with exactly 1, so another nonzero value would fail.
    struct Case {
        int byte;
        int lead;
    } cases[] = {
        {0x00, 0}, {'A', 0}, {0x7F, 0}, {0x80, 0}, {0x81, 1}, {0x9F, 1}, {0xA0, 0}, {0xA1, 0},
        {0xDF, 0}, {0xE0, 1}, {0xFC, 1}, {0xFD, 0}, {0xFF, 0},
        // A plain char holding a lead byte is negative.
        {char(0x88), 1}, {char(0xB1), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(iskanji(c.byte), c.lead) << c.byte;
}

}  // namespace
