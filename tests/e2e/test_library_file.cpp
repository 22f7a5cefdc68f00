// The library file and the lyrics end to end: the player run headless on a
// disc of three one-minute tracks, with a library and a lyrics file made
// here, and the files and the screen read back.
#include <gtest/gtest.h>

#include <string>

#include "e2e/support_player.h"
#include "player_script.h"

namespace {

constexpr int kLyricsColour = 5;


std::string fill(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The record the player writes for the test disc, with these texts.
std::string disc_record(const std::string& title, const std::string& calendar, const std::string& lyrics) {
    std::string record = "##\r\n" + fill(title, 42) + "\r\n" + fill("Artist", 42) + "\r\n" + fill("", 42) + "\r\n" +
                         fill(calendar, 10) + "\r\n 3\r\n" + fill("", 8) + "\r\n" + fill(lyrics, 6) + "\r\n";
    for (int t = 1; t <= 3; ++t) record += "01'00\r\n" + fill("Song " + std::to_string(t), 42) + "\r\n";
    return record;
}

// The same record as a hand would write it: short lines, lower case.
std::string hand_record(const std::string& title, const std::string& lyrics) {
    std::string record = "##\r\n" + title + "\r\nArtist\r\n\r\n1999.12.31\r\n3\r\n\r\n" + lyrics + "\r\n";
    for (int t = 1; t <= 3; ++t) record += "1'00\r\nSong " + std::to_string(t) + "\r\n";
    return record;
}

const std::string kOtherRecord = "#other\r\nElse\r\nSomeone\r\n\r\n\r\n1\r\n\r\n\r\n05'00\r\nOnly\r\n";

using LibraryFile = PlayerOnSilentDisc;

int lyrics_pixels(const IndexedImage& image) {
    int n = 0;
    for (int y = 253; y <= 270; ++y) {
        for (int x = 9; x <= 630; ++x) n += image.at(x, y) == kLyricsColour ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST_F(LibraryFile, AFirstDiscCreatesTheLibraryWithItsDefaultRecord) {
    const RunResult result = run(std::string(kStarted) + kEsc);
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    std::string expected = "##\r\n" + fill("CD-TITLE", 42) + "\r\n" + fill("CD-Artist", 42) + "\r\n" + fill("", 42) +
                           "\r\n" + fill("", 10) + "\r\n 3\r\n" + fill("", 8) + "\r\n" + fill("", 6) + "\r\n";
    for (int t = 1; t <= 3; ++t) {
        expected += "01'00\r\n" + fill("- - - MUSIC TRACK  " + std::to_string(t) + " - - -", 42) + "\r\n";
    }
    EXPECT_EQ(folder_.read("tond.cdl"), expected);
    EXPECT_FALSE(folder_.exists("tond.bak")) << "a lookup that creates the library keeps no backup";
}

TEST_F(LibraryFile, AKnownDiscIsReadAndWrittenBackInPlaceWhenEditModeIsLeft) {
    const RunResult result = run(std::string(kStarted) + kTab + kTab + kEsc,
                                 {{"tond.cdl", kOtherRecord + hand_record("Known", "song") + kOtherRecord}});
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    // The record came into the model (its calendar too) and went back filled,
    // in its place; the other records are copied with "##" as their marker.
    const std::string other = "##" + kOtherRecord.substr(kOtherRecord.find("\r\n"));
    const std::string expected = other + disc_record("Known", "1999.12.31", "SONG") + other;
    EXPECT_EQ(folder_.read("tond.cdl"), expected);
    EXPECT_EQ(folder_.read("tond.bak"), kOtherRecord + hand_record("Known", "song") + kOtherRecord)
        << "the library before the save is its backup";
}

TEST_F(LibraryFile, TheLyricsLineFadesInWhileTheDiscPlaysAndBlanksWhenItGoes) {
    // Stamped at 0:04, so shown from 0:02 of the disc; the blank entry at
    // 0:50 ends it.
    const std::string lyrics = "2\r\n# 1#\r\n 0: 4:00= 1\r\nFirst words\r\n 0:50:00= 1\r\n\r\n 0:55:00= 1\r\n";
    const RunResult result = run(std::string(kStarted) + "wait 6000\nshot playing.png\neject\nwait 500\nshot gone.png\n" +
                                     kEsc,
                                 {{"tond.cdl", hand_record("Known", "song")}, {"wrd/SONG.WRD", lyrics}});
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    const IndexedImage playing = shot("playing.png");
    EXPECT_GT(lyrics_pixels(playing), 50) << "the line is drawn in the lyrics colour";
    const auto& colour = playing.palette[kLyricsColour];
    EXPECT_EQ(colour[0], 255) << "faded in to magenta";
    EXPECT_EQ(colour[1], 0);
    EXPECT_EQ(colour[2], 255);
    EXPECT_EQ(lyrics_pixels(shot("gone.png")), 0);
}
