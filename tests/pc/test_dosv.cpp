// The DOS/V font service on Unifont: glyph lookup, the INT 15h interface and
// the font read routines, and broken or missing font files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/dosv.h"
#include "pc/dpmi.h"

namespace {

namespace fs = std::filesystem;
using Glyph = std::vector<uint8_t>;

// The 32-byte buffer holds the larger of the two glyph sizes used here, a 16 by 16 cell.
// dosv_glyph returns how many bytes it filled, and the resize trims to that count, so comparing
// two results also compares their cell size: 16 bytes against 32.
Glyph glyph_of(uint16_t code, bool double_byte)
{
    Glyph glyph(32, 0);
    glyph.resize(size_t(dosv_glyph(code, double_byte, glyph.data())));
    return glyph;
}

bool is_blank(const Glyph& glyph)
{
    for (uint8_t byte : glyph)
        if (byte != 0) return false;
    return true;
}

// The bitmap of `code_point` as written on its line of a .hex file.
std::optional<Glyph> hex_file_glyph(const fs::path& file, uint32_t code_point)
{
    char prefix[16];
    // The code point is padded to four upper-case digits, so 41h searches for "0041:", the
    // spelling that hex_line writes too.
    std::snprintf(prefix, sizeof prefix, "%04X:", code_point);
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Searching backwards from position 0 can match only at the start of the line, so the same
        // digits inside a bitmap are not taken for a code point.
        if (line.rfind(prefix, 0) != 0) continue;
        Glyph glyph;
        // Only whole digit pairs are read. The line of an 8-pixel glyph has 5 + 32 = 37
        // characters, so i runs from 5 to 35 and yields 16 bytes; a trailing carriage return has
        // no partner and is left out.
        for (size_t i = std::strlen(prefix); i + 1 < line.size(); i += 2)
            glyph.push_back(uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
        return glyph;
    }
    return std::nullopt;
}

// The result carries no line end: callers append "\n" or "\r\n" themselves, which lets them test
// both.
std::string hex_line(uint32_t code_point, const Glyph& glyph)
{
    std::string line;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X:", code_point);
    line += digits;
    for (uint8_t byte : glyph) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        line += digits;
    }
    return line;
}

// A distinct made-up shape for each code point and font.
Glyph made_up_glyph(uint32_t code_point, int width, int font_seed)
{
    // A glyph has 16 rows of width / 8 bytes, hence width * 2: 16 bytes for width 8 and 32 for
    // width 16.
    Glyph glyph(size_t(width) * 2);
    // The cast keeps the low eight bits. For 41h with seed 1 the first byte is 2015 + 1 = 2016,
    // stored as E0h, and the next is 57 higher, stored as 19h. Another seed shifts every byte, so
    // one code point looks different in two fonts.
    for (size_t i = 0; i < glyph.size(); ++i) glyph[i] = uint8_t(code_point * 31 + i * 57 + font_seed);
    return glyph;
}

// A font folder of our own in a temporary directory, named by VELCORA_FONT_DIR.
class FontDir {
public:
    FontDir()
    {
        // mkdtemp replaces the X's in place, so the name has to be a writable array and not a
        // string literal.
        char name[] = "/tmp/velcora-fonts-XXXXXX";
        path_ = mkdtemp(name);
        // The last argument replaces a value already set, so the newest FontDir decides where the
        // next boot looks for its fonts.
        setenv("VELCORA_FONT_DIR", path_.c_str(), 1);
    }
    ~FontDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    void write(const char* name, const std::string& content) const
    {
        // Binary mode keeps "\r\n" and arbitrary bytes as given. The temporary stream closes at
        // the end of the statement, so the file is complete before the font service is booted.
        std::ofstream(path_ / name, std::ios::binary) << content;
    }

private:
    fs::path path_;
};

// Boots the memory and the font service, and returns what it said on stderr.
std::string boot_font_service()
{
    // The order matters: dpmi_init leaves all interrupt vectors on one plain IRET, so the INT 15h
    // service must be put in place after it.
    dpmi_init();
    testing::internal::CaptureStderr();
    dosv_init();
    return testing::internal::GetCapturedStderr();
}

fs::path installed_font_dir()
{
    // An empty variable counts as unset; the null test has to come before the dereference.
    const char* dir = std::getenv("VELCORA_FONT_DIR");
    return dir && *dir ? dir : "/usr/share/unifont";
}

TEST(DosvInstalledFonts, GlyphsAreTheLinesOfTheUnifontFiles)
{
    const fs::path dir = installed_font_dir();
    EXPECT_EQ(boot_font_service(), "");
    // The katakana row shows the mapping of single bytes: A1h stands for U+FF61, so B1h, 10h
    // further on, is U+FF71.
    struct Case {
        uint16_t code;
        bool double_byte;
        const char* file;
        uint32_t code_point;
    } cases[] = {
        {'A', false, "unifont.hex", 0x0041},
        {0xB1, false, "unifont.hex", 0xFF71},     // half-width katakana A
        {0x8ABF, true, "unifont_jp.hex", 0x6F22},  // the kanji "kan"
        {0x82A0, true, "unifont_jp.hex", 0x3042},  // hiragana a
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<Glyph> expected = hex_file_glyph(dir / c.file, c.code_point);
        // This must stop the test, since the next line dereferences the optional.
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(glyph_of(c.code, c.double_byte), *expected);
    }
}

// Two small fonts of our own, so that each source of a glyph can be told apart.
class DosvMadeUpFonts : public testing::Test {
protected:
    // The seeds must differ: 6F22h is in both files, and only the seed tells which file its glyph
    // came from.
    static constexpr int kBaseSeed = 1, kJpSeed = 2;
    void SetUp() override
    {
        std::string base, jp;
        for (uint32_t cp : {0x0041u, 0xFF71u, 0x0391u}) base += hex_line(cp, made_up_glyph(cp, 8, kBaseSeed)) + "\n";
        for (uint32_t cp : {0x6F22u, 0x4E9Cu}) base += hex_line(cp, made_up_glyph(cp, 16, kBaseSeed)) + "\n";
        // unifont_jp.hex with DOS line ends, which the reader takes as well.
        jp += hex_line(0x6F22, made_up_glyph(0x6F22, 16, kJpSeed)) + "\r\n";
        fonts.write("unifont.hex", base);
        fonts.write("unifont_jp.hex", jp);
        EXPECT_EQ(boot_font_service(), "");
    }
    // As a member it is constructed before SetUp runs, so the variable is set before the boot, and
    // the folder lasts until the test is over.
    FontDir fonts;
};

TEST_F(DosvMadeUpFonts, EachCodeTakesItsGlyphFromTheRightPlace)
{
    // Neither code has a glyph in the made-up fonts, so these two calls yield the replacement
    // boxes that the table expects. The blank checks make sure that a missing glyph shows as
    // something visible.
    const Glyph narrow_box = glyph_of(0x01, false);
    const Glyph wide_box = glyph_of(0xFFFF, true);
    ASSERT_FALSE(is_blank(narrow_box));
    ASSERT_FALSE(is_blank(wide_box));

    Glyph alpha_centred(32);
    const Glyph alpha = made_up_glyph(0x0391, 8, kBaseSeed);
    // Each 8-pixel row moves four pixels to the right in its 16-pixel cell: the high nibble ends
    // the left byte and the low nibble starts the right one. Row 1 of this glyph is C9h and
    // becomes 0Ch, 90h.
    for (int row = 0; row < 16; ++row) {
        alpha_centred[2 * row] = uint8_t(alpha[row] >> 4);
        alpha_centred[2 * row + 1] = uint8_t(alpha[row] << 4);
    }

    struct Case {
        const char* what;
        uint16_t code;
        bool double_byte;
        Glyph expected;
    } cases[] = {
        {"ASCII", 'A', false, made_up_glyph(0x0041, 8, kBaseSeed)},
        {"half-width katakana", 0xB1, false, made_up_glyph(0xFF71, 8, kBaseSeed)},
        {"kanji in both fonts: the JIS shape", 0x8ABF, true, made_up_glyph(0x6F22, 16, kJpSeed)},
        {"kanji only in unifont.hex", 0x889F, true, made_up_glyph(0x4E9C, 16, kBaseSeed)},
        {"narrow shape in a full-width cell", 0x839F, true, alpha_centred},
        {"ASCII without a glyph", 'B', false, narrow_box},
        {"control byte", 0x07, false, narrow_box},
        {"undefined single byte", 0x80, false, narrow_box},
        {"lead byte alone", 0x88, false, narrow_box},
        {"byte above the lead bytes", 0xFD, false, narrow_box},
        {"kana without a glyph", 0x82A0, true, wide_box},
        {"undefined double-byte code", 0x8540, true, wide_box},
        {"two single-byte characters", 0x4142, true, wide_box},
        {"user-defined area", 0xF040, true, wide_box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(glyph_of(c.code, c.double_byte), c.expected);
    }
}

// INT 15h AX=5000h, then a far call to the routine it returned.
struct ServiceAnswer {
    bool carry;
    uint8_t ah;
    // Taken from ES:BX, and meaningful only when carry is clear.
    FarAddress routine;
};
ServiceAnswer ask_service(uint16_t ax, uint8_t bh, uint16_t dx)
{
    RealModeRegs regs;
    // Zeroed registers start with carry clear, so a set carry in the answer comes from the call.
    std::memset(&regs, 0, sizeof regs);
    regs.x.ax = ax;
    regs.h.bh = bh;
    regs.x.dx = dx;
    // The return value tells only that the interrupt reached a routine; a request the service
    // refuses still returns 0 and shows in carry and AH.
    EXPECT_EQ(dpmi_simulate_interrupt(0x15, &regs), 0);
    return {(regs.x.flags & kCarryFlag) != 0, regs.h.ah, {regs.x.es, regs.x.bx}};
}

TEST_F(DosvMadeUpFonts, FontReadRoutinesWriteTheGlyphIntoConventionalMemory)
{
    // The size word holds the width in its high byte and the height in its low byte: 0810h is 8 by
    // 16, 16 bytes a glyph, and 1010h is 16 by 16, 32 bytes.
    struct Case {
        uint8_t font;
        uint16_t size;
        uint16_t cx;
        Glyph expected;
    } cases[] = {
        {0, 0x0810, 'A', glyph_of('A', false)},
        // The single-byte routine sees the byte's sign extension in CH.
        {0, 0x0810, 0xFFB1, glyph_of(0xB1, false)},
        {1, 0x1010, 0x8ABF, glyph_of(0x8ABF, true)},
    };
    DosBlock buffer;
    // Four paragraphs are 64 bytes: 16 skipped by the offset 10h, then exactly the 48 bytes filled
    // and read back below.
    ASSERT_EQ(dpmi_dos_alloc(4, &buffer), 0);
    const uint32_t glyph_at = linear_of({buffer.segment, 0x10});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cx);
        const ServiceAnswer answer = ask_service(0x5000, c.font, c.size);
        ASSERT_FALSE(answer.carry);
        EXPECT_EQ(answer.ah, 0);

        // The filler is longer than the largest glyph, so the byte just after it, at index 16 or
        // 32, still shows whether the routine wrote too far.
        std::vector<uint8_t> memory(48, 0xCC);
        dosmemput(memory.data(), memory.size(), glyph_at);
        RealModeRegs regs;
        std::memset(&regs, 0, sizeof regs);
        regs.x.cs = answer.routine.segment;
        regs.x.ip = answer.routine.offset;
        regs.x.cx = c.cx;
        // ES:SI is the destination. The nonzero SI checks that the routine honours the offset and
        // not just the segment.
        regs.x.es = buffer.segment;
        regs.x.si = 0x10;
        ASSERT_EQ(dpmi_simulate_far_call(&regs), 0);
        dosmemget(glyph_at, memory.size(), memory.data());

        EXPECT_EQ(Glyph(memory.begin(), memory.begin() + long(c.expected.size())), c.expected);
        EXPECT_EQ(memory[c.expected.size()], 0xCC) << "wrote past the glyph";
    }
}

TEST_F(DosvMadeUpFonts, OtherRequestsFailAsUnsupported)
{
    // The rows pair a font with the other's size, ask for 24 by 24 (1818h), for a font 2, for
    // subfunction 01h and for another function of INT 15h.
    struct Case {
        uint16_t ax;
        uint8_t bh;
        uint16_t dx;
    } cases[] = {
        {0x5000, 0, 0x1010}, {0x5000, 1, 0x0810}, {0x5000, 1, 0x1818},
        {0x5000, 2, 0x1010}, {0x5001, 0, 0x0810}, {0x8600, 0, 0},
    };
    for (const Case& c : cases) {
        // The cast makes BH print as a number; a uint8_t would be written as a character.
        SCOPED_TRACE(testing::Message() << std::hex << c.ax << " " << int(c.bh) << " " << c.dx);
        const ServiceAnswer answer = ask_service(c.ax, c.bh, c.dx);
        EXPECT_TRUE(answer.carry);
        EXPECT_EQ(answer.ah, 0x86);
    }
}

// Broken font folders: one line on stderr naming the file and the setting,
// the glyphs that were whole still drawn, boxes for the rest.
TEST(DosvBrokenFonts, ReportOnceAndFallBackToBoxes)
{
    const Glyph glyph_a = made_up_glyph(0x41, 8, 1);
    const Glyph glyph_b = made_up_glyph(0x42, 8, 1);
    const Glyph kanji = made_up_glyph(0x6F22, 16, 1);
    // The kanji comes last so that a cut hits only its line. That line has 70 characters with its
    // newline; without the last 30, the prefix and 35 of 64 digits remain.
    const std::string whole_base = hex_line(0x41, glyph_a) + "\n" + hex_line(0x42, glyph_b) + "\n" +
                                   hex_line(0x6F22, kanji) + "\n";
    std::string damaged_base = whole_base;
    // Line A's newline is at index 37, so index 47 lies nine characters into line B, among its
    // bitmap digits. The length stays the same and the lines of A and the kanji are untouched.
    damaged_base.replace(whole_base.find('\n') + 10, 3, "xyz");
    std::string garbage;
    for (int i = 0; i < 5000; ++i) garbage += char((i * 7919) >> 3);

    struct Case {
        const char* what;
        std::optional<std::string> base, jp;  // nullopt: the file is absent
        const char* blamed;
        bool a_loaded, b_loaded, kanji_loaded;
    } cases[] = {
        {"folder without fonts", std::nullopt, std::nullopt, "unifont.hex", false, false, false},
        {"unifont.hex cut in its last line", whole_base.substr(0, whole_base.size() - 30), "",
         "unifont.hex", true, true, false},
        {"unifont.hex with a damaged line", damaged_base, "", "unifont.hex", true, false, true},
        {"unifont_jp.hex is garbage", whole_base, garbage, "unifont_jp.hex", true, true, true},
        {"unifont_jp.hex missing", whole_base, std::nullopt, "unifont_jp.hex", true, true, true},
        {"unifont.hex is empty", std::string(), "", "unifont.hex", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FontDir fonts;
        if (c.base) fonts.write("unifont.hex", *c.base);
        if (c.jp) fonts.write("unifont_jp.hex", *c.jp);

        const std::string said = boot_font_service();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find((fonts.path() / c.blamed).string()), std::string::npos) << said;
        EXPECT_NE(said.find("VELCORA_FONT_DIR"), std::string::npos) << said;

        EXPECT_EQ(glyph_of('A', false) == glyph_a, c.a_loaded);
        EXPECT_EQ(glyph_of('B', false) == glyph_b, c.b_loaded);
        EXPECT_EQ(glyph_of(0x8ABF, true) == kanji, c.kanji_loaded);
        // A glyph that was not loaded must be the very box that 01h gives, not merely something
        // other than A.
        EXPECT_EQ(glyph_of('A', false) == glyph_of(0x01, false), !c.a_loaded);
    }
}

// The font file is read a block (64 KiB) at a time: a line that a block's
// end cuts anywhere is read whole, and a line longer than a block is one
// unreadable line that the lines after it survive.
TEST(DosvLargeFonts, LinesCutByReadBlocksReadWhole)
{
    constexpr size_t kBlock = 1 << 16;
    const Glyph glyph_a = made_up_glyph(0x41, 8, 3);
    const Glyph glyph_b = made_up_glyph(0x42, 8, 3);
    const std::string line_a = hex_line(0x41, glyph_a);
    const std::string line_b = hex_line(0x42, glyph_b);
    // Empty lines move line A so that the first block ends `cut` bytes into it.
    for (size_t cut : {size_t(1), size_t(3), size_t(5), size_t(20), line_a.size(), line_a.size() + 1}) {
        // Lines are 37 characters long, so a cut of 37 ends the block just before the line end,
        // and 38 just after its first character, which parts "\r" from "\n".
        for (const char* line_end : {"\n", "\r\n"}) {
            SCOPED_TRACE(testing::Message() << "cut " << cut << ", line end " << std::strlen(line_end));
            const FontDir fonts;
            fonts.write("unifont.hex", std::string(kBlock - cut, '\n') + line_a + line_end + line_b + line_end);
            // A well-formed second font keeps stderr free of a complaint about that file.
            fonts.write("unifont_jp.hex", hex_line(0x6F22, made_up_glyph(0x6F22, 16, 3)) + "\n");
            EXPECT_EQ(boot_font_service(), "");
            EXPECT_EQ(glyph_of('A', false), glyph_a);
            EXPECT_EQ(glyph_of('B', false), glyph_b);
        }
    }
    for (size_t length : {kBlock - 1, kBlock, kBlock + 7, 3 * kBlock}) {
        SCOPED_TRACE(testing::Message() << "a line of " << length << " bytes");
        const FontDir fonts;
        fonts.write("unifont.hex", line_a + "\n" + std::string(length, 'F') + "\n" + line_b + "\n");
        fonts.write("unifont_jp.hex", hex_line(0x6F22, made_up_glyph(0x6F22, 16, 3)) + "\n");
        const std::string said = boot_font_service();
        EXPECT_NE(said.find("1 unreadable line(s), the first is line 2"), std::string::npos) << said;
        EXPECT_EQ(glyph_of('A', false), glyph_a);
        EXPECT_EQ(glyph_of('B', false), glyph_b);
    }
}

}  // namespace
