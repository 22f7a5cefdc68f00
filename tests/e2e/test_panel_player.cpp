// The control panel and the drive poll seen from outside: the player run
// headless on a test disc, read back from screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/support_run.h"
#include "segment_reader.h"
#include "test_discs.h"

namespace {

// Colours of our own for these runs; the checks only compare against them.
constexpr int kColors[16][3] = {{0, 0, 0},       {24, 48, 40},    {80, 80, 160},   {0, 128, 128},
                                {128, 0, 0},     {255, 240, 160}, {128, 128, 0},   {160, 160, 160},
                                {96, 96, 96},    {120, 255, 200}, {40, 60, 120},   {0, 200, 200},
                                {255, 120, 40},  {100, 104, 116}, {196, 200, 208}, {248, 248, 252}};

// One "index,red,green,blue" line for each colour, ended by CR LF. The longest possible line, such
// as "15,255,255,255", fits the 40-byte buffer easily.
std::string color_set() {
    std::string text;
    for (int i = 0; i < 16; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%d,%d,%d,%d\r\n", i, kColors[i][0], kColors[i][1], kColors[i][2]);
        text += line;
    }
    return text;
}

// Track lengths of the test disc, in seconds.
const std::vector<int> kTrackSeconds = {200, 180, 240, 95, 300};

struct Player {
    RunResult run;
    std::vector<IndexedImage> shots;
};

// Runs the player on the test disc (or with an empty drive) with the script
// and reads back the shots it names "0.png", "1.png", ... in order.
Player run_player(bool with_disc, const std::string& script, int shots) {
    TestFolder folder;
    RunSpec job{.program = "velcora",
                 .files = {{"color.set", color_set()}, {"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
                 .script = script};
    // VELCORA_CD is set only when a disc is wanted; the empty-drive run leaves it out. Lengths are
    // turned into sectors at 75 a second.
    if (with_disc) {
        std::vector<TestTrack> tracks;
        for (int seconds : kTrackSeconds) tracks.push_back({seconds * 75});
        job.env["VELCORA_CD"] = make_test_disc(folder.path().string(), "disc", tracks);
    }
    Player player;
    player.run = run_program(folder, job);
    for (int i = 0; i < shots; ++i) {
        IndexedImage image;
        std::string error;
        // A shot that can't be read is reported but still takes its place in the list, so the
        // later shots keep their numbers. ASSERT_TRUE can't be used in a function that returns a
        // value.
        EXPECT_TRUE(read_indexed_png(folder.path() / (std::to_string(i) + ".png"), &image, &error)) << error;
        player.shots.push_back(image);
    }
    return player;
}

// The returned reader holds a reference, so the image must outlive it; the tests pass elements of
// player.shots, which stay in place.
auto pixels_of(const IndexedImage& image) {
    return [&image](int x, int y) { return int(image.at(x, y)); };
}

// Seconds of "MM:SS" at `at` in a display row.
int seconds_at(const std::string& row, size_t at) {
    // For "01 03:20" and `at` 3 this reads "03" and "20" and gives 200. Dashes count as 0, because
    // atoi finds no digits.
    return std::atoi(row.substr(at, 2).c_str()) * 60 + std::atoi(row.substr(at + 3, 2).c_str());
}

// The hardware palette entry as a fraction of the loaded colour, in 1/255.
int brightness_of(const IndexedImage& image, int index) {
    // Only red is compared, so the colour's red must not be 0. Colour 14 has red 196; kept in 6
    // bits and spread over 8 it becomes 199, which gives 258 here, and the checks' tolerance of 4
    // covers that.
    return int(image.palette[size_t(index)][0]) * 255 / kColors[index][0];
}

// The strip is the one where the lyrics line is drawn, and a single pixel of colour 5 in it counts
// as the message.
bool insert_message_shown(const IndexedImage& image) {
    for (int x = 9; x <= 630; ++x) {
        for (int y = 253; y <= 270; ++y) {
            if (image.at(x, y) == 5) return true;
        }
    }
    return false;
}

TEST(PanelPlayer, DiscAtStartPlaysAndItsRemovalDashesAndDims) {
    const Player player =
        run_player(true, "wait 3000\nshot 0.png\nwait 2500\nshot 1.png\neject\nwait 500\nshot 2.png\nkey 27\n", 3);
    ASSERT_EQ(player.run.exit_status, 0) << player.run.describe();
    const auto first = pixels_of(player.shots[0]);
    const auto later = pixels_of(player.shots[1]);

    int total = 0;
    for (int seconds : kTrackSeconds) total += seconds;
    char disc[32];
    // The five lengths add up to 1015 seconds, so the expected text is "05 16:55".
    std::snprintf(disc, sizeof disc, "%02d %02d:%02d", int(kTrackSeconds.size()), total / 60, total % 60);
    EXPECT_EQ(read_disc_display(first), disc) << "highest track and total time";

    const std::string upper = read_upper_row(first);
    const std::string lower = read_lower_row(first);
    EXPECT_EQ(upper.substr(0, 3), "01 ");
    EXPECT_EQ(lower.substr(0, 3), "04 ") << "tracks after the playing one";
    const int into = seconds_at(upper, 3);
    EXPECT_GT(into, 0);
    // Time played and time left are both shown in whole seconds, so their sum may miss the track's
    // 200 seconds by one.
    EXPECT_NEAR(into + seconds_at(lower, 3), kTrackSeconds[0], 1) << upper << " / " << lower;
    // Whole-second readings taken 2.5 s apart differ by 2 or 3, which the tolerance of 1 allows.
    EXPECT_NEAR(seconds_at(read_upper_row(later), 3) - into, 2.5, 1) << "the time runs on";
    EXPECT_NEAR(brightness_of(player.shots[0], 14), 255, 4) << "a disc brings full brightness";

    const auto removed = pixels_of(player.shots[2]);
    EXPECT_EQ(read_upper_row(removed), "-- --:--:--");
    EXPECT_EQ(read_lower_row(removed), "-- --:--");
    EXPECT_EQ(read_disc_display(removed), "-- --:--");
    EXPECT_NEAR(brightness_of(player.shots[2], 14), 128, 4) << "the palette dims";
}

TEST(PanelPlayer, WithoutADiscTheDisplaysWaitAndTheInsertMessageBlinks) {
    // A shot every 50 ms for seven seconds.
    std::string script;
    constexpr int kShots = 140;
    for (int i = 0; i < kShots; ++i) script += "wait 50\nshot " + std::to_string(i) + ".png\n";
    const Player player = run_player(false, script + "key 27\n", kShots);
    ASSERT_EQ(player.run.exit_status, 0) << player.run.describe();

    int first_dashes = -1;  // the second poll draws the track field from -22
    int shown_zeros = 0;
    std::vector<bool> message;
    for (int i = 0; i < kShots; ++i) {
        const IndexedImage& shot = player.shots[size_t(i)];
        const auto screen = pixels_of(shot);
        const std::string upper = read_upper_row(screen);
        if (upper == "00 --:--:--" && first_dashes < 0) ++shown_zeros;
        if (upper == "-- --:--:--" && first_dashes < 0) first_dashes = i;
        // The steady-state checks below, and the message record, begin with the first shot that
        // shows dashes; from then on the upper row may not change again.
        if (first_dashes < 0) continue;
        SCOPED_TRACE("shot " + std::to_string(i));
        EXPECT_EQ(upper, "-- --:--:--");
        EXPECT_EQ(read_lower_row(screen), ".. .. ..") << "nothing played yet: the lower row stays empty";
        EXPECT_EQ(read_disc_display(screen), "00 00:00") << "what the empty cache gave before the first poll";
        EXPECT_NEAR(brightness_of(shot, 14), 127, 4) << "the palette stays dim";
        message.push_back(insert_message_shown(shot));
    }
    // Without any dashes the message list would be empty, and reading its first element further
    // down would be invalid, so the test stops here.
    ASSERT_GE(first_dashes, 0);
    EXPECT_GT(shown_zeros, 0) << "the track field shows 00 until the second poll";

    // Runs of shots with and without the message, 2 shots a poll.
    std::vector<int> runs{1};
    // Counts equal neighbours: blank, blank, blank, shown, shown gives runs of 3 and 2. The first
    // run starts at 1 because message[0] is already counted when the loop begins at 1.
    for (size_t i = 1; i < message.size(); ++i) {
        if (message[i] == message[i - 1]) ++runs.back();
        else runs.push_back(1);
    }
    std::string seen;
    for (int run : runs) seen += std::to_string(run) + " ";
    SCOPED_TRACE("runs of shots: " + seen);
    ASSERT_GE(runs.size(), 4u) << "the message comes and goes";
    // A blank start fixes the meaning of the runs: even indices are blank stretches, odd ones show
    // the message.
    EXPECT_FALSE(message.front());
    // Two shots a poll make 18 polls 36 shots. The tolerance of 1 allows for a change that falls
    // on either side of a shot.
    EXPECT_NEAR(runs[0], 36, 1) << "blank until the 20th poll (18 polls after the second)";
    // The last run is left out because the end of the script cuts it short. With at least four
    // runs, one full stretch with the message and one without are still checked.
    for (size_t r = 1; r + 1 < runs.size(); ++r) EXPECT_NEAR(runs[r], 20, 1) << "10 polls on, 10 off: run " << r;
}

// Each key builds on the state the one before it left: the skip back reaches track 1 only because
// the skip forward had moved to track 2. A shot follows each key, so shots 0 to 5 match the six
// steps in order.
TEST(PanelPlayer, KeysWorkThePanel) {
    // Stop, skip forward while stopped, play, skip back early in the track,
    // loop button, eject.
    const Player player = run_player(true,
                                     "wait 2000\nkey 32\nwait 300\nshot 0.png\n"
                                     "key 333\nwait 300\nshot 1.png\n"
                                     "key 13\nwait 1200\nshot 2.png\n"
                                     "key 331\nwait 600\nshot 3.png\n"
                                     "key 327\nwait 300\nshot 4.png\n"
                                     "key 336\nwait 500\nshot 5.png\nkey 27\n",
                                     6);
    ASSERT_EQ(player.run.exit_status, 0) << player.run.describe();
    EXPECT_EQ(read_upper_row(pixels_of(player.shots[0])), "01 --:--:--") << "stopped";
    EXPECT_EQ(read_upper_row(pixels_of(player.shots[1])), "02 --:--:--") << "skipped without playing";
    const std::string playing = read_upper_row(pixels_of(player.shots[2]));
    // The comparison stops before the last digit, so any time under 10 seconds passes; digits in
    // place of dashes show that the track is playing.
    EXPECT_EQ(playing.substr(0, 7), "02 00:0") << playing;
    EXPECT_EQ(read_upper_row(pixels_of(player.shots[3])).substr(0, 7), "01 00:0") << "back to the track before";
    // The loop icon changed: its button's pixels differ.
    int changed = 0;
    // Shots 3 and 4 lie on either side of the loop key, and only the button's 32 by 32 pixels are
    // compared, so the running time display can't add to the count.
    for (int x = 561; x < 593; ++x) {
        for (int y = 178; y < 210; ++y) changed += player.shots[3].at(x, y) != player.shots[4].at(x, y) ? 1 : 0;
    }
    EXPECT_GT(changed, 20) << "the loop button shows another icon";
    EXPECT_EQ(read_disc_display(pixels_of(player.shots[5])), "-- --:--") << "ejected";
}

}  // namespace
