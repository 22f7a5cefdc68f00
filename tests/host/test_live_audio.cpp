// The speakers' device on the host's own time: SDL's dummy driver plays at
// the real rate (no PulseAudio server is reachable from these tests), and a
// private PulseAudio server with a null sink, when the machine has one, is
// listened to on its monitor.
#include "host/live_audio.h"
#include "host/live_audio_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/audio_device.h"
#include "media/disc_source.h"
#include "private_pulse_server.h"
#include "scratch_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A disc of one ten-minute track; what it sounds like is its kind's.
class TenMinuteDisc : public DiscSource {
public:
    TenMinuteDisc() {
        toc_.tracks.push_back({0, 0});
        toc_.leadout = 75 * 600;
    }
    const DiscToc& toc() const override { return toc_; }

private:
    DiscToc toc_;
};

// A disc whose every sample is `kLevel` (left) and -`kLevel` (right); it
// counts its reads.
constexpr int16_t kLevel = 12000;

class SteadyDisc : public TenMinuteDisc {
public:
    void read_audio(int32_t, int sectors, int16_t* stereo) override {
        for (int i = 0; i < sectors * kFramesPerSector; ++i) {
            stereo[2 * i] = kLevel;
            stereo[2 * i + 1] = int16_t(-kLevel);
        }
        ++reads;
        sectors_read += sectors;
    }
    std::atomic<int> reads{0};
    std::atomic<int> sectors_read{0};
};

// Waits up to `limit` for `done`; the time it took.
template <typename Done>
std::chrono::duration<double> wait_until(Done done, std::chrono::milliseconds limit) {
    const auto began = Clock::now();
    while (!done() && Clock::now() - began < limit) std::this_thread::sleep_for(5ms);
    return Clock::now() - began;
}

class LiveAudioOnSdl : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", std::filesystem::current_path().c_str(), 1);
        setenv("PULSE_SERVER", "unix:/nonexistent", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { live_audio_end(); }
    ScratchDir dir_;
};

TEST_F(LiveAudioOnSdl, TheDeviceClosesASecondAfterTheLastSoundAndOpensAgainAtTheNextPlay) {
    ASSERT_TRUE(live_audio_start(LiveDevice::system_default, 1.0, 1.0));
    EXPECT_TRUE(live_audio_device_open()) << "opened at start, so a missing device is known at once";
    const auto idle = wait_until([] { return !live_audio_device_open(); }, 5000ms);
    EXPECT_FALSE(live_audio_device_open());
    EXPECT_GE(idle, 0.9s) << "not before a second of nothing";

    auto disc = std::make_shared<SteadyDisc>();
    live_audio_play(disc, 0, 75);  // one second
    wait_until([] { return live_audio_device_open(); }, 2000ms);
    EXPECT_TRUE(live_audio_device_open()) << "the play opens it again";
    wait_until([&] { return disc->sectors_read == 75; }, 3000ms);
    EXPECT_EQ(disc->sectors_read, 75);
    EXPECT_LE(disc->reads, 75 / 6) << "refilled in large steps, not a sector at a time";
    const auto after_play = wait_until([] { return !live_audio_device_open(); }, 5000ms);
    EXPECT_FALSE(live_audio_device_open()) << "closed again once the play has sounded and a second passed";
    EXPECT_GE(after_play, 0.9s);
}

TEST_F(LiveAudioOnSdl, AStopBeforeTheEndLeavesTheRestUnread) {
    ASSERT_TRUE(live_audio_start(LiveDevice::system_default, 1.0, 1.0));
    auto disc = std::make_shared<SteadyDisc>();
    live_audio_play(disc, 0, 75 * 60);
    wait_until([&] { return disc->reads > 0; }, 2000ms);
    live_audio_stop();
    const int read_at_stop = disc->sectors_read;
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(disc->sectors_read, read_at_stop);
    EXPECT_LT(read_at_stop, 75) << "the reader keeps less than a second ahead";
}

// The disc's samples come through unchanged at full volume; the mixer's
// level acts at once on what is queued; a stop silences the sink.
TEST(LiveAudioOnPulse, ThePlayIsHeardAtTheMixersLevelAndAStopSilencesIt) {
    ScratchDir dir;
    if (std::system("command -v pulseaudio >/dev/null && command -v parecord >/dev/null") != 0) {
        GTEST_SKIP() << "no PulseAudio server program here";
    }
    PrivateServer server(std::filesystem::current_path().string());
    if (!server.ready()) GTEST_SKIP() << "the private PulseAudio server did not start";
    ASSERT_TRUE(live_audio_start(LiveDevice::pulse, 1.0, 1.0));
    auto disc = std::make_shared<SteadyDisc>();
    live_audio_play(disc, 0, 75 * 60);
    std::this_thread::sleep_for(200ms);
    const std::vector<int16_t> full = server.listen(400ms);
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(peak(full, 0), kLevel);
    EXPECT_EQ(peak(full, 1), kLevel);

    const double half = std::pow(10.0, -6.0 / 20.0);
    live_audio_set_gain(half, 1.0);
    std::this_thread::sleep_for(100ms);
    const std::vector<int16_t> turned = server.listen(400ms);
    EXPECT_NEAR(peak(turned, 0), kLevel * half, kLevel * 0.01) << "the left channel turned down";
    EXPECT_EQ(peak(turned, 1), kLevel);

    // Each read fills half a second or more, so the reader and the sound
    // server's client wake about twice a second.
    ASSERT_GT(disc->reads, 0);
    EXPECT_GE(disc->sectors_read / disc->reads, 37) << disc->reads << " reads";
    live_audio_stop();
    std::this_thread::sleep_for(100ms);
    const std::vector<int16_t> stopped = server.listen(400ms);
    EXPECT_EQ(peak(stopped, 0), 0);
    live_audio_end();
}

// A disc whose samples tell where they lie: each sector's samples hold
// kFirstSectorValue plus its address (both channels).
constexpr int kFirstSectorValue = 1000;

class CountingDisc : public TenMinuteDisc {
public:
    void read_audio(int32_t start, int sectors, int16_t* stereo) override {
        for (int s = 0; s < sectors; ++s) {
            for (int i = 0; i < kFramesPerSector * 2; ++i) {
                stereo[(s * kFramesPerSector) * 2 + i] = int16_t(kFirstSectorValue + start + s);
            }
        }
    }
};

// The sound server killed mid-play and started again: the player says so
// once, reconnects within its back-off, and the monitor hears the disc again
// within 3 s of the server's return, from where the drive is by then.
TEST(LiveAudioOnPulse, ASoundServerThatRestartsIsHeardAgainFromWhereTheDiscIs) {
    ScratchDir dir;
    if (std::system("command -v pulseaudio >/dev/null && command -v parecord >/dev/null") != 0) {
        GTEST_SKIP() << "no PulseAudio server program here";
    }
    const std::string folder = std::filesystem::current_path().string();
    auto server = std::make_unique<PrivateServer>(folder);
    if (!server->ready()) GTEST_SKIP() << "the private PulseAudio server did not start";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(live_audio_start(LiveDevice::pulse, 1.0, 1.0));
    auto disc = std::make_shared<CountingDisc>();
    const auto played = Clock::now();
    live_audio_play(disc, 0, 75 * 600);
    std::this_thread::sleep_for(300ms);
    const std::vector<int16_t> before = server->listen(300ms);
    ASSERT_GT(peak(before, 0), 0) << "heard before the server goes";
    // Where the monitor is behind the drive, as a listener hears it.
    const auto sector_now = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - played).count() * 75 / 1000);
    };
    const int lag = sector_now() - (int(before[before.size() - 2]) - kFirstSectorValue);

    // A second and more without a server: the drive plays on meanwhile.
    server.reset();
    std::this_thread::sleep_for(1s);
    server = std::make_unique<PrivateServer>(folder);
    ASSERT_TRUE(server->ready());
    const auto back = Clock::now();
    std::vector<int16_t> heard;
    while (Clock::now() - back < 3s) {
        heard = server->listen(200ms);
        if (peak(heard, 0) > 0) break;
    }
    const int drive_sector = sector_now();
    ASSERT_GT(peak(heard, 0), 0) << "the disc is heard again within 3 s of the server's return";
    const int heard_sector = int(heard[heard.size() - 2]) - kFirstSectorValue;
    // The sound comes back where the drive is by then, as far behind it as
    // before (the device's queue, the monitor's own latency): not where it
    // stopped when the server went.
    EXPECT_NEAR(drive_sector - heard_sector, lag, 38) << "sectors behind the drive";
    live_audio_end();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("audio: the sound server went away; reconnecting\n"), std::string::npos) << said;
    EXPECT_NE(said.find("audio: the sound is back\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("audio: the sound server went away", said.find("went away") + 1), std::string::npos)
        << "said once: " << said;
}

// SDL's device on a sound server that goes is known to be lost, so the
// reader opens a new one as it does for PulseAudio's own stream.
TEST(LiveAudioOnPulse, AnSdlDeviceWhoseServerGoesIsLost) {
    ScratchDir dir;
    if (std::system("command -v pulseaudio >/dev/null") != 0) GTEST_SKIP() << "no PulseAudio server program here";
    auto server = std::make_unique<PrivateServer>(std::filesystem::current_path().string());
    if (!server->ready()) GTEST_SKIP() << "the private PulseAudio server did not start";
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    std::string problem;
    const std::unique_ptr<AudioDevice> device = open_sdl_device([] {}, 1.0, 1.0, &problem);
    if (device == nullptr) GTEST_SKIP() << "SDL has no PulseAudio driver here: " << problem;
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(device->lost());
    server.reset();
    const auto gone = Clock::now();
    while (!device->lost() && Clock::now() - gone < 3s) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(device->lost()) << "within 3 s of the server's end";
}

}  // namespace
