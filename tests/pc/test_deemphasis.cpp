// The drive's de-emphasis of tracks flagged for pre-emphasis, heard in the
// machine's WAV output: the 50/15 us curve on the flagged track, both
// channels, no click where it begins and ends, every other track and a
// drive with it switched off bit for bit as the disc holds them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/cd_audio.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"
#include "sound_files.h"

namespace {

constexpr int32_t kTrackSectors = 150;  // 2 s each
constexpr size_t kTrackFrames = size_t(kTrackSectors) * 588;
constexpr size_t kDiscFrames = 3 * kTrackFrames;

// 1 kHz and 10 kHz together, one stream through all three tracks; the right
// channel at half the left's level.
std::vector<int16_t> two_tones() {
    std::vector<int16_t> stereo(kDiscFrames * 2);
    for (size_t i = 0; i < kDiscFrames; ++i) {
        const double t = double(i) / 44100.0;
        const double value = 6000.0 * std::sin(2 * M_PI * 1000 * t) + 6000.0 * std::sin(2 * M_PI * 10000 * t);
        stereo[i * 2] = int16_t(std::lround(value));
        stereo[i * 2 + 1] = int16_t(std::lround(value / 2));
    }
    return stereo;
}

// Track 2 of three carries FLAGS PRE.
std::string write_disc(const std::vector<int16_t>& stereo) {
    write_host_file("tones.bin", std::string(reinterpret_cast<const char*>(stereo.data()), stereo.size() * 2));
    write_host_file("tones.cue",
                    "FILE \"tones.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                    "  TRACK 02 AUDIO\n    FLAGS PRE\n    INDEX 01 00:02:00\n  TRACK 03 AUDIO\n    INDEX 01 00:04:00\n");
    return "tones.cue";
}

// The whole disc as the machine's output played it.
std::vector<int16_t> played(bool deemphasis) {
    setenv("VELCORA_CD", write_disc(two_tones()).c_str(), 1);
    setenv("VELCORA_AUDIO", "wav:out.wav", 1);
    machine_boot_for_tests();
    cdrom_boot();
    cdrom_set_deemphasis(deemphasis);
    const uint64_t first = sample_at(clock_now_us());
    cdrom_play(0, 3 * kTrackSectors);
    clock_sleep_us(6'200'000);
    cdrom_shutdown();
    const std::vector<int16_t> all = read_stereo_frames("out.wav");
    EXPECT_GE(all.size(), (first + kDiscFrames) * 2);
    return std::vector<int16_t>(all.begin() + long(first * 2), all.begin() + long((first + kDiscFrames) * 2));
}

// Power of one frequency over `count` frames of a channel, Hann-windowed.
double power_at(const std::vector<int16_t>& stereo, size_t from, size_t count, int channel, double hz) {
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / 44100.0);
    double previous = 0, before = 0;
    for (size_t i = 0; i < count; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(count - 1));
        const double next = window * stereo[(from + i) * 2 + size_t(channel)] + coefficient * previous - before;
        before = previous;
        previous = next;
    }
    return previous * previous + before * before - coefficient * previous * before;
}

double db(double ratio) { return 10.0 * std::log10(ratio); }

bool same_frames(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t from, size_t count) {
    return std::equal(a.begin() + long(from * 2), a.begin() + long((from + count) * 2), b.begin() + long(from * 2));
}

TEST(Deemphasis, TheFlaggedTrackIsShelvedAndTheOthersStayBitExact) {
    ScratchDir dir;
    const std::vector<int16_t> source = two_tones();
    const std::vector<int16_t> out = played(true);
    EXPECT_TRUE(same_frames(out, source, 0, kTrackFrames));
    EXPECT_TRUE(same_frames(out, source, 2 * kTrackFrames, kTrackFrames));
    EXPECT_FALSE(same_frames(out, source, kTrackFrames, kTrackFrames));
    const size_t middle = kTrackFrames + kTrackFrames / 2;
    for (int channel : {0, 1}) {
        const double before = db(power_at(source, middle, 8192, channel, 10000) / power_at(source, middle, 8192, channel, 1000));
        const double after = db(power_at(out, middle, 8192, channel, 10000) / power_at(out, middle, 8192, channel, 1000));
        EXPECT_NEAR(after - before, -7.2, 0.2) << "channel " << channel;
        // 1 kHz itself loses the curve's 0.4 dB.
        EXPECT_NEAR(db(power_at(out, middle, 8192, channel, 1000) / power_at(source, middle, 8192, channel, 1000)), -0.4,
                    0.1);
    }
    // No click where the filter comes in and goes out: above the tones (18
    // kHz) the sound stays more than 70 dB under the 10 kHz tone, as in the
    // steady shelved sound. (Switched at once, it is 49 dB under.)
    for (size_t at : {middle, kTrackFrames, 2 * kTrackFrames}) {
        EXPECT_LT(db(power_at(out, at - 128, 256, 0, 18000) / power_at(out, at - 128, 256, 0, 10000)), -70.0)
            << "at frame " << at;
    }
}

TEST(Deemphasis, SwitchedOffTheDiscPlaysAsItIs) {
    ScratchDir dir;
    EXPECT_TRUE(same_frames(played(false), two_tones(), 0, kDiscFrames));
}

}  // namespace
