// The drive when its disc goes away or its audio output fails mid-play:
// every request answers as a drive without a disc answers, the play ends,
// and nothing the output does stops the drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "disk_faults.h"
#include "pc/cd_audio.h"
#include "pc/cd_audio_testing.h"
#include "player/panel_machine.h"
#include "pc/mscdex.h"

namespace {

constexpr int kMinute = 4500;

class DriveFaults : public PanelMachine {
protected:
    void play_then_open_tray() {
        ASSERT_GE(CD_Play(0, kMinute), 0);
        clock_sleep_us(500000);
        ASSERT_TRUE(cdrom_playing());
        cdrom_eject();
    }
};

// Each kind of request, and whether it answered with the error bit.
struct DriveRequest {
    const char* name;
    std::function<bool()> refused;
};

const DriveRequest kRequests[] = {
    {"disc information", [] { int a, b, c; return ___CD_GetDiskInfo(&a, &b, &c) == -1; }},
    {"track information", [] { int start, control; return CD_GetTrack(1, &start, &control) == -1; }},
    {"head location", [] { return ___CD_Locate() == -1; }},
    {"device status", [] { return ___CD_ChkDrive() == -1; }},
    {"play", [] { return CD_Play(0, kMinute) < 0; }},
    {"stop", [] { return CD_Stop() < 0; }},
};

TEST_F(DriveFaults, EveryRequestAfterTheDiscWentMidPlayAnswersNotReady) {
    boot({TestTrack{kMinute, false, 440}, TestTrack{kMinute, false, 880}});
    for (const DriveRequest& request : kRequests) {
        play_then_open_tray();
        EXPECT_TRUE(request.refused()) << request.name;
        EXPECT_FALSE(cdrom_playing()) << request.name;
        EXPECT_EQ(CD_Ck() & (kDeviceDoorOpen | kDeviceNoDisc), kDeviceDoorOpen | kDeviceNoDisc) << request.name;
        // The drive is silent from the opening of the tray on.
        int16_t line[2 * 588];
        cd_audio_line(sample_at(clock_now_us()), 588, line);
        EXPECT_TRUE(std::all_of(std::begin(line), std::end(line), [](int16_t s) { return s == 0; })) << request.name;
        // Closing the tray brings the disc back to a working drive.
        ASSERT_GE(CD_CloseTray(), 0);
        int lowest, highest, leadout;
        EXPECT_EQ(___CD_GetDiskInfo(&lowest, &highest, &leadout), 0) << request.name;
        EXPECT_EQ(highest, 2);
    }
}

// An image whose file vanishes under the drive mid-play: the sectors that
// cannot be read any more sound as silence; the play runs to its end.
TEST_F(DriveFaults, AnImageCutShortMidPlayPlaysOnInSilence) {
    boot({TestTrack{kMinute, false, 440}});
    ASSERT_GE(CD_Play(0, 150), 0);
    clock_sleep_us(500000);
    std::filesystem::resize_file("disc.bin", 0);
    int16_t line[2 * 588];
    cd_audio_line(sample_at(clock_now_us()), 588, line);
    EXPECT_TRUE(std::all_of(std::begin(line), std::end(line), [](int16_t s) { return s == 0; }));
    clock_sleep_us(2000000);
    EXPECT_FALSE(cdrom_playing());
    EXPECT_EQ(cdrom_head(), 150);
}

// The machine's output fails while the disc plays: a WAV file on a disk
// that fills, or a live device that the sound system loses at its first
// write. The drive keeps time and answers; shutting it down completes.
class LostOutput : public PanelMachine {};

TEST_F(LostOutput, AWavFileOnAFullDiskDoesNotStopThePlay) {
    std::filesystem::create_directory("out");
    if (!mount_small_disk("out", 64 * 1024)) GTEST_SKIP() << "no RAM disk can be mounted here";
    setenv("VELCORA_AUDIO", "wav:out/machine.wav", 1);
    boot({TestTrack{kMinute, false, 440}, TestTrack{kMinute, false, 880}});
    ASSERT_GE(CD_Play(0, 2 * kMinute), 0);
    for (int second = 1; second <= 5; ++second) {
        clock_sleep_us(1000000);
        EXPECT_TRUE(cdrom_playing()) << second;
        EXPECT_EQ(cdrom_head(), second * 75) << second;
    }
    EXPECT_LT(std::filesystem::file_size("out/machine.wav"), 5u * kSampleRate * 4) << "the disk filled mid-play";
    ASSERT_GE(CD_Play(kMinute, kMinute + 75), 0);
    clock_sleep_us(2000000);
    EXPECT_EQ(cdrom_head(), kMinute + 75);
    cdrom_shutdown();  // completes the output without a hang
    umount("out");
}

TEST_F(LostOutput, ALiveDeviceThatFailsItsWritesDoesNotStopThePlay) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    setenv("VELCORA_AUDIO", "sdl", 1);
    boot({TestTrack{kMinute, false, 440}});
    ASSERT_GE(CD_Play(0, kMinute), 0);
    usleep(200000);  // the device's own thread meets the failing writes
    clock_sleep_us(1000000);
    EXPECT_TRUE(cdrom_playing());
    EXPECT_EQ(cdrom_head(), 75);
    ASSERT_GE(CD_Stop(), 0);
    ASSERT_GE(CD_Play(75, 150), 0);
    usleep(100000);
    clock_sleep_us(2000000);
    EXPECT_EQ(cdrom_head(), 150);
    cdrom_shutdown();  // completes the output without a hang
}

}  // namespace
