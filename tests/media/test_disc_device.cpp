// The real drive's path without a drive: libcdio's image drivers read disc
// images with the calls a drive gets, so the table of contents, CD-Text and
// paranoia's reads run as they do on a disc in a drive.
#include "media/disc_device.h"
#include "media/disc_device_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

constexpr int kSectorSamples = 588 * 2;

// Sector k of the image starts with the sample k + 1 on the left.
void write_marked_bin(const std::string& path, int sectors) {
    std::vector<int16_t> samples(size_t(sectors) * kSectorSamples, 0);
    for (int k = 0; k < sectors; ++k) samples[size_t(k) * kSectorSamples] = int16_t(k + 1);
    write_host_file(path, std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
}

std::vector<int16_t> first_samples(DiscSource& disc, int32_t from, int sectors) {
    std::vector<int16_t> audio(size_t(sectors) * kSectorSamples);
    disc.read_audio(from, sectors, audio.data());
    std::vector<int16_t> firsts;
    for (int k = 0; k < sectors; ++k) firsts.push_back(audio[size_t(k) * kSectorSamples]);
    return firsts;
}

// libcdio's BIN/CUE driver takes the BIN of the sheet's own name.
TEST(DriveOnAnImage, ReadsTheTableOfContentsAndTheAudioThroughParanoia) {
    ScratchDir dir;
    write_marked_bin("disc.bin", 400);
    write_host_file("disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:02:00\n"
                                "  TRACK 03 MODE1/2352\n    INDEX 01 00:04:00\n");
    std::string problem;
    std::unique_ptr<DiscSource> disc = open_disc_device_image("disc.cue", &problem);
    ASSERT_NE(disc, nullptr) << problem;
    const DiscToc& toc = disc->toc();
    EXPECT_EQ(toc.first, 1);
    ASSERT_EQ(toc.tracks.size(), 3u);
    EXPECT_EQ(toc.tracks[1].start, 150);
    EXPECT_EQ(toc.tracks[2].start, 300);
    EXPECT_EQ(toc.tracks[0].control & kControlData, 0);
    EXPECT_EQ(toc.tracks[2].control & kControlData, kControlData);
    EXPECT_EQ(toc.leadout, 400);
    // In order, after a jump back, across the data track (silent) and past the lead-out.
    EXPECT_EQ(first_samples(*disc, 0, 3), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(first_samples(*disc, 149, 2), (std::vector<int16_t>{150, 151}));
    EXPECT_EQ(first_samples(*disc, 20, 1), (std::vector<int16_t>{21}));
    EXPECT_EQ(first_samples(*disc, 298, 4), (std::vector<int16_t>{299, 300, 0, 0}));
    EXPECT_EQ(first_samples(*disc, 399, 2), (std::vector<int16_t>{0, 0}));
    EXPECT_TRUE(disc->texts().title.empty());
}

// CD-Text of a cdrdao TOC image in Latin-1, as a pressed disc carries it,
// comes out in UTF-8.
TEST(DriveOnAnImage, GivesTheDiscsCdTextInUtf8) {
    ScratchDir dir;
    write_marked_bin("disc.bin", 300);
    write_host_file("disc.toc",
                    "CD_DA\n\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Caf\xe9 Songs\"\n    PERFORMER \"The Band\"\n"
                    "  }\n}\n\n"
                    "TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Opening\"\n    PERFORMER \"The Band\"\n  }\n}\n"
                    "FILE \"disc.bin\" 0 00:02:00\n\n"
                    "TRACK AUDIO\nFILE \"disc.bin\" 00:02:00 00:01:00\n\n"
                    "TRACK AUDIO\nCD_TEXT {\n  LANGUAGE 0 {\n    TITLE \"Na\xefve End\"\n  }\n}\n"
                    "FILE \"disc.bin\" 00:03:00 00:01:00\n");
    std::string problem;
    std::unique_ptr<DiscSource> disc = open_disc_device_image("disc.toc", &problem);
    ASSERT_NE(disc, nullptr) << problem;
    ASSERT_EQ(disc->toc().tracks.size(), 3u);
    EXPECT_EQ(disc->toc().leadout, 300);
    const DiscTexts texts = disc->texts();
    EXPECT_EQ(texts.title, "Caf\xc3\xa9 Songs");
    EXPECT_EQ(texts.performer, "The Band");
    EXPECT_EQ(texts.track_titles, (std::map<int, std::string>{{1, "Opening"}, {3, "Na\xc3\xafve End"}}));
    EXPECT_EQ(first_samples(*disc, 225, 1), (std::vector<int16_t>{226}));
}

TEST(DriveOnAnImage, WhatIsNoImageLeavesTheDriveEmptyWithItsName) {
    ScratchDir dir;
    write_host_file("notes.txt", "no disc here\n");
    for (const char* image : {"notes.txt", "missing.cue"}) {
        std::string problem;
        EXPECT_EQ(open_disc_device_image(image, &problem), nullptr) << image;
        EXPECT_EQ(problem, std::string(image) + ": not a disc image; the drive stays empty");
    }
}

}  // namespace
