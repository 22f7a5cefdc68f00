// A disc put into a drive that is playing another, as a script's insert and
// a drop on the window do it: the player sees the first disc go and the
// second come, shows the second's texts and plays its audio.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "e2e/support_run.h"
#include "segment_reader.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

std::string padded(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// A library record for a disc of `count` tracks of `seconds` seconds each.
std::string record(const std::string& title, const std::string& artist, int count, int seconds) {
    std::string lines = "##\r\n" + padded(title, 42) + "\r\n" + padded(artist, 42) + "\r\n" + padded("", 42) +
                        "\r\n" + padded("", 10) + "\r\n " + std::to_string(count) + "\r\n" + padded("", 8) + "\r\n" +
                        padded("", 6) + "\r\n";
    char length[8];
    std::snprintf(length, sizeof length, "%02d'%02d", seconds / 60, seconds % 60);
    for (int t = 1; t <= count; ++t) lines += std::string(length) + "\r\n" + padded(title + " " + std::to_string(t), 42) + "\r\n";
    return lines;
}

// The title and artist panels, as palette indices.
std::vector<uint8_t> title_panels(const IndexedImage& image) {
    std::vector<uint8_t> pixels;
    for (int y = 272; y <= 290; ++y) {
        for (int x = 9; x <= 629; ++x) pixels.push_back(image.at(x, y));
    }
    return pixels;
}

std::string disc_display(const IndexedImage& image) {
    return read_disc_display([&](int x, int y) { return int(image.at(x, y)); });
}

struct PlayerRun {
    RunResult result;
    std::vector<IndexedImage> shots;
    std::vector<int16_t> left;  // the machine's audio output, left channel
};

// The player on disc "first" (three 20 s tracks of 440 Hz), both discs known
// to the library; the script's shots are read back, 0.png, 1.png ...
PlayerRun run_player(const std::string& start_disc, const std::string& script, int shots) {
    TestFolder folder;
    const std::string dir = folder.path().string();
    make_test_disc(dir, "first", std::vector<TestTrack>(3, TestTrack{1500, false, 440}));
    make_test_disc(dir, "second", std::vector<TestTrack>(2, TestTrack{2250, false, 1000}));
    PlayerRun run;
    run.result = run_program(
        folder, {.program = "velcora",
                 .env = {{"VELCORA_CD", start_disc}, {"VELCORA_AUDIO", "wav:out.wav"}},
                 .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"},
                           {"tond.cdl", record("First disc", "Early", 3, 20) + record("Second disc", "Later", 2, 30)}},
                 .script = script});
    for (int i = 0; i < shots; ++i) {
        IndexedImage image;
        std::string error;
        EXPECT_TRUE(read_indexed_png(folder.path() / (std::to_string(i) + ".png"), &image, &error)) << error;
        run.shots.push_back(image);
    }
    SF_INFO info{};
    SNDFILE* wav = sf_open((folder.path() / "out.wav").c_str(), SFM_READ, &info);
    EXPECT_NE(wav, nullptr) << "no WAV output";
    if (wav != nullptr) {
        std::vector<int16_t> frames(size_t(info.frames) * size_t(info.channels));
        sf_readf_short(wav, frames.data(), info.frames);
        sf_close(wav);
        for (size_t i = 0; i < frames.size(); i += size_t(info.channels)) run.left.push_back(frames[i]);
    }
    return run;
}

// The tone heard in the half second from `second` on.
double tone_at(const PlayerRun& run, double second) {
    size_t from = size_t(second * 44100);
    if (from + 22050 > run.left.size()) return -1;
    return tone_frequency(run.left.data() + from, 22050, 1, 44100);
}

TEST(DiscChange, ADiscInsertedIntoAPlayingDriveArrivesWithItsTextsAndSound) {
    // What the second disc looks like when the player starts on it.
    const PlayerRun reference = run_player("second.cue", "wait 4000\nshot 0.png\nkey 27\n", 1);
    ASSERT_EQ(reference.result.exit_status, 0) << reference.result.describe();
    ASSERT_EQ(disc_display(reference.shots[0]), "02 01:00");

    const PlayerRun changed = run_player("first.cue", "wait 4000\nshot 0.png\ninsert second.cue\nwait 4000\nshot 1.png\n"
                                                "wait 2000\nkey 27\n", 2);
    ASSERT_EQ(changed.result.exit_status, 0) << changed.result.describe();
    EXPECT_EQ(disc_display(changed.shots[0]), "03 01:00");
    EXPECT_NE(title_panels(changed.shots[0]), title_panels(reference.shots[0])) << "the discs' titles differ";
    EXPECT_EQ(disc_display(changed.shots[1]), "02 01:00");
    EXPECT_EQ(title_panels(changed.shots[1]), title_panels(reference.shots[0])) << "the second disc's titles";
    EXPECT_NEAR(tone_at(changed, 3.0), 440, 10) << "the first disc plays";
    EXPECT_NEAR(tone_at(changed, 9.0), 1000, 10) << "the second disc plays after the change";
}

}  // namespace
