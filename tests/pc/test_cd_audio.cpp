#include "pc/cd_audio.h"
#include "pc/cd_audio_testing.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "pc/meter_rest.h"
#include "pc/sb16.h"
#include "scratch_dir.h"
#include "test_discs.h"

namespace {

// Three tracks of 3 s, each with its own tone.
const std::vector<double> kTones = {440.0, 1000.0, 2500.0};
constexpr int32_t kTrackSectors = 225;

// Power of one frequency in a run of samples (the Goertzel filter).
double power_at(const std::vector<int16_t>& mono, size_t from, size_t count, double hz, double rate) {
    double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double previous = 0, before = 0;
    for (size_t i = from; i < from + count; ++i) {
        double next = mono[i] + coefficient * previous - before;
        before = previous;
        previous = next;
    }
    return previous * previous + before * before - coefficient * previous * before;
}

// Which track's tone sounds in the window; -1 for silence.
int tone_in(const std::vector<int16_t>& mono, size_t from, size_t count, double rate) {
    double energy = 0;
    for (size_t i = from; i < from + count; ++i) energy += double(mono[i]) * mono[i];
    if (energy / double(count) < 1000.0) return -1;
    int best = 0;
    for (int t = 1; t < int(kTones.size()); ++t) {
        if (power_at(mono, from, count, kTones[size_t(t)], rate) > power_at(mono, from, count, kTones[size_t(best)], rate)) {
            best = t;
        }
    }
    return best;
}

std::vector<int16_t> left_of(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> left;
    for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
    return left;
}

std::vector<int16_t> left_channel_of_wav(const std::string& path, int* rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return {};
    std::vector<int16_t> stereo(size_t(info.frames) * 2);
    sf_readf_short(file, stereo.data(), info.frames);
    sf_close(file);
    *rate = info.samplerate;
    return left_of(stereo);
}

class CdAudio : public testing::Test {
protected:
    void boot(const std::string& audio) {
        std::vector<TestTrack> tracks;
        for (double hz : kTones) tracks.push_back({kTrackSectors, false, hz});
        setenv("VELCORA_CD", make_test_disc(".", "tones", tracks).c_str(), 1);
        setenv("VELCORA_AUDIO", audio.c_str(), 1);
        machine_boot_for_tests();
        cdrom_boot();
    }
    void TearDown() override { cdrom_shutdown(); }
    ScratchDir dir_;
};

// The output is the machine's: silence until the play, then track 2's tone
// from the play's start on, and silence again after the stop.
TEST_F(CdAudio, WavOutputHoldsThePlayedTrackFromItsStart) {
    boot("wav:out.wav");
    clock_sleep_us(500'000);
    cdrom_play(kTrackSectors, kTrackSectors);
    clock_sleep_us(1'000'000);
    cdrom_stop();
    clock_sleep_us(300'000);
    cdrom_shutdown();
    int rate = 0;
    std::vector<int16_t> left = left_channel_of_wav("out.wav", &rate);
    ASSERT_EQ(rate, 44100);
    ASSERT_EQ(left.size(), size_t(1.8 * 44100));
    const size_t window = 44100 / 20;  // 50 ms
    const size_t play_at = 44100 / 2;
    EXPECT_EQ(tone_in(left, play_at - window, window, rate), -1);
    for (size_t at = play_at; at + window <= play_at + 44100; at += window) {
        EXPECT_EQ(tone_in(left, at, window, rate), 1) << "at sample " << at;
    }
    EXPECT_EQ(tone_in(left, play_at + 44100, window, rate), -1);
}

// With the output off, the drive's audio still reaches the card's CD input,
// sampled at the card's rate.
TEST_F(CdAudio, TheCardHearsTheDiscWhenTheOutputIsOff) {
    boot("off");
    cdrom_play(2 * kTrackSectors + 75, 150);
    uint64_t began = clock_now_us();
    clock_sleep_us(1'000'000);
    constexpr uint32_t kPeriodUs = 45;  // about 22 kHz
    constexpr int kFrames = 2000;
    std::vector<int16_t> heard(kFrames * 2);
    cd_audio_heard(began + 100'000, kPeriodUs, heard.data(), kFrames);
    EXPECT_EQ(tone_in(left_of(heard), 0, kFrames, 1e6 / kPeriodUs), 2);
    cd_audio_heard(began + 2'100'000, kPeriodUs, heard.data(), kFrames);
    EXPECT_EQ(tone_in(left_of(heard), 0, kFrames, 1e6 / kPeriodUs), -1);
}

// The card's CD input knows when the line stays silent: before any play,
// from the end of a play or its stop on, never while a play sounds.
TEST_F(CdAudio, TheCardKnowsWhenTheLineStaysSilent) {
    boot("off");
    EXPECT_TRUE(meter_input_rests_from(clock_now_us()));
    const uint64_t began = clock_now_us();
    cdrom_play(0, 75);  // one second
    EXPECT_FALSE(meter_input_rests_from(began));
    EXPECT_FALSE(meter_input_rests_from(began + 999'000));
    EXPECT_TRUE(meter_input_rests_from(began + 1'000'000));
    clock_sleep_us(300'000);
    const uint64_t stopped = clock_now_us();
    cdrom_stop();
    EXPECT_FALSE(meter_input_rests_from(stopped - 100));
    EXPECT_TRUE(meter_input_rests_from(stopped));
    clock_sleep_us(100'000);
    cdrom_play(kTrackSectors, kTrackSectors);
    EXPECT_FALSE(meter_input_rests_from(clock_now_us()));
}

// A play that replaces another is heard from its own first sector at once.
TEST_F(CdAudio, ANewPlayTakesOverAtItsStart) {
    boot("off");
    cdrom_play(0, 3 * kTrackSectors);
    clock_sleep_us(700'000);
    uint64_t switched = clock_now_us();
    cdrom_play(kTrackSectors, kTrackSectors);
    clock_sleep_us(200'000);
    std::vector<int16_t> line(4410 * 2);
    cd_audio_line(sample_at(switched) - 4410, 4410, line.data());
    EXPECT_EQ(tone_in(left_of(line), 0, 4410, 44100), 0);
    cd_audio_line(sample_at(switched), 4410, line.data());
    EXPECT_EQ(tone_in(left_of(line), 0, 4410, 44100), 1);
}

// A disc that counts its reads; sample n of the disc is n % 30000 on both sides.
class CountingDisc : public DiscSource {
public:
    CountingDisc() {
        toc_.tracks.push_back({0, 0});
        toc_.leadout = 75 * 60;
    }
    const DiscToc& toc() const override { return toc_; }
    void read_audio(int32_t first, int sectors, int16_t* stereo) override {
        ++reads;
        for (int i = 0; i < sectors * kFramesPerSector; ++i) {
            stereo[2 * i] = stereo[2 * i + 1] = int16_t((int64_t(first) * kFramesPerSector + i) % 30000);
        }
    }
    int reads = 0;

private:
    DiscToc toc_;
};

// The level meter's measurements, 18 samples every 10 ms, cost the disc a
// read a second, not one a measurement; every sample is still the one at
// its time.
TEST(CdInput, MeasurementsAtEveryPassReadTheDiscASecondAtATime) {
    auto disc = std::make_shared<CountingDisc>();
    constexpr uint64_t kBegan = 1'000'000;
    cd_audio_play(disc, 75, 75 * 10, kBegan);
    constexpr uint32_t kPeriodUs = 55;
    int16_t heard[18 * 2];
    bool exact = true;
    for (uint64_t at = kBegan; at < kBegan + 2'000'000; at += 10'000) {
        cd_audio_heard(at, kPeriodUs, heard, 18);
        for (int i = 0; i < 18; ++i) {
            const uint64_t sample = sample_at(at + uint64_t(i) * kPeriodUs) - sample_at(kBegan) + 75 * kFramesPerSector;
            exact = exact && heard[2 * i] == int16_t(sample % 30000) && heard[2 * i + 1] == heard[2 * i];
        }
    }
    EXPECT_TRUE(exact);
    EXPECT_LE(disc->reads, 3) << "200 measurements over 2 s";
    cd_audio_heard(kBegan - 10'000, kPeriodUs, heard, 18);
    EXPECT_EQ(heard[0], 0) << "before the play: silence";
}

// A measurement across a new play, a stop and the end of a play hears
// each frame from the play that sounds at its time, silence where none does,
// also where the plays change inside one sector.
TEST(CdInput, AMeasurementAcrossPlaysHearsEachFrameFromThePlayOfItsTime) {
    auto disc = std::make_shared<CountingDisc>();
    constexpr uint64_t kFirst = 1'000'000;
    constexpr uint64_t kSecond = kFirst + 5'003;  // 220 samples on: inside the play's first sector
    constexpr uint64_t kStopped = kSecond + 20'000;
    cd_audio_play(disc, 0, 75, kFirst);
    cd_audio_play(disc, 300, 75, kSecond);
    cd_audio_stop(kStopped);
    constexpr uint32_t kPeriodUs = 7;
    constexpr int kFrames = 4000;  // 28 ms, from before the first play to after the stop
    std::vector<int16_t> heard(kFrames * 2);
    const uint64_t from = kFirst - 1'000;
    cd_audio_heard(from, kPeriodUs, heard.data(), kFrames);
    int wrong = 0;
    for (int i = 0; i < kFrames; ++i) {
        const uint64_t sample = sample_at(from + uint64_t(i) * kPeriodUs);
        int expected = 0;
        if (sample >= sample_at(kSecond) && sample < sample_at(kStopped)) {
            expected = int((300 * kFramesPerSector + sample - sample_at(kSecond)) % 30000);
        } else if (sample >= sample_at(kFirst) && sample < sample_at(kSecond)) {
            expected = int((sample - sample_at(kFirst)) % 30000);
        }
        wrong += heard[2 * i] != expected || heard[2 * i + 1] != expected;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
