// The sound card seen from outside: the player run headless with SB=YES on
// the emulated card, its level meter and volume slider read back from
// screenshots, and the CD audio it lets through from the WAV output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/support_run.h"
#include "segment_reader.h"
#include "test_discs.h"

namespace {

// A grey ramp, except entry 2 (the volume indicator's), which is a red far
// from any green the slider sets.
std::string color_set() {
    std::string text;
    for (int i = 0; i < 16; ++i) {
        const int grey = i * 17;
        char line[40];
        std::snprintf(line, sizeof line, "%d,%d,%d,%d\r\n", i, i == 2 ? 200 : grey, grey, grey);
        text += line;
    }
    return text;
}

constexpr int kTrackSeconds = 120;
constexpr int kLoudAmplitude = 30000;

// A disc of two audio tracks; with `loud`, the first carries a full-scale
// 50 Hz square wave, so every short recording of it is far from silence.
std::string make_sound_disc(const std::string& folder, bool loud) {
    const std::string sheet = make_silent_disc(folder, "disc", 2, kTrackSeconds * 75);
    if (!loud) return sheet;
    const int fd = ::open((folder + "/disc.bin").c_str(), O_WRONLY);
    constexpr int kFrames = kTrackSeconds * 44100;
    std::vector<int16_t> samples(size_t(kFrames) * 2);
    for (int i = 0; i < kFrames; ++i) {
        const int16_t v = int16_t((i / 441) % 2 ? kLoudAmplitude : -kLoudAmplitude);
        samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] = v;
    }
    if (pwrite(fd, samples.data(), samples.size() * 2, 0) < 0) std::perror("pwrite");
    ::close(fd);
    return sheet;
}

struct Player {
    RunResult run;
    std::vector<IndexedImage> shots;
    std::vector<int16_t> wav;  // left channel of the machine's output, when asked for
};

struct PlayerRun {
    std::string ini = "GUILOOP=1\r\nCDINFO=10\r\nSB=YES\r\nSB_IRQ=5\r\nSB_DMA=1\r\n";
    bool disc = true;
    bool loud = true;
    bool wav = false;
    std::map<std::string, std::string> env{};
    std::string script;
    int shots = 0;
};

// Runs the player and reads back the shots named "0.png", "1.png", ...
Player run_player(const PlayerRun& how) {
    TestFolder folder;
    RunSpec job{.program = "velcora",
                 .env = how.env,
                 .files = {{"color.set", color_set()}, {"Velcora.ini", how.ini}},
                 .script = how.script};
    if (how.disc) job.env["VELCORA_CD"] = make_sound_disc(folder.path().string(), how.loud);
    if (how.wav) job.env["VELCORA_AUDIO"] = "wav:out.wav";
    Player player;
    player.run = run_program(folder, job);
    for (int i = 0; i < how.shots; ++i) {
        IndexedImage image;
        std::string error;
        EXPECT_TRUE(read_indexed_png(folder.path() / (std::to_string(i) + ".png"), &image, &error)) << error;
        player.shots.push_back(image);
    }
    if (how.wav) {
        SF_INFO info{};
        SNDFILE* file = sf_open((folder.path() / "out.wav").string().c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr) << "no WAV output";
        if (file != nullptr) {
            std::vector<int16_t> frames(size_t(info.frames) * size_t(info.channels));
            sf_readf_short(file, frames.data(), info.frames);
            sf_close(file);
            for (size_t i = 0; i < frames.size(); i += size_t(info.channels)) player.wav.push_back(frames[i]);
        }
    }
    return player;
}

// The meter's bar on its middle row, right and left of the centre block
// (pixels of colour 12 outward from x 437 and x 427).
struct Bar {
    int right = 0;
    int left = 0;
    bool centre = false;
};
Bar read_bar(const IndexedImage& image) {
    Bar bar;
    while (437 + bar.right <= 564 && image.at(437 + bar.right, 215) == 12) ++bar.right;
    while (427 - bar.left >= 300 && image.at(427 - bar.left, 215) == 12) ++bar.left;
    bar.centre = image.at(430, 212) == 10 && image.at(434, 218) == 10;
    return bar;
}

std::string shots_script(int count, int every_ms) {
    std::string script = "wait 3000\n";
    for (int i = 0; i < count; ++i) script += "wait " + std::to_string(every_ms) + "\nshot " + std::to_string(i) + ".png\n";
    return script + "key 27\n";
}

TEST(SoundPlayer, TheMeterMovesWithTheMusicOnlyWhenTheCardIsOn) {
    struct Case {
        const char* what;
        bool sb;
        bool loud;
        bool bar;
    };
    const Case cases[] = {
        {"a loud disc", true, true, true},
        {"a silent disc", true, false, false},
        {"SB not YES", false, true, false},
    };
    constexpr int kShots = 8;
    for (const Case& c : cases) {
        PlayerRun how{.loud = c.loud, .script = shots_script(kShots, 150), .shots = kShots};
        if (!c.sb) how.ini = "GUILOOP=1\r\nCDINFO=10\r\nSB=yes\r\nSB_IRQ=5\r\nSB_DMA=1\r\n";
        const Player player = run_player(how);
        ASSERT_EQ(player.run.exit_status, 0) << c.what << ": " << player.run.describe();
        int longest = 0;
        for (const IndexedImage& shot : player.shots) {
            const Bar bar = read_bar(shot);
            EXPECT_EQ(bar.centre, c.sb) << c.what;
            EXPECT_EQ(bar.left, bar.right) << c.what << ": the bar grows to both sides";
            longest = std::max(longest, bar.right);
            EXPECT_EQ(shot.at(621, 75) == 2, c.sb) << c.what << ": the volume indicator";
        }
        if (c.bar) {
            EXPECT_GE(longest, 10) << c.what;
        } else {
            EXPECT_EQ(longest, 0) << c.what;
        }
    }
}

// The loudest sample of the left channel in [from_s, to_s).
int peak_between(const std::vector<int16_t>& wav, double from_s, double to_s) {
    int peak = 0;
    const size_t from = size_t(from_s * 44100);
    const size_t to = std::min(wav.size(), size_t(to_s * 44100));
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int(wav[i])));
    return peak;
}

TEST(SoundPlayer, TheSliderAtTheBottomSilencesTheCdAndBlackensItsIndicator) {
    // Hold the slider's down arrow until it has reached the bottom.
    const Player player = run_player({.wav = true,
                                      .script = "wait 3000\nshot 0.png\nmove 621 197\ndown\nwait 4000\nup\n"
                                                "wait 1000\nshot 1.png\nkey 27\n",
                                      .shots = 2});
    ASSERT_EQ(player.run.exit_status, 0) << player.run.describe();
    const double end_s = double(player.wav.size()) / 44100;
    ASSERT_GT(end_s, 7.5) << "the WAV covers the run";
    const int before = peak_between(player.wav, 2.0, 3.0);
    const int after = peak_between(player.wav, end_s - 0.8, end_s);
    EXPECT_GT(before, 1000) << "the disc is heard at full volume";
    EXPECT_LT(after * 50, before) << "the lowest level is far below it";

    const auto& start_green = player.shots[0].palette[2];
    EXPECT_GT(start_green[0], 50) << "entry 2 of color.set until the slider moves";
    const auto& bottom = player.shots[1].palette[2];
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[1], 0) << "the volume read back at the bottom is 0";
    EXPECT_EQ(bottom[2], 0);
}

// A fresh machine's mixer lets the CD through at full volume, whether the
// player shows a slider (SB=YES, untouched) or not (SB=NO).
TEST(SoundPlayer, AFreshStartPlaysTheDiscAtItsRecordedLevel) {
    const char* const inis[] = {
        "GUILOOP=1\r\nCDINFO=10\r\nSB=YES\r\nSB_IRQ=5\r\nSB_DMA=1\r\n",
        "GUILOOP=1\r\nCDINFO=10\r\nSB=NO\r\n",
    };
    for (const char* ini : inis) {
        const Player player = run_player({.ini = ini, .wav = true, .script = "wait 3000\nkey 27\n"});
        ASSERT_EQ(player.run.exit_status, 0) << ini << player.run.describe();
        EXPECT_EQ(peak_between(player.wav, 2.0, 3.0), kLoudAmplitude) << ini;
    }
}

TEST(SoundPlayer, SbYesWithoutAUsableCardEndsWithCannotInitCard) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* irq;
    };
    const Case cases[] = {
        {"no card in the machine", {{"VELCORA_SB", "off"}}, "5"},
        {"a line of the second controller", {}, "10"},
    };
    for (const Case& c : cases) {
        const std::string ini = std::string("GUILOOP=1\r\nCDINFO=10\r\nSB=YES\r\nSB_IRQ=") + c.irq + "\r\nSB_DMA=1\r\n";
        const Player player = run_player({.ini = ini, .env = c.env, .script = "wait 5000\nkey 27\n"});
        EXPECT_EQ(player.run.exit_status, 1) << c.what << ": " << player.run.describe();
        const std::string tail = "Cannot init card\n";
        EXPECT_TRUE(player.run.out.ends_with(tail)) << c.what << ": " << player.run.out;
    }
}

int seconds_at(const std::string& row, size_t at) {
    return std::atoi(row.substr(at, 2).c_str()) * 60 + std::atoi(row.substr(at + 3, 2).c_str());
}

TEST(SoundPlayer, AWrongInterruptLineKeepsThePlayerGoing) {
    // The card is on line 5; the driver waits on line 7, which never comes.
    const Player player = run_player(
        {.ini = "GUILOOP=1\r\nCDINFO=10\r\nSB=YES\r\nSB_IRQ=7\r\nSB_DMA=1\r\n",
         .script = "wait 4000\nshot 0.png\nwait 3000\nshot 1.png\nkey 27\n",
         .shots = 2});
    ASSERT_EQ(player.run.exit_status, 0) << player.run.describe();
    auto pixels = [](const IndexedImage& image) { return [&image](int x, int y) { return int(image.at(x, y)); }; };
    const std::string first = read_upper_row(pixels(player.shots[0]));
    const std::string later = read_upper_row(pixels(player.shots[1]));
    EXPECT_EQ(first.substr(0, 3), "01 ") << "the disc was found and plays";
    EXPECT_NEAR(seconds_at(later, 3) - seconds_at(first, 3), 3, 1) << first << " / " << later;
    for (const IndexedImage& shot : player.shots) {
        const Bar bar = read_bar(shot);
        EXPECT_TRUE(bar.centre) << "the meter still updates";
        EXPECT_EQ(bar.right, 0) << "but takes no sample";
    }
}

}  // namespace
