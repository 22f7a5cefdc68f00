// Edit mode end to end: the player run headless on a disc of three
// one-minute tracks, its texts typed into the edit dialog by a script, and
// the library file and the screen read back.
#include <gtest/gtest.h>

#include <string>

#include "e2e/support_player.h"
#include "player_script.h"

namespace {

constexpr int kTextColor = 9;
constexpr int kEditModeColor = 4;
constexpr int kPlayModeColor = 15;
constexpr int kLyricsColor = 5;

const std::string kNewTitleLine = "##\r\nMoanin" + std::string(36, ' ') + "\r\n";

class EditMode : public PlayerOnSilentDisc {
protected:
    std::string library() const { return folder_.read("tond.cdl"); }
};

int count_color(const IndexedImage& image, int x1, int y1, int x2, int y2, int color) {
    int n = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) n += image.at(x, y) == color ? 1 : 0;
    }
    return n;
}

// The leftmost column of the title field that holds a letter, or -1.
int first_letter_column(const IndexedImage& image) {
    for (int x = 48; x <= 384; ++x) {
        if (count_color(image, x, 274, x, 290, kTextColor) > 0) return x;
    }
    return -1;
}

int mode_text_pixels(const IndexedImage& image, int color) { return count_color(image, 447, 455, 515, 468, color); }

}  // namespace

TEST_F(EditMode, ATypedTitleIsShownCentredAndSavedWhenEditModeIsLeft) {
    const RunResult result = run(std::string(kStarted) + kTab + "shot edit.png\n" + kClickTitle + kClearField +
                                 "type Moanin\n" + kConfirm + "shot typed.png\n" + kTab + kEsc);
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    const IndexedImage edit = shot("edit.png");
    EXPECT_GT(mode_text_pixels(edit, kEditModeColor), 20) << "Edit Mode in colour 4";
    const IndexedImage typed = shot("typed.png");
    // Six letters behind 21 - 3 spaces: column 18, x = 48 + 144.
    const int first = first_letter_column(typed);
    EXPECT_GE(first, 192);
    EXPECT_LT(first, 200);
    // The caption bar was a solid run of colour 12 along this row.
    EXPECT_LT(count_color(typed, 128, 210, 536, 210, 12), 100) << "the dialog's caption bar is gone";
    EXPECT_NE(library().find(kNewTitleLine), std::string::npos) << library();
}

TEST_F(EditMode, TheCloseBoxCancelsTheEdit) {
    const RunResult result = run(std::string(kStarted) + kTab + kClickTitle + kClearField + "type Other\n" +
                                 kClickCloseBox + "shot cancelled.png\n" + kTab + kEsc);
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    // "CD-TITLE" behind 17 spaces: x = 48 + 136.
    const int first = first_letter_column(shot("cancelled.png"));
    EXPECT_GE(first, 184);
    EXPECT_LT(first, 192);
    EXPECT_EQ(library().find("Other"), std::string::npos) << library();
    EXPECT_NE(library().find("##\r\nCD-TITLE"), std::string::npos) << library();
}

TEST_F(EditMode, ALowerCaseLyricsNameIsShownAndLoadedInUpperCase) {
    // One line from the start of the disc to its first minute.
    const std::string lyrics = "2\r\n#01#\r\n 0: 2:00= 1\r\nSo what\r\n 1: 0:00= 1\r\n";
    const RunResult result = run(std::string(kStarted) + kTab + kClickLyricsName + "type abc\n" + kConfirm +
                                     "wait 3000\nshot lyrics.png\n" + kTab + kEsc,
                                 {{"wrd/ABC.wrd", lyrics}});
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    const IndexedImage image = shot("lyrics.png");
    // Capitals reach rows that the small letters a and c leave empty.
    for (int cell : {0, 2}) {
        const int x = 491 + 8 * cell;
        EXPECT_GT(count_color(image, x, 321 + 2, x + 7, 321 + 5, kTextColor), 0) << "cell " << cell;
    }
    EXPECT_GT(count_color(image, 9, 253, 630, 270, kLyricsColor), 20) << "the lyrics line";
    EXPECT_NE(library().find("\r\nABC   \r\n"), std::string::npos) << library();
}

TEST_F(EditMode, TabTwiceRewritesTheLibrary) {
    // A hand-written record of another disc, with short lines.
    const std::string other = "##\r\nOther\r\nArtist\r\n\r\n\r\n 1\r\n\r\n\r\n09'59\r\nOne\r\n";
    const RunResult result = run(std::string(kStarted) + kTab + kTab + kEsc, {{"tond.cdl", other}});
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    const std::string saved = library();
    EXPECT_EQ(saved.substr(0, other.size()), other);
    EXPECT_EQ(saved.substr(other.size(), 12), "##\r\nCD-TITLE") << saved;
}

TEST_F(EditMode, RemovingTheDiscInEditModeSavesItsRecord) {
    const RunResult result = run(std::string(kStarted) + kTab + kClickTitle + kClearField + "type Moanin\n" +
                                 kConfirm + "eject\nwait 1000\nshot gone.png\n" + kEsc);
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    const IndexedImage gone = shot("gone.png");
    EXPECT_EQ(mode_text_pixels(gone, kEditModeColor), 0);
    EXPECT_GT(mode_text_pixels(gone, kPlayModeColor), 20) << "Play Mode in colour 15";
    EXPECT_NE(library().find(kNewTitleLine), std::string::npos) << library();
}

TEST_F(EditMode, ExitInEditModeSaves) {
    const RunResult result =
        run(std::string(kStarted) + kTab + kClickTitle + kClearField + "type Moanin\n" + kConfirm + kEsc);
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    EXPECT_NE(library().find(kNewTitleLine), std::string::npos) << library();
}
