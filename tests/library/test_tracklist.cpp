// The track list: its rows, its blanking, the clicks in play, programme and
// edit mode, and how it follows the playing track over the polls.
#include "library/list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cd/cdplay.h"
#include "library/cdedit.h"
#include "library/cdt.h"
#include "player/panel_machine.h"
#include "player/prog.h"

namespace {

constexpr int kSecond = 75;

struct Para {
    int32_t p1, p2, p3, p4;
    bool operator==(const Para&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Para& p) {
    return out << "(" << p.p1 << ", " << p.p2 << ", " << p.p3 << ", " << p.p4 << ")";
}
Para para(int handle) {
    Para p{};
    GUI_GetPara(handle, &p.p1, &p.p2, &p.p3, &p.p4);
    return p;
}
std::string row(int r) { return static_cast<const char*>(obj[ID_List_List].uni) + r * kListRowBytes; }

// Screen y of the middle of the list's line `line`.
int line_y(int line) { return 292 + 18 * line + 9; }

class TrackList : public PanelMachine {
protected:
    void start(const std::vector<TestTrack>& tracks) {
        boot(tracks);
        ListInit();
        EditDialogInit();
        ProgInit();
        GUI_Show(ID_base);
    }
    void start_silent(int count, int32_t sectors) { start(std::vector<TestTrack>(size_t(count), TestTrack{sectors})); }

    static void set_title(int track, const std::string& title) {
        char text[kCdlTrackTextBytes + 1];
        std::snprintf(text, sizeof text, "%s", title.c_str());
        CDL_SetTrackText(track, text);
    }
    // The poll's part of the list while a track plays.
    static void list_poll() {
        poll_after(100);
        ListInterval();
    }
    // A click on a line of the list with a script for what follows it.
    static void click_line(int line, const std::string& then) {
        hold_pointer(100, line_y(line));
        std::string error;
        ASSERT_EQ(script_load("wait 20\nup\n" + then, &error), 0) << error;
        acc = 0;
        G_Hantei(ID_base, 100, line_y(line));
        G_Execute(acc);
    }
};

// The row as its columns are described: number, bar, the title from column
// 24 - L/2, mm:ss over columns 44 to 48, spaces elsewhere.
std::string expected_row(int track, const std::string& title, int seconds) {
    std::string r(49, ' ');
    r.replace(0, 3, std::string{char('0' + track / 10), char('0' + track % 10), '|'});
    r.replace(size_t(24 - int(title.size()) / 2), title.size(), title);
    const std::string length{char('0' + seconds / 600), char('0' + seconds / 60 % 10), ':',
                             char('0' + seconds % 60 / 10), char('0' + seconds % 10)};
    r.replace(44, 5, length);
    return r.substr(0, 49);
}

TEST_F(TrackList, RowsCentreTheTitleAndEndWithTheLength) {
    struct Case {
        std::string title;
        std::string cut_row;  // the row when the title's cut is not the plain one
    };
    const std::string kanji42 = [] {
        std::string s;
        for (int i = 0; i < 21; ++i) s += "\x88\x9f";  // 亜
        return s;
    }();
    const Case cases[] = {
        {"abc", ""},
        {"", ""},
        {std::string(41, 'x'), ""},
        {std::string(42, 'y'), ""},
        {std::string(43, 'z'), ""},
        // A double-byte character cut by the minutes leaves a blank, not a
        // first byte that would swallow the minutes' first digit.
        {kanji42, expected_row(3, kanji42, 247).replace(43, 1, " ")},
    };
    start({{kSecond}, {kSecond}, {247 * kSecond}});
    for (const Case& c : cases) {
        set_title(3, c.title);
        ListShow();
        EXPECT_EQ(row(2), c.cut_row.empty() ? expected_row(3, c.title, 247) : c.cut_row) << c.title;
    }
    EXPECT_EQ(row(0), expected_row(1, "- - - MUSIC TRACK  1 - - -", 1));
    EXPECT_EQ(row(3), "");
}

TEST_F(TrackList, ShowKeepsTheTopAndClearsTheSelection) {
    start_silent(30, kSecond);
    ListShow();
    EXPECT_EQ(para(ID_List_List), (Para{0, 30, 10, -1}));
    EXPECT_EQ(para(ID_List_Scroll), (Para{0, 30, 10, -1}));
    GUI_SetPara(ID_List_Scroll, 12, 30, 10, -1);
    ListScrFunc(ID_List_Scroll, 0);
    GUI_SetPara(ID_List_List, 12, 30, 10, 14);
    ListShow();
    EXPECT_EQ(para(ID_List_List), (Para{12, 30, 10, -1}));
    EXPECT_EQ(para(ID_List_Scroll), (Para{12, 30, 10, -1}));
}

// The model holds tracks up to 49: a longer disc lists 49 rows.
TEST_F(TrackList, LongDiscListsFortyNineRows) {
    start_silent(60, kSecond);
    ListShow();
    EXPECT_EQ(para(ID_List_List).p2, 49);
    EXPECT_EQ(row(48).substr(0, 3), "49|");
    EXPECT_EQ(row(49), "");
}

TEST_F(TrackList, UnShowBlanksAndTakesNoClicks) {
    start_silent(12, 10 * kSecond);
    ListShow();
    ListUnShow();
    for (int r = 0; r < 49; ++r) EXPECT_EQ(row(r), std::string(49, ' ')) << r;
    EXPECT_EQ(para(ID_List_List), (Para{0, 0, 0, 0}));
    EXPECT_EQ(para(ID_List_Scroll), (Para{0, 10, 10, -1}));
    // Ten blank strips: no letter pixels (colour 15) on their faces.
    for (int line = 0; line < 10; ++line) {
        for (int y = 292 + 18 * line + 2; y <= 292 + 18 * line + 17; ++y) {
            for (int x = 13; x < 409; ++x) ASSERT_NE(pixel(x, y), 15) << x << "," << y;
        }
    }
    // The next poll clears the left-over selection; a click then plays nothing.
    ListInterval();
    EXPECT_EQ(para(ID_List_List).p4, -1);
    commands();
    click_line(1, "");
    EXPECT_EQ(commands(), std::vector<DriveCommand>{});
}

// Before any disc was listed the rows are the empty creation rows: a click
// there has no track behind it.
TEST_F(TrackList, ClickBeforeTheFirstDiscDoesNothing) {
    start_silent(12, 10 * kSecond);
    EXPECT_EQ(para(ID_List_List), (Para{0, 33, 10, -1}));
    EXPECT_EQ(para(ID_List_Scroll), (Para{10, 33, 10, -1}));
    commands();
    click_line(3, "");
    EXPECT_EQ(commands(), std::vector<DriveCommand>{});
}

TEST_F(TrackList, ClickPlaysTheTrackStoppingWhatPlays) {
    start_silent(12, 10 * kSecond);
    ListShow();
    click_line(2, "");
    EXPECT_EQ(commands(), (std::vector<DriveCommand>{{kPlayCommand, CDL_GetStartPoint(3)}}));
    poll_after(100);
    ASSERT_EQ(CD_ChkDrive(), kDrivePlaying);
    click_line(5, "");
    EXPECT_EQ(commands(), (std::vector<DriveCommand>{{kStopCommand, 0}, {kPlayCommand, CDL_GetStartPoint(6)}}));
}

TEST_F(TrackList, ClickWhileAProgrammeIsEnteredAddsTheTrack) {
    start_silent(12, 10 * kSecond);
    ListShow();
    ProgShow();
    PushProMode();
    commands();
    click_line(4, "");
    click_line(1, "");
    EXPECT_EQ(commands(), std::vector<DriveCommand>{});
    PushProMode();
    EXPECT_EQ(CDL_List.track[0].start, 0);  // the model is untouched
    char first[kTextBytes], second[kTextBytes];
    GUI_GetText(ID_ProNum_Text[0], first);
    GUI_GetText(ID_ProNum_Text[1], second);
    EXPECT_STREQ(first, "05");
    EXPECT_STREQ(second, "02");
}

TEST_F(TrackList, ClickInEditModeEditsTheTitle) {
    start_silent(12, 10 * kSecond);
    ListShow();
    set_title(2, "Old");
    ListShow();
    Kcd_mode = 1;
    commands();
    click_line(1, "wait 50\nkey 8 8 8\ntype Morning\nkey 13\nwait 50\nkey 13\n");
    char title[kCdlTrackTextBytes + 1];
    CDL_GetTrackText(2, title);
    EXPECT_STREQ(title, "Morning");
    EXPECT_EQ(row(1), expected_row(2, "Morning", 10));
    EXPECT_EQ(commands(), std::vector<DriveCommand>{});
}

// How the list follows track 11, one change per poll: the list's top and
// selection after each poll.
struct TopAndSelection {
    int32_t top, selected;
    bool operator==(const TopAndSelection&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TopAndSelection& t) {
    return out << "top " << t.top << " selected " << t.selected;
}
struct Following {
    int tracks;
    std::vector<TopAndSelection> polls;
};

class TrackListFollowing : public TrackList, public testing::WithParamInterface<Following> {};

TEST_P(TrackListFollowing, SettlesOnTheTrackOverThePolls) {
    const Following& c = GetParam();
    start_silent(c.tracks, 60 * kSecond);
    ListShow();
    CDL_Play(11);
    std::vector<TopAndSelection> seen;
    for (size_t i = 0; i < c.polls.size(); ++i) {
        list_poll();
        const Para list = para(ID_List_List);
        seen.push_back({list.p1, list.p4});
        EXPECT_EQ(para(ID_List_Scroll).p1, list.p1) << "poll " << i;
    }
    EXPECT_EQ(seen, c.polls);
}

INSTANTIATE_TEST_SUITE_P(Discs, TrackListFollowing,
                         testing::Values(Following{30, {{20, -1}, {10, -1}, {10, 10}, {10, 10}}},
                                         Following{15, {{1, -1}, {1, 10}, {1, 10}}},
                                         Following{11, {{1, -1}, {1, 10}}},
                                         Following{20, {{1, -1}, {1, 10}}},
                                         Following{21, {{11, -1}, {10, -1}, {10, 10}}}),
                         [](const testing::TestParamInfo<Following>& info) {
                             return std::to_string(info.param.tracks) + "Tracks";
                         });

TEST_F(TrackList, SelectionGoesWhenPlayStopsAndStaysInEditMode) {
    start_silent(12, 60 * kSecond);
    ListShow();
    CDL_Play(4);
    list_poll();
    EXPECT_EQ(para(ID_List_List).p4, 3);
    Kcd_mode = 1;
    CD_Stop();
    CDL_Play(6);
    list_poll();
    EXPECT_EQ(para(ID_List_List).p4, 3) << "edit mode does not follow";
    Kcd_mode = 0;
    CD_Stop();
    list_poll();
    EXPECT_EQ(para(ID_List_List).p4, -1);
}

TEST(TrackListText, TwoDigitsAndFills) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    i2a(7, buffer);
    EXPECT_EQ(std::string(buffer, 3), "07x");
    i2a(49, buffer + 3);
    EXPECT_EQ(std::string(buffer, 6), "07x49x");
    struct Fill {
        int n;
        const char* text;
    };
    for (const Fill f : {Fill{3, "---"}, Fill{1, "-"}, Fill{0, ""}, Fill{-4, ""}}) {
        std::memset(buffer, 'x', sizeof buffer);
        bufa(buffer, '-', f.n);
        EXPECT_STREQ(buffer, f.text) << f.n;
    }
}

}  // namespace
