// CUE sheets as rippers write them: one file per track with the pregaps at
// the end of the previous file, in the next file or left out, hidden track
// one audio, sheets without a last line end; and what is said about sheets
// that cannot be read whole.
#include "media/cue_sheet.h"

#include <gtest/gtest.h>
#include <libcue.h>

#include <string>
#include <utility>
#include <vector>

#include "media/disc_image.h"
#include "scratch_dir.h"
#include "sheet_helpers.h"
#include "sound_files.h"

namespace {

// A CD plays 75 sectors a second, so 44100 / 75 gives 588 stereo frames, and a sheet's MM:SS:FF
// counts the same sectors: 00:12:00 is 12 * 75 = 900.
constexpr int kFrames = 588;  // sample frames in a sector

// The first values in the ripper cases are 0, 10000 and 20000, which tell the files apart even
// after the values wrap at 30000: 588 and 30000 are both multiples of 12, while the three leave 0,
// 4 and 8 over, so sectors of different files cannot begin with the same sample.
struct Wave {
    std::string name;
    int64_t sectors;
    int first_value;  // counting samples: frame i of the file holds first_value + i
};

// `sectors` sectors of counting samples, WAVE as rippers write them.
void write_waves(const std::vector<Wave>& waves) {
    // ASSERT_TRUE leaves only this function, not the test that called it: after a failed write the
    // caller goes on, and its own checks fail as well.
    for (const Wave& wave : waves) {
        SoundFileSpec sound;
        sound.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        sound.frames = wave.sectors * kFrames;
        sound.first_value = wave.first_value;
        ASSERT_TRUE(write_sound_file(wave.name, sound)) << wave.name;
    }
}

// Where a sector of the disc comes from: the file's first value and the
// sector of the file.
struct Source {
    // Sector of the disc counted from 0, which is 150 sectors (two seconds) after the start of
    // track 1's pregap.
    int32_t hsg;
    int first_value;
    int64_t file_sector;
};

struct RipperCase {
    const char* name;
    std::string sheet;
    std::vector<Wave> waves;
    // The HSG sector of each track's INDEX 01, in track order; pregaps do not move these, they
    // only lengthen the track before.
    std::vector<int32_t> starts;
    // The first sector after the last track, so the length of the disc counted from HSG 0.
    int32_t leadout;
    std::vector<Source> sources;
};

const std::string kTrack1 = "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";

// Lengths as a drive reports them: each track from its INDEX 01 to the
// next one's, the pregap counted in the track before; audio from where the
// sheet says it lies.
TEST(RippersSheets, ReadAsTheDiscTheyWereRippedFrom) {
    // In the first case track 2's INDEX 00 lies at sector 900 of 01.wav, but the track starts at
    // 1000, where 02.wav begins; track 3 starts at 1000 + 800 = 1800 and the lead-out is 1800 +
    // 500 = 2300. A PREGAP of 00:02:00 has no audio in a file and pushes track 2 on by 150, to
    // 1150. Audio before track 1 loses its first 150 sectors to the lead-in: INDEX 01 at 600 gives
    // HSG 450, and HSG 0 is sector 150 of the file. With INDEX 01 at 32 nothing is left before
    // track 1, so HSG 0 is sector 32 and the lead-out 1000 - 32 = 968.
    const std::vector<RipperCase> cases = {
        {"gaps appended to the previous file",
         kTrack1 + "  TRACK 02 AUDIO\n    INDEX 00 00:12:00\nFILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n"
                   "  TRACK 03 AUDIO\n    INDEX 00 00:10:00\nFILE \"03.wav\" WAVE\n    INDEX 01 00:00:00\n",
         {{"01.wav", 1000, 0}, {"02.wav", 800, 10000}, {"03.wav", 500, 20000}},
         {0, 1000, 1800}, 2300,
         {{899, 0, 899}, {900, 0, 900}, {999, 0, 999}, {1000, 10000, 0}, {1749, 10000, 749},
          {1750, 10000, 750}, {1800, 20000, 0}, {2299, 20000, 499}}},
        {"gaps appended, CR LF and no last line end",
         "FILE \"01.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
         "    INDEX 00 00:12:00\r\nFILE \"02.wav\" WAVE\r\n    INDEX 01 00:00:00",
         {{"01.wav", 1000, 0}, {"02.wav", 800, 10000}}, {0, 1000}, 1800, {{950, 0, 950}, {1000, 10000, 0}}},
        {"gaps in the next file",
         kTrack1 + "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:01:25\n",
         {{"01.wav", 900, 0}, {"02.wav", 900, 10000}}, {0, 1000}, 1800, {{899, 0, 899}, {900, 10000, 0}}},
        {"gaps left out",
         kTrack1 + "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
         {{"01.wav", 1000, 0}, {"02.wav", 800, 10000}}, {0, 1000}, 1800, {{1000, 10000, 0}}},
        {"gaps left out, as silence",
         kTrack1 + "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n",
         {{"01.wav", 1000, 0}, {"02.wav", 800, 10000}}, {0, 1150}, 1950, {{999, 0, 999}, {1150, 10000, 0}}},
        {"hidden track one audio in the image",
         "FILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:08:00\n"
         "  TRACK 02 AUDIO\n    INDEX 01 00:20:00\n",
         {{"disc.wav", 3000, 0}}, {450, 1350}, 2850, {{0, 0, 150}, {449, 0, 599}, {450, 0, 600}}},
        {"hidden track one audio in a file of its own",
         "FILE \"00.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\nFILE \"01.wav\" WAVE\n"
         "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
         {{"00.wav", 600, 20000}, {"01.wav", 1000, 0}}, {450, 1200}, 1450,
         {{0, 20000, 150}, {449, 20000, 599}, {450, 0, 0}, {1200, 0, 750}}},
        {"a short pregap of track 1 is within the lead-in's two seconds",
         "FILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:32\n",
         {{"disc.wav", 1000, 0}}, {0}, 968, {{0, 0, 32}}},
    };
    for (const RipperCase& c : cases) {
        // A new directory for each case, since the cases use the same file names with other
        // lengths and contents.
        ScratchDir dir;
        write_waves(c.waves);
        write_host_file("disc.cue", c.sheet);
        std::vector<std::string> problems;
        std::unique_ptr<DiscSource> disc = open_disc_image("disc.cue", &problems);
        // A null disc ends the whole test here, as the lines below dereference it; the reader's
        // messages are printed with the failure.
        ASSERT_NE(disc, nullptr) << c.name << ": " << join(problems);
        // A disc can open and still have something said about its sheet, so success alone is not
        // enough: these sheets must be read without a word.
        EXPECT_TRUE(problems.empty()) << c.name << ": " << join(problems);
        EXPECT_EQ(starts_of(disc->toc()), c.starts) << c.name;
        EXPECT_EQ(disc->toc().leadout, c.leadout) << c.name;
        for (const Source& source : c.sources) {
            // One sector of interleaved left and right samples, 588 * 2 values; only the first
            // left one is compared, as it already names the file and the sector.
            std::vector<int16_t> audio(kFrames * 2);
            disc->read_audio(source.hsg, 1, audio.data());
            // The counting samples wrap at 30000 to fit 16 bits. For {1750, 10000, 750} this is
            // 10000 + 750 * 588 = 451000, and 451000 % 30000 = 1000.
            EXPECT_EQ(audio[0], int16_t((source.first_value + source.file_sector * kFrames) % 30000))
                << c.name << ", HSG " << source.hsg;
        }
    }
}

struct FaultCase {
    const char* name;
    std::string sheet;
    // Left empty, 01.wav is written all the same, but as text that no decoder takes.
    std::vector<Wave> waves;
    std::vector<int32_t> starts;  // of the tracks kept
    int32_t leadout;
    // Compared as one string, so a message too many fails the case as surely as a missing one;
    // each message ends with a line end.
    std::string said;  // the whole of what is said
};

TEST(RippersSheets, FaultsNameTheSheetTheLineAndTheReason) {
    const std::string two_files = kTrack1 + "  TRACK 02 AUDIO\n    INDEX 00 00:12:00\nFILE \"02.wav\" WAVE\n"
                                            "    INDEX 01 00:00:00\n";
    // A fault ends the disc before the track it belongs to, and the tracks already complete stay:
    // with INDEX 01 at 750 and then at 375, tracks 1 and 2 are kept and track 2 runs to the end of
    // the file at 1000. Only when no track is complete are the starts empty and the lead-out 0.
    const std::vector<FaultCase> cases = {
        {"the file with track 2's INDEX 01 is missing: track 1 runs to the end of its file", two_files,
         {{"01.wav", 1000, 0}}, {0}, 1000,
         "disc.cue:6: 02.wav: no such file; the disc ends after track 1\n"},
        {"INDEX 00 past the end of the previous file", two_files,
         {{"01.wav", 800, 0}, {"02.wav", 800, 0}}, {0}, 800,
         "disc.cue:5: track 2: INDEX 00 lies past the end of 01.wav; the disc ends after track 1\n"},
        {"a file that is no sound", "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
         {}, {}, 0, "disc.cue:1: 01.wav: not a sound file that can be decoded; the drive stays empty\n"},
        {"a track without INDEX 01",
         kTrack1 + "  TRACK 02 AUDIO\n    INDEX 00 00:12:00\n", {{"01.wav", 1000, 0}}, {0}, 1000,
         "disc.cue:4: track 2 has no INDEX 01; the disc ends after track 1\n"},
        {"INDEX times going backwards",
         kTrack1 + "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n  TRACK 03 AUDIO\n    INDEX 01 00:05:00\n",
         {{"01.wav", 1000, 0}}, {0, 750}, 1000,
         "disc.cue:7: track 3: INDEX times go backwards; the disc ends after track 2\n"},
        {"ISRC and CATALOG without their values are passed over",
         "CATALOG\n" + kTrack1 + "    ISRC\n  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n",
         {{"01.wav", 1000, 0}}, {0, 750}, 1000,
         "disc.cue:1: CATALOG without its number; the line is ignored\n"
         "disc.cue:5: ISRC without its code; the line is ignored\n"},
        {"no sheet at all", "MZ\x90\x01 binary\n", {}, {}, 0, "disc.cue:1: not a cue sheet; the drive stays empty\n"},
    };
    for (const FaultCase& c : cases) {
        ScratchDir dir;
        write_waves(c.waves);
        if (c.waves.empty()) write_host_file("01.wav", "RIFF but not quite");
        write_host_file("disc.cue", c.sheet);
        // Read without opening a disc, so that the layout can be compared even where no track is
        // left.
        CueReadResult read = read_cue_sheet("disc.cue");
        EXPECT_EQ(join(read.problems), c.said) << c.name;
        EXPECT_EQ(starts_of(read.layout.toc), c.starts) << c.name;
        EXPECT_EQ(read.layout.toc.leadout, c.leadout) << c.name;
    }
}

struct MalformedCase {
    const char* line;        // put where track 2's lines begin
    bool keeps_track_index;  // track 2's INDEX 01 follows it
    std::string said;        // after "disc.cue:5: "
    std::vector<int32_t> starts;
    int said_line = 5;
};

// Every line out of a sheet's form is read without a fault, and said in one
// line: where it is, why, and what became of the line or the disc.
TEST(RippersSheets, EachMalformedLineIsSaidOnceWithWhatBecameOfIt) {
    const std::string no_time = " is no time MM:SS:FF (seconds below 60, frames below 75)";
    // The starts show what became of the line: {0} means the disc ended before track 2, {0, 375}
    // that the line was passed over or read as far as possible. {0, 1000} means that a FILE line
    // was taken in spite of its fault: track 2 begins where the first file's 1000 sectors end, and
    // the 375 sectors before its INDEX 01 in the new file are not on the disc, as no INDEX 00
    // claims them.
    const std::vector<MalformedCase> cases = {
        // Quotes.
        {"FILE \"02.wav", true, "FILE: the quote around the name is not closed; the disc ends after track 1", {0}},
        {"FILE '02.wav WAVE", true, "FILE: the quote around the name is not closed; the disc ends after track 1", {0}},
        {"FILE \"02.wav\\\" WAVE", true, "FILE: the quote around the name is not closed; the disc ends after track 1",
         {0}},
        {"TITLE \"Side B", true, "TITLE: the quote is not closed; the text runs to the line's end", {0, 375}},
        {"PERFORMER \"Someone", true, "PERFORMER: the quote is not closed; the text runs to the line's end",
         {0, 375}},
        {"REM COMMENT \"ripped", true, "REM: a quote that is not closed; the line is ignored", {0, 375}},
        {"FLAGS \"DCP", true, "a quote that is not closed; the line is ignored", {0, 375}},
        {"\"", true, "a quote that is not closed; the line is ignored", {0, 375}},
        // FILE.
        {"FILE", true, "FILE without a file name; the disc ends after track 1", {0}},
        {"FILE \"\" WAVE", true, "FILE with an empty name; the disc ends after track 1", {0}},
        {"FILE \"01.wav\"", true, "FILE without its type; it is read as a sound file", {0, 1000}},
        {"FILE 01.wav NOISE", true, "FILE of the unknown type NOISE; it is read as a sound file", {0, 1000}},
        {"FILE \"01.wav\" WAVE extra", true, "FILE: words after its type; they are ignored", {0, 1000}},
        // TITLE and its kin.
        {"TITLE", true, "TITLE without its text; the line is ignored", {0, 375}},
        {"SONGWRITER", true, "SONGWRITER without its text; the line is ignored", {0, 375}},
        {"TITLE Side B", true, "TITLE: a text of several words without quotes; it is read whole", {0, 375}},
        {"TITLE \"Side\" B", true, "TITLE: words after the quoted text; they are ignored", {0, 375}},
        // REM.
        {"REM GENRE", true, "REM GENRE without its value; the line is ignored", {0, 375}},
        {"REM DATE", true, "REM DATE without its value; the line is ignored", {0, 375}},
        // INDEX, as track 2's only INDEX 01: the disc ends before track 2.
        {"INDEX", false, "INDEX without a number from 00 to 99; the disc ends after track 1", {0}},
        {"INDEX 01", false, "INDEX 01 without its time; the disc ends after track 1", {0}},
        {"INDEX x1 00:05:00", false, "INDEX without a number from 00 to 99; the disc ends after track 1", {0}},
        {"INDEX 100 00:05:00", false, "INDEX without a number from 00 to 99; the disc ends after track 1", {0}},
        {"INDEX 01 00:61:00", false, "INDEX 01: 00:61:00" + no_time + "; the disc ends after track 1", {0}},
        {"INDEX 01 00:05:75", false, "INDEX 01: 00:05:75" + no_time + "; the disc ends after track 1", {0}},
        {"INDEX 01 -1:00:00", false, "INDEX 01: -1:00:00" + no_time + "; the disc ends after track 1", {0}},
        {"INDEX 01 99999999999:00:00", false,
         "INDEX 01: 99999999999:00:00" + no_time + "; the disc ends after track 1", {0}},
        {"INDEX 01 00:05", false, "INDEX 01: 00:05" + no_time + "; the disc ends after track 1", {0}},
        {"INDEX 01 00:05:00 00:06:00", false, "INDEX: words after its time; they are ignored", {0, 375}},
        // INDEX beside a good INDEX 01: passed over.
        {"INDEX 00 00:61:00", true, "INDEX 00: 00:61:00" + no_time + "; the line is ignored", {0, 375}},
        {"INDEX 01 00:06:00", true, "INDEX 01 a second time in its track; the line is ignored", {0, 450}, 6},
        // Neighbours whose faults cost the next line in libcue.
        {"PREGAP", true, "PREGAP without a time MM:SS:FF; the line is ignored", {0, 375}},
        {"TRACK", true, "TRACK without a number from 1 to 99; the disc ends after track 1", {0}},
        {"TRACK 03", true, "TRACK 03 without a known mode; the disc ends after track 1", {0}},
    };
    for (const MalformedCase& c : cases) {
        ScratchDir dir;
        write_waves({{"01.wav", 1000, 0}});
        std::string sheet = kTrack1 + "  TRACK 02 AUDIO\n" + c.line + "\n";
        if (c.keeps_track_index) sheet += "    INDEX 01 00:05:00\n";
        write_host_file("disc.cue", sheet);
        // Declared before the check, because the macro puts its statement in a block of its own
        // and a variable declared there would be gone afterwards.
        CueReadResult read;
        ASSERT_NO_THROW(read = read_cue_sheet("disc.cue")) << c.line;
        // The whole text is compared, so a fault that set off a second message on a later line
        // would fail here.
        EXPECT_EQ(join(read.problems), "disc.cue:" + std::to_string(c.said_line) + ": " + c.said + "\n") << c.line;
        EXPECT_EQ(starts_of(read.layout.toc), c.starts) << c.line;
        // libcue is given the sheet as read: it takes it (or nothing, when
        // the disc ended before track 1).
        Cd* cd = nullptr;
        ASSERT_NO_THROW(cd = parse_cue_bytes(sheet)) << c.line;
        EXPECT_NE(cd, nullptr) << c.line;
        // The parsed sheet belongs to the caller and is freed for each case; the null test is
        // needed because EXPECT_NE reports a failure and goes on.
        if (cd != nullptr) cd_delete(cd);
    }
}

// A fault before the first track leaves nothing to play, and says only that.
TEST(RippersSheets, AMalformedFileLineBeforeTheFirstTrackLeavesTheDriveEmpty) {
    ScratchDir dir;
    write_waves({{"01.wav", 1000, 0}});
    write_host_file("disc.cue", "FILE \"01.wav\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    CueReadResult read = read_cue_sheet("disc.cue");
    EXPECT_EQ(join(read.problems), "disc.cue:1: FILE: the quote around the name is not closed; the drive stays empty\n");
    EXPECT_TRUE(read.layout.toc.tracks.empty());
}

}  // namespace
