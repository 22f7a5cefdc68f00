// The player run headless with a disc: the programme cells follow the play
// and play what they show, and the position bar marks the disc and seeks
// where it is clicked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/support_run.h"
#include "test_discs.h"

namespace {

constexpr int kLeft = 255;  // the bar's strip
constexpr int kWidth = 373;

// The disc the test made, with its track starts as the drive reports them.
struct Disc {
    std::vector<int> starts;  // starts[t] for track t; starts[0] unused
    int end = 0;
    int column(int position) const { return position * kWidth / end; }
    int track_at(int position) const {
        int t = 1;
        while (t + 1 < int(starts.size()) && starts[size_t(t + 1)] <= position) ++t;
        return t;
    }
};

struct Played {
    RunResult run;
    std::map<std::string, IndexedImage> shots;
};

Played play(const std::vector<TestTrack>& tracks, const std::string& script, std::initializer_list<const char*> shots,
            Disc* disc) {
    TestFolder folder;
    make_test_disc(folder.path().string(), "disc", tracks);
    disc->starts = {0};
    int at = 0;
    for (const TestTrack& t : tracks) {
        disc->starts.push_back(at);
        at += t.sectors;
    }
    disc->end = at;
    Played played;
    played.run = run_program(folder, {.program = "velcora",
                                      .env = {{"VELCORA_CD", "disc.cue"}},
                                      .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
                                      .script = script + "key 27\n"});
    for (const char* name : shots) {
        std::string error;
        EXPECT_TRUE(read_indexed_png(folder.path() / name, &played.shots[name], &error)) << error;
    }
    return played;
}

int count_in(const IndexedImage& image, int x1, int y1, int x2, int y2, int color) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) n += image.at(x, y) == color ? 1 : 0;
    }
    return n;
}

// Where a cell's two digits stand.
int cell_pixels(const IndexedImage& image, int cell, int color) {
    const int x = 506 + 18 * (cell % 5), y = 46 + 18 * (cell / 5);
    return count_in(image, x, y, x + 15, y + 15, color);
}
std::vector<int> cells_with(const IndexedImage& image, int color) {
    std::vector<int> cells;
    for (int i = 0; i < 25; ++i) {
        if (cell_pixels(image, i, color) > 0) cells.push_back(i);
    }
    return cells;
}
// Cells from `first` up to 24.
std::vector<int> cells_from(int first) {
    std::vector<int> cells;
    for (int i = first; i < 25; ++i) cells.push_back(i);
    return cells;
}

// The columns of the strip that show the position line.
std::vector<int> position_lines(const IndexedImage& image) {
    std::vector<int> columns;
    for (int c = 0; c <= kWidth; ++c) {
        if (image.at(kLeft + c, 240) == 12) columns.push_back(c);
    }
    return columns;
}

// The track whose span on the strip holds the column.
int track_under(const Disc& disc, int column) {
    int t = 1;
    while (t + 1 < int(disc.starts.size()) && disc.column(disc.starts[size_t(t + 1)]) <= column) ++t;
    return t;
}

TEST(ProgrammeAndBar, CellsAndBarFollowThePlayAndSeek) {
    // A data track first, a short track 3, then ten more.
    std::vector<TestTrack> tracks(13, TestTrack{1500});
    tracks[0].data = true;
    tracks[2].sectors = 200;
    Disc disc;
    const int click_x = 255 + 300;  // inside track 11
    const Played played = play(tracks,
                               "wait 4000\nshot arrive.png\n"
                               "key 58\nwait 2500\nshot ten.png\n" +
                                   ("click " + std::to_string(click_x) + " 238\nwait 1000\nshot seek.png\n"),
                               {"arrive.png", "ten.png", "seek.png"}, &disc);
    ASSERT_EQ(played.run.exit_status, 0) << played.run.describe();

    const IndexedImage& arrive = played.shots.at("arrive.png");
    EXPECT_EQ(cells_with(arrive, 9).size() + cells_with(arrive, 15).size(), 13u) << "cells 01 to 13";
    EXPECT_EQ(cells_with(arrive, 15), std::vector<int>{1}) << "track 2, the first audio track, plays";
    for (int t = 1; t <= 13; ++t) {
        const int x = kLeft + disc.column(disc.starts[size_t(t)]);
        EXPECT_EQ(arrive.at(x, 230), 9) << "tick of track " << t;
        EXPECT_EQ(arrive.at(x, 247), 9) << "tick of track " << t;
    }
    const int stretch = disc.column(disc.starts[2]);
    // Columns 0 and `stretch` have had the line over them and were erased in
    // colour 0; the columns between are the data track's.
    EXPECT_EQ(count_in(arrive, kLeft + 1, 236, kLeft + stretch - 1, 243, 1), (stretch - 1) * 8);
    EXPECT_EQ(count_in(arrive, kLeft + stretch + 1, 236, kLeft + kWidth, 243, 1), 0);
    const int third = kLeft + disc.column(disc.starts[3]);
    EXPECT_EQ(count_in(arrive, third + 2, 228, third + 5, 232, 15), 0) << "track 3 is too short for its number";
    const int last = kLeft + disc.column(disc.starts[13]);
    EXPECT_GT(count_in(arrive, last + 2, 228, last + 10, 232, 15), 0) << "the last track has its number";
    std::vector<int> lines = position_lines(arrive);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(track_under(disc, lines[0]), 2);

    const IndexedImage& ten = played.shots.at("ten.png");
    EXPECT_EQ(cells_with(ten, 15), std::vector<int>{9}) << "the colon key played cell 9, track 10";
    lines = position_lines(ten);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(track_under(disc, lines[0]), 10);

    // The click plays from (mx - 255) x end / 373; the line and the
    // highlight follow from there.
    const IndexedImage& seek = played.shots.at("seek.png");
    const int target = (click_x - 255) * disc.end / kWidth;
    EXPECT_EQ(cells_with(seek, 15), std::vector<int>{disc.track_at(target) - 1});
    lines = position_lines(seek);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(lines[0], click_x - 255);
    EXPECT_LE(lines[0], click_x - 255 + 3) << "a second after the click";
}

TEST(ProgrammeAndBar, ALongDiscShowsTwentyFiveCellsAndNoHighlightPastThem) {
    Disc disc;
    std::vector<TestTrack> tracks(30, TestTrack{300});
    // Track 27 starts at column 26 x 300 x 373 / 9000 = 323.
    const int late_x = 255 + 26 * 300 * kWidth / (30 * 300) + 3;
    const Played played = play(tracks,
                               "wait 3000\nshot first.png\n" + ("click " + std::to_string(late_x) + " 238\n") +
                                   "wait 1500\nshot late.png\nkey 49\nwait 1500\nshot back.png\n",
                               {"first.png", "late.png", "back.png"}, &disc);
    ASSERT_EQ(played.run.exit_status, 0) << played.run.describe();
    const IndexedImage& first = played.shots.at("first.png");
    EXPECT_EQ(cells_with(first, 9), cells_from(1));
    EXPECT_EQ(cells_with(first, 15), std::vector<int>{0});
    EXPECT_EQ(track_under(disc, position_lines(played.shots.at("late.png")).at(0)), 27);
    EXPECT_TRUE(cells_with(played.shots.at("late.png"), 15).empty()) << "track 27 has no cell";
    EXPECT_EQ(cells_with(played.shots.at("late.png"), 9), cells_from(0));
    EXPECT_EQ(cells_with(played.shots.at("back.png"), 15), std::vector<int>{0}) << "key 1 played cell 0";
}

}  // namespace
