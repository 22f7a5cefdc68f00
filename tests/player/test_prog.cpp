/*
 * Checks the 5 by 5 grid of track cells, the programme a user enters in it and the order in which
 * the drive then plays. PushProMode opens an entry, ProgSetOne adds tracks, and a second
 * PushProMode closes it and starts the programme, or drops it if nothing was picked. Repeated
 * polls then move the play along and the highlight with it. Results are read from cell texts,
 * pixel colours, ProMode, ProgramMax and the drive's command list; that list is emptied by
 * reading, so tests read it once before the action they check.
 */
#include "player/prog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cd/cdplay.h"
#include "panel_machine.h"

namespace {

// Digits stand in colour 9, or in 15 when highlighted, and the helpers tell cells apart by these
// colours alone.
class Programme : public PanelMachine {
protected:
    // A disc of `count` two-second tracks, the panel built and filled.
    void start(int count) {
        boot_silent(count, kTrackSectors);
        ProgInit();
        GUI_Show(ID_base);
        ProgShow();
    }

    // One poll of the player: the end-of-track logic while playing, then
    // the highlight.
    static void player_poll() {
        // The order matters: the poll refreshes the drive's state, CDL_Event may then start the
        // next track, and ProgInter comes last so that the highlight is worked out after that
        // change.
        poll_after(100);
        if (CD_ChkDrive() == kDrivePlaying) CDL_Event();
        ProgInter(0);
    }

    // Polls `polls` times and returns the tracks the head went through and
    // the highlighted cells after each change of them.
    static void run(int polls, std::vector<int>* tracks, std::vector<std::vector<int>>* highlights) {
        // Appends to both vectors, so callers pass empty ones. Only changes are kept: heads at 4,
        // 4, 2, 2, 7 give {4, 2, 7}, while a return to 4 later is listed again.
        for (int i = 0; i < polls; ++i) {
            player_poll();
            int track = 0, position = 0;
            // A result of 0 from CDL_in means there is no track to report, and such a poll leaves
            // the track list as it is.
            if (CDL_in(&track, &position) != 0 && (tracks->empty() || tracks->back() != track)) {
                tracks->push_back(track);
            }
            // A poll with no lit cell counts as a state of its own and is recorded as an empty
            // list.
            const std::vector<int> lit = highlighted_cells();
            if (highlights->empty() || highlights->back() != lit) highlights->push_back(lit);
        }
    }

    // Takes one to 24 picks. The 25th pick closes the entry by itself, and the second PushProMode
    // would then open a new one.
    static void enter(const std::vector<int>& picks) {
        PushProMode();
        for (int track : picks) ProgSetOne(track);
        PushProMode();
    }

    static std::string cell_text(int cell) {
        char text[kTextBytes];
        GUI_GetText(ID_ProNum_Text[cell], text);
        return text;
    }
    static std::string two_digits(int n) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", n);
        return text;
    }

    // Pixels of a colour inside a cell, where its two digits stand.
    static int cell_pixels(int cell, int color) {
        // Cells are 18 pixels apart, five to a row, and 16 pixels of each are searched. Cell 7 is
        // column 2 of row 1, so its corner is x = 506 + 36 = 542, y = 46 + 18 = 64.
        const int x = 506 + 18 * (cell % 5), y = 46 + 18 * (cell / 5);
        int n = 0;
        for (int py = y; py < y + 16; ++py) {
            for (int px = x; px < x + 16; ++px) n += pixel(px, py) == color ? 1 : 0;
        }
        return n;
    }
    // The cells whose digits are on the screen in the highlight colour.
    static std::vector<int> highlighted_cells() {
        std::vector<int> lit;
        for (int i = 0; i < kProgCells; ++i) {
            if (cell_pixels(i, 15) > 0) lit.push_back(i);
        }
        return lit;
    }
    // Pixels of a colour where the icon lies on the button's face.
    static int icon_pixels(int color) {
        int n = 0;
        for (int y = 103; y <= 117; ++y) {
            for (int x = 457; x <= 489; ++x) n += pixel(x, y) == color ? 1 : 0;
        }
        return n;
    }
    static void click_mode_button() { click(470, 110); }

    // At 75 sectors a second this is two seconds. The poll counts given to run() are chosen for
    // this length and have to change with it.
    static constexpr int32_t kTrackSectors = 150;
};

TEST_F(Programme, CellsShowTheTrackNumbersRowByRow) {
    start(12);
    for (int i = 0; i < kProgCells; ++i) {
        EXPECT_EQ(cell_text(i), i < 12 ? two_digits(i + 1) : "") << "cell " << i;
        EXPECT_EQ(cell_pixels(i, 9) > 0, i < 12) << "cell " << i << " on the screen";
    }
    EXPECT_TRUE(highlighted_cells().empty());
}

TEST_F(Programme, ALongDiscShowsTwentyFiveCellsAndNoHighlightBeyondThem) {
    start(30);
    EXPECT_EQ(cell_text(24), "25");
    const struct {
        // Track n lights cell n - 1. Tracks 26 and 30 have no cell, so the highlight must go out;
        // track 3 after them shows that it comes back.
        int track;
        std::vector<int> lit;
    } plays[] = {{1, {0}}, {25, {24}}, {26, {}}, {30, {}}, {3, {2}}};
    for (const auto& p : plays) {
        CDL_Play(p.track);
        player_poll();
        EXPECT_EQ(highlighted_cells(), p.lit) << "track " << p.track;
    }
    CD_Stop();
    // The highlight is brought up to date by ProgInter, so the stop shows on the screen only after
    // another poll.
    player_poll();
    EXPECT_TRUE(highlighted_cells().empty()) << "no highlight while stopped";
}

TEST_F(Programme, AProgrammePlaysInItsOrderWithTheHighlightFollowing) {
    start(8);
    CDL_PlayAll();
    player_poll();
    commands();
    enter({4, 2, 7});
    const std::vector<std::string> shown = {cell_text(0), cell_text(1), cell_text(2), cell_text(3)};
    EXPECT_EQ(shown, (std::vector<std::string>{"04", "02", "07", ""}));
    EXPECT_EQ(ProgramMax, 3);
    EXPECT_EQ(commands(), (std::vector<DriveCommand>{{kStopCommand, 0}, {kPlayCommand, CDL_GetStartPoint(4)}}));

    std::vector<int> tracks;
    std::vector<std::vector<int>> highlights;
    run(70, &tracks, &highlights);
    // Guards the iterators below, which would run past the end of a shorter list. Only four
    // changes are compared, enough to see the programme start over at its first entry.
    ASSERT_GE(tracks.size(), 4u);
    EXPECT_EQ(std::vector<int>(tracks.begin(), tracks.begin() + 4), (std::vector<int>{4, 2, 7, 4}));
    // During a programme the highlight follows the entry and not the track number: tracks 4, 2, 7,
    // 4 light cells 0, 1, 2, 0.
    ASSERT_GE(highlights.size(), 4u);
    EXPECT_EQ(std::vector<std::vector<int>>(highlights.begin(), highlights.begin() + 4),
              (std::vector<std::vector<int>>{{0}, {1}, {2}, {0}}));
}

TEST_F(Programme, TheButtonMarksTheEntryAndAnEmptyEntryClearsTheProgramme) {
    start(5);
    enter({3, 1});
    commands();
    // The first click opens an entry and empties the cells. The second closes it without a pick,
    // which also drops the earlier programme {3, 1} and puts the track numbers back.
    click_mode_button();
    EXPECT_EQ(ProMode, 1);
    EXPECT_GT(icon_pixels(12), 0);
    EXPECT_EQ(icon_pixels(15), 0);
    for (int i = 0; i < kProgCells; ++i) EXPECT_EQ(cell_text(i), "") << "cell " << i;
    click_mode_button();
    EXPECT_EQ(ProMode, 0);
    EXPECT_EQ(ProgramMax, 0);
    EXPECT_EQ(icon_pixels(12), 0);
    EXPECT_GT(icon_pixels(15), 0);
    for (int i = 0; i < kProgCells; ++i) EXPECT_EQ(cell_text(i), i < 5 ? two_digits(i + 1) : "") << "cell " << i;
    EXPECT_TRUE(commands().empty()) << "an empty entry plays nothing";

    // Without a programme, play runs on from track 2 into 3.
    CDL_Play(2);
    std::vector<int> tracks;
    std::vector<std::vector<int>> highlights;
    run(30, &tracks, &highlights);
    EXPECT_EQ(tracks, (std::vector<int>{2, 3}));
    // The cells stand for tracks again, so track 3 lights cell 2.
    EXPECT_EQ(highlights.back(), std::vector<int>{2});
}

TEST_F(Programme, TheTwentyFifthPickStartsTheProgramme) {
    start(6);
    PushProMode();
    std::vector<int> picks;
    // Counts down 6, 5, 4, 3, 2, 1 and starts over, so tracks repeat within the programme. Pick 24
    // is 6 - 24 % 6 = 6 again.
    for (int i = 0; i < kProgCells; ++i) picks.push_back(6 - i % 6);
    for (int i = 0; i < kProgCells - 1; ++i) ProgSetOne(picks[size_t(i)]);
    EXPECT_EQ(ProMode, 1);
    commands();
    ProgSetOne(picks.back());
    EXPECT_EQ(ProMode, 0);
    EXPECT_EQ(ProgramMax, kProgCells);
    for (int i = 0; i < kProgCells; ++i) EXPECT_EQ(cell_text(i), two_digits(picks[size_t(i)])) << "cell " << i;
    EXPECT_EQ(commands(), (std::vector<DriveCommand>{{kStopCommand, 0}, {kPlayCommand, CDL_GetStartPoint(6)}}));
    // The entry is closed by now, so the pick is refused with 0 and the count stays at 25.
    EXPECT_EQ(ProgSetOne(2), 0);
    EXPECT_EQ(ProgramMax, kProgCells) << "a pick past the last cell has nowhere to go";
}

TEST_F(Programme, KeysOneToColonPlayTheFirstTenCells) {
    start(12);
    const struct {
        int key;
        int track;  // 0: nothing is played
    } keys[] = {{'1', 1}, {'5', 5}, {':', 10}, {';', 0}};
    for (const auto& k : keys) {
        press_key(k.key);
        std::vector<DriveCommand> expected;  // the drive has answered: a stop goes first
        if (k.track != 0) expected = {{kStopCommand, 0}, {kPlayCommand, CDL_GetStartPoint(k.track)}};
        EXPECT_EQ(commands(), expected) << "key " << k.key;
    }
    enter({9, 4});
    commands();
    press_key('2');
    EXPECT_EQ(commands(), (std::vector<DriveCommand>{{kStopCommand, 0}, {kPlayCommand, CDL_GetStartPoint(4)}}))
        << "a programme cell plays the track it shows";
}

TEST_F(Programme, AClickedCellPlaysItsTrackAndAnEmptyCellNothing) {
    start(12);
    CDL_PlayAll();
    player_poll();
    commands();
    // Adding 8 aims at the middle of the cell. Column 2 of row 1 is cell 7, which shows track 8.
    click(506 + 18 * 2 + 8, 46 + 18 * 1 + 8);  // cell 7
    EXPECT_EQ(commands(), (std::vector<DriveCommand>{{kStopCommand, 0}, {kPlayCommand, CDL_GetStartPoint(8)}}));
    click(506 + 18 * 4 + 8, 46 + 18 * 4 + 8);  // cell 24, empty
    EXPECT_TRUE(commands().empty());
}

TEST_F(Programme, ANewEntryLeavesNoStaleHighlight) {
    start(8);
    enter({4, 2, 7});
    std::vector<int> tracks;
    std::vector<std::vector<int>> highlights;
    run(15, &tracks, &highlights);
    // The highlight has to stand away from cell 0 here; otherwise one left over could not be told
    // from that of the new programme, whose single entry also lights cell 0.
    ASSERT_EQ(highlights.back(), std::vector<int>{1}) << "the programme is at its second entry";
    PushProMode();
    ProgSetOne(5);
    player_poll();
    EXPECT_TRUE(highlighted_cells().empty()) << "no highlight during an entry";
    PushProMode();
    for (int i = 0; i < 3; ++i) player_poll();
    EXPECT_EQ(highlighted_cells(), std::vector<int>{0}) << "only the playing entry";

    // Back to track cells: only the playing track's cell is lit.
    PushProMode();
    PushProMode();
    player_poll();
    // The playing track is asked for instead of assumed; track 5, for example, belongs to cell 4.
    int track = 0, position = 0;
    ASSERT_NE(CDL_in(&track, &position), 0);
    EXPECT_EQ(highlighted_cells(), std::vector<int>{track - 1});
}

// Removal during an entry, with no pick yet and with two.
class ProgrammeRemoval : public Programme, public testing::WithParamInterface<std::vector<int>> {};

TEST_P(ProgrammeRemoval, EndsTheEntryAndEmptiesTheCells) {
    start(6);
    CDL_PlayAll();
    player_poll();
    PushProMode();
    for (int track : GetParam()) ProgSetOne(track);
    CD_Eject();
    poll();
    ProgUnShow2();
    EXPECT_EQ(ProMode, 0);
    EXPECT_EQ(ProgramMax, 0);
    for (int i = 0; i < kProgCells; ++i) {
        EXPECT_EQ(cell_text(i), "") << "cell " << i;
        // Both digit colours are counted, so neither a plain nor a highlighted number may be left
        // over.
        EXPECT_EQ(cell_pixels(i, 9) + cell_pixels(i, 15), 0) << "cell " << i << " on the screen";
    }
    EXPECT_GT(icon_pixels(15), 0);

    // The next disc plays without a programme.
    CD_CloseTray();
    poll();
    // The new disc's track table has to be read before ProgShow fills the cells from it and before
    // a track is played.
    CDL_Set();
    ProgShow();
    CDL_Play(1);
    std::vector<int> tracks;
    std::vector<std::vector<int>> highlights;
    run(30, &tracks, &highlights);
    // Picks that survived the removal would send the play to 3 or 2 in programme order; plain disc
    // order shows they are gone.
    EXPECT_EQ(tracks, (std::vector<int>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Picks, ProgrammeRemoval, testing::Values(std::vector<int>{}, std::vector<int>{3, 2}));

}  // namespace
