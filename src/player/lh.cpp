#include "player/lh.h"

#include "base/main_window.h"
#include "cd/cdplay.h"
#include "gui/gui.h"
#include "pc/grx.h"
#include "player/cdlist.h"

int32_t ID_LocateHead;
int32_t ID_LocateDraw;
int32_t ID_LocateBu;

namespace {

constexpr int kTickColor = 9;
constexpr int kNumberColor = 15;
constexpr int kPositionColor = 12;
constexpr int kStripColor = 0;
constexpr int kDataColor = 1;
constexpr int kBlankColor = 14;

constexpr int kNumberGap = 8;  // a number needs more than this to the next tick

// The digit glyphs: 4 pixels wide in the high nibble, 6 rows from the top,
// the last row empty; 8 zero bytes follow the ten glyphs.
constexpr int kGlyphRows = 6;
const unsigned char fnt[10 * kGlyphRows + 8] = {
    0xF0, 0x90, 0x90, 0x90, 0xF0, 0x00,  // 0
    0x20, 0x20, 0x20, 0x20, 0x20, 0x00,  // 1
    0xF0, 0x10, 0xF0, 0x80, 0xF0, 0x00,  // 2
    0xF0, 0x10, 0xF0, 0x10, 0xF0, 0x00,  // 3
    0x60, 0xA0, 0xF0, 0x20, 0x20, 0x00,  // 4
    0xF0, 0x80, 0xF0, 0x10, 0xF0, 0x00,  // 5
    0xF0, 0x80, 0xF0, 0x90, 0xF0, 0x00,  // 6
    0xF0, 0x90, 0x90, 0x10, 0x10, 0x00,  // 7
    0xF0, 0x90, 0xF0, 0x90, 0xF0, 0x00,  // 8
    0xF0, 0x90, 0xF0, 0x10, 0xF0, 0x00,  // 9
};

// The column of the position line last drawn, from the strip's left end.
// Kept across discs: the first line of a new disc erases the old column.
int32_t oldst = 0;
// Whether that line is on the screen now (a full drawing or a blanking
// covers it), so that a redraw of the bar can put it back.
bool position_shown = false;

// The strip of the bar inside the draw object's rectangle.
struct Strip {
    int x1, y1, x2, y2;  // the draw object's rectangle
    int left, width;     // the strip's left end and width in pixels

    int column(int position, int end) const { return position * width / end; }
    int top() const { return y1 + 10; }
    int bottom() const { return y2 - 7; }
};

Strip strip() {
    Strip s{};
    GUI_GetSize(ID_LocateDraw, &s.x1, &s.y1, &s.x2, &s.y2);
    s.left = s.x1 + 3;
    s.width = s.x2 - s.x1 - 6;
    return s;
}

void draw_position_line(const Strip& s, int column, GrColor color) {
    GrLine(s.left + column, s.top(), s.left + column, s.bottom(), color);
}

void draw_marks(const Strip& s, int end) {
    int first = 0, last = 0;
    CDL_GetDisk(&first, &last);
    for (int i = first; i <= last; ++i) {
        const int a = s.column(CDL_GetStartPoint(i), end);
        GrLine(s.left + a, s.y1 + 2, s.left + a, s.y2 - 2, kTickColor);
        const int b = s.column(CDL_GetStartPoint(i + 1), end);
        if (b > a + kNumberGap || i == last) fnttest(i, s.left + a + 2, s.y1 + 3);
    }
}

// The stretch of a leading data track runs to the start of track 2; a disc
// that is one data track and nothing else has no track 2, and the stretch
// then covers the whole disc.
int data_stretch_end(const Strip& s, int end) {
    int first = 0, last = 0;
    CDL_GetDisk(&first, &last);
    return last >= 2 ? s.column(CDL_GetStartPoint(2), end) : s.width;
}

// Marks, numbers, the empty strip and the data stretch. Without an end point
// there is nothing to map onto the strip, so only the empty strip is drawn.
void draw_disc(const Strip& s) {
    const int end = CDL_GetEndPoint();
    if (end != 0) draw_marks(s, end);
    GrFilledBox(s.left, s.top(), s.left + s.width, s.bottom(), kStripColor);
    if (end != 0 && CDL_IsCdrom()) {
        GrFilledBox(s.left, s.top(), s.left + data_stretch_end(s, end), s.bottom(), kDataColor);
    }
    position_shown = false;
}

void blank(const Strip& s) {
    GrFilledBox(s.left, s.y1 + 1, s.x2 - 1, s.y2 - 1, kBlankColor);
    position_shown = false;
}

void move_position(const Strip& s) {
    if (!(CD_ChkDrive() & kDriveAnswered)) return;
    const int end = CDL_GetEndPoint();
    if (end == 0) return;
    const int column = s.column(CD_Locate(), end);
    if (column == oldst) return;
    draw_position_line(s, column, kPositionColor);
    draw_position_line(s, oldst, kStripColor);
    oldst = column;
    position_shown = true;
}

// The toolkit's own redraw of the bar: with a disc in, the bar is drawn
// again as it was, so it is never left blank under a disc.
void redraw(const Strip& s) {
    int lowest = 0, highest = 0, leadout = 0;
    if (CD_GetDiskInfo(&lowest, &highest, &leadout) != 0 || CDL_GetEndPoint() == 0) return;
    const bool line = position_shown;
    draw_disc(s);
    if (line) draw_position_line(s, oldst, kPositionColor);
    position_shown = line;
}

}  // namespace

void LoH_Init() {
    ID_LocateHead = GUI_Create(kClassPlate);
    GUI_SetSize(ID_LocateHead, 252, 225, 631, 251);
    GUI_Attach(ID_base, ID_LocateHead);
    ID_LocateDraw = GUI_Create(kClassDraw);
    GUI_SetSize(ID_LocateDraw, 252, 225, 631, 251);
    GUI_SetFunc(ID_LocateDraw, LoH_Showfunc);
    GUI_Attach(ID_LocateHead, ID_LocateDraw);
    ID_LocateBu = GUI_Create(kClassDrawButton);
    GUI_SetSize(ID_LocateBu, 255, 225, 628, 251);
    GUI_SetFunc(ID_LocateBu, LoH_Func);
    GUI_Attach(ID_LocateDraw, ID_LocateBu);
}

int LoH_Showfunc(int /*handle*/, int kind) {
    const Strip s = strip();
    switch (kind) {
        case kKindDraw: redraw(s); break;
        case kLoHFull: draw_disc(s); break;
        case kLoHBlank: blank(s); break;
        case kLoHPosition: move_position(s); break;
        default: break;
    }
    return 0;
}

int LoH_Func(int /*handle*/, int /*kind*/) {
    const int end = CDL_GetEndPoint();
    int bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
    GUI_GetSize(ID_LocateBu, &bx1, &by1, &bx2, &by2);
    int32_t mx = 0, my = 0;
    GUI_GetMouseXY(ID_LocateBu, &mx, &my);
    LoH_PlayFrom((mx - bx1) * end / (bx2 - bx1));
    return 0;
}

void LoH_PlayFrom(int target) {
    if (CD_ChkDrive() == kDrivePlaying) CD_Stop();
    CD_Play(target, CDL_GetEndPoint());
}

void fnttest(int number, int x, int y) {
    // The glyphs give one or two digits; anything else has no picture.
    if (number < 0 || number > 99) return;
    const int tens = number / 10;
    const int units = number % 10;
    auto glyph = [y](int digit, int at) {
        for (int r = 0; r < kGlyphRows; ++r) EGR_BytePut(fnt[digit * kGlyphRows + r], at, y + r, kNumberColor);
    };
    if (tens != 0) {
        // The "1" lights only the third column of its glyph: moved left, it
        // stands at x and the pair is set tighter.
        if (tens == 1) x -= 2;
        glyph(tens, x);
        x += 5;
    }
    glyph(units, x);
}

void EGR_BytePut(int byte, int x, int y, int colour) {
    for (int bit = 0; bit < 8; ++bit) {
        if (byte & (0x80 >> bit)) GrPlot(x + bit, y, colour);
    }
}
