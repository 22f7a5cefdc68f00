/*
 * Checks the position bar by reading back screen pixels and the commands sent to the drive. The
 * fixture boots a disc with given tracks and shows the window; tests then draw through
 * LoH_Showfunc, play or click, and compare rows and columns of colours. Expected places come from
 * one integer scaling of disc position to strip column, which needs a nonzero end point. Tests
 * that draw the position line poll between starting play and drawing, so that the drive's state is
 * up to date when the line is placed.
 */
#include "player/lh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cd/cdplay.h"
#include "panel_machine.h"
#include "pc/cdrom.h"

namespace {

constexpr int kLeft = 255;  // the strip's left end
// Both ends belong to the strip: x runs from 255 to 255 + 373 = 628, so a full row has 374 pixels
// and the checks expect kWidth + 1 values.
constexpr int kWidth = 373;
constexpr int kStripTop = 235, kStripBottom = 244;

class PositionBar : public PanelMachine {
protected:
    // Shows the window but does not fill the bar; a test asks for marks and numbers itself with
    // kLoHFull. LoH_Init runs first so that the bar exists when the window is drawn.
    void start(const std::vector<TestTrack>& tracks) {
        boot(tracks);
        LoH_Init();
        GUI_Show(ID_base);
    }
    // The tracks count as audio until a test sets `data` on one, which has to happen before
    // start() hands them to the machine.
    static std::vector<TestTrack> audio(const std::vector<int32_t>& lengths) {
        std::vector<TestTrack> tracks;
        for (int32_t sectors : lengths) tracks.push_back(TestTrack{sectors});
        return tracks;
    }

    // Integer division cuts the fraction off: position 6000 of 12000 gives 6000 * 373 / 12000 =
    // 186. The end point is the divisor, so this must not be called while it is 0.
    static int column_of(int position) { return position * kWidth / CDL_GetEndPoint(); }

    // The colours of a column between two rows, top first.
    static std::vector<int> column(int x, int y1, int y2) {
        std::vector<int> colors;
        for (int y = y1; y <= y2; ++y) colors.push_back(pixel(x, y));
        return colors;
    }
    static std::vector<int> row(int y, int x1, int x2) {
        std::vector<int> colors;
        for (int x = x1; x <= x2; ++x) colors.push_back(pixel(x, y));
        return colors;
    }
    // The count must not be negative, since the cast to size_t would turn it into a huge length.
    static std::vector<int> same(int color, int count) { return std::vector<int>(size_t(count), color); }
    // Takes 27 rows of 380 pixels, a little more than the area the bar blanks (x 255 to 630, y 226
    // to 250), so a comparison also notices drawing just outside it.
    static std::vector<int> bar() {
        std::vector<int> colors;
        for (int y = 225; y <= 251; ++y) {
            const std::vector<int> r = row(y, 252, 631);
            colors.insert(colors.end(), r.begin(), r.end());
        }
        return colors;
    }
    // The picture of what a rectangle shows in colour 15: '#' lit, '.' not.
    static std::vector<std::string> lit(int x, int y, int width, int height) {
        std::vector<std::string> picture;
        for (int r = 0; r < height; ++r) {
            std::string line;
            for (int c = 0; c < width; ++c) line += pixel(x + c, y + r) == 15 ? '#' : '.';
            picture.push_back(line);
        }
        return picture;
    }
    // Gives the lower part of the screen, away from the bar, one known colour, so that whatever a
    // glyph routine puts there stands out.
    static void fill(int color) { GrFilledBox(0, 300, 639, 479, color); }
};

TEST_F(PositionBar, TicksForEveryTrackAndNumbersWhereThereIsRoom) {
    // Track 2 is short (under 8 pixels), the last one too.
    start(audio({2000, 200, 1000, 300, 1000, 2000, 1000, 1000, 1000, 1000, 1000, 2000, 100}));
    LoH_Showfunc(0, kLoHFull);
    int first = 0, last = 0;
    CDL_GetDisk(&first, &last);
    std::vector<int> numbered;
    for (int i = first; i <= last; ++i) {
        const int a = column_of(CDL_GetStartPoint(i));
        const int x = kLeft + a;
        EXPECT_EQ(column(x, 227, 234), same(9, 8)) << "tick above the strip, track " << i;
        EXPECT_EQ(column(x, 245, 249), same(9, 5)) << "tick below the strip, track " << i;
        EXPECT_EQ(column(x, kStripTop, kStripBottom), same(0, 10)) << "track " << i;
        EXPECT_EQ(pixel(x, 226), 14);
        EXPECT_EQ(pixel(x, 250), 14);
        // The number's first glyph stands 2 pixels right of the tick.
        int lit_pixels = 0;
        // Four columns by five rows cover just the first glyph, and one lit pixel is enough to
        // count the number as drawn.
        for (const std::string& line : lit(x + 2, 228, 4, 5)) lit_pixels += int(std::count(line.begin(), line.end(), '#'));
        if (lit_pixels > 0) numbered.push_back(i);
        // The next tick must be at least 9 columns to the right. The last track is exempt from
        // this, so its number is expected however short the track is.
        const bool room = column_of(CDL_GetStartPoint(i + 1)) > a + 8;
        EXPECT_EQ(lit_pixels > 0, room || i == last) << "number of track " << i;
    }
    EXPECT_EQ(std::count(numbered.begin(), numbered.end(), 2), 0) << "track 2 ends within 8 pixels";
    EXPECT_EQ(numbered.back(), last) << "the last track always has its number";
    EXPECT_EQ(lit(kLeft + column_of(CDL_GetStartPoint(12)) + 2, 228, 7, 6),
              (std::vector<std::string>{"#..####", "#.....#", "#..####", "#..#...", "#..####", "......."}))
        << "12 is set tight";
    EXPECT_EQ(row(240, kLeft, kLeft + kWidth), same(0, kWidth + 1)) << "an audio disc's strip is empty";
}

TEST_F(PositionBar, NumbersTenToNineteenAreSetTighter) {
    start(audio({75}));
    fill(3);
    const struct {
        int number;
        std::vector<std::string> picture;  // from x - 2, rows 0 to 5
    } cases[] = {
        {3, {"..####.....", ".....#.....", "..####.....", ".....#.....", "..####.....", "..........."}},
        {1, {"....#......", "....#......", "....#......", "....#......", "....#......", "..........."}},
        {13, {"..#..####..", "..#.....#..", "..#..####..", "..#.....#..", "..#..####..", "..........."}},
        {23, {"..####.####", ".....#....#", "..####.####", "..#.......#", "..####.####", "..........."}},
        {40, {"...##..####", "..#.#..#..#", "..####.#..#", "....#..#..#", "....#..####", "..........."}},
    };
    // The pictures are six rows high and placed ten rows apart, so no number touches the one
    // before. In 13 both digits stand two columns further left than in 23: the 3 starts at x + 3
    // instead of x + 5.
    int y = 310;
    for (const auto& c : cases) {
        fnttest(c.number, 100, y);
        EXPECT_EQ(lit(98, y, 11, 6), c.picture) << c.number;
        y += 10;
    }
    fnttest(100, 200, 400);
    fnttest(-7, 200, 400);
    // The window starts 10 pixels left of and 5 above the drawing position, so a stray glyph on
    // any side would show too.
    EXPECT_EQ(lit(190, 395, 30, 15), std::vector<std::string>(15, std::string(30, '.'))) << "no picture beyond two digits";
}

TEST_F(PositionBar, ABytePutLeavesThePixelsOfClearBits) {
    start(audio({75}));
    fill(3);
    // 0xA5 is 10100101 in binary: pixels 40, 42, 45 and 47 take colour 6, the clear bits between
    // them keep 3, and so do the neighbours 39 and 48.
    EGR_BytePut(0xA5, 40, 320, 6);
    EXPECT_EQ(row(320, 39, 48), (std::vector<int>{3, 6, 3, 6, 3, 3, 6, 3, 6, 3}));
}

TEST_F(PositionBar, ALeadingDataTrackIsAStretchInColourOne) {
    std::vector<TestTrack> tracks = audio({1500, 1500, 1500});
    tracks[0].data = true;
    start(tracks);
    LoH_Showfunc(0, kLoHFull);
    // The stretch includes the column where track 2 starts, hence stretch + 1 pixels in colour 1;
    // the remaining kWidth - stretch pixels stay 0.
    const int stretch = column_of(CDL_GetStartPoint(2));
    EXPECT_EQ(row(kStripTop, kLeft, kLeft + stretch), same(1, stretch + 1));
    EXPECT_EQ(row(kStripBottom, kLeft + stretch + 1, kLeft + kWidth), same(0, kWidth - stretch));
    EXPECT_EQ(pixel(kLeft, kStripTop - 1), 9) << "the tick above stays";

    // A click inside the stretch while stopped plays from there, no stop.
    commands();
    click(kLeft + 20, 238);
    EXPECT_EQ(commands(), (std::vector<DriveCommand>{{kPlayCommand, 20 * CDL_GetEndPoint() / kWidth}}));
}

TEST_F(PositionBar, ADiscOfOneDataTrackIsStretchedOverTheWholeStrip) {
    std::vector<TestTrack> tracks = audio({4000});
    tracks[0].data = true;
    start(tracks);
    // Track 2 does not exist on this disc. A stretch that ended at its stale start would reach
    // 90000 * 373 / 4000, about column 8392, far beyond the strip's 373.
    CDL_List.track[2].start = 90000;  // left from an earlier, longer disc
    LoH_Showfunc(0, kLoHFull);
    EXPECT_EQ(row(240, kLeft, kLeft + kWidth), same(1, kWidth + 1));
    EXPECT_EQ(pixel(kLeft + kWidth + 1, 240), 14) << "nothing beyond the strip";
}

TEST_F(PositionBar, APlayedClickStopsFirstAndSeeksUnderThePointer) {
    start(audio({4500, 4500, 4500, 4500}));
    LoH_Showfunc(0, kLoHFull);
    const int end = CDL_GetEndPoint();
    for (int mx : {256, 400, 627}) {
        CDL_Play(1);
        poll();
        commands();
        // Row 230 lies above the strip, among the ticks, and still counts as a click on the bar.
        // The offsets 1, 145 and 372 try both ends and the middle; the target is the inverse of
        // column_of, also cut to an integer.
        click(mx, 230);
        const int target = (mx - 255) * end / kWidth;
        EXPECT_EQ(commands(), (std::vector<DriveCommand>{{kStopCommand, 0}, {kPlayCommand, target}})) << mx;
        poll();
        EXPECT_EQ(CD_ChkDrive(), kDrivePlaying) << "plays on from the target, " << mx;
    }
}

TEST_F(PositionBar, ThePositionLineMovesDrawingBeforeErasing) {
    start(audio({3000, 3000, 3000, 3000}));
    LoH_Showfunc(0, kLoHFull);
    const std::vector<int> strip_line = same(12, kStripBottom - kStripTop + 1);
    const std::vector<int> erased = same(0, kStripBottom - kStripTop + 1);

    CDL_Play(3);
    poll();
    LoH_Showfunc(0, kLoHPosition);
    // The position is read after the drawing with no poll in between, so it is the one the line
    // was placed by.
    const int first = column_of(CD_Locate());
    EXPECT_EQ(column(kLeft + first, kStripTop, kStripBottom), strip_line);
    EXPECT_NE(pixel(kLeft + first, kStripTop - 1), 12) << "the line stays inside the strip";

    CDL_Play(2);
    poll();
    LoH_Showfunc(0, kLoHPosition);
    const int second = column_of(CD_Locate());
    ASSERT_NE(second, first);
    EXPECT_EQ(column(kLeft + second, kStripTop, kStripBottom), strip_line);
    EXPECT_EQ(column(kLeft + first, kStripTop, kStripBottom), erased);

    // The same column again draws nothing.
    GrLine(kLeft + second, kStripTop, kLeft + second, kStripBottom, 5);
    // Starting track 2 again brings the head back to the column already drawn. Colour 5 works as a
    // marker: a redraw would turn it to 12, an erase to 0.
    CDL_Play(2);
    poll();
    LoH_Showfunc(0, kLoHPosition);
    EXPECT_EQ(column(kLeft + second, kStripTop, kStripBottom), same(5, kStripBottom - kStripTop + 1));

    // Kinds other than the four draw nothing.
    const std::vector<int> before = bar();
    for (int kind : {0, 2, 12, 21, 99}) LoH_Showfunc(0, kind);
    EXPECT_EQ(bar(), before);

    LoH_Showfunc(0, kLoHBlank);
    for (int y = 226; y <= 250; ++y) EXPECT_EQ(row(y, 255, 630), same(14, 376)) << "blank row " << y;
}

TEST_F(PositionBar, TheFirstLineOfANewDiscErasesTheOldColumn) {
    start(audio({3000, 3000, 3000, 3000}));
    LoH_Showfunc(0, kLoHFull);
    CDL_Play(2);
    poll();
    LoH_Showfunc(0, kLoHPosition);
    const int old_column = column_of(CD_Locate());

    std::vector<TestTrack> tracks = audio({9000, 1500, 1500});
    tracks[0].data = true;
    cdrom_insert(make_test_disc(".", "second", tracks).c_str());
    poll();  // finds the tray open: the first disc is gone
    poll();
    CDL_Set();
    LoH_Showfunc(0, kLoHBlank);
    LoH_Showfunc(0, kLoHFull);
    // The old line stood near 3000 * 373 / 12000 = 93, while the new data stretch reaches to about
    // 279. The remembered column survives both the blank and the full drawing, so the first new
    // line clears it to 0 and leaves a one-column gap in colour 1.
    ASSERT_LT(old_column, column_of(CDL_GetStartPoint(2))) << "the old column lies in the data stretch";
    CDL_Play(3);
    poll();
    LoH_Showfunc(0, kLoHPosition);
    EXPECT_EQ(column(kLeft + column_of(CD_Locate()), kStripTop, kStripBottom), same(12, 10));
    EXPECT_EQ(column(kLeft + old_column, kStripTop, kStripBottom), same(0, 10));
    EXPECT_EQ(pixel(kLeft + old_column - 1, 240), 1);
}

TEST_F(PositionBar, WithoutAnEndPointOnlyTheEmptyStripIsDrawn) {
    start(audio({3000, 3000}));
    LoH_Showfunc(0, kLoHBlank);
    CDL_Play(2);
    poll();
    // Play starts while the table is still whole; then the end point goes. Scaling would now
    // divide by 0, so from here on the test uses fixed coordinates and never column_of.
    CDL_List.leadout = 0;
    LoH_Showfunc(0, kLoHFull);
    EXPECT_EQ(row(240, kLeft, kLeft + kWidth), same(0, kWidth + 1));
    EXPECT_EQ(row(230, kLeft, kLeft + kWidth), same(14, kWidth + 1)) << "no ticks, no numbers";
    const std::vector<int> before = bar();
    LoH_Showfunc(0, kLoHPosition);
    EXPECT_EQ(bar(), before) << "no position line";
}

TEST_F(PositionBar, ARedrawOfTheBarPutsBackWhatADiscShows) {
    start(audio({1500, 3000, 3000, 3000}));
    LoH_Showfunc(0, kLoHBlank);
    const std::vector<int> blank = bar();
    LoH_Showfunc(0, kLoHFull);
    CDL_Play(3);
    poll();
    LoH_Showfunc(0, kLoHPosition);
    const std::vector<int> shown = bar();
    // Without this check the comparison after the redraw would prove nothing, since a bar that
    // never showed anything would also come back unchanged.
    ASSERT_NE(shown, blank);
    GUI_Show(ID_LocateHead);
    EXPECT_EQ(bar(), shown) << "marks, numbers and position line are back";

    CD_Eject();
    poll();
    // Blanking also changes what a later redraw puts back: the GUI_Show that follows must not
    // bring the old disc's marks up again.
    LoH_Showfunc(0, kLoHBlank);
    GUI_Show(ID_LocateHead);
    EXPECT_EQ(bar(), blank) << "without a disc the bar stays blank";
}

}  // namespace
