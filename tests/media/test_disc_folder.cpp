// Folders as discs: albums of sound files, changers of sheets and albums.
#include "media/disc_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "media/audio_file.h"
#include "pc/cdrom.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"
#include "sheet_helpers.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

// Tracks in name order, back to back, each rounded up to whole sectors;
// files of other kinds and hidden files are no tracks.
TEST(AlbumFolder, FilesInNameOrderAreTheTracks) {
    ScratchDir dir;
    std::filesystem::create_directory("album");
    // The values are format, rate, channels, frames, tone in Hz and first value; a tone of 0 gives
    // counting samples, with the right side one above the left. Track 2 is written before track 1,
    // so the order of writing is not the order expected.
    ASSERT_TRUE(write_sound_file("album/02 b.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 10 * 588, 0, 1000}));
    // One frame over 20 sectors: the track must take 21, and the rest of the last one is silence.
    ASSERT_TRUE(write_sound_file("album/01 a.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 20 * 588 + 1, 0, 0}));
    ASSERT_TRUE(write_sound_file("album/03 c.AIFF", {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, 5 * 588, 0, 2000}));
    // Vorbis does not give back exact samples, so only this track's length is checked.
    ASSERT_TRUE(write_sound_file("album/04 d.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 3 * 588, 440, 0}));
    write_host_file("album/cover.jpg", "not sound");
    // The name ends in .flac but starts with a dot; taken for a track, it would show up as an
    // extra start or as a problem.
    write_host_file("album/._01 a.flac", "a resource fork");
    std::vector<std::string> problems;
    auto disc = open_disc_folder("album", &problems);
    ASSERT_NE(disc, nullptr) << join(problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    // Lengths of 21, 10, 5 and 3 sectors add up to starts at 0, 21, 31 and 36 and a lead-out at
    // 39.
    EXPECT_EQ(starts_of(disc->toc()), (std::vector<int32_t>{0, 21, 31, 36}));
    EXPECT_EQ(disc->toc().leadout, 39);
    EXPECT_EQ(disc->toc().first, 1);
    EXPECT_EQ(disc->toc().tracks[0].control, 0);

    // Sector 20 holds the first file's last frame, then silence; track 2
    // follows at once; a mono file plays on both sides.
    std::vector<int16_t> audio(12 * 588 * 2);
    // One read across three tracks: sector 0 of the buffer is the end of track 1, sectors 1 to 10
    // are track 2 and sector 11 is the start of track 3.
    disc->read_audio(20, 12, audio.data());
    EXPECT_EQ(audio[0], 20 * 588);
    EXPECT_EQ(audio[1], 20 * 588 + 1);
    EXPECT_EQ(audio[2], 0);
    EXPECT_EQ(audio[588 * 2], 1000);
    EXPECT_EQ(audio[588 * 2 + 1], 1001);
    // Frame 7 of the mono file, 2000 + 7, on the left and then on the right.
    EXPECT_EQ(audio[11 * 588 * 2 + 2 * 7], 2007);
    EXPECT_EQ(audio[11 * 588 * 2 + 2 * 7 + 1], 2007);
}

// Another rate is resampled to 44.1 kHz: the length in time and the pitch
// stay, and a read elsewhere (a seek) hears the same as a read in order.
TEST(AlbumFolder, OtherRatesAreResampled) {
    ScratchDir dir;
    // Sectors are counted after resampling: 44101 frames at 22050 Hz become 88202 at 44.1 kHz, two
    // more than 150 sectors hold, so 151; half a second at 96000 Hz is 22050 frames or 37.5
    // sectors, so 38.
    const struct {
        int rate;
        int64_t frames;
        int32_t sectors;
    } cases[] = {{48000, 48000, 75}, {22050, 22050 * 2 + 1, 151}, {96000, 96000 / 2, 38}};
    for (const auto& c : cases) {
        std::string path = "tone" + std::to_string(c.rate) + ".flac";
        ASSERT_TRUE(write_sound_file(path, {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, c.rate, 2, c.frames, 1000, 0}));
        std::string error;
        auto file = AudioFile::open(path, &error);
        ASSERT_NE(file, nullptr) << error;
        EXPECT_EQ((file->frames() + 587) / 588, c.sectors) << c.rate;
        std::vector<int16_t> in_order(44100 * 2, 0);
        // The last of the 38 reads ends at frame 22344, which is 294 frames past the end of the
        // 96000 Hz file; the buffer has room for it.
        for (int at = 0; at < 22050; at += 588) file->read(at, 588, in_order.data() + size_t(at) * 2);
        // Played without resampling, the 48000 Hz file would sound at 1000 * 44100 / 48000 = 919
        // Hz, far outside the 5 Hz allowed.
        EXPECT_NEAR(tone_frequency(in_order.data() + 2000, 20000, 2, 44100), 1000, 5) << c.rate;
        std::vector<int16_t> sought(588 * 2);
        // A jump back to frame 11025, which is 441 frames into a block of the loop above, so the
        // two readings do not share their block borders.
        file->read(44100 / 4, 588, sought.data());
        for (size_t i = 0; i < sought.size(); ++i) {
            ASSERT_NEAR(sought[i], in_order[size_t(44100 / 4) * 2 + i], 2) << c.rate << " sample " << i;
        }
    }
}

// MP3 and Opus (in Ogg) decode as the others do, lengths and all; Opus runs
// at 48 kHz and is heard resampled.
TEST(AlbumFolder, Mp3AndOpusAreTracks) {
    ScratchDir dir;
    std::filesystem::create_directory("album");
    // Exactly 40 sectors: if padding from the encoder were counted as sound, track 2 would start
    // later than 40.
    ASSERT_TRUE(write_sound_file("album/1.mp3", {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 40 * 588, 1000, 0}));
    // A fifth of a second, 9600 frames at 48 kHz, becomes 8820 at 44.1 kHz: 15 sectors, from 40 to
    // 55.
    ASSERT_TRUE(write_sound_file("album/2.opus", {SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 48000 / 5, 1000, 0}));
    ASSERT_TRUE(write_sound_file("album/3.MP3", {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 10 * 588 + 1, 0, 0}));
    std::vector<std::string> problems;
    auto disc = open_disc_folder("album", &problems);
    ASSERT_NE(disc, nullptr) << join(problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(starts_of(disc->toc()), (std::vector<int32_t>{0, 40, 55}));
    EXPECT_EQ(disc->toc().leadout, 66);
    std::vector<int16_t> audio(15 * 588 * 2);
    for (int32_t first : {10, 40}) {
        disc->read_audio(first, 15, audio.data());
        EXPECT_NEAR(tone_frequency(audio.data() + 2000, 6000, 2, 44100), 1000, 30) << "sector " << first;
    }
}

TEST(AlbumFolder, UnreadableFilesAreLeftOutByName) {
    ScratchDir dir;
    std::filesystem::create_directory("album");
    write_host_file("album/01.flac", "no sound in here");
    ASSERT_TRUE(write_sound_file("album/02.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 588, 0, 0}));
    // A valid WAVE file without a single frame, which would make a track of no length.
    ASSERT_TRUE(write_sound_file("album/03.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0, 0, 0}));
    std::vector<std::string> problems;
    auto disc = open_disc_folder("album", &problems);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->toc().tracks.size(), 1u);
    std::string said = join(problems);
    EXPECT_NE(said.find("album/01.flac: "), std::string::npos) << said;
    EXPECT_NE(said.find("album/03.wav: holds no sound"), std::string::npos) << said;

    // Without the one good file no track is left, and the result is null instead of an empty disc.
    std::filesystem::remove("album/02.wav");
    problems.clear();
    EXPECT_EQ(open_disc_folder("album", &problems), nullptr);
    EXPECT_NE(join(problems).find("the drive stays empty"), std::string::npos) << join(problems);
}

// A folder of sheets and album folders is a changer, in name order; a
// folder of sound files beside a sheet is the sheet's, not an album.
TEST(ChangerFolder, SheetsAndAlbumFoldersTakeTurnsInNameOrder) {
    ScratchDir dir;
    // create_directory makes one level at a time, so "discs" has to come first.
    for (const char* folder : {"discs", "discs/a album", "discs/c album", "discs/d empty", "discs/e ripped"}) {
        std::filesystem::create_directory(folder);
    }
    make_silent_disc("discs", "b", 4, 75);
    ASSERT_TRUE(write_sound_file("discs/a album/1.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 588, 0, 0}));
    for (const char* file : {"discs/c album/1.wav", "discs/c album/2.wav"}) {
        ASSERT_TRUE(write_sound_file(file, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 588, 0, 0}));
    }
    ASSERT_TRUE(write_sound_file("discs/e ripped/1.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 588, 0, 0}));
    make_silent_disc("discs/e ripped", "e", 2, 75);
    std::vector<std::string> problems;
    EXPECT_EQ(discs_in_folder("discs", &problems),
              (std::vector<std::string>{"discs/a album", "discs/b.cue", "discs/c album"}));
    // Given an album folder itself, the list holds that folder as its only disc.
    EXPECT_EQ(discs_in_folder("discs/c album", &problems), std::vector<std::string>{"discs/c album"});
    // The list covers both calls above: "discs/d empty" was passed over in silence as a subfolder,
    // and is reported only when it is the folder asked for, as below.
    EXPECT_EQ(problems, std::vector<std::string>{
                            "discs/e ripped: holds cue sheets and sound files; the sound files are no album of their "
                            "own and are passed over"});
    problems.clear();
    EXPECT_EQ(discs_in_folder("discs/d empty", &problems), std::vector<std::string>{});
    EXPECT_NE(join(problems).find("discs/d empty: no sound files"), std::string::npos) << join(problems);

    machine_boot_for_tests();
    cdrom_load("discs");
    std::vector<size_t> counts;
    // Each eject and close brings the next disc. The fourth round goes past the third and last one
    // and must find the first again, hence 1, 4, 2 and then 1.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(cdrom_toc(), nullptr);
        counts.push_back(cdrom_toc()->tracks.size());
        cdrom_eject();
        cdrom_close_tray();
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 4, 2, 1}));
}

}  // namespace
