/*
 * Checks the disc model behind the player: its track table and texts, the positions it derives
 * from the drive's head, and which track it plays next. The fixture builds a disc, boots the
 * machine and drive, polls once and only then fills the model. The model answers from what the
 * last poll read, so a test that plays or ejects polls again before it asks for a position. Time
 * passes only where tracks_heard sleeps, which drives the loop and programme tests. The text tests
 * need no disc and call the setters and getters directly.
 */
#include "player/cdlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cd/cdplay.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"
#include "test_discs.h"

namespace {

// The drive poll's three requests, in its order.
void poll() {
    CD_GetDiskInfoSetBuf();
    CD_LocateSetBuf();
    CD_ChkDriveSetBuf();
}

class DiscModel : public testing::Test {
protected:
    // `count` tracks of `sectors` each; the first ones data tracks.
    void insert(int count, int32_t sectors, int data_tracks = 0) {
        std::vector<TestTrack> tracks(size_t(count), TestTrack{sectors});
        // data_tracks must not exceed count, since the index is not checked.
        for (int i = 0; i < data_tracks; ++i) tracks[size_t(i)].data = true;
        setenv("VELCORA_CD", make_test_disc(".", "disc", tracks).c_str(), 1);
        machine_boot_for_tests();
        cdrom_boot();
        CD_GetVer();
        CD_DrvSet();
        poll();
        CDL_Set();
    }
    void TearDown() override { cdrom_shutdown(); }

    // Polls every 100 ms as the player does, running the end-of-track logic
    // while the drive plays; returns the tracks the head went through.
    static std::vector<int> tracks_heard(int polls) {
        std::vector<int> heard;
        for (int i = 0; i < polls; ++i) {
            clock_sleep_us(100'000);
            poll();
            // The end-of-track logic runs only after a poll that saw the drive playing, so a drive
            // that has stopped is not started again from here.
            if (CD_ChkDrive() == kDrivePlaying) CDL_Event();
            int track, m, s, f;
            // Only a change of track is recorded: a track that repeats itself appears once, which
            // is why the repeat-track case expects just {3}.
            if (CDL_LocateHead(&track, &m, &s, &f) == 0 && (heard.empty() || heard.back() != track)) {
                heard.push_back(track);
            }
        }
        return heard;
    }

    ScratchDir dir_;
};

TEST_F(DiscModel, NewDiscGetsItsTableAndDefaultTexts) {
    insert(12, 300, 1);
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 12);
    EXPECT_EQ(CDL_GetEndPoint(), 3600);
    // Four tracks of 300 frames come before track 5: 4 * 300 = 1200.
    EXPECT_EQ(CDL_GetStartPoint(5), 1200);
    EXPECT_EQ(CDL_IsCdrom(), 0x40);
    char text[64];
    CDL_GetTitle(text);
    EXPECT_STREQ(text, "CD-TITLE");
    CDL_GetArtist(text);
    EXPECT_STREQ(text, "CD-Artist");
    CDL_GetRecordVender(text);
    EXPECT_STREQ(text, "");
    const struct {
        int track;
        const char* text;
    } titles[] = {{1, "- - - DATA TRACK - - -"}, {5, "- - - MUSIC TRACK  5 - - -"}, {12, "- - - MUSIC TRACK 12 - - -"}};
    for (const auto& t : titles) {
        CDL_GetTrackText(t.track, text);
        EXPECT_STREQ(text, t.text);
    }
    int m, s, f;
    CDL_GetTrack(12, &m, &s, &f);
    // At 75 frames a second, 300 frames are 4 s, and minutes, seconds and frames packed as decimal
    // pairs give 400.
    EXPECT_EQ(m * 10000 + s * 100 + f, 4 * 100);
}

TEST_F(DiscModel, PositionsBeforeTheFirstTrackAndInsideTheLast) {
    insert(3, 750);
    CDL_List.track[1].start = 100;  // a disc whose first track starts late
    // Start and end are the same frame, so the head stands exactly at 50, before the moved start
    // of track 1.
    CD_Play(50, 50);
    poll();
    int track = -9, m, s, f;
    ASSERT_EQ(CDL_LocateHead(&track, &m, &s, &f), 0);
    EXPECT_EQ(track, 0);
    EXPECT_EQ(s * 100 + f, 50);  // measured from entry 0, which holds 0
    int left;
    ASSERT_EQ(CDL_LocateRemain(&left, &m, &s, &f), 0);
    EXPECT_EQ(left, 3);
    // Track 1 now starts at 100, so 100 - 50 = 50 frames remain of the stretch before it.
    EXPECT_EQ(s * 100 + f, 50);

    // Track 3 covers frames 1500 to 2250, so the head is 400 frames into it.
    CD_Play(1500 + 400, 1500 + 400);
    poll();
    ASSERT_EQ(CDL_LocateRemain(&left, &m, &s, &f), 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(m * 10000 + s * 100 + f, 4 * 100 + 50);  // 350 frames to the lead-out
    int position = -9;
    EXPECT_EQ(CDL_in(&track, &position), -1);
    EXPECT_EQ(track, 3);
    EXPECT_EQ(position, 1900);

    CD_Eject();
    poll();
    // Marks all four outputs with -9; the sum of -36 below shows that calls made without a disc
    // leave them as they were.
    track = m = left = position = -9;
    EXPECT_EQ(CDL_LocateHead(&track, &m, &s, &f), -1);
    EXPECT_EQ(CDL_LocateRemain(&left, &m, &s, &f), -1);
    EXPECT_EQ(CDL_in(&track, &position), 0);
    EXPECT_EQ(track + m + left + position, -36);
}

// Each loop mode, from the track chosen: the tracks the head goes through
// while the end-of-track logic runs.
struct LoopCase {
    // Becomes part of the test's name, so gtest accepts only letters, digits and underscores here.
    const char* name;
    int loop_mode;
    int tracks, sectors, data_tracks;
    bool no_programme;  // the programme emptied first
    int first_track;
    // Each poll is 100 ms of play, so 60 polls cover 6 s, enough for two tracks of 150 frames (2 s
    // each) to run out.
    int polls;
    std::vector<int> heard;
    // False leaves the final drive state unchecked.
    bool stops;  // the drive no longer plays after the last poll
};

class DiscModelLoop : public DiscModel, public testing::WithParamInterface<LoopCase> {};

TEST_P(DiscModelLoop, PlaysTheTracksOfItsMode) {
    const LoopCase& c = GetParam();
    insert(c.tracks, c.sectors, c.data_tracks);
    if (c.no_programme) {
        const int no_programme[kCdlProgEntries] = {};
        CDL_SetProg(no_programme);
    }
    CDL_SetLoopMode(c.loop_mode);
    CDL_Play(c.first_track);
    EXPECT_EQ(tracks_heard(c.polls), c.heard);
    if (c.stops) {
        EXPECT_NE(CD_ChkDrive(), kDrivePlaying);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DiscModelLoop,
    testing::Values(
        LoopCase{"RepeatTrackPlaysTheTrackAgain", kLoopTrack, 5, 300, 0, false, 3, 100, {3}, false},
        LoopCase{"RepeatDiscStartsAgainAtTheLowestTrackEvenWhenData", kLoopDisc, 3, 300, 1, false, 3, 100,
                 {3, 1, 2}, false},
        LoopCase{"NoRepeatRunsOnToTheEndOfTheDisc", kLoopNone, 3, 150, 0, true, 2, 60, {2, 3}, true}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST_F(DiscModel, ProgrammeCyclesThroughItsEntries) {
    insert(8, 150);
    // The remaining entries are zero and end the programme, so 7 is followed by 4 again.
    int programme[kCdlProgEntries] = {4, 2, 7};
    CDL_SetProg(programme);
    CDL_Play(4);
    std::vector<int> heard = tracks_heard(80);
    ASSERT_GE(heard.size(), 7u);
    heard.resize(7);
    EXPECT_EQ(heard, (std::vector<int>{4, 2, 7, 4, 2, 7, 4}));
}

TEST_F(DiscModel, FullProgrammeGoesBackToItsFirstEntry) {
    insert(25, 150);
    int programme[kCdlProgEntries];
    // Counts down from 25 to 1 and leaves no zero entry, so the return to the start has to come
    // from the programme's full length.
    for (int i = 0; i < kCdlProgEntries; ++i) programme[i] = kCdlProgEntries - i;
    CDL_SetProg(programme);
    CDL_Play(25);
    // Playing 26 tracks of 2 s to their ends would take 520 polls; 12 for each plus 10 to spare
    // relies on the logic moving on before a track has run out.
    std::vector<int> heard = tracks_heard(26 * 12 + 10);
    std::vector<int> expected;
    // One step more than the programme has entries, so the last expected track is the first entry
    // again.
    for (int i = 0; i <= kCdlProgEntries; ++i) expected.push_back(programme[i % kCdlProgEntries]);
    ASSERT_GE(heard.size(), expected.size());
    heard.resize(expected.size());
    EXPECT_EQ(heard, expected);
}

TEST_F(DiscModel, PlayAllStartsAtTheFirstAudioTrackUnlessPlaying) {
    insert(4, 300, 2);
    CDL_PlayAll();
    poll();
    int track, m, s, f;
    CDL_LocateHead(&track, &m, &s, &f);
    EXPECT_EQ(track, 3);
    CD_Play(CDL_GetStartPoint(4), CDL_GetEndPoint());
    // Without this poll the model would not yet know that track 4 is playing.
    poll();
    CDL_PlayAll();
    poll();
    CDL_LocateHead(&track, &m, &s, &f);
    EXPECT_EQ(track, 4);
}

TEST_F(DiscModel, DataOnlyDiscPlaysNothing) {
    insert(2, 300, 2);
    CDL_PlayAll();
    poll();
    EXPECT_EQ(CD_ChkDrive(), kDriveAnswered);
}

// The table ends at track 49, which runs to the lead-out.
TEST_F(DiscModel, TracksAbove49AreLeftOut) {
    insert(60, 75);
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    EXPECT_EQ(highest, 49);
    EXPECT_EQ(CDL_GetEndPoint(), 60 * 75);
    int m, s, f;
    CDL_GetTrack(49, &m, &s, &f);
    // Track 49 starts at 48 * 75 = 3600 and the lead-out is at 4500, which leaves 900 frames, or
    // 12 s.
    EXPECT_EQ(m * 4500 + s * 75 + f, 12 * 75);
    CD_Play(55 * 75, 56 * 75);
    poll();
    int track;
    CDL_LocateHead(&track, &m, &s, &f);
    EXPECT_EQ(track, 49);
    // Frame 55 * 75 = 4125 is 525 frames past the start of track 49, which is 7 s.
    EXPECT_EQ(s, 7);
    EXPECT_STREQ(CDL_List.track[49].text, "- - - MUSIC TRACK 49 - - -");
}

// Only trailing spaces go, inner ones stay, and only the two file name fields are upper-cased. In
// "\x83\x61song" the byte 0x61 equals ASCII 'a' but is the second half of a two-byte character, so
// it must not change.
TEST(DiscTexts, SettersTrimAndUpperCaseFileNames) {
    const struct {
        void (*set)(char*);
        void (*get)(char*);
        const char* given;
        const char* stored;
    } cases[] = {
        {CDL_SetTitle, CDL_GetTitle, "Title   ", "Title"},
        {CDL_SetArtist, CDL_GetArtist, "   ", ""},
        {CDL_SetRecordVender, CDL_GetRecordVender, "label", "label"},
        {CDL_SetCalender, CDL_GetCalender, "1996/04/01 ", "1996/04/01"},
        {CDL_SetBmpfile, CDL_GetBmpfile, "jacket ", "JACKET"},
        {CDL_SetWrdfile, CDL_GetWrdfile, "\x83\x61song", "\x83\x61SONG"},
        {CDL_SetTitle, CDL_GetTitle, "\x82\xa0\x82\xa0 a \x82\xa0", "\x82\xa0\x82\xa0 a \x82\xa0"},
    };
    for (const auto& c : cases) {
        // The setters edit the text they are given, so each case is copied into a writable buffer
        // first.
        char text[64];
        std::strcpy(text, c.given);
        c.set(text);
        char stored[64];
        c.get(stored);
        EXPECT_STREQ(stored, c.stored) << c.given;
        EXPECT_STREQ(text, c.stored) << "the caller's text is trimmed too";
    }
    char track[] = "Song  ";
    CDL_SetTrackText(7, track);
    char stored[64];
    CDL_GetTrackText(7, stored);
    EXPECT_STREQ(stored, "Song");
}

TEST(DiscTexts, OverlongTextsStopAtTheFieldWithoutSplittingACharacter) {
    std::string ascii(50, 'x');
    CDL_SetTitle(ascii.data());
    char stored[64];
    CDL_GetTitle(stored);
    EXPECT_EQ(std::string(stored), std::string(42, 'x'));
    // These are 43 bytes for a field of 42: a plain cut would keep half of the last character, so
    // it is dropped whole and 41 bytes remain.
    std::string wide = std::string(41, 'y') + "\x82\xa0";
    CDL_SetArtist(wide.data());
    CDL_GetArtist(stored);
    EXPECT_EQ(std::string(stored), std::string(41, 'y'));
    char far_track[] = "nowhere";
    // Track 80 lies beyond the table, so the text is not stored and reading it back gives an empty
    // string.
    CDL_SetTrackText(80, far_track);
    CDL_GetTrackText(80, stored);
    EXPECT_STREQ(stored, "");
}

}  // namespace
